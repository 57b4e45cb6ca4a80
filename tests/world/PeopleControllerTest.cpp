// Pedestrians' looks and clothing theft: the start-up set-up, the flying copies (names, order,
// the frozen pose, their own material, where they fly) and what a theft leaves behind.
#include "world/PeopleController.h"
#include "core/AnimationManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/CharacterCustomization.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Template.h"
#include "player/CharAnimator.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// The order matters, because the theft test builds its expected names and steals in this same
// sequence. Hair and Beard are left out since StealItem throws for them.
constexpr CharacterElement THEFT_ORDER[] = {CharacterElement::Shirt, CharacterElement::Hat,
                                            CharacterElement::Pants, CharacterElement::Item,
                                            CharacterElement::Shoes, CharacterElement::Accessory};

class PeopleControllerTest : public ::testing::Test {
protected:
    // The backpack stands about 5.2 units from the default spawn point (0, 0, 2), which gives the
    // flying copies a distance that can be measured.
    void SetUp() override {
        scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
        backpack = &scene.CreateObject("Backpack").GetTransform();
        backpack->SetPosition({0.5f, 1.2f, -3});
    }

    PeopleController& Spawn(const glm::vec3& at = glm::vec3(0, 0, 2)) {
        GameObject& o = scene.Instantiate(*Template::Load("Characters/Prefabs/Pedestrian"), at, glm::quat(1, 0, 0, 0));
        // One frame runs before the component is handed out, so callers see the pedestrian after
        // its start-up set-up.
        Frames(1);
        return *o.GetComponent<PeopleController>();
    }
    // A woman in a shirt, pants and shoes only.
    PeopleController& DressedWoman() {
        // Sex is settled at start-up, so pedestrians are spawned until one has sex 1. Rejected
        // ones stay in the scene, which does not disturb Stolen() because it goes by name prefix.
        for (int attempt = 0; attempt < 20; ++attempt) {
            PeopleController& p = Spawn();
            if (p.sex != 1) continue;
            CharacterCustomization& kit = *p.charCustomization;
            // Emptying all six slots first makes the outfit exactly three pieces, whatever
            // start-up had put on.
            for (CharacterElement k : THEFT_ORDER)
                kit.ClearElement(k);
            kit.SetElement(CharacterElement::Shirt, "LongSleeve", glm::vec4(1, 0.3f, 0.5f, 1));
            kit.SetElement(CharacterElement::Pants, "Jeans", glm::vec4(0.2f, 0.4f, 0.7f, 1));
            kit.SetElement(CharacterElement::Shoes, "Sneakers", glm::vec4(1));
            return p;
        }
        throw std::runtime_error("no woman in 20 pedestrians");
    }
    std::vector<GameObject*> Stolen() const {
        std::vector<GameObject*> out; // in creation order
        // Searching for the prefix from position 0 only makes this a starts-with test, so a name
        // holding the prefix further along is not counted.
        for (GameObject* o : scene.FindObjectsWithTag("Untagged"))
            if (o->name.rfind(PeopleController::STOLEN_PREFIX, 0) == 0) out.push_back(o);
        return out;
    }
    // Tries all six kinds, worn or not; a kind that is not worn adds no copy.
    void StealAll(PeopleController& p) {
        for (CharacterElement k : THEFT_ORDER)
            p.StealItem(k, *backpack);
    }
    void Frames(int n) { test_support::RunFrames(scene, n); }

    // Must stay declared before scene, which is bound to it during member initialisation.
    GameWorld world{test_support::SceneWithTweens(21)};
    Scene& scene = world.GetScene();
    Transform* backpack = nullptr;
};

