// The character kit: skeleton, body first, element objects and their names, blend shapes that
// move vertices, clothes that deform with the bones, and the thief's backpack growing well.
#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/CharacterCustomization.h"
#include "platform/kit/CharacterMeshes.h"
#include "platform/kit/CharacterRecipe.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Template.h"
#include "support/Pedestrians.h"
#include "support/TestGame.h"
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Builds characters in a small scene and reads back their objects, bones and skinned vertices. The
// fixture gives each test a fresh world with seed 7, and characters come from a prefab through
// Spawn or from the pedestrian helper with a preset number. Questions of shape are settled by
// baking a renderer, changing the kit or a bone, baking again and comparing the two meshes vertex
// by vertex or by their bounds. The recipe and style tests at the end need no character and call
// the loader and the mesh builder directly.
class CharacterKitTest : public ::testing::Test {
protected:
    // The prefab's root object must itself carry the CharacterCustomization: GetComponent is asked
    // on the root and its result is dereferenced at once.
    CharacterCustomization& Spawn(const std::string& prefab) {
        GameObject& o = scene.Instantiate(*Template::Load(prefab));
        return *o.GetComponent<CharacterCustomization>();
    }
    CharacterCustomization& Pedestrian(int preset) {
        return test_support::Pedestrian(scene, preset, test_support::Dress::AsThePreset);
    }
    // Returns the skinned vertices as a mesh of their own, so a bake taken before a change can
    // still be compared after it.
    static Mesh Baked(const SkinnedMeshRenderer& r) {
        Mesh m;
        r.BakeMesh(m);
        return m;
    }

    // Has to stand before `scene`: members are initialised in the order they are declared, and the
    // reference is taken from this world.
    GameWorld world{GameWorld::Options::SceneOnly(7)};
    Scene& scene = world.GetScene();
};

TEST_F(CharacterKitTest, TheThiefHasHisSkeletonHatPlaceAndBodyFirst) {
    CharacterCustomization& kit = Spawn("Characters/Prefabs/Thief");
    GameObject& thief = kit.GetGameObject();
    // EXPECT rather than ASSERT, so one run lists every bone name the kit cannot find.
    for (const Avatar::Bone& b : kit.CurrentPreset()->avatar->bones)
        EXPECT_NE(kit.GetBone(b.name), nullptr) << b.name;
    // The whole path is spelled out, so a bone added or renamed between the hips and the head
    // fails here.
    Transform* place = thief.GetTransform().Find("Armature/Hips/Spine/Chest/Neck/Head/HatPlace");
    ASSERT_NE(place, nullptr);
    EXPECT_GT(place->GetPosition().y, kit.GetBone("Head")->GetPosition().y + 0.2f);
    // The body's renderer is the first one found: other behaviours take it for the skin.
    EXPECT_EQ(thief.GetComponentInChildren<SkinnedMeshRenderer>(), kit.GetBodyRenderer());
    EXPECT_EQ(thief.GetTransform().GetChild(0)->GetGameObject().name, "Body");
    // The declared backpack carries the grown renderer; its first shape is the fullness.
    GameObject* backpack =
        thief.GetTransform().Find("Backpack") ? &thief.GetTransform().Find("Backpack")->GetGameObject() : nullptr;
    ASSERT_NE(backpack, nullptr);
    auto* pack = backpack->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(pack, nullptr);
    // at() throws when the mesh has no shapes, which fails the test instead of reading past the
    // end. The index matters as well as the name: the backpack test below sets the weight of shape
    // 0.
    EXPECT_EQ(pack->mesh->blendShapes.at(0).name, "Fullness");
    EXPECT_NE(thief.GetTransform().Find("SHOES_m_lod2"), nullptr);
}

