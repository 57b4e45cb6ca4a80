#pragma once
// One tile of a hexagon field. Touched, it fades from its base colours to the touched colour
// over the decay time, then sinks 2.5 units, shrinks to nothing and greys out in a second. On a
// regenerating field its colours come back during that second (the tile reacts to touches again
// once they have), and after the regeneration time it rises back to its resting height and size.
// Without regeneration it stays collapsed and ignores every further touch.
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
    std::shared_ptr<Material> baseRenderer;    // the renderer's own instance of material 0
    std::shared_ptr<Material> outlineRenderer; // the renderer's own instance of material 1

    static constexpr glm::vec4 COLLAPSED_COLOR{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr float SINK_DISTANCE = 2.5f;
    static constexpr float COLLAPSE_SECONDS = 1.0f;
    static constexpr float RISE_SECONDS = 1.0f;

    // Called by the field for each new tile, once it stands in its place.
    void SetHexagon(const glm::vec4& setBaseColor, const glm::vec4& setOutlineColor, const glm::vec4& setTouchedColor,
                    float setHexagonDecayTime, bool setIsRegenerating, float setRegenTime,
                    const glm::vec3& setBaseScale);
    // The tile's reaction to a touch; ignored while it is already touched.
    void HexagonTouched();

private:
    void Collapse();
    // The trace's `hex` event: a tile touched, sinking, or back at rest.
    void TraceState(const char* state) const;
};
