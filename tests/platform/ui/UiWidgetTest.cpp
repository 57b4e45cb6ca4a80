// Buttons' listeners and bound calls, sliders, the input field and the shop's grid.
#include "UiFixture.h"
#include "platform/resources/Template.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiMethodRegistry.h"
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// A stand-in for a manager whose public method a template binds to a button.
class UiTestCounter : public Behaviour {
public:
    // Public so the test can read back how many clicks reached Count, which the template binds by
    // its registered name.
    int presses = 0;
    void Count() { ++presses; }
};

using UiWidgets = UiFixture;

// --- Button ---------------------------------------------------------------------------------

TEST_F(UiWidgets, ListenersRunInOrderAndCanBeRemoved) {
    // The box is centred on the canvas, whose middle the tests take as screen point (360, 640).
    Button& b = Box("Button", {0, 0}, {100, 100}).GetGameObject().AddComponent<Button>();
    std::string log;
    // AddListener returns a handle, and RemoveListener needs that handle to take out this one
    // listener and leave the rest.
    const int first = b.onClick.AddListener([&] { log += "1"; });
    b.onClick.AddListener([&] { log += "2"; });
    b.onClick.Invoke();
    b.onClick.RemoveListener(first);
    b.onClick.Invoke();
    EXPECT_EQ(b.onClick.ListenerCount(), 1);
    b.onClick.RemoveAllListeners();
    b.onClick.Invoke();
    // The first click appends "12", the second only "2" because the first listener is gone, and
    // the third nothing.
    EXPECT_EQ(log, "122");
    EXPECT_EQ(b.onClick.ListenerCount(), 0);
}

// Invoke must cope with its own list being changed under it. A listener removed before its turn no
// longer runs, and one added during the click waits for the next click.
TEST_F(UiWidgets, ListenersChangedWhileTheClickRuns) {
    Button& b = Box("Button", {0, 0}, {100, 100}).GetGameObject().AddComponent<Button>();
    std::string log;
    // A pop-up refill from inside a click: all listeners go, a new one comes for next time.
    b.onClick.AddListener([&] {
        // The closure still uses its captures after it has removed itself, so Invoke has to keep
        // it alive until it returns.
        log += "a";
        b.onClick.RemoveAllListeners();
        b.onClick.AddListener([&] { log += "c"; });
    });
    b.onClick.AddListener([&] { log += "b"; });
    b.onClick.Invoke();
    b.onClick.Invoke();
    // Click one gives "a", and "b" is dropped before its turn. Click two runs only the listener
    // added during click one, which gives "c".
    EXPECT_EQ(log, "ac");
}

// An exception from a listener stops inside Invoke. It adds one to the scene's error count, and
// the next listener in line still runs.
TEST_F(UiWidgets, FailingListenerIsReportedAndTheOthersStillRun) {
    Button& b = Box("Button", {0, 0}, {100, 100}).GetGameObject().AddComponent<Button>();
    int ran = 0;
    b.onClick.AddListener([] { throw KeyNotFoundError("no such module"); });
    b.onClick.AddListener([&] { ++ran; });
    // The test compares against this starting count, so errors logged earlier do not matter.
    const int errors = scene.ErrorCount();
    b.onClick.Invoke();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(scene.ErrorCount(), errors + 1);
}

