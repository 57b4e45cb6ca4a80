#pragma once
// A ring-shaped progress indicator on a sprite: it pops in, sweeps its arc over a given time
// (optionally repeating), reports each repeat and the end, and hides itself again. The arc is
// the float "_Arc2" (degrees) of the sprite's own radial-fill material; 360 is its resting value.
#include "platform/scene/Behaviour.h"
#include "platform/scene/FieldVisitor.h"
#include <functional>
#include <memory>

class Material;
class SpriteRenderer;

class ProgressController : public Behaviour {
public:
    using Action = std::function<void()>;

    static constexpr const char* ARC_PROPERTY = "_Arc2";
    static constexpr float RESTING_ARC = 360;

    // Designer data.
    Ref<SpriteRenderer> spriteRenderer;
    // The sprite's own material instance, taken in the start step.
    std::shared_ptr<Material> fillMaterial;

    // Shows the ring and sweeps the arc from `from` to `to` over `duration`, `repeatTimes`
    // times (0 or 1 once, -1 without end). Either action may be empty.
    void StartProgress(float duration, float from, float to, Action doWhenAllFinish, Action doWhenEveryRepeatFinish,
                       int repeatTimes);
    // Stops a running sweep early, with no callbacks, and shrinks the ring away.
    void EndProgress();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    static constexpr float SHOWN_SCALE = 0.25f;
    static constexpr float POP_SECONDS = 0.25f;
    static constexpr float HIDE_SECONDS = 0.25f;
};
