// The sample canvas loads with every widget wired: it is what screenshots of the UI show.
#include "UiFixture.h"
#include "platform/resources/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

using UiSampler = UiFixture;

// Loads the widget sampler template, runs one frame and then inspects the result by element name.
// The checks go from component presence and initial state, through the links between a widget and
// its parts, to screen geometry and pointer hits. The scene's error count is read last, so it also
// covers the loading, the frame and the hit test.
TEST_F(UiSampler, EveryWidgetIsThereAndWired) {
    GameObject& sampler = scene.Instantiate(*Template::Load("Prefabs/UI/Samples/WidgetSampler"));
    scene.Frame(1.0f / 60.0f);
    const Transform& root = sampler.GetTransform();
    auto find = [&](const char* name) -> GameObject& {
        Transform* t = Canvas::FindDeep(root, name);
        // Throwing names the missing element in the failure; a null here would otherwise be
        // dereferenced by the caller.
        if (!t) throw KeyNotFoundError(std::string("no ") + name + " in the sampler");
        return t->GetGameObject();
    };
    EXPECT_NE(find("PlayButton").GetComponent<Button>(), nullptr);
    EXPECT_EQ(find("PlayButton").GetComponent<Image>()->type, Image::Type::Sliced);
    EXPECT_EQ(find("SoundToggle").GetTransform().Find("On")->GetGameObject().IsActiveSelf(), true);
    EXPECT_EQ(find("SoundToggle").GetTransform().Find("Off")->GetGameObject().IsActiveSelf(), false);
    EXPECT_EQ(find("Fill").GetComponent<Image>()->fillMethod, Image::FillMethod::Radial360);
    EXPECT_NE(find("RichLabel").GetComponent<Text>(), nullptr);
    EXPECT_NE(find("ItemGrid").GetComponent<GridLayoutGroup>(), nullptr);

    Slider& volume = *find("VolumeSlider").GetComponent<Slider>();
    // Fatal check, because the next line dereferences the link.
    ASSERT_TRUE(volume.fillRect);
    // The fill is sized through its anchor: at a normalized value of 0.25 its right anchor sits at
    // 0.25.
    EXPECT_NEAR(volume.fillRect->anchorMax.x, volume.GetNormalizedValue(), 1e-6f);
    InputField& name = *find("NameField").GetComponent<InputField>();
    ASSERT_TRUE(name.textComponent);
    EXPECT_EQ(name.textComponent->text, name.GetText());
    EXPECT_FALSE(find("Placeholder").IsActiveSelf());
    // The shop's cells sit inside the shop panel.
    const Rect shop = find("ShopPanel").GetComponent<RectTransform>()->ScreenRect();
    for (const char* cell : {"Cell1", "Cell8"}) {
        const Rect r = find(cell).GetComponent<RectTransform>()->ScreenRect();
        // Both opposite corners inside means the whole cell rectangle is inside.
        EXPECT_TRUE(shop.Contains(r.Min()) && shop.Contains(r.Max())) << cell;
    }
    // A tap on the play button reaches it and nothing else.
    const Rect play = find("PlayButton").GetComponent<RectTransform>()->ScreenRect();
    EXPECT_EQ(events.HandlerAt(scene, play.Center()), find("PlayButton").GetComponent<Button>());
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