TEST_F(UiWidgets, TemplateBindsAClickToAManagersMethod) {
    // The component and its method are registered under plain strings, and both must be known
    // before the template that names them is read.
    ComponentRegistry::Instance().Register<UiTestCounter>("UiTestCounter");
    UiMethodRegistry::Instance().Add<UiTestCounter>("UiTestCounter", "Count", &UiTestCounter::Count);
    // The template names a component type and no object, so the click has to find this instance in
    // the scene.
    UiTestCounter& manager = scene.CreateObject("Manager").AddComponent<UiTestCounter>();
    // Anchors from 0 to 1 with a zero sizeDelta stretch the button over the whole canvas, so a tap
    // in the middle hits it. The image has zero alpha, which shows that an invisible button still
    // takes clicks.
    const nlohmann::json j = nlohmann::json::parse(R"({
      "name": "Start", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        { "type": "Image", "color": "#00000000" },
        { "type": "Button", "onClick": { "component": "UiTestCounter", "method": "Count" } } ] })");
    scene.Instantiate(*Template::FromJson(j, "Tests/Start"), &canvas->GetTransform());
    Tap({360, 640});
    EXPECT_EQ(manager.presses, 1);

    const nlohmann::json bad = nlohmann::json::parse(R"({
      "name": "Start", "components": [ { "type": "Button", "onClick": { "component": "UiTestCounter", "method": "Nope" } } ] })");
    // An unknown method name is refused while the template is read, before any object exists or
    // any click is made.
    EXPECT_THROW(Template::FromJson(bad, "Tests/Bad"), InvalidDataError);
}

// The pressed look lives in VisualScale and the image's stateTint, apart from the transform's own
// scale. A tween can therefore go on driving the transform without the two overwriting each other.
TEST_F(UiWidgets, PressedButtonTintsAndShrinksOnlyWhereItIsDrawn) {
    RectTransform& r = Box("Button", {0, 0}, {200, 100});
    Image& image = r.GetGameObject().AddComponent<Image>();
    Button& b = r.GetGameObject().AddComponent<Button>();
    r.GetTransform().SetLocalScale({1.2f, 1.2f, 1}); // a pulse tween's scale
    scene.Frame(1.0f / 60.0f);
    events.PointerDown({360, 640});
    // Ten frames at 60 a second are about 0.17 s, enough for the shrink to settle at pressedScale.
    // The same wait after the release brings it back to 1.
    for (int i = 0; i < 10; ++i)
        scene.Frame(1.0f / 60.0f);
    EXPECT_NEAR(b.VisualScale(), b.pressedScale, 1e-5f);
    EXPECT_EQ(image.stateTint, b.pressedColor);
    // Still the 1.2 set above: had the press been written into the transform, this would differ.
    EXPECT_EQ(r.GetTransform().GetLocalScale(), glm::vec3(1.2f, 1.2f, 1));
    events.PointerUp({360, 640});
    for (int i = 0; i < 10; ++i)
        scene.Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(b.VisualScale(), 1.0f);
    b.SetInteractable(false);
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(image.stateTint, b.disabledColor);
}

// --- Slider ---------------------------------------------------------------------------------

struct SliderCase {
    // What is passed to SetValue and what GetValue must then return.
    float set, expected;
    bool wholeNumbers;
};

// The suite is built on the fixture and the parameter interface, so each SliderCase gets its own
// fresh canvas and slider.
class UiSliderClamp : public UiFixture, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(UiSliderClamp, ValueStaysInItsRange) {
    const SliderCase c = GetParam();
    Slider& s = Box("Slider", {0, 0}, {400, 40}).GetGameObject().AddComponent<Slider>();
    // Only the maximum is raised. The minimum stays at its default of 0, which is where the case
    // of -5 ends up.
    s.SetMaxValue(10);
    // Set before the value, because rounding belongs to setting it: 3.6 is stored as 4.
    s.wholeNumbers = c.wholeNumbers;
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.GetValue(), c.expected);
}

// NaN needs its own case because each comparison with it is false, so a plain clamp would let it
// through; here it becomes the minimum. Infinity is capped like any other large value.
INSTANTIATE_TEST_SUITE_P(Values, UiSliderClamp,
                         ::testing::Values(SliderCase{-5, 0, false}, SliderCase{15, 10, false},
                                           SliderCase{5.5f, 5.5f, false}, SliderCase{10, 10, false},
                                           SliderCase{NAN, 0, false}, SliderCase{3.6f, 4, true},
                                           SliderCase{INFINITY, 10, false}));

