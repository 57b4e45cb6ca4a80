#include "world/props/HexagonController.h"

#include "platform/core/GameError.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include <nlohmann/json.hpp>

namespace {
// A copy of the renderer's material in `slot`.
std::shared_ptr<Material> CopyOfMaterial(const Renderer& renderer, size_t slot) {
    const auto& materials = renderer.sharedMaterials;
    if (slot >= materials.size() || !materials[slot])
        throw NullReferenceError("\"" + renderer.GetGameObject().name + "\" has no material " + std::to_string(slot) +
                                 " to colour");
    return materials[slot]->Instance();
}
} // namespace

void HexagonController::TraceState(const char* state) const {
    Trace& trace = GetScene().GetTrace();
    if (!trace.Enabled()) return;
    const glm::vec3 p = GetTransform().GetPosition();
    trace.Event("hex", {{"state", state}, {"pos", Trace::Vec3(p.x, p.y, p.z)}});
}

void HexagonController::SetHexagon(const glm::vec4& setBaseColor, const glm::vec4& setOutlineColor,
                                   const glm::vec4& setTouchedColor, float setHexagonDecayTime, bool setIsRegenerating,
                                   float setRegenTime, const glm::vec3& setBaseScale, RestingMaterials* resting) {
    // 1. Colours, times and the regeneration flag.
    baseColor = setBaseColor;
    outlineColor = setOutlineColor;
    touchedColor = setTouchedColor;
    hexagonDecayTime = setHexagonDecayTime;
    isRegenerating = setIsRegenerating;
    regenTime = setRegenTime;

    // 2. The resting size, and the resting height the tile stands at now.
    Transform& tile = GetTransform();
    tile.SetLocalScale(setBaseScale);
    baseScale = setBaseScale;
    baseHeight = tile.GetPosition().y;

    // 3. Colour the materials, made by the first tile of the field that shares them.
    Renderer& renderer = *Ref<Renderer>(GetGameObject().GetComponent<Renderer>());
    RestingMaterials alone;
    RestingMaterials& look = resting ? *resting : alone;
    if (!look.base || look.base->color != baseColor || look.outline->color != outlineColor) {
        look.base = CopyOfMaterial(renderer, 0);
        look.outline = CopyOfMaterial(renderer, 1);
        look.base->color = baseColor;
        look.outline->color = outlineColor;
    }
    restingMaterials = look;
    Wear(look.base, look.outline);
}

void HexagonController::Wear(const std::shared_ptr<Material>& base, const std::shared_ptr<Material>& outline) {
    Renderer& renderer = *Ref<Renderer>(GetGameObject().GetComponent<Renderer>());
    renderer.SetSharedMaterial(base);
    renderer.sharedMaterials.at(1) = outline;
    baseRenderer = base;
    outlineRenderer = outline;
}

void HexagonController::HexagonTouched() {
    if (isTouched) return;
    isTouched = true;
    TraceState("touched");
    // The tweens colour the tile's own copies of what it wears at rest.
    if (!ownMaterials.base) {
        ownMaterials.base = restingMaterials.base->Instance();
        ownMaterials.outline = restingMaterials.outline->Instance();
    } else {
        *ownMaterials.base = *restingMaterials.base;
        *ownMaterials.outline = *restingMaterials.outline;
    }
    Wear(ownMaterials.base, ownMaterials.outline);
    Ref<HexagonController> self(this);
    Tweens::Color(outlineRenderer, baseColor, hexagonDecayTime);
    Tweens::Color(baseRenderer, touchedColor, hexagonDecayTime).OnComplete([self] {
        if (self) self->Collapse();
    });
}

void HexagonController::Collapse() {
    TraceState("sunk");
    Transform& tile = GetTransform();
    Tweens::MoveY(tile, tile.GetPosition().y - SINK_DISTANCE, COLLAPSE_SECONDS);
    Tweens::Scale(tile, glm::vec3(0.0f), COLLAPSE_SECONDS);
    Tweens::Color(baseRenderer, COLLAPSED_COLOR, COLLAPSE_SECONDS);
    if (!isRegenerating) return;

    // Made after the grey tween, the way back to the base colour runs after it in every update
    // and wins: a regenerating tile gets its colours back while it sinks. Back in them (every
    // colour tween of the touch ends in this update, the outline's and the grey one before this
    // one), it wears the resting materials again.
    Ref<HexagonController> self(this);
    Tweens::Color(outlineRenderer, outlineColor, COLLAPSE_SECONDS);
    Tweens::Color(baseRenderer, baseColor, COLLAPSE_SECONDS).OnComplete([self] {
        if (!self) return;
        self->isTouched = false;
        self->Wear(self->restingMaterials.base, self->restingMaterials.outline);
    });
    // Back to the resting height, not to where this collapse began: a tile touched again while
    // still sunk would otherwise come back up only as far as the sunk height.
    Tweens::MoveY(tile, baseHeight, RISE_SECONDS).SetDelay(regenTime).OnComplete([self] {
        if (self) self->TraceState("risen");
    });
    Tweens::Scale(tile, baseScale, RISE_SECONDS).SetDelay(regenTime);
}