TEST_F(CharacterKitTest, ElementObjectsAreNamedByKindAndSex) {
    CharacterCustomization& kit = Pedestrian(1);
    // The sex letter follows the preset: 1 gives "f", and 0, chosen further down, gives "m". The
    // item alone has a digit in its name, so the names are written out instead of being derived
    // from the kind.
    const std::pair<CharacterElement, const char*> cases[] = {{CharacterElement::Hat, "HAT_f_lod2"},
                                                              {CharacterElement::Shirt, "SHIRT_f_lod2"},
                                                              {CharacterElement::Pants, "PANTS_f_lod2"},
                                                              {CharacterElement::Shoes, "SHOES_f_lod2"},
                                                              {CharacterElement::Accessory, "ACCESSORY_f_lod2"},
                                                              {CharacterElement::Item, "ITEM1_f_lod2"}};
    for (const auto& [kind, name] : cases) {
        GameObject* o = kit.GetElementObject(kind);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->name, name);
    }
    // Switching to the male preset renames the same objects.
    GameObject* shirt = kit.GetElementObject(CharacterElement::Shirt);
    kit.SelectPreset(0);
    // Compares pointers: the switch must keep the object and change only its name, so a pointer
    // taken before it still leads to the shirt.
    EXPECT_EQ(kit.GetElementObject(CharacterElement::Shirt), shirt);
    EXPECT_EQ(shirt->name, "SHIRT_m_lod2");
}

TEST_F(CharacterKitTest, ClearingAnElementLeavesItsRendererWithoutAMesh) {
    CharacterCustomization& kit = Pedestrian(1);
    // A known shirt goes on first. Without it, a missing mesh at the end would not prove that
    // clearing removed anything.
    kit.SetElement(CharacterElement::Shirt, "Hoodie", glm::vec4(1, 0, 0, 1));
    SkinnedMeshRenderer* r = kit.GetElementRenderer(CharacterElement::Shirt);
    ASSERT_TRUE(r && r->mesh);
    kit.ClearElement(CharacterElement::Shirt);
    // `r` was fetched before the clearing: the renderer stays in place and only lets go of its
    // mesh.
    EXPECT_EQ(r->mesh, nullptr);
    EXPECT_EQ(kit.GetElementStyle(CharacterElement::Shirt), "");
}

TEST_F(CharacterKitTest, APresetOutsideTheListIsOutOfRange) {
    CharacterCustomization& kit = Pedestrian(0);
    // The list holds presets 0 and 1, so 2 is the first index past its end and -1 the first before
    // its start.
    EXPECT_THROW(kit.SelectPreset(2), ArgumentOutOfRangeError);
    EXPECT_THROW(kit.SelectPreset(-1), ArgumentOutOfRangeError);
}

// Each shape changes the body's vertices the way its name says, on the body and on the shirt
// over it: the front of the belly (fat, slim) or of the chest (breast) moves.
TEST_F(CharacterKitTest, BlendShapesMoveTheVertices) {
    struct Case {
        KitBlendShape shape;
        const char* band; // the bone whose height the front is measured at
        float minGrow;    // forward at 100, negative for back
    };
    const Case cases[] = {{KitBlendShape::Fat, "Spine", 0.03f},
                          {KitBlendShape::Slim, "Spine", -0.01f},
                          {KitBlendShape::Breast, "Chest", 0.03f}};
    // Finds the foremost z among the vertices within 0.06 of height y and 0.14 of the middle.
    auto front = [](const Mesh& m, float y) {
        // Stays -1 when no vertex lies in the band. Both bakes then give -1 and a growth of 0,
        // which fails either comparison below, so an empty band cannot pass.
        float z = -1;
        for (const glm::vec3& p : m.positions)
            if (std::abs(p.y - y) < 0.06f && std::abs(p.x) < 0.14f) z = std::max(z, p.z);
        return z;
    };
    for (const Case& c : cases) {
        CharacterCustomization& kit = Pedestrian(1);
        kit.SetElement(CharacterElement::Shirt, "TShirt", glm::vec4(1));
        // The bone's height is compared directly with the y of baked vertices, so both must be in
        // the same space. The breast is measured 0.015 above its bone.
        const float y = kit.GetBone(c.band)->GetPosition().y + (c.shape == KitBlendShape::Breast ? 0.015f : 0.0f);
        for (SkinnedMeshRenderer* r : {kit.GetBodyRenderer(), kit.GetElementRenderer(CharacterElement::Shirt)}) {
            const Mesh before = Baked(*r);
            // Set on the kit and not on the renderer, so each pass also proves that the kit hands
            // the value on to this renderer.
            kit.SetBlendShapeValue(c.shape, 100);
            const Mesh after = Baked(*r);
            // Back to 0, so that the shirt's first bake starts from rest after the body's turn.
            kit.SetBlendShapeValue(c.shape, 0);
            const float grow = front(after, y) - front(before, y);
            // The sign picks the direction. For slim, with -0.01, a front that moves by -0.02
            // passes and one that moves by -0.005 fails.
            if (c.minGrow > 0)
                EXPECT_GT(grow, c.minGrow) << r->Name() << " " << character_element::ShapeName(c.shape);
            else
                EXPECT_LT(grow, c.minGrow) << r->Name() << " " << character_element::ShapeName(c.shape);
        }
    }
}

