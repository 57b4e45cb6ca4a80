// Templates: object trees with designers' values, references by path, and loading errors.
#include "platform/resources/Template.h"
#include "core/GameLayers.h"
#include "core/ResourceLoader.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Layers.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// Checks that template files become object trees with their values, tags, layers and references
// filled in, and that faulty files and paths raise the expected errors. FieldProbe is the
// component used for this: it offers its fields to the visitor by name and refuses a negative
// count. The fixture registers it and clears the resource cache before each test, so that
// templates are loaded afresh. Faults within a file show when it is loaded, while a reference to a
// missing object shows only when the template is instantiated into the scene.
class FieldProbe : public Behaviour {
public:
    float speed = 1;
    int count = 0;
    std::string title;
    glm::vec4 tint{1.0f};
    Ref<GameObject> target;
    Ref<FieldProbe> self;

    void VisitFields(FieldVisitor& v) override {
        v("speed", speed);
        v("count", count);
        v("title", title);
        v("tint", tint);
        v("target", target);
        v("self", self);
    }
    void Validate() const override {
        if (count < 0) throw InvalidDataError("count cannot be negative");
    }
};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types must be known before any load, because a type name that is not
        // registered makes Template::Load fail.
        test_support::RegisterAll();
        test_support::UseTestResources();
        ComponentRegistry::Instance().Register<FieldProbe>("FieldProbe");
        Resources::Instance().ClearCache();
    }
    // Returns an empty text when the load succeeds. The searches in the caller then find nothing,
    // so a faulty file that loads counts as a failure.
    static std::string ErrorOf(const std::string& path) {
        try {
            Template::Load(path);
        } catch (const GameError& e) {
            return e.what();
        }
        return "";
    }
    Scene scene;
};

TEST_F(TemplateTest, BuildsTheTreeWithValuesAndReferences) {
    GameObject& o = scene.Instantiate(*Template::Load("Prefabs/Test/Valid"));
    EXPECT_EQ(o.name, "Thing");
    EXPECT_EQ(o.tag, "Player");
    EXPECT_EQ(o.layer, GameLayers::PLAYER);
    EXPECT_EQ(o.GetTransform().GetPosition(), glm::vec3(1, 2, 3));
    FieldProbe* p = o.GetComponent<FieldProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->speed, 4.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->title, "hello");
    // Colour channels go from 0..255 in whole steps to 0..1, so 128 becomes about 0.502.
    EXPECT_NEAR(p->tint.g, 128 / 255.0f, 1e-6);
    ASSERT_TRUE(p->target);
    EXPECT_EQ(p->target->name, "Head");
    // The target is switched off, which shows that references by path also reach inactive objects.
    EXPECT_FALSE(p->target->IsActiveSelf());
    EXPECT_EQ(p->self.TryGet(), p);
    // The nested template is renamed and placed as the child says.
    Transform* leaf = o.GetTransform().Find("LeafCopy");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetGameObject().tag, "Leaf");
    EXPECT_NE(leaf->Find("Stem"), nullptr);
    // The position is in world space: the root stands at (1, 2, 3) and the leaf one unit above it.
    EXPECT_EQ(leaf->GetPosition(), glm::vec3(1, 3, 3));
}

TEST_F(TemplateTest, InstantiatePlacesAtAPositionAndRotationUnderAParent) {
    GameObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetPosition({0, 0, 10});
    // The position given is in world space as well. The parent stands at z 10, yet the object must
    // read z 0. A quarter turn about Y points its forward axis along +X.
    GameObject& o = scene.Instantiate(*Template::Load("Prefabs/Test/Leaf"), glm::vec3(2, 0, 0),
                                      Transform::EulerToQuat({0, 90, 0}), &parent.GetTransform());
    EXPECT_EQ(o.GetTransform().GetParent(), &parent.GetTransform());
    EXPECT_NEAR(o.GetTransform().GetPosition().x, 2, 1e-5);
    EXPECT_NEAR(o.GetTransform().GetPosition().z, 0, 1e-5);
    EXPECT_NEAR(o.GetTransform().Forward().x, 1, 1e-5);
}

TEST_F(TemplateTest, LoadingErrorsNameTheFileAndTheFault) {
    struct Case {
        const char* path;
        const char* mustContain;
    };
    const Case cases[] = {
        {"Prefabs/Test/Malformed", "malformed JSON"},
        {"Prefabs/Test/UnknownType", "unknown component type \"NoSuchBehaviour\""},
        {"Prefabs/Test/BadField", "unknown field \"sped\""},
        {"Prefabs/Test/Refused", "count cannot be negative"},
    };
    // Each message must hold both the path and the fault, so that a designer can tell which file
    // to open.
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.path);
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.mustContain), std::string::npos) << error;
    }
}

TEST_F(TemplateTest, AReferenceToAMissingObjectFailsAndLeavesNothingBehind) {
    auto t = Template::Load("Prefabs/Test/BadRef");
    const size_t before = scene.ObjectCount();
    EXPECT_THROW(scene.Instantiate(*t), InvalidDataError);
    // Destruction takes effect at the end of a frame, so one frame has to pass before the
    // half-built tree is gone from the count.
    scene.Frame(1.0f / 60);
    EXPECT_EQ(scene.ObjectCount(), before);
}

TEST_F(TemplateTest, AMissingPrefabRaisesFileNotFoundWithTheConfigurationText) {
    try {
        ResourceLoader::LoadPrefab("Prefabs/Nowhere/Nothing");
        FAIL() << "no error";
    } catch (const FileNotFoundError& e) {
        // The whole text is compared, and by default it carries no path. In the next test the
        // extra argument true puts the path in front.
        EXPECT_STREQ(e.what(), "...no file found - please check the configuration");
    }
}

TEST_F(TemplateTest, AMissingAudioClipNamesItsPathBeforeTheText) {
    try {
        ResourceLoader::LoadAsset<TextAsset>("Sfx/Nope", true);
        FAIL() << "no error";
    } catch (const FileNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Sfx/Nope...no file found - please check the configuration");
    }
}

TEST_F(TemplateTest, AnAssetOfAnotherKindIsAnInvalidCast) {
    // "Prefabs/Test/Leaf" is a template, not a text.
    EXPECT_THROW(ResourceLoader::LoadAsset<TextAsset>("Prefabs/Test/Leaf"), InvalidCastError);
}

TEST_F(TemplateTest, HatsLoadAsAFolderAndAMissingFolderRaises) {
    EXPECT_THROW(ResourceLoader::LoadAllAssets<Template>("Prefabs/NoSuchFolder"), FileNotFoundError);
    // A folder without templates gives an empty list; only a folder that does not exist raises.
    auto all = ResourceLoader::LoadAllAssets<Template>("Prefabs/Test/Empty");
    EXPECT_TRUE(all.empty());
}

} // namespace
