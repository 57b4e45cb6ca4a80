// One shadow a character where characters cast a disc each instead of drawing into the shadow
// map: with the game's own thief, pedestrian and cop, a shop hat on the thief's head and a
// house, as the drawing system lists them.
#include "platform/render/CharacterShadows.h"
#include "platform/kit/CharacterCustomization.h"
#include "platform/render/BuiltinMaterials.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBatcher.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedPieceMerger.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "support/TestGame.h"
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

class CharacterShadowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        thief = &Place(scene.Instantiate(*Template::Load("Characters/Prefabs/Thief")), {0, 0, 10});
        Transform* hatPlace = thief->GetTransform().Find("Armature/Hips/Spine/Chest/Neck/Head/HatPlace");
        ASSERT_NE(hatPlace, nullptr);
        hat = &scene.Instantiate(*Template::Load("Prefabs/Shop/Hats/Beanie"), hatPlace);
        // The street's templates: each carries a shadow sprite under its feet.
        pedestrian = &Place(scene.Instantiate(*Template::Load("Prefabs/Player/Bot")), {-2, 0, 12});
        pedestrian->SelectPreset(1);
        pedestrian->Randomize();
        cop = &Place(scene.Instantiate(*Template::Load("Prefabs/Player/Cop")), {2, 0, 12});
        GameObject& house = scene.CreateObject("House");
        house.GetTransform().SetPosition({0, 2, 20});
        house.AddComponent<MeshRenderer>().mesh = Resources::Instance().Load<Mesh>("Meshes/Cube");
        houseRenderer = house.GetComponent<MeshRenderer>();
    }
    static CharacterCustomization& Place(GameObject& o, glm::vec3 at) {
        o.GetTransform().SetPosition(at);
        return *o.GetComponent<CharacterCustomization>();
    }
    // The frame's items as the drawing system lists them, each with its renderer.
    std::vector<DrawItem> Collect() {
        DrawList list;
        Renderer::ListDraws(scene, list);
        return list.Items();
    }
    // Whether any item listed by a renderer on or below `object` casts into the map.
    static bool Casts(const std::vector<DrawItem>& items, const GameObject& object) {
        for (const DrawItem& d : items)
            if (d.castShadows && static_cast<const Renderer*>(d.owner)->GetTransform().IsChildOf(object.GetTransform()))
                return true;
        return false;
    }
    // The discs of the frame (where each lies, its radius in x), after the pieces of each
    // character are joined as the drawing system joins them.
    std::vector<glm::vec4> Discs(std::vector<DrawItem>& items) {
        merger.Merge(items);
        FrameView view;
        view.viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 500.0f);
        view.shadowViewProj = glm::orthoLH_NO(-50.0f, 50.0f, -50.0f, 50.0f, 0.1f, 200.0f) *
                              glm::lookAtLH(glm::vec3(0, 100, 10), glm::vec3(0, 0, 10), glm::vec3(0, 0, 1));
        view.blobShadows = true;
        batcher.Build(items, view, true);
        std::vector<glm::vec4> discs;
        for (const Batch& b : batcher.Transparent())
            if (b.mesh == &BuiltinMaterials::BlobDisc())
                for (int i = 0; i < b.instanceCount; ++i) {
                    const glm::mat4& m = batcher.Instances()[b.firstInstance + i].model;
                    discs.push_back(glm::vec4(glm::vec3(m[3]), m[0][0]));
                }
        return discs;
    }
    // Whether one of `discs` lies under the feet at `feet`, as wide as a body.
    static bool DiscUnder(const std::vector<glm::vec4>& discs, glm::vec3 feet) {
        return std::any_of(discs.begin(), discs.end(),
                           [&](const glm::vec4& d) { return glm::length(glm::vec3(d) - feet) < 0.1f && d.w > 0.3f; });
    }

    GameWorld world{GameWorld::Options::SceneOnly(3)};
    Scene& scene = world.GetScene();
    CharacterCustomization *thief = nullptr, *pedestrian = nullptr, *cop = nullptr;
    GameObject* hat = nullptr;
    MeshRenderer* houseRenderer = nullptr;
    SkinnedPieceMerger merger;
    RenderBatcher batcher;
    CharacterShadows shadows;
};

TEST_F(CharacterShadowsTest, TheHatLeavesTheMapWithItsThiefAndEachCharacterHasOneShadow) {
    std::vector<DrawItem> items = Collect();
    ASSERT_TRUE(Casts(items, *hat)) << "as designed, the hat casts";
    ASSERT_TRUE(Casts(items, pedestrian->GetGameObject()));
    shadows.Settle(items);

    EXPECT_FALSE(Casts(items, *hat)) << "the thief's disc stands for his hat";
    EXPECT_TRUE(Casts(items, houseRenderer->GetGameObject())) << "the street keeps its shadows";
    EXPECT_TRUE(Casts(items, thief->GetGameObject())) << "the thief casts his disc";
    for (const CharacterCustomization* own : {pedestrian, cop})
        EXPECT_FALSE(Casts(items, own->GetGameObject())) << own->GetGameObject().name << ": its sprite is its shadow";
    const std::vector<glm::vec4> discs = Discs(items);
    ASSERT_EQ(discs.size(), 1u) << "one disc, the thief's";
    EXPECT_TRUE(DiscUnder(discs, {0, 0, 10}))
        << "at his feet, not at his backpack; " << discs[0].y << " up, " << discs[0].w << " wide";
}

TEST_F(CharacterShadowsTest, ACharacterWhoseShadowSpriteIsHiddenGetsItsDiscBack) {
    pedestrian->GetTransform().Find("Shadow")->GetGameObject().SetActive(false);
    std::vector<DrawItem> items = Collect();
    shadows.Settle(items);
    EXPECT_TRUE(Casts(items, pedestrian->GetGameObject()));
    EXPECT_FALSE(Casts(items, cop->GetGameObject()));
    const std::vector<glm::vec4> discs = Discs(items);
    ASSERT_EQ(discs.size(), 2u) << "the thief's and the pedestrian's";
    for (glm::vec3 feet : {glm::vec3(0, 0, 10), glm::vec3(-2, 0, 12)})
        EXPECT_TRUE(DiscUnder(discs, feet)) << "a disc under " << feet.x << ", " << feet.z;
}

} // namespace