TEST_F(CharacterKitTest, ClothesDeformWithTheSkeleton) {
    CharacterCustomization& kit = Pedestrian(0);
    kit.SetElement(CharacterElement::Shirt, "LongSleeve", glm::vec4(1));
    SkinnedMeshRenderer* shirt = kit.GetElementRenderer(CharacterElement::Shirt);
    const Mesh rest = Baked(*shirt);
    // Raise the left arm sideways: the sleeve follows, the other side stays.
    kit.GetBone("LeftUpperArm")->SetLocalEulerAngles({0, 0, -80});
    // No frame is run after turning the bone: baking has to read the bones as they stand.
    const Mesh raised = Baked(*shirt);
    float leftMoved = 0, rightMoved = 0;
    // Both bakes come from one mesh, so index i is the same vertex in each. Sides are told by the
    // resting x, left being negative, and vertices within 0.25 of the middle are not judged.
    // Taking the largest distance means a single stray vertex on the right is enough to fail.
    for (size_t i = 0; i < rest.positions.size(); ++i) {
        const float d = glm::length(raised.positions[i] - rest.positions[i]);
        if (rest.positions[i].x < -0.25f) leftMoved = std::max(leftMoved, d);
        if (rest.positions[i].x > 0.25f) rightMoved = std::max(rightMoved, d);
    }
    EXPECT_GT(leftMoved, 0.2f);
    EXPECT_LT(rightMoved, 1e-4f);
}

TEST_F(CharacterKitTest, HeightAndHeadSizeScaleTheSkeleton) {
    CharacterCustomization& kit = Pedestrian(0);
    const float headY = kit.GetBone("Head")->GetPosition().y;
    const float crownBefore = Baked(*kit.GetBodyRenderer()).bounds.Max().y;
    kit.SetHeight(1);
    // A height of 1 multiplies the head's height by 1 + HEIGHT_RANGE: were the range 0.1, a head
    // at 1.5 would go to 1.65.
    EXPECT_NEAR(kit.GetBone("Head")->GetPosition().y, headY * (1 + CharacterCustomization::HEIGHT_RANGE), 1e-4f);
    // Height returns to 0 first, so the crown's gain comes from the head size alone.
    kit.SetHeight(0);
    kit.SetHeadSize(1);
    const float crownAfter = Baked(*kit.GetBodyRenderer()).bounds.Max().y;
    EXPECT_GT(crownAfter - crownBefore, 0.03f);
    // The head grows from its bone upward: the crown rises while the bone keeps its place.
    EXPECT_NEAR(kit.GetBone("Head")->GetPosition().y, headY, 1e-5f);
}