// Listeners hear the value after clamping, and only when it differs from the one before.
TEST_F(UiWidgets, SliderTellsOnlyRealChangesAndShowsItsFill) {
    RectTransform& track = Box("LevelProgress", {0, 0}, {400, 40});
    Slider& s = track.GetGameObject().AddComponent<Slider>();
    RectTransform& fill = Element("Fill", &track.GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    s.fillRect = Ref<RectTransform>(fill);
    s.SetMaxValue(100);
    std::vector<float> seen;
    s.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    s.SetValue(20);
    s.SetValue(20);
    s.SetValue(150);
    s.SetValueWithoutNotify(40);
    // 20 is told once, the repeat is silent, and 150 arrives as 100. SetValueWithoutNotify moves
    // the value to 40 but adds nothing here.
    EXPECT_EQ(seen, (std::vector<float>{20, 100}));
    canvas->Layout();
    // 40 on a range of 0 to 100 fills 0.4 of the 400 wide track, which is 160, starting at the
    // track's left edge.
    EXPECT_NEAR(fill.ScreenRect().width, 160.0f, 1e-3f);
    EXPECT_NEAR(fill.ScreenRect().x, 360 - 200, 1e-3f);
    // Raising the minimum above the value pulls the value up with it.
    s.SetMinValue(50);
    EXPECT_FLOAT_EQ(s.GetValue(), 50.0f);
}

// The track runs from x = 160 to 560 and the range is the default 0 to 1. A press at 260 is 100 of
// 400 along it, so the value is 0.25.
TEST_F(UiWidgets, DraggingAnInteractableSliderFollowsThePointer) {
    RectTransform& track = Box("Volume", {0, 0}, {400, 40});
    track.GetGameObject().AddComponent<Image>();
    Slider& s = track.GetGameObject().AddComponent<Slider>();
    events.PointerDown({360 - 100, 640});
    EXPECT_NEAR(s.GetValue(), 0.25f, 1e-4f);
    events.PointerMove({360 + 300, 640}); // past the end
    EXPECT_FLOAT_EQ(s.GetValue(), 1.0f);
    events.PointerUp({360 + 300, 640});
    // A progress bar ignores the finger.
    s.SetInteractable(false);
    // This is the track's left end, so a slider that still listened would drop to 0.
    Tap({360 - 200, 640});
    EXPECT_FLOAT_EQ(s.GetValue(), 1.0f);
}

// --- InputField -----------------------------------------------------------------------------

TEST_F(UiWidgets, InputFieldTakesTypingUpToItsLimitAndEndsOnSubmit) {
    RectTransform& r = Box("Name", {0, 0}, {400, 80});
    r.GetGameObject().AddComponent<Image>();
    RectTransform& labelRect = Element("Text", &r.GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Text& label = labelRect.GetGameObject().AddComponent<Text>();
    InputField& field = r.GetGameObject().AddComponent<InputField>();
    field.textComponent = Ref<Text>(label);
    // The limit counts characters and not bytes: the accepted text below is five characters but
    // six bytes in UTF-8.
    field.characterLimit = 5;
    std::vector<std::string> ended;
    field.onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

    events.TextInput("ignored"); // nothing has the focus yet
    Tap({360, 640});
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(events.WantsTextInput());
    events.TextInput("J\xC3\xBCrgen!"); // "Jürgen!": five characters fit, ü is one
    EXPECT_EQ(field.GetText(), "J\xC3\xBCrge");
    // Each call removes one whole character, so three calls take "e", "g" and "r" and leave the
    // two-byte letter intact.
    events.Backspace();
    events.Backspace();
    events.Backspace();
    EXPECT_EQ(field.GetText(), "J\xC3\xBC");
    // The caret is added to the label only while the field has the focus. GetText and onEndEdit
    // never see it here.
    EXPECT_EQ(label.text, std::string("J\xC3\xBC") + InputField::CARET);
    events.Submit();
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(label.text, "J\xC3\xBC");
    EXPECT_EQ(ended, (std::vector<std::string>{"J\xC3\xBC"}));

    // A tap elsewhere ends the edit too.
    Tap({360, 640});
    // The new edit goes on from the text kept after the submit, so the letter is added at its end.
    events.TextInput("x");
    // The field covers x 160 to 560 and y 600 to 680, so this point is well outside it.
    Tap({20, 20});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended.back(), "J\xC3\xBCx");
    EXPECT_FALSE(events.WantsTextInput());
}

// --- GridLayoutGroup ------------------------------------------------------------------------

TEST_F(UiWidgets, GridPlacesActiveCellsFromItsStartCorner) {
    // The width is an exact fit for three columns: 3 x 100 for the cells plus 2 x 20 for the gaps.
    RectTransform& container = Box("ItemGrid", {0, 0}, {340, 400});
    GridLayoutGroup& grid = container.GetGameObject().AddComponent<GridLayoutGroup>();
    grid.cellSize = {100, 120};
    grid.spacing = {20, 10};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(&Box("Cell" + std::to_string(i), {0, 0}, {10, 10}, &container.GetTransform()));
    cells[1]->GetGameObject().SetActive(false); // a hidden cell takes no place
    canvas->Layout();

    // Five active cells in three columns need two rows.
    EXPECT_EQ(grid.GridSize(), glm::ivec2(3, 2));
    // Screen y grows upwards, so the top edge is the centre plus half the height: 640 + 200.
    const float left = 360 - 170, top = 640 + 200;
    auto at = [&](int i) { return cells[i]->ScreenRect(); };
    EXPECT_NEAR(at(0).x, left, 1e-3f);
    EXPECT_NEAR(at(0).YMax(), top, 1e-3f);
    // Cell 2 moves up into the second column because cell 1 is hidden. One column is 100 + 20 =
    // 120 wide.
    EXPECT_NEAR(at(2).x, left + 120, 1e-3f);
    EXPECT_NEAR(at(3).x, left + 240, 1e-3f);
    EXPECT_NEAR(at(4).x, left, 1e-3f);
    // The second row starts one cell height and one gap lower: 120 + 10 = 130.
    EXPECT_NEAR(at(4).YMax(), top - 130, 1e-3f);
    EXPECT_NEAR(at(5).x, left + 120, 1e-3f);
    // The cells were made 10 x 10, so this width comes from the grid's cellSize.
    EXPECT_NEAR(at(5).width, 100, 1e-3f);

    grid.startCorner = GridLayoutGroup::Corner::UpperRight;
    canvas->Layout();
    // The first cell now touches the container's right edge, 340 from the left one.
    EXPECT_NEAR(at(0).XMax(), left + 340, 1e-3f);

    // Cells destroyed for a rebuild stop taking room at once.
    for (RectTransform* c : cells)
        scene.Destroy(c->GetGameObject());
    Box("New", {0, 0}, {10, 10}, &container.GetTransform());
    // No frame has run since the destroy calls, yet only the new cell counts. One cell also gives
    // one column, although the constraint allows three.
    EXPECT_EQ(grid.GridSize(), glm::ivec2(1, 1));
}

// Three columns take 3 x 100 + 2 x 10 = 320 of the 330, and a fourth would need 430. Seven cells
// then fill three rows. GridSize works this out without a layout pass.
TEST_F(UiWidgets, FlexibleGridFitsAsManyColumnsAsTheWidthHolds) {
    RectTransform& container = Box("Grid", {0, 0}, {330, 400});
    GridLayoutGroup& grid = container.GetGameObject().AddComponent<GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.spacing = {10, 10};
    for (int i = 0; i < 7; ++i)
        Box("C" + std::to_string(i), {0, 0}, {1, 1}, &container.GetTransform());
    EXPECT_EQ(grid.GridSize(), glm::ivec2(3, 3));
}

} // namespace