TEST_F(PeopleControllerTest, StartDressesEachSexAsTheRulesSay) {
    int women = 0;
    for (int i = 0; i < 30; ++i) {
        PeopleController& p = Spawn();
        CharacterCustomization& kit = *p.charCustomization;
        // The sex value doubles as the preset index.
        EXPECT_EQ(kit.CurrentPresetIndex(), p.sex);
        EXPECT_EQ(kit.GetBodyColor(BodyColorPart::Skin), p.skinColor);
        EXPECT_EQ(p.animator->controller, p.controller);
        // The colour is picked from a list for the pedestrian's sex, so the test asks for
        // membership by exact equality instead of one fixed colour.
        const auto& underwear = p.sex == 1 ? p.fPanties : p.mPanties;
        EXPECT_NE(std::find(underwear.begin(), underwear.end(), kit.GetBodyColor(BodyColorPart::Underwear)),
                  underwear.end());
        if (p.sex == 1) {
            ++women;
            EXPECT_EQ(p.animator->avatar, p.femaleAvatar);
            EXPECT_FLOAT_EQ(kit.GetBlendShapeValue(KitBlendShape::Breast), 100);
            EXPECT_FLOAT_EQ(kit.GetBlendShapeValue(KitBlendShape::Slim), 0);
            EXPECT_FLOAT_EQ(kit.GetBlendShapeValue(KitBlendShape::Fat), 0);
            EXPECT_FLOAT_EQ(kit.GetHeight(), 0);
            EXPECT_FLOAT_EQ(kit.GetHeadSize(), 0);
            EXPECT_NE(std::find(p.fHair.begin(), p.fHair.end(), kit.GetBodyColor(BodyColorPart::Hair)), p.fHair.end());
        } else {
            EXPECT_EQ(p.animator->avatar, p.maleAvatar);
        }
        EXPECT_NE(p.GetGameObject().GetTransform().Find(p.PieceName(CharacterElement::Shirt)), nullptr);
        EXPECT_EQ(p.GetGameObject().GetComponent<CharAnimator>()->currentAnimationType, AnimationType::Idle);
    }
    // Loose bounds on a random split: 11 to 29 women out of 30 pass, which also guarantees that
    // both branches above ran.
    EXPECT_GT(women, 10);
    EXPECT_LT(women, 30);
}

TEST_F(PeopleControllerTest, ATheftFliesEveryWornPieceInOrderAndLeavesTheUnderwear) {
    PeopleController& p = DressedWoman();
    CharacterCustomization& kit = *p.charCustomization;
    std::vector<std::string> expected;
    // The names have to be collected before the theft, since afterwards every one of these
    // renderers has a null mesh.
    for (CharacterElement k : THEFT_ORDER)
        if (SkinnedMeshRenderer* r = kit.GetElementRenderer(k); r && r->mesh)
            expected.push_back(std::string("STOLEN - ") + r->mesh->name);
    ASSERT_EQ(expected.size(), 3u);
    StealAll(p);
    std::vector<std::string> names;
    for (GameObject* o : Stolen())
        names.push_back(o->name);
    EXPECT_EQ(names, expected);
    // Renderers outlive the theft and only lose their mesh, including those of kinds that were
    // never worn.
    for (CharacterElement k : THEFT_ORDER) {
        SkinnedMeshRenderer* r = kit.GetElementRenderer(k);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mesh, nullptr);
    }
    EXPECT_FALSE(kit.IsEnabled());
    EXPECT_TRUE(kit.GetPart("Underwear")->GetComponent<SkinnedMeshRenderer>()->mesh);
}

TEST_F(PeopleControllerTest, TheCopyIsThePoseOfTheMomentWhereThePieceWas) {
    PeopleController& p = DressedWoman();
    CharacterCustomization& kit = *p.charCustomization;
    // With the body turned, a copy that ignored the pedestrian's rotation would miss the expected
    // points.
    p.GetGameObject().GetTransform().SetEulerAngles({0, 30, 0});
    Frames(7); // mid-idle: the bones are posed
    // Set after the last frame, so no animation update can overwrite it before the theft; the copy
    // must take the bones as they are now.
    kit.GetBone("RightUpperArm")->SetLocalEulerAngles({-40, 0, 50});
    SkinnedMeshRenderer& worn = *kit.GetElementRenderer(CharacterElement::Shirt);
    // Holding the mesh here keeps it usable after the theft clears the renderer's own pointer.
    const std::shared_ptr<Mesh> source = worn.mesh;
    std::vector<glm::mat4> skin;
    worn.ComputeSkinMatrices(skin);
    std::vector<glm::vec3> expected;
    const auto& weights = worn.BlendShapeWeights();
    // Skins each vertex by hand as the reference: blend shapes first, then the bones. Weights are
    // percentages, so a weight of 50 adds half of a shape's delta.
    for (size_t i = 0; i < source->VertexCount(); ++i) {
        glm::vec3 v = source->positions[i];
        for (size_t s = 0; s < weights.size() && s < source->blendShapes.size(); ++s)
            v += source->blendShapes[s].deltaPositions[i] * (weights[s] / 100);
        glm::mat4 m(0.0f);
        // The vertex matrix is the sum of its four bone matrices, each scaled by its weight.
        for (int k = 0; k < 4; ++k)
            m += skin[source->boneIndices[i][k]] * source->boneWeights[i][k];
        expected.push_back(glm::vec3(m * glm::vec4(v, 1)));
    }

    p.StealItem(CharacterElement::Shirt, *backpack);
    GameObject* copy = Stolen().at(0);
    const auto* r = copy->GetComponent<MeshRenderer>();
    ASSERT_EQ(r->mesh->VertexCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // No frame has run since the theft, so the copy has not started flying and its world-space
        // points must match the worn piece.
        const glm::vec3 world = copy->GetTransform().TransformPoint(r->mesh->positions[i]);
        ASSERT_NEAR(glm::length(world - expected[i]), 0, 1e-4f) << i;
    }
}

