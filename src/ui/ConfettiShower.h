#pragma once
// Paper confetti over the screen for a win: from the moment the thief crosses the finish line,
// through his dance and over the success screen, pieces of paper tumble down from the top edge
// through the upper half, each spinning and flipping over (its width swings through zero, as a
// paper slip turning in the air does) and fading out before it reaches the middle, so the
// reward buttons below stay clear. It lives on a canvas of its own that draws above the others.
//
// The pieces are made once and reused; the shower draws from a random stream of its own, so it
// never shifts the game's numbers.
#include "core/MorvikBehaviour.h"
#include "platform/core/Random.h"
#include <glm/glm.hpp>
#include <memory>
#include <vector>

class Canvas;
class Image;
class Sprite;

class ConfettiShower : public MorvikBehaviour {
public:
    // Designer data.
    std::shared_ptr<Sprite> sprite;
    int pieceCount = 70;
    float showerSeconds = 5.0f;           // new pieces are thrown in over this time
    glm::vec2 pieceSize{26.0f, 13.0f};    // canvas units
    glm::vec2 fallSpeed{160.0f, 300.0f};  // canvas units per second
    glm::vec2 spinSpeed{-240.0f, 240.0f}; // degrees per second
    glm::vec2 flipSpeed{4.0f, 9.0f};      // radians per second of the flip
    float sway = 60.0f;                   // canvas units per second of side drift at most
    float fadeFrom = 0.25f;               // fraction of the canvas height above the middle where a piece starts to fade
    std::vector<glm::vec4> colors;

    // Run-time state.
    bool showering = false;
    float showerTime = 0;

    // Throws the first pieces in now; the rest follow over showerSeconds.
    void Begin();
    // Takes every piece off the screen.
    void End();
    int PiecesInFlight() const;

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Start() override;
    void Update() override;

private:
    static constexpr uint64_t SEED = 0xC0FE77;

    struct Piece {
        Image* image = nullptr;
        glm::vec2 position{0.0f};
        glm::vec2 velocity{0.0f};
        float angle = 0, spin = 0;
        float flip = 0, flipRate = 0;
        glm::vec4 color{1.0f};
        bool flying = false;
    };

    void MakePieces();
    void ShowCanvas(bool show);
    void Launch(Piece& piece, bool anywhereAbove);
    void Move(Piece& piece, float dt);
    void Hide(Piece& piece);
    bool WinInProgress() const;

    Random random{SEED};
    std::vector<Piece> pieces;
    float launchCarry = 0;
    bool wasWinning = false;
};
