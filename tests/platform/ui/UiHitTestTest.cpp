// Which control a tap reaches: the top-most pointer target wins, panels block what lies below
// them, controls that are not interactable take the tap and do nothing, and a click needs the
// release over the control that was pressed.
#include "UiFixture.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

// Builds controls on the fixture's canvas and logs clicks by name in the order they happen.
// Comparing the whole log catches a wrong target, a missing click and a double click alike.
// Positions given to the helpers are canvas units from the centre, while taps are screen points,
// so tests add offsets to Centre() to aim at a control.
class UiHitTest : public UiFixture {
protected:
    // A button with an image, counting its clicks.
    Button& MakeButton(const std::string& name, glm::vec2 position, glm::vec2 size, Transform* parent = nullptr) {
        RectTransform& r = Box(name, position, size, parent);
        r.GetGameObject().AddComponent<Image>();
        Button& b = r.GetGameObject().AddComponent<Button>();
        // The name is captured by value because the listener runs long after the parameter is
        // gone.
        b.onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // An image without a button: it can stop a tap but has no click to report.
    Image& MakePanel(const std::string& name, glm::vec2 position, glm::vec2 size, Transform* parent = nullptr) {
        return Box(name, position, size, parent).GetGameObject().AddComponent<Image>();
    }
    // The middle of a 720 x 1280 screen, where canvas position (0, 0) lies.
    static glm::vec2 Centre() { return {360, 640}; }

    std::vector<std::string> clicks;
};

TEST_F(UiHitTest, LaterSiblingIsOnTopAndTakesTheTap) {
    MakeButton("Below", {0, 0}, {300, 300});
    // Below spans x from -150 to 150 and Above from -50 to 250. They share the centre, while -120
    // lies in Below alone.
    MakeButton("Above", {100, 0}, {300, 300});
    Tap(Centre());                      // both overlap here
    Tap(Centre() + glm::vec2(-120, 0)); // only the lower one
    EXPECT_EQ(clicks, (std::vector<std::string>{"Above", "Below"}));
}

TEST_F(UiHitTest, ChildrenAreAboveTheirParent) {
    Button& parent = MakeButton("Parent", {0, 0}, {400, 400});
    MakeButton("Child", {0, 0}, {100, 100}, &parent.GetTransform());
    Tap(Centre());
    // The child reaches 50 units from the centre and the parent 200, so an offset of 150 misses
    // the child and hits the parent.
    Tap(Centre() + glm::vec2(150, 150));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Child", "Parent"}));
}

TEST_F(UiHitTest, ShopPanelBlocksTheFullScreenStartControl) {
    MakeButton("TapToStart", {0, 0}, {720, 1280});
    // The panel covers x from 60 to 660 and y from 190 to 1090 on the screen, which leaves a
    // margin where only the start control lies.
    Image& shop = MakePanel("ShopBg", {0, 0}, {600, 900});
    Tap(Centre());
    EXPECT_TRUE(clicks.empty()) << "a tap on the shop's background reached the start control";
    // Outside the panel the start control still works.
    Tap({20, 20});
    EXPECT_EQ(clicks, (std::vector<std::string>{"TapToStart"}));
    // A hidden panel blocks nothing, and neither does a fully transparent one that is told not to.
    clicks.clear();
    shop.GetGameObject().SetActive(false);
    Tap(Centre());
    shop.GetGameObject().SetActive(true);
    shop.raycastTarget = false;
    // The panel is active and visible again, so raycastTarget alone decides that this tap passes
    // through it.
    Tap(Centre());
    EXPECT_EQ(clicks, (std::vector<std::string>{"TapToStart", "TapToStart"}));
}

TEST_F(UiHitTest, TransparentPanelStillBlocksWhileActive) {
    MakeButton("Retry", {0, 0}, {300, 120});
    Image& backdrop = MakePanel("ShadowDimBg", {0, 0}, {720, 1280});
    // Alpha affects drawing, not hit testing. A backdrop must block from the first moment of its
    // fade, or a quick tap could still reach the button under it.
    backdrop.SetAlpha(0.0f); // fading in from 0
    Tap(Centre());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiHitTest, LabelsDoNotHideTheirButton) {
    Button& play = MakeButton("Play", {0, 0}, {300, 120});
    // Anchors from 0 to 1 with no extra size stretch the caption over the whole button, so the tap
    // surely lands on the text as well.
    RectTransform& caption = Element("Caption", &play.GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    caption.GetGameObject().AddComponent<Text>().text = "PLAY";
    Tap(Centre());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
}

TEST_F(UiHitTest, NonInteractableButtonTakesTheTapAndDoesNothing) {
    MakeButton("Below", {0, 0}, {400, 400});
    Button& above = MakeButton("Above", {0, 0}, {200, 200});
    // Hit testing still picks this button, so the tap is used up here and does not fall through to
    // Below.
    above.SetInteractable(false);
    Tap(Centre());
    EXPECT_TRUE(clicks.empty());
    above.Press(); // a press from code obeys the same rule
    EXPECT_TRUE(clicks.empty());
    above.SetInteractable(true);
    Tap(Centre());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Above"}));
}

TEST_F(UiHitTest, ClickNeedsTheReleaseOverThePressedControl) {
    MakeButton("A", {-200, 0}, {200, 200});
    MakeButton("B", {200, 0}, {200, 200});
    // The two controls end 100 units either side of the centre, so each point lies clearly inside
    // one of them and outside the other.
    const glm::vec2 a = Centre() + glm::vec2(-200, 0), b = Centre() + glm::vec2(200, 0);
    events.PointerDown(a);
    events.PointerMove(b);
    events.PointerUp(b);
    EXPECT_TRUE(clicks.empty()) << "sliding from A to B clicks neither";
    events.PointerDown(a);
    // Leaving the pressed control does not cancel the press for good; only where the release
    // happens counts.
    events.PointerMove(b);
    events.PointerMove(a);
    events.PointerUp(a);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
}

TEST_F(UiHitTest, ButtonTurnedOffDuringThePressDoesNotClick) {
    Button& b = MakeButton("Rewarded", {0, 0}, {200, 200});
    events.PointerDown(Centre());
    EXPECT_TRUE(b.IsPressed());
    // Being interactable at the press is not enough: the state at the release decides. The press
    // must still be cleared then, or the button would stay stuck as pressed.
    b.SetInteractable(false);
    events.PointerUp(Centre());
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(b.IsPressed());
}

TEST_F(UiHitTest, CanvasGroupsLetThroughOrForbid) {
    MakeButton("Below", {0, 0}, {400, 400});
    RectTransform& group = Box("Group", {0, 0}, {400, 400});
    CanvasGroup& g = group.GetGameObject().AddComponent<CanvasGroup>();
    MakeButton("Inside", {0, 0}, {200, 200}, &group.GetTransform());

    // Inside cannot click because of its group, but it still takes the tap, so Below gets nothing
    // either.
    g.interactable = false;
    Tap(Centre());
    EXPECT_TRUE(clicks.empty()) << "a group that forbids interaction still blocks";
    // Now the whole group is left out of hit testing and the tap falls through to Below. The log
    // holds only that entry, as the first tap added none.
    g.blocksRaycasts = false;
    Tap(Centre());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Below"}));
}

TEST_F(UiHitTest, HigherCanvasIsOnTop) {
    MakeButton("Menu", {0, 0}, {400, 400});
    GameObject& popupRoot = scene.CreateObject("PopUpCanvas");
    popupRoot.AddComponent<RectTransform>();
    Canvas& popup = popupRoot.AddComponent<Canvas>();
    // The order is changed between two taps at the same point, so it has to be looked up anew for
    // each press. With -1 the popup loses although its canvas was created later: sortingOrder
    // outranks creation order.
    popup.sortingOrder = 10;
    MakeButton("Yes", {0, 0}, {200, 200}, &popupRoot.GetTransform());
    Tap(Centre());
    popup.sortingOrder = -1;
    Tap(Centre());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Yes", "Menu"}));
}

TEST_F(UiHitTest, DestroyedDuringThePressIsForgotten) {
    Button& b = MakeButton("Cell", {0, 0}, {200, 200});
    events.PointerDown(Centre());
    // The system still holds the pressed control at this point. It must drop it before the
    // release, or it would use a destroyed object; the test does not touch b after this line
    // either.
    scene.Destroy(b.GetGameObject());
    events.PointerUp(Centre());
    EXPECT_EQ(events.Pressed(), nullptr);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiHitTest, TapsFromTheInputQueueClickOnceAndLeaveTheRawPointerAlone) {
    InputSystem input;
    // Systems run in the order they were added, and the fixture's world has already added this
    // one. Removing it and adding it again puts it behind the input it reads from.
    scene.RemoveSystem(events);
    scene.AddSystem(input);
    scene.AddSystem(events); // input first, as the game runs them
    events.readInputSystem = true;
    MakeButton("Start", {0, 0}, {720, 1280});
    // Press and release share frame 2. Both must be handled in order, since looking only at the
    // pointer's state at the end of the frame would lose the tap.
    input.Queue().Push(2, PointerEventType::Down, 360, 640);
    input.Queue().Push(2, PointerEventType::Up, 360, 640);
    input.Queue().Push(5, PointerEventType::Down, 100, 100);
    // The release is 20 pixels from the press and three frames later. It still clicks, as both
    // points lie on the control that fills the screen.
    input.Queue().Push(8, PointerEventType::Up, 120, 100);
    bool rawDownSeen = false;
    for (int frame = 0; frame < 10; ++frame) {
        scene.Frame(1.0f / 60.0f);
        // The flag gathers over the frames because the button is down in only some of them. It
        // shows that the UI's use of the events does not hide them from code that reads the raw
        // state.
        rawDownSeen |= input.State().down;
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"Start", "Start"}));
    EXPECT_TRUE(rawDownSeen);
}

} // namespace

