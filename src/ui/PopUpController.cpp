#include "ui/PopUpController.h"

#include "audio/AudioManager.h"
#include "core/GameplayManager.h"
#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "ui/CoinPositioner.h"
#include "ui/GUIManager.h"

void PopUpController::VisitFields(FieldVisitor& v) {
    v("upperTitle", upperTitle);
    v("header", header);
    v("infoText", infoText);
    v("priceText", priceText);
    v("positiveButtonText", positiveButtonText);
    v("negativeButtonText", negativeButtonText);
    v("myCoinIcon", myCoinIcon);
    v("positiveButton", positiveButton);
    v("negativeButton", negativeButton);
}

void PopUpController::Start() {
    LoadManagers();
    audioManager->PlaySfx("Button", OpenClosePitch);
    defaultBgColor = Background().GetColor();
    // The dialog suspends whatever the UI and the game were doing, and gives it back on closing.
    previousUiState = uiManager->guiActiveState;
    previousGameState = gameplayManager->gameState;
    uiManager->UIStateOverride(UIState::LevelMenu, GameState::LevelMenu);
}

void PopUpController::UpdatePopUp(const std::string& setUpperTitle, const std::string& setHeader,
                                  const std::string& setInfoText, int setPriceText, Action setPositiveButton,
                                  Action setNegativeButton, const std::string& setPositiveButtonText,
                                  const std::string& setNegativeButtonText,
                                  const std::string& desiredPositiveButtonSound) {
    // 1. The texts; the price is a plain number, with no thousands separator.
    upperTitle->SetText(setUpperTitle);
    header->SetText(setHeader);
    infoText->SetText(setInfoText);
    priceText->SetText(std::to_string(setPriceText));
    positiveButtonText->SetText(setPositiveButtonText);
    negativeButtonText->SetText(setNegativeButtonText);

    // 2. This fill's actions replace whatever an earlier fill gave the buttons.
    positiveButton->onClick.RemoveAllListeners();
    negativeButton->onClick.RemoveAllListeners();
    positiveButton->onClick.AddListener([this, setPositiveButton, desiredPositiveButtonSound] {
        PositivePress(setPositiveButton, desiredPositiveButtonSound);
    });
    negativeButton->onClick.AddListener([this, setNegativeButton] { NegativePress(setNegativeButton); });

    // 3. The coin beside the new price.
    myCoinIcon->UpdatePos();

    // 4. Only the first fill grows the dialog in; the coin follows the price all the way.
    if (isOpen) return;
    Ref<CoinPositioner> coin = myCoinIcon;
    Tweens::Scale(GetTransform(), 1.0f, EntranceDuration).From(glm::vec3(EntranceFromScale)).OnUpdate([coin] {
        if (CoinPositioner* c = coin.TryGet()) c->UpdatePos();
    });
    isOpen = true;
}

void PopUpController::PositivePress(const Action& action, const std::string& sound) {
    // 1. The info text bumps.
    Tweens::Scale(infoText->GetTransform(), InfoPulseScale, InfoPulseDuration)
        .From(glm::vec3(1.0f))
        .SetLoops(2, LoopType::Yoyo);
    // 2. The background flashes green and back.
    UiTweens::Color(Background(), PositiveFlashColor, PositiveFlashDuration)
        .From(defaultBgColor)
        .SetLoops(2, LoopType::Yoyo);
    // 3. The caller's sound.
    audioManager->PlaySfx(sound, 1, false);
    // 4. The dialog stays open: the action closes it through GUIManager::PopUpClose when it should.
    action();
}

void PopUpController::NegativePress(const Action& action) {
    if (action) action();
    ClosePopUp();
}

void PopUpController::ClosePopUp() {
    // A dialog closed before its first frame never took the states over: there is nothing to
    // give back, and the states it would "restore" are not the game's.
    if (!HasStarted()) {
        GetScene().Destroy(GetGameObject());
        return;
    }
    audioManager->PlaySfx("Button", OpenClosePitch);
    uiManager->UIStateOverride(previousUiState, previousGameState);
    GetScene().Destroy(GetGameObject());
}

Image& PopUpController::Background() const {
    Image* image = GetGameObject().GetComponent<Image>();
    if (!image)
        throw NullReferenceError("the pop-up \"" + GetGameObject().name + "\" has no background Image at its root");
    return *image;
}
