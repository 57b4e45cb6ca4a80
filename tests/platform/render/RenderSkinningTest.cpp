// Skinned meshes: the baked pose equals the skinned positions; blend shapes add their offsets.
#include "platform/core/GameError.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// Two bones in a row along +y (a forearm on an upper arm) and a strip of vertices weighted
// from the first to the second, with one blend shape that pushes the tip out along +x.
class RenderSkinningTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& body = scene.CreateObject("Body");
        body.GetTransform().SetPosition({10, 0, 0});
        body.GetTransform().SetEulerAngles({0, 90, 0});
        renderer = &body.AddComponent<SkinnedMeshRenderer>();
        upper = &scene.CreateObject("Upper", &body.GetTransform()).GetTransform();
        lower = &scene.CreateObject("Lower", upper).GetTransform();
        lower->SetLocalPosition({0, 1, 0});

        auto mesh = std::make_shared<Mesh>();
        for (int i = 0; i <= 4; ++i) {
            const float y = i * 0.5f;
            mesh->positions.push_back({0.2f, y, 0});
            mesh->normals.push_back({1, 0, 0});
            const float w = i / 4.0f;
            mesh->boneIndices.push_back({0, 1, 0, 0});
            mesh->boneWeights.push_back({1 - w, w, 0, 0});
        }
        mesh->indices = {0, 1, 2, 2, 3, 4};
        Mesh::BlendShape tip;
        tip.name = "Tip";
        tip.deltaPositions.assign(5, glm::vec3(0.0f));
        tip.deltaPositions[4] = {1, 0, 0};
        mesh->blendShapes.push_back(tip);
        // Bind poses: each bone's inverse as built, before any posing, relative to the renderer.
        const glm::mat4 rendererWorld = body.GetTransform().LocalToWorld();
        mesh->bindPoses = {glm::inverse(upper->LocalToWorld()) * rendererWorld,
                           glm::inverse(lower->LocalToWorld()) * rendererWorld};
        mesh->RecalculateBounds();
        renderer->mesh = mesh;
        renderer->bones = {upper, lower};
        renderer->rootBone = upper;
    }

    // What the vertex shader computes, written out by hand: the weighted skin matrices.
    glm::vec3 SkinnedWorld(size_t i, const std::vector<glm::mat4>& skin) const {
        const Mesh& m = *renderer->mesh;
        glm::vec3 p = m.positions[i];
        for (size_t s = 0; s < m.blendShapes.size(); ++s)
            p += m.blendShapes[s].deltaPositions[i] * renderer->GetBlendShapeWeight(static_cast<int>(s)) / 100.0f;
        const glm::vec4 w = m.boneWeights[i];
        const glm::ivec4 b = m.boneIndices[i];
        const glm::mat4 matrix = skin[b.x] * w.x + skin[b.y] * w.y;
        return glm::vec3(matrix * glm::vec4(p, 1));
    }

    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    SkinnedMeshRenderer* renderer = nullptr;
    Transform* upper = nullptr;
    Transform* lower = nullptr;
};

TEST_F(RenderSkinningTest, BindPoseBakesToTheMeshItself) {
    Mesh baked;
    renderer->BakeMesh(baked);
    ASSERT_EQ(baked.positions.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_LT(glm::length(baked.positions[i] - renderer->mesh->positions[i]), 1e-5f) << i;
    EXPECT_TRUE(baked.boneWeights.empty()); // a baked mesh is plain
    EXPECT_EQ(baked.indices, renderer->mesh->indices);
}

TEST_F(RenderSkinningTest, PosedBakeEqualsTheSkinnedPositionsInLocalSpace) {
    upper->SetLocalEulerAngles({0, 0, -40});
    lower->SetLocalEulerAngles({25, 0, -60});
    lower->SetLocalScale({1, 1.5f, 1});
    renderer->SetBlendShapeWeight(0, 50);
    std::vector<glm::mat4> skin;
    renderer->ComputeSkinMatrices(skin);
    ASSERT_EQ(skin.size(), 2u);
    Mesh baked;
    renderer->BakeMesh(baked);
    const glm::mat4 toLocal = renderer->GetTransform().WorldToLocal();
    for (size_t i = 0; i < 5; ++i) {
        const glm::vec3 expected = glm::vec3(toLocal * glm::vec4(SkinnedWorld(i, skin), 1));
        EXPECT_LT(glm::length(baked.positions[i] - expected), 1e-4f) << "vertex " << i;
    }
    // The tip really moved: bent away from the bind pose and pushed by the blend shape.
    EXPECT_GT(glm::length(baked.positions[4] - renderer->mesh->positions[4]), 0.5f);
    EXPECT_NEAR(glm::length(baked.normals[2]), 1.0f, 1e-4f);
}

TEST_F(RenderSkinningTest, SkinMatricesReuseTheCallersBuffer) {
    std::vector<glm::mat4> skin;
    skin.reserve(8);
    const glm::mat4* before = skin.data();
    renderer->ComputeSkinMatrices(skin);
    renderer->ComputeSkinMatrices(skin);
    EXPECT_EQ(skin.data(), before);
    // The vertices of a missing bone stay with the renderer's own object.
    renderer->bones = {upper};
    renderer->ComputeSkinMatrices(skin);
    EXPECT_EQ(skin[1], renderer->GetTransform().LocalToWorld());
}

TEST_F(RenderSkinningTest, BlendShapeIndicesOutsideTheMeshAreRefused) {
    EXPECT_THROW(renderer->SetBlendShapeWeight(1, 10), ArgumentOutOfRangeError);
    EXPECT_THROW(renderer->SetBlendShapeWeight(-1, 10), ArgumentOutOfRangeError);
    EXPECT_THROW((void)renderer->GetBlendShapeWeight(3), ArgumentOutOfRangeError);
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 0.0f);
    renderer->SetBlendShapeWeight(0, 130); // the backpack grows past 100
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 130.0f);
}

TEST_F(RenderSkinningTest, WorldBoundsFollowTheRootBone) {
    const glm::vec3 before = renderer->GetWorldBounds().center;
    upper->SetLocalPosition({0, 0, 5});
    const glm::vec3 after = renderer->GetWorldBounds().center;
    // The body faces +x (yaw 90): the root's local +z is the world's +x.
    EXPECT_NEAR(after.x - before.x, 5.0f, 1e-4f);
}

} // namespace