TEST_F(PeopleControllerTest, TheCopyFlashesItsOwnMaterialAndFliesToWhereTheBackpackWas) {
    PeopleController& p = DressedWoman();
    const std::shared_ptr<Material> shared =
        p.charCustomization->GetElementRenderer(CharacterElement::Pants)->GetSharedMaterial();
    p.StealItem(CharacterElement::Pants, *backpack);
    GameObject* copy = Stolen().at(0);
    // Turns false once the copy is destroyed, which the raw pointer cannot tell.
    Ref<GameObject> alive(copy);
    const glm::vec3 target = backpack->GetPosition();
    // Moving the backpack after the theft shows that the destination is fixed at the moment of
    // stealing.
    backpack->SetPosition({9, 9, 9}); // the thief runs on
    std::shared_ptr<Material> own = copy->GetComponent<MeshRenderer>()->GetMaterial();
    EXPECT_NE(own, shared);
    Frames(12); // 0.2 s
    // The fallback of -1 makes a missing property fail the lower bound instead of passing
    // unnoticed.
    const float impact = own->GetFloat(PeopleController::IMPACT_PROPERTY, -1);
    EXPECT_GT(impact, 0.05f);
    EXPECT_LT(impact, 0.95f);
    EXPECT_FLOAT_EQ(shared->GetFloat(PeopleController::IMPACT_PROPERTY, 0), 0);
    EXPECT_LT(glm::length(copy->GetTransform().GetPosition() - target),
              glm::length(p.GetTransform().GetPosition() - target));
    // 12 + 8 = 20 frames at 60 per second. The copy must still exist here, close to the old
    // backpack position, before it is dereferenced.
    Frames(8); // 0.33 s
    ASSERT_TRUE(alive);
    EXPECT_LT(glm::length(copy->GetTransform().GetPosition() - target), 0.3f);
    // By frame 24, or 0.4 s, the copy must have been destroyed.
    Frames(4);
    EXPECT_FALSE(alive); // gone with its shrinking
}

// Only the first call finds something to take: the second meets an emptied slot and the hat slot
// was cleared while dressing, so one copy remains.
TEST_F(PeopleControllerTest, StealingAKindTwiceDoesNothingTheSecondTime) {
    PeopleController& p = DressedWoman();
    p.StealItem(CharacterElement::Shoes, *backpack);
    p.StealItem(CharacterElement::Shoes, *backpack);
    p.StealItem(CharacterElement::Hat, *backpack); // not worn
    EXPECT_EQ(Stolen().size(), 1u);
}

TEST_F(PeopleControllerTest, HairAndBeardsCannotBeStolen) {
    PeopleController& p = Spawn();
    // 42 stands for a value outside the named kinds and must be refused in the same way as Hair
    // and Beard.
    for (CharacterElement k : {CharacterElement::Hair, CharacterElement::Beard, static_cast<CharacterElement>(42)}) {
        try {
            p.StealItem(k, *backpack);
            FAIL() << "stole kind " << static_cast<int>(k);
        } catch (const ArgumentOutOfRangeError& e) {
            // The message has to mention "part"; an exception of another type is not caught here
            // and fails the test.
            EXPECT_NE(std::string(e.what()).find("part"), std::string::npos);
        }
    }
    EXPECT_TRUE(Stolen().empty());
}

} // namespace
