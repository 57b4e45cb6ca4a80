#include "ui/ConfettiShower.h"

#include "core/GameplayManager.h"
#include "platform/core/GameError.h"
#include "platform/render/Sprite.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace {
constexpr float DEG_TO_RAD = 0.017453292f;
// How much of the shower is in the air at once when it begins.
constexpr float FIRST_THROW = 0.4f;
// A piece seen edge on is a little darker than one seen flat.
constexpr float EDGE_SHADE = 0.3f;
} // namespace

void ConfettiShower::VisitFields(FieldVisitor& v) {
    v("sprite", sprite);
    v("pieceCount", pieceCount);
    v("showerSeconds", showerSeconds);
    v("pieceSize", pieceSize);
    v("fallSpeed", fallSpeed);
    v("spinSpeed", spinSpeed);
    v("flipSpeed", flipSpeed);
    v("sway", sway);
    v("fadeFrom", fadeFrom);
    v("colors", colors);
}

void ConfettiShower::Validate() const {
    if (pieceCount < 0) throw InvalidDataError("pieceCount must not be negative");
    if (!(showerSeconds > 0)) throw InvalidDataError("showerSeconds must be above 0");
    if (!(fallSpeed.x > 0 && fallSpeed.y >= fallSpeed.x))
        throw InvalidDataError("fallSpeed must be a rising range above 0");
    if (!(fadeFrom > 0 && fadeFrom <= 0.5f)) throw InvalidDataError("fadeFrom must lie in the upper half (0 … 0.5]");
}

void ConfettiShower::Start() {
    LoadManagers();
    MakePieces();
    ShowCanvas(false);
}

void ConfettiShower::ShowCanvas(bool show) {
    // An idle canvas is neither laid out nor drawn, so play frames pay nothing for the paper.
    if (Canvas* canvas = GetGameObject().GetComponent<Canvas>()) canvas->SetEnabled(show);
}

void ConfettiShower::MakePieces() {
    pieces.resize(static_cast<size_t>(pieceCount));
    for (Piece& p : pieces) {
        GameObject& o = GetScene().CreateObject("ConfettiPiece", &GetTransform());
        RectTransform& rect = o.AddComponent<RectTransform>();
        rect.sizeDelta = pieceSize;
        Image& image = o.AddComponent<Image>();
        image.sprite = sprite;
        image.raycastTarget = false; // paper never takes a tap meant for a button
        p.image = &image;
        o.SetActive(false);
    }
}

bool ConfettiShower::WinInProgress() const {
    return gameplayManager && gameplayManager->gameState == GameState::Bonus;
}

void ConfettiShower::Begin() {
    ShowCanvas(true);
    showering = true;
    showerTime = 0;
    launchCarry = 0;
    const int first = static_cast<int>(std::lround(FIRST_THROW * static_cast<float>(pieces.size())));
    int thrown = 0;
    for (Piece& p : pieces)
        if (!p.flying && thrown < first) {
            Launch(p, true);
            ++thrown;
        }
}

void ConfettiShower::End() {
    showering = false;
    for (Piece& p : pieces)
        if (p.flying) Hide(p);
    ShowCanvas(false);
}

int ConfettiShower::PiecesInFlight() const {
    return static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.flying; }));
}

void ConfettiShower::Launch(Piece& p, bool anywhereAbove) {
    const Canvas* canvas = GetGameObject().GetComponent<Canvas>();
    const glm::vec2 size = canvas ? canvas->Size() : glm::vec2(720.0f, 1280.0f);
    const float top = size.y / 2;
    // The first throw fills the band above the screen's top quarter line; later pieces come in over the top.
    const float y = anywhereAbove ? random.Range(top - size.y * 0.2f, top + pieceSize.x * 2) : top + pieceSize.x;
    p.position = {random.Range(-size.x / 2, size.x / 2), y};
    p.velocity = {random.Range(-sway, sway), -random.Range(fallSpeed.x, fallSpeed.y)};
    p.angle = random.Range(0.0f, 360.0f);
    p.spin = random.Range(spinSpeed.x, spinSpeed.y);
    p.flip = random.Range(0.0f, 6.2831853f);
    p.flipRate = random.Range(flipSpeed.x, flipSpeed.y);
    p.color = colors.empty() ? glm::vec4(1.0f)
                             : colors[static_cast<size_t>(random.Range(0, static_cast<int>(colors.size())))];
    p.flying = true;
    p.image->GetGameObject().SetActive(true);
    Move(p, 0);
}

void ConfettiShower::Hide(Piece& p) {
    p.flying = false;
    p.image->GetGameObject().SetActive(false);
}

void ConfettiShower::Move(Piece& p, float dt) {
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    p.flip += p.flipRate * dt;
    const Canvas* canvas = GetGameObject().GetComponent<Canvas>();
    const float height = canvas ? canvas->Size().y : 1280.0f;
    // Gone once it reaches the middle of the screen; fading on the way there.
    const float fadeStart = height * fadeFrom;
    if (p.position.y <= 0) {
        Hide(p);
        return;
    }
    const float alpha = std::clamp(p.position.y / fadeStart, 0.0f, 1.0f);
    const float facing = std::cos(p.flip); // the width through zero: the slip turns over
    Transform& t = p.image->GetTransform();
    t.SetLocalPosition({p.position.x, p.position.y, 0.0f});
    t.SetLocalRotation(glm::angleAxis(p.angle * DEG_TO_RAD, glm::vec3(0, 0, 1)));
    t.SetLocalScale({facing, 1.0f, 1.0f});
    const float shade = 1.0f - EDGE_SHADE * (1.0f - std::abs(facing));
    p.image->color = glm::vec4(glm::vec3(p.color) * shade, p.color.a * alpha);
}

void ConfettiShower::Update() {
    const bool winning = WinInProgress();
    if (winning && !wasWinning) Begin();
    if (!winning && wasWinning) End();
    wasWinning = winning;

    const float dt = GetScene().Clock().deltaTime;
    if (showering) {
        showerTime += dt;
        if (showerTime < showerSeconds) {
            // Pieces that fell out are thrown in again at the top, at an even rate.
            launchCarry += dt * static_cast<float>(pieces.size()) * (1.0f - FIRST_THROW) / showerSeconds * 2.0f;
            for (Piece& p : pieces) {
                if (launchCarry < 1) break;
                if (p.flying) continue;
                Launch(p, false);
                launchCarry -= 1;
            }
            launchCarry = std::min(launchCarry, 1.0f);
        } else {
            showering = false;
        }
    }
    for (Piece& p : pieces)
        if (p.flying) Move(p, dt);
}