TEST_F(CharacterKitTest, TheSameSeedDressesTheSameCrowd) {
    // Each call has a scene of its own, so the seed is all that differs between two crowds. Only
    // styles are compared, not colours.
    auto dress = [](uint64_t seed) {
        Scene s(seed);
        std::string look;
        for (int preset : {0, 1, 0, 1}) {
            const CharacterCustomization& kit = test_support::Pedestrian(s, preset);
            // The comma holds the place of an element without a style, so two different looks
            // cannot run together into the same text.
            for (int k = 0; k < CHARACTER_ELEMENT_COUNT; ++k)
                look += kit.GetElementStyle(static_cast<CharacterElement>(k)) + ",";
        }
        return look;
    };
    EXPECT_EQ(dress(11), dress(11));
    EXPECT_NE(dress(11), dress(12));
}

// Thefts raise the fullness by 10 without limit: far past 100 the pack still bulges backward
// as one closed, finite shape, and does not swell into the thief's back.
TEST_F(CharacterKitTest, TheBackpackStaysABackpackFarPastFull) {
    CharacterCustomization& kit = Spawn("Characters/Prefabs/Thief");
    auto* pack = kit.GetPart("Backpack")->GetComponent<SkinnedMeshRenderer>();
    // The huge start lets the first weight pass whatever its back is.
    float lastBack = 1e9f, frontAtRest = 0;
    // The order counts: 0 comes first because it fills frontAtRest, and the weights rise because
    // each back must lie behind the one before.
    for (float w : {0.0f, 100.0f, 300.0f, 800.0f}) {
        pack->SetBlendShapeWeight(0, w);
        const Mesh m = Baked(*pack);
        for (const glm::vec3& p : m.positions)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        const float back = m.bounds.Min().z, front = m.bounds.Max().z;
        EXPECT_LT(back, lastBack) << w;
        if (w == 0) frontAtRest = front;
        // The allowance grows with the weight: 0.02 at 0, 0.03 at 100 and 0.10 at 800.
        EXPECT_LT(front - frontAtRest, 0.02f + 0.0001f * w) << w; // the side against the back hardly moves
        lastBack = back;
    }
}

TEST_F(CharacterKitTest, ARecipeWithAnUnknownStyleNamesItsFile) {
    const nlohmann::json j = {{"kind", "CharacterRecipe"},
                              {"avatar", "Characters/Avatars/Male"},
                              {"elements", {{"Shirt", {{"styles", {"Toga"}}}}}}};
    try {
        CharacterRecipe::FromJson(j, "Characters/Broken");
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test too.
        FAIL() << "accepted an unknown style";
    } catch (const InvalidDataError& e) {
        EXPECT_NE(std::string(e.what()).find("Characters/Broken"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Toga"), std::string::npos);
    }
}

TEST_F(CharacterKitTest, EveryStyleBuildsAWeightedMeshOnBothBodies) {
    auto male = Resources::Instance().Load<Avatar>("Characters/Avatars/Male");
    auto female = Resources::Instance().Load<Avatar>("Characters/Avatars/Female");
    // The names come from the loaded garments, so a new style is covered without touching this
    // test.
    for (const std::string& style : CharacterMeshes::StyleNames())
        for (const auto& [avatar, profile] :
             {std::pair{male, &BodyProfile::Male()}, std::pair{female, &BodyProfile::Female()}}) {
            // Avatar and profile go in as a pair of the same sex.
            auto mesh = CharacterMeshes::Piece(style, *avatar, *profile);
            ASSERT_GT(mesh->TriangleCount(), 0u) << style;
            EXPECT_EQ(mesh->boneWeights.size(), mesh->VertexCount()) << style;
            EXPECT_EQ(mesh->bindPoses.size(), avatar->bones.size()) << style;
            // Weights that do not add up to 1 would shrink or stretch the skinned vertex about the
            // origin.
            for (const glm::vec4& w : mesh->boneWeights)
                ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f) << style;
        }
}

} // namespace
