#pragma once
// The pop-up dialog, on the root of its template: an upper title, a header, an info text, a
// price with its coin, and a positive and a negative button whose actions the caller gives.
// GUIManager::PopUp creates it (or finds it open) and fills it at once; while it is open the UI
// and the game both hold in LevelMenu, and closing brings back the states it found.
// The root also carries the dialog's background image, which flashes green on a positive press.
#include "core/GameState.h"
#include "core/MorvikBehaviour.h"
#include "core/UIState.h"
#include <functional>
#include <glm/glm.hpp>
#include <string>

class Button;
class CoinPositioner;
class Image;
class Text;

class PopUpController : public MorvikBehaviour {
public:
    using Action = std::function<void()>;

    // Designer data (references inside the dialog template).
    Ref<Text> upperTitle, header, infoText, priceText;
    Ref<Text> positiveButtonText, negativeButtonText;
    Ref<CoinPositioner> myCoinIcon;
    Ref<Button> positiveButton, negativeButton;

    // Run-time state.
    UIState previousUiState = UIState::Preload;
    GameState previousGameState = GameState::MainMenu;
    glm::vec4 defaultBgColor{1.0f};
    bool isOpen = false; // set by the first fill; the dialog is destroyed when it closes

    // Fills the dialog; a later fill of an open dialog replaces texts and actions, with no entrance.
    void UpdatePopUp(const std::string& setUpperTitle, const std::string& setHeader, const std::string& setInfoText,
                     int setPriceText, Action setPositiveButton, Action setNegativeButton = nullptr,
                     const std::string& setPositiveButtonText = "YES", const std::string& setNegativeButtonText = "NO",
                     const std::string& desiredPositiveButtonSound = "Button");
    // Brings back the states found at the opening and destroys the dialog.
    void ClosePopUp();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    // Tuning values of the dialog.
    static constexpr float EntranceFromScale = 0.75f;
    static constexpr float EntranceDuration = 0.25f;
    static constexpr float InfoPulseScale = 1.1f;
    static constexpr float InfoPulseDuration = 0.15f;
    static constexpr glm::vec4 PositiveFlashColor{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr float PositiveFlashDuration = 0.25f;
    static constexpr float OpenClosePitch = 0.8f;

    void PositivePress(const Action& action, const std::string& sound);
    void NegativePress(const Action& action);
    Image& Background() const;
};
