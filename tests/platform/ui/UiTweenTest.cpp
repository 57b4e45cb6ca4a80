// UI elements animated by the tween engine: fades, fills and slider values, found by target.
#include "UiFixture.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTweens.h"

namespace {

// Runs UI tweens through real scene frames at 60 per second and checks what they leave on images,
// sliders and anchored elements. The fixture switches the tween engine on in the world options,
// and Run turns a time in seconds into a number of frames. Tests start a tween, run part or all of
// its duration, then read the target or query the engine.
class UiTween : public UiFixture {
protected:
    UiTween() : UiFixture(WithTweens()) {}
    // Static because it supplies the base class argument, before this object's own members exist.
    static GameWorld::Options WithTweens() {
        GameWorld::Options o = UiEventsOnly();
        o.tweens = true;
        return o;
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame: 0.125 seconds is 7.5 frames and runs as 8.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            scene.Frame(1.0f / 60.0f);
    }
    TweenEngine& tweens = *world.Tweens();
};

TEST_F(UiTween, FadeChangesOnlyTheAlphaAndIsFoundByItsImage) {
    Image& shine = Box("ShineEffect", {0, 0}, {100, 100}).GetGameObject().AddComponent<Image>();
    shine.color = {1, 0.8f, 0.2f, 0};
    bool done = false;
    UiTweens::Fade(shine, 1.0f, 0.25f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    Run(0.125f);
    // Eight of the fade's 15 frames give about 0.53, hence the wide tolerance.
    EXPECT_NEAR(shine.GetAlpha(), 0.5f, 0.05f);
    EXPECT_TRUE(Tweens::IsTweening(shine));
    EXPECT_EQ(Tweens::Complete(shine), 1);
    // Completing by target runs the callback at once, with no frame in between.
    EXPECT_TRUE(done);
    EXPECT_EQ(shine.color, glm::vec4(1, 0.8f, 0.2f, 1));
}

TEST_F(UiTween, CountdownBarRunsTheSliderDownAndTellsItsListeners) {
    Slider& bar = Box("DecaySlider", {0, 0}, {300, 30}).GetGameObject().AddComponent<Slider>();
    bar.SetValue(1.0f);
    int changes = 0;
    bar.onValueChanged.AddListener([&](float) { ++changes; });
    UiTweens::Value(bar, 0.0f, 1.0f).SetEase(Ease::Linear);
    Run(1.1f);
    EXPECT_FLOAT_EQ(bar.GetValue(), 0.0f);
    // A one second run spans about 60 frames, so listeners must hear steady steps, not just the
    // end value.
    EXPECT_GT(changes, 30);
}

TEST_F(UiTween, DestroyedImageEndsItsTweensQuietly) {
    Image& ring = Box("Ring", {0, 0}, {100, 100}).GetGameObject().AddComponent<Image>();
    ring.type = Image::Type::Filled;
    UiTweens::FillAmount(ring, 0.0f, 1.0f);
    Run(0.1f);
    scene.Destroy(ring.GetGameObject());
    // Taken after the destroy, so the comparison covers the frames in which the orphaned tween
    // would still have run.
    const int errors = scene.ErrorCount();
    Run(1.0f);
    EXPECT_EQ(scene.ErrorCount(), errors);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(UiTween, AnchoredMovesFollowTheAnchors) {
    RectTransform& hint = Element("Finger", nullptr, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {64, 64}, {0, 100});
    UiTweens::AnchorPos(hint, {0, 200}, 0.5f);
    Run(0.6f);
    EXPECT_EQ(hint.GetAnchoredPosition(), glm::vec2(0, 200));
    Resize(720, 1600);
    // Width 720 keeps the scale at 1, and the anchor is on the bottom edge, so 200 units up stays
    // 200 pixels on the taller screen.
    EXPECT_NEAR(hint.ScreenRect().Center().y, 200.0f, 1e-3f);
}

} // namespace