namespace {

// A manager that fills what the start control's handler needs in its Start.
class StartsLate : public Behaviour {
public:
    // Read by the click listener to learn whether Start had already run.
    bool started = false;

protected:
    void Start() override { started = true; }
};

// Each event is paired with the number of the frame it belongs to, counted from 0.
struct FirstFrameInput {
    const char* name;
    std::vector<std::pair<int64_t, PointerEventType>> events; // at the screen's centre
    int frames;
};

// Input that arrives before the scene has started reaches its handlers after the frame's
// pending Starts, in the same frame: a handler never meets a behaviour that has not started.
TEST_F(UiHitTest, PointerInputInTheFirstFrameComesAfterThePendingStarts) {
    // The first case runs a single frame, so the click and the manager's Start must both fit in
    // it, in the right order. The second needs 21 frames because its release comes in frame 20 and
    // counting starts at 0.
    const FirstFrameInput cases[] = {
        {"a tap in frame 0", {{0, PointerEventType::Down}, {0, PointerEventType::Up}}, 1},
        {"a press held from frame 0",
         {{0, PointerEventType::Down}, {5, PointerEventType::Move}, {20, PointerEventType::Up}},
         21},
    };
    for (const FirstFrameInput& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new scene, as only the first frame of a scene has these Starts
        // pending. The local event system takes the place of the fixture's, which belongs to
        // another scene.
        Scene fresh{7};
        InputSystem input;
        UiEventSystem events;
        fresh.AddSystem(input);
        fresh.AddSystem(events);
        GameObject& root = fresh.CreateObject("Canvas");
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>();
        StartsLate& manager = fresh.CreateObject("GameplayManager").AddComponent<StartsLate>();
        GameObject& control = fresh.CreateObject("StartControl", &root.GetTransform());
        RectTransform& r = control.AddComponent<RectTransform>();
        // Anchors from 0 to 1 stretch the control with its canvas, so the events at the screen's
        // centre hit it.
        r.anchorMin = glm::vec2(0.0f);
        r.anchorMax = glm::vec2(1.0f);
        control.AddComponent<Image>();
        // A list and not a single flag, so that the check covers the number of clicks as well as
        // the manager's state at each.
        std::vector<bool> managerStartedAtClick;
        Button& start = control.AddComponent<Button>();
        start.onClick.AddListener([&] { managerStartedAtClick.push_back(manager.started); });
        for (const auto& [frame, type] : c.events)
            input.Queue().Push(frame, type, Centre().x, Centre().y);
        test_support::RunFrames(fresh, c.frames);
        EXPECT_EQ(managerStartedAtClick, std::vector<bool>{true});
        EXPECT_EQ(fresh.ErrorCount(), 0);
    }
}

} // namespace
