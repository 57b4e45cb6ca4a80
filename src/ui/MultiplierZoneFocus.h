#pragma once
// The multiplier zone under the end screen's arrow stands out: it grows a little while the
// arrow is over it and shrinks back when the arrow leaves. It follows the zone the end screen
// chose (EndLevelUIController::rewardSliderActiveArea); the choice itself, the zones' alpha and
// the "Bip" stay the end screen's. It sits on the slider group, below the end screen's root.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

class EndLevelUIController;
class Image;

class MultiplierZoneFocus : public Behaviour {
public:
    static constexpr float FocusScale = 1.1f;
    static constexpr float GrowDuration = 0.12f;
    static constexpr float ShrinkDuration = 0.1f;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    EndLevelUIController* screen = nullptr;
    Ref<Image> focused; // the zone last grown
};
