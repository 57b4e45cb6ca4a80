// The transition overlay made by GUIManager::UITransition: its two lines, the action at the peak
// of the grow-in (once, whatever the number of images), and the overlay gone 2.5 s later.
#include "ui/UITransition.h"
#include "GuiFixture.h"
#include "platform/core/GameError.h"

namespace {

// Builds the main menu, from which each overlay is started, and finds the overlay again by its
// name under the canvas. Overlay returns null when there is none, and its pointer must not be used
// once the show is over.
class Transition : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        Build();
        EnterMainMenu();
    }
    ::UITransition* Overlay() const {
        Transform* t = gui->GetTransform().Find("UITransition");
        return t ? t->GetGameObject().GetComponent<::UITransition>() : nullptr;
    }
    // Frames until the action has run, and the game time it ran at.
    double RunUntilCalled(const int& calls) {
        // Takes the counter by reference because the action raises it during a frame. The limit of
        // 120 frames ends the loop if the action never runs, and the caller's check of the count
        // then fails.
        for (int i = 0; i < 120 && calls == 0; ++i)
            Frame();
        return scene.Clock().time;
    }
};

// The texts are in place as soon as the call returns, so no frame is run before reading them.
TEST_F(Transition, WithoutTextsTheOverlayAnnouncesTheNextIsland) {
    gui->UITransition([] {});
    ::UITransition* overlay = Overlay();
    ASSERT_NE(overlay, nullptr) << "the overlay puts itself under the canvas";
    EXPECT_EQ(overlay->headerText->GetText(), "LEVEL COMPLETED");
    EXPECT_EQ(overlay->middleText->GetText(), "Traveling to Next Island...");
}

TEST_F(Transition, GivenTextsReplaceTheDefaults) {
    gui->UITransition([] {}, "SUNNY BAY", "Level 7");
    EXPECT_EQ(Overlay()->headerText->GetText(), "SUNNY BAY");
    EXPECT_EQ(Overlay()->middleText->GetText(), "Level 7");
}

// For a show of 4 s the peak comes at 0.4 s and the overlay leaves 2.5 s after it, about 2.9 s
// from the start. Three images reach the peak, yet the action may run only once.
TEST_F(Transition, TheActionRunsOnceAtThePeakAndTheOverlayIsGoneTwoAndAHalfSecondsLater) {
    int calls = 0;
    const double start = scene.Clock().time;
    gui->UITransition([&calls] { ++calls; });
    ::UITransition* overlay = Overlay();
    ASSERT_EQ(overlay->uiImages.size(), 3u) << "the overlay's three images each grow in";
    // The Ref turns false when the object is destroyed, so it can still be tested when the plain
    // overlay pointer no longer can.
    const Ref<GameObject> object(&overlay->GetGameObject());

    const double calledAt = RunUntilCalled(calls);
    ASSERT_EQ(calls, 1);
    EXPECT_NEAR(calledAt - start, 0.4, 0.05) << "a tenth of the 4 s show";
    for (const Ref<Image>& image : overlay->uiImages)
        EXPECT_NEAR(image->GetTransform().GetLocalScale().x, 2.0f, 1e-4f);
    EXPECT_TRUE(overlay->isCalledOnce);

    // Checks both sides of the 2.5 s: still there after 2.4 s, gone after 2.55 s.
    Run(2.4);
    ASSERT_TRUE(object) << "held, then shrinking";
    Run(0.15);
    EXPECT_FALSE(object);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

// The exception is caught and counted by the scene, and the rest of the show goes on. The 3 s run
// covers the full 2.9 s.
TEST_F(Transition, AFailingActionIsReportedAndTheOverlayStillLeaves) {
    gui->UITransition([] { throw InvalidOperationError("no next island"); });
    const Ref<GameObject> object(&Overlay()->GetGameObject());
    Run(3.0);
    EXPECT_EQ(scene.ErrorCount(), 1);
    EXPECT_FALSE(object) << "the overlay must never cover the game for good";
}

// The peak is reached through the images' grow-in. Without images the action is never called and
// the overlay does not remove itself: it is still alive after 3 s, when a normal one would be
// gone.
TEST_F(Transition, AnOverlayWithoutImagesNeverReachesItsPeak) {
    auto bare = Template::FromJson(nlohmann::json::parse(R"({
        "name": "Bare",
        "components": [ { "type": "RectTransform" },
                        { "type": "UITransition", "headerText": "Header", "middleText": "Middle" } ],
        "children": [ { "name": "Header", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
                      { "name": "Middle", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] })"),
                                   "Tests/BareTransition");
    ::UITransition& overlay = *scene.Instantiate(*bare).GetComponent<::UITransition>();
    int calls = 0;
    // Started directly with the same 4 s, because the GUI manager's own call would bring up the
    // overlay that has three images.
    overlay.TransitionStart(gui->GetTransform(), 4, [&calls] { ++calls; });
    Run(3.0);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(overlay.isCalledOnce);
    EXPECT_TRUE(overlay.IsAlive());
    EXPECT_FLOAT_EQ(overlay.middleText->GetAlpha(), 1.0f) << "its labels still fade in";
}

} // namespace
