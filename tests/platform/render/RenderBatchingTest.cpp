// Batching without GL: equal meshes and materials share one instanced draw, the transparent
// pass runs back to front, and what the camera cannot see is dropped.
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderBatcher.h"
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class RenderBatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            meshes.push_back(std::make_shared<Mesh>());
            Primitives::Cube(*meshes.back());
        }
        for (int i = 0; i < 20; ++i) {
            auto m = std::make_shared<Material>();
            m->color = glm::vec4(i / 20.0f, 0.5f, 0.5f, 1);
            materials.push_back(m);
        }
        glass = std::make_shared<Material>();
        glass->blend = BlendMode::Transparent;
        glass->renderQueue = 3000;
        // A camera at the origin looking along +z, and a sun straight above a 200-unit box.
        view.viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 500.0f);
        view.shadowViewProj = glm::orthoLH_NO(-100.0f, 100.0f, -100.0f, 100.0f, 0.1f, 200.0f) *
                              glm::lookAtLH(glm::vec3(0, 100, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    }
    DrawItem Item(const Mesh& mesh, const Material& material, glm::vec3 at) const {
        DrawItem d;
        d.mesh = &mesh;
        d.material = &material;
        d.model = glm::translate(glm::mat4(1.0f), at);
        d.sortCenter = at;
        return d;
    }
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::shared_ptr<Material> glass;
    FrameView view;
    RenderBatcher batcher;
};

TEST_F(RenderBatchingTest, TwoThousandMeshesInTwentyMaterialsTakeTwentyBatches) {
    std::vector<DrawItem> items;
    // Interleaved, as a scene lists its objects: every material comes back again and again.
    for (int i = 0; i < 2000; ++i)
        items.push_back(Item(*meshes[0], *materials[i % 20], {(i % 40) - 20.0f, 0, 10.0f + i / 40}));
    for (int frame = 0; frame < 2; ++frame) {
        batcher.Build(items, view, true);
        EXPECT_EQ(batcher.Opaque().size(), 20u);
        EXPECT_EQ(batcher.ShadowCasters().size(), 1u); // depth needs the mesh alone
        int instances = 0;
        for (const Batch& b : batcher.Opaque())
            instances += b.instanceCount;
        EXPECT_EQ(instances + batcher.CulledCount(), 2000);
    }
}

TEST_F(RenderBatchingTest, DifferentMeshesOrTexturesSplitBatches) {
    std::vector<DrawItem> items;
    for (int i = 0; i < 30; ++i)
        items.push_back(Item(*meshes[i % 3], *materials[0], {0, 0, 10.0f + i}));
    batcher.Build(items, view, false);
    EXPECT_EQ(batcher.Opaque().size(), 3u);
    EXPECT_TRUE(batcher.ShadowCasters().empty());
}

TEST_F(RenderBatchingTest, TransparentDrawsGoBackToFront) {
    std::vector<DrawItem> items;
    const float depths[] = {12, 40, 5, 25};
    for (float z : depths) {
        items.push_back(Item(*meshes[0], *glass, {0, 0, z}));
        items.back().color = glm::vec4(z); // tells the batches apart
    }
    batcher.Build(items, view, false);
    std::vector<float> order;
    for (const Batch& b : batcher.Transparent())
        for (int i = 0; i < b.instanceCount; ++i)
            order.push_back(batcher.Instances()[b.firstInstance + i].color.x);
    EXPECT_EQ(order, (std::vector<float>{40, 25, 12, 5}));
    EXPECT_TRUE(batcher.Opaque().empty());
}

TEST_F(RenderBatchingTest, WhatTheCameraCannotSeeIsCulledButStillCastsShadowsInTheSunsBox) {
    std::vector<DrawItem> items = {Item(*meshes[0], *materials[0], {0, 0, 10}),
                                   Item(*meshes[0], *materials[0], {0, 0, -10}),
                                   Item(*meshes[0], *materials[0], {500, 0, 10})};
    batcher.Build(items, view, true);
    ASSERT_EQ(batcher.Opaque().size(), 1u);
    EXPECT_EQ(batcher.Opaque()[0].instanceCount, 1);
    EXPECT_EQ(batcher.CulledCount(), 2);
    // The one behind the camera may throw its shadow into view; the far one lies outside the sun's box.
    ASSERT_EQ(batcher.ShadowCasters().size(), 1u);
    EXPECT_EQ(batcher.ShadowCasters()[0].instanceCount, 2);
}

TEST_F(RenderBatchingTest, OrderDoesNotDependOnWhereMaterialsLiveInMemory) {
    // Two builds of the same scene with the materials listed in another order give the same
    // batches as long as the items come in the same order.
    std::vector<DrawItem> items;
    for (int i = 0; i < 60; ++i)
        items.push_back(Item(*meshes[0], *materials[(i * 7) % 20], {0, 0, 10.0f + i}));
    batcher.Build(items, view, false);
    std::vector<const Material*> first;
    for (const Batch& b : batcher.Opaque())
        first.push_back(b.material);
    // First appearance in the list decides: the item order, not the addresses.
    EXPECT_EQ(first[0], materials[0].get());
    EXPECT_EQ(first[1], materials[7].get());
    EXPECT_EQ(first[2], materials[14].get());
}

// Characters: skinned pieces placed by the bounds their renderer gives, their matrices gathered
// into one palette in which pieces of one character with equal matrices share a run.
TEST_F(RenderBatchingTest, SkinnedPiecesAreCulledByTheirBoundsAndShareOnePaletteRunPerPose) {
    auto pose = [](float x) {
        std::vector<glm::mat4> m(3, glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 0)));
        m[1][3][1] = 1.0f; // a second bone, raised
        return m;
    };
    const std::vector<glm::mat4> near1 = pose(0), near2 = pose(0), far = pose(500), other = pose(1);
    auto skinned = [&](const std::vector<glm::mat4>& skin, glm::vec3 at, int material) {
        DrawItem d = Item(*meshes[0], *materials[material], at);
        d.model = glm::mat4(1.0f);
        d.skin = skin.data();
        d.boneCount = static_cast<int>(skin.size());
        d.hasBounds = true;
        d.bounds = Bounds{at, glm::vec3(0.5f)};
        return d;
    };
    // One character of two pieces (equal matrices, distinct arrays), one far off the view and
    // out of the sun's box, one in view with its own pose.
    std::vector<DrawItem> items = {skinned(near1, {0, 0, 10}, 0), skinned(near2, {0, 0, 10}, 1),
                                   skinned(far, {500, 0, 10}, 0), skinned(other, {1, 0, 10}, 0)};
    batcher.Build(items, view, true);
    EXPECT_EQ(batcher.CulledCount(), 1);
    std::vector<int> offsets;
    for (const Batch& b : batcher.Opaque()) {
        ASSERT_EQ(b.instanceCount, 1); // skinned draws never merge
        offsets.push_back(b.skinOffset);
    }
    ASSERT_EQ(offsets.size(), 3u);
    // Two runs, each started on the palette's alignment: the far one uploads nothing.
    const int run = RenderBatcher::SKIN_ALIGN;
    EXPECT_EQ(batcher.Skins().size(), static_cast<size_t>(2 * run));
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(offsets, (std::vector<int>{0, 0, run}));
    for (const Batch& b : batcher.Opaque())
        for (int i = 0; i < b.boneCount; ++i)
            EXPECT_EQ(batcher.Skins()[b.skinOffset + i], b.skin[i]) << "bone " << i;
    EXPECT_EQ(batcher.ShadowCasters().size(), 3u);
}

} // namespace
