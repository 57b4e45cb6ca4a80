#pragma once
// One tile of a hexagon field. Touched, it fades from its base colours to the touched colour
// over the decay time, then sinks 2.5 units, shrinks to nothing and greys out in a second. On a
// regenerating field its colours come back during that second (the tile reacts to touches again
// once they have), and after the regeneration time it rises back to its resting height and size.
// Without regeneration it stays collapsed and ignores every further touch.
//
// The tiles of a field at rest all wear one pair of materials in the field's colours, so that
// they look alike to the renderer and are drawn together. A touched tile puts on its own copies
// for its colour tweens and gives them back once its colours have come back.
//
// What counts as a touch belongs to the level data: nothing in the game calls HexagonTouched.
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>
#include <memory>

class Material;

class HexagonController : public Behaviour {
public:
    // Copied from the field by SetHexagon.
    glm::vec4 baseColor{0.0f};
    glm::vec4 outlineColor{0.0f};
    glm::vec4 touchedColor{0.0f};
    float hexagonDecayTime = 0;
    float regenTime = 0;
    bool isRegenerating = false;

    // Run-time state.
    bool isTouched = false;                    // from a touch until the tile has regenerated (forever without)
    glm::vec3 baseScale{1.0f};                 // the local scale after set-up
    float baseHeight = 0;                      // the world y after set-up, where a regenerating tile rises back to
    std::shared_ptr<Material> baseRenderer;    // the renderer's material 0: shared at rest, the tile's own when touched
    std::shared_ptr<Material> outlineRenderer; // the renderer's material 1, likewise

    // The materials a field's resting tiles share, made by the first tile that is set up.
    struct RestingMaterials {
        std::shared_ptr<Material> base, outline;
    };

    static constexpr glm::vec4 COLLAPSED_COLOR{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr float SINK_DISTANCE = 2.5f;
    static constexpr float COLLAPSE_SECONDS = 1.0f;
    static constexpr float RISE_SECONDS = 1.0f;

    // Called by the field for each new tile, once it stands in its place. Tiles given the same
    // `resting` share their materials at rest; without it the tile has a pair of its own.
    void SetHexagon(const glm::vec4& setBaseColor, const glm::vec4& setOutlineColor, const glm::vec4& setTouchedColor,
                    float setHexagonDecayTime, bool setIsRegenerating, float setRegenTime,
                    const glm::vec3& setBaseScale, RestingMaterials* resting = nullptr);
    // The tile's reaction to a touch; ignored while it is already touched.
    void HexagonTouched();

private:
    void Collapse();
    // Puts the pair on the renderer's slots 0 and 1.
    void Wear(const std::shared_ptr<Material>& base, const std::shared_ptr<Material>& outline);
    // The trace's `hex` event: a tile touched, sinking, or back at rest.
    void TraceState(const char* state) const;

    RestingMaterials restingMaterials;
    RestingMaterials ownMaterials; // made on the first touch, kept for the next ones
};
