// Crowds without GL: the opaque meshes that look alike become one draw whose vertices, moved by
// the crowd's palette, land where each member's own draw would have put them; the crowd is
// rebuilt only when something it lacks must be drawn; characters at the cheap look cast a disc
// each instead of a shadow-map draw.
#include "platform/render/CrowdBuilder.h"
#include "platform/render/BuiltinMaterials.h"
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

class CrowdBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Primitives::Cube(box);
        // A two-bone body: the lower half follows bone 0, the upper half bone 1.
        Primitives::Cube(body);
        for (const glm::vec3& p : body.positions) {
            body.boneIndices.push_back(glm::ivec4(p.y > 0 ? 1 : 0, 0, 0, 0));
            body.boneWeights.push_back(glm::vec4(1, 0, 0, 0));
        }
        body.bindPoses.assign(2, glm::mat4(1.0f));
        stone.color = glm::vec4(0.5f, 0.5f, 0.5f, 1);
        paint.color = glm::vec4(1, 0, 0, 1);
        view.viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 500.0f);
        view.shadowViewProj = glm::orthoLH_NO(-100.0f, 100.0f, -100.0f, 100.0f, 0.1f, 200.0f) *
                              glm::lookAtLH(glm::vec3(0, 100, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    }
    // A rigid box of `material` at `at`, listed by the renderer `owner`.
    DrawItem Rigid(const Material& material, glm::vec3 at, int owner) const {
        DrawItem d;
        d.mesh = &box;
        d.material = &material;
        d.model = glm::translate(glm::mat4(1.0f), at);
        d.sortCenter = at;
        d.owner = &owners[owner];
        return d;
    }
    // A character standing at `at`: its two bones there, the upper one raised by `lift`.
    DrawItem Character(std::vector<glm::mat4>& skin, glm::vec3 at, float lift, int owner) const {
        skin = {glm::translate(glm::mat4(1.0f), at), glm::translate(glm::mat4(1.0f), at + glm::vec3(0, lift, 0))};
        DrawItem d;
        d.mesh = &body;
        d.material = &stone;
        d.model = glm::translate(glm::mat4(1.0f), at);
        d.skin = skin.data();
        d.boneCount = 2;
        d.skinGroup = &skin;
        d.hasBounds = true;
        d.bounds = Bounds{at, glm::vec3(0.5f, 1.0f, 0.5f)};
        d.sortCenter = at;
        d.owner = &owners[owner];
        return d;
    }
    // The crowd batches of the opaque pass.
    std::vector<const Batch*> Crowds() const {
        std::vector<const Batch*> out;
        for (const Batch& b : batcher.Opaque())
            if (b.crowd) out.push_back(&b);
        return out;
    }
    // Where the crowd's vertices land, moved by their bones in the crowd's palette.
    std::vector<glm::vec3> Placed(const Batch& crowd) const { return Placed(crowd, batcher); }
    static std::vector<glm::vec3> Placed(const Batch& crowd, const RenderBatcher& batcher) {
        std::vector<glm::vec3> out;
        const Mesh& m = *crowd.mesh;
        for (size_t i = 0; i < m.positions.size(); ++i) {
            glm::mat4 bone(0.0f);
            for (int k = 0; k < 4; ++k)
                if (m.boneWeights[i][k] != 0)
                    bone += batcher.CrowdPalette()[crowd.skinOffset + m.boneIndices[i][k]] * m.boneWeights[i][k];
            out.push_back(glm::vec3(bone * glm::vec4(m.positions[i], 1.0f)));
        }
        return out;
    }
    // Where the item's own draw puts its vertices.
    static std::vector<glm::vec3> Alone(const DrawItem& d) {
        std::vector<glm::vec3> out;
        for (size_t i = 0; i < d.mesh->positions.size(); ++i) {
            const glm::mat4 m = d.skin ? d.skin[d.mesh->boneIndices[i].x] : d.model;
            out.push_back(glm::vec3(m * glm::vec4(d.mesh->positions[i], 1.0f)));
        }
        return out;
    }
    static void ExpectSame(const std::vector<glm::vec3>& got, const std::vector<glm::vec3>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_LT(glm::length(got[i] - want[i]), 1e-4f) << what << ", vertex " << i;
    }

    Mesh box, body;
    Material stone, paint;
    char owners[64] = {};
    FrameView view;
    RenderBatcher batcher;
};

TEST_F(CrowdBuilderTest, EveryMemberOfACrowdLandsWhereItsOwnDrawWouldPutIt) {
    std::vector<glm::mat4> skins[3];
    std::vector<DrawItem> items;
    for (int c = 0; c < 3; ++c)
        items.push_back(Character(skins[c], {c * 2.0f - 2, 0, 10}, 0.5f * c, c));
    for (int i = 0; i < 4; ++i) { // listed between the characters' materials, as a scene does
        items.push_back(Rigid(stone, {i - 2.0f, -3, 20}, 10 + i));
        items.push_back(Rigid(paint, {i - 2.0f, 3, 20}, 20 + i));
    }
    batcher.Build(items, view, true);
    const std::vector<const Batch*> crowds = Crowds();
    ASSERT_EQ(crowds.size(), 3u) << "the characters, the stone boxes, the red boxes";
    EXPECT_EQ(batcher.Opaque().size(), 3u);
    EXPECT_EQ(batcher.ShadowCasters().size(), 3u) << "one depth draw for each crowd";
    // The characters first, then the street's things in order of first appearance.
    ASSERT_EQ(crowds[0]->mesh->VertexCount(), 3 * body.VertexCount());
    EXPECT_EQ(crowds[1]->material, &stone);
    EXPECT_EQ(crowds[2]->material, &paint);
    const std::vector<std::vector<size_t>> members = {{0, 1, 2}, {3, 5, 7, 9}, {4, 6, 8, 10}};
    for (size_t g = 0; g < crowds.size(); ++g) {
        std::vector<glm::vec3> want;
        for (size_t index : members[g]) {
            const std::vector<glm::vec3> alone = Alone(items[index]);
            want.insert(want.end(), alone.begin(), alone.end());
        }
        ExpectSame(Placed(*crowds[g]), want, "the crowd's vertices");
        EXPECT_EQ(crowds[g]->mesh->TriangleCount(), members[g].size() * box.TriangleCount());
    }
}

TEST_F(CrowdBuilderTest, SteadyFramesOnlyRewriteThePaletteAndAChangedMeshIsRebuiltAtOnce) {
    std::vector<glm::mat4> skins[2];
    Mesh own = body; // the joined mesh of one character, rebuilt by a theft
    std::vector<DrawItem> items = {Character(skins[0], {-1, 0, 10}, 0, 0), Character(skins[1], {1, 0, 10}, 0, 1)};
    items[1].mesh = &own;
    batcher.Build(items, view, false);
    const int64_t builds = batcher.Crowd().BuildCount();
    const uint64_t version = Crowds()[0]->mesh->Version();
    for (int frame = 1; frame <= 5; ++frame) {
        items = {Character(skins[0], {-1, 0, 10.0f + frame}, 0.1f * frame, 0),
                 Character(skins[1], {1, 0, 10.0f - frame}, 0, 1)};
        items[1].mesh = &own;
        batcher.Build(items, view, false);
        ASSERT_EQ(Crowds().size(), 1u);
        std::vector<glm::vec3> want = Alone(items[0]), second = Alone(items[1]);
        want.insert(want.end(), second.begin(), second.end());
        ExpectSame(Placed(*Crowds()[0]), want, "walking on");
    }
    EXPECT_EQ(batcher.Crowd().BuildCount(), builds) << "moving rebuilds nothing";
    EXPECT_EQ(Crowds()[0]->mesh->Version(), version) << "nothing to upload again";

    // A theft: the second character's mesh loses its last two triangles.
    own.indices.resize(own.indices.size() - 6);
    own.MarkChanged();
    batcher.Build(items, view, false);
    EXPECT_EQ(batcher.Crowd().BuildCount(), builds + 1);
    EXPECT_EQ(Crowds()[0]->mesh->TriangleCount(), body.TriangleCount() + own.TriangleCount());
}

// A crowd lies near to far along the view, so that each pass draws one run of it: the camera's
// from its nearest seen member to its farthest, the shadow map's likewise for the members it holds.
TEST_F(CrowdBuilderTest, EachPassDrawsOnlyTheRunOfTheCrowdItNeeds) {
    // Listed out of order: far ahead (seen, past the sun's box), near, behind the camera (only in
    // the sun's box), ahead.
    const glm::vec3 at[4] = {{0, 0, 150}, {0, 0, 10}, {0, 0, -50}, {0, 0, 30}};
    std::vector<DrawItem> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(Rigid(stone, at[i], i));
    batcher.Build(items, view, true);
    ASSERT_EQ(batcher.Opaque().size(), 1u);
    ASSERT_EQ(batcher.ShadowCasters().size(), 1u);
    const Batch& seen = batcher.Opaque()[0];
    const Batch& mapped = batcher.ShadowCasters()[0];
    ASSERT_EQ(seen.mesh, mapped.mesh) << "one crowd mesh, two runs of it";
    // The vertices a batch's run draws, in order of first use.
    auto drawn = [&](const Batch& b) {
        const std::vector<glm::vec3> placed = Placed(b);
        std::vector<glm::vec3> out;
        std::vector<bool> used(placed.size(), false);
        for (int i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
            const uint32_t v = b.mesh->indices.at(static_cast<size_t>(i));
            if (!used[v]) out.push_back(placed[v]);
            used[v] = true;
        }
        return out;
    };
    auto members = [&](std::initializer_list<int> listed) {
        std::vector<glm::vec3> out;
        for (int i : listed) {
            const DrawItem& d = items[static_cast<size_t>(i)];
            std::vector<bool> used(box.positions.size(), false);
            for (uint32_t v : box.indices) {
                if (!used[v]) out.push_back(glm::vec3(d.model * glm::vec4(box.positions[v], 1.0f)));
                used[v] = true;
            }
        }
        return out;
    };
    const int perBox = static_cast<int>(box.indices.size());
    EXPECT_EQ(seen.firstIndex, perBox) << "the one behind the camera lies first, out of the camera's run";
    EXPECT_EQ(seen.indexCount, 3 * perBox);
    ExpectSame(drawn(seen), members({1, 3, 0}), "the camera's run, near to far");
    EXPECT_EQ(mapped.firstIndex, 0);
    EXPECT_EQ(mapped.indexCount, 3 * perBox) << "the far one lies last, out of the shadow map's run";
    ExpectSame(drawn(mapped), members({2, 1, 3}), "the shadow map's run");

    // With only the one behind the camera listed, the camera's pass has nothing of the crowd to draw.
    items = {Rigid(stone, at[2], 2)};
    batcher.Build(items, view, true);
    EXPECT_TRUE(batcher.Opaque().empty());
    ASSERT_EQ(batcher.ShadowCasters().size(), 1u);
    EXPECT_EQ(batcher.ShadowCasters()[0].indexCount, perBox);
}

// What happens to a crowd built with two characters in view and one near it, as things move.
TEST_F(CrowdBuilderTest, OnlyWhatTheCrowdLacksRebuildsItAndWhatIsGoneDrawsNothing) {
    struct Case {
        const char* name;
        int mover;    // 0, 1: in view at the build; 2: just behind the camera; 3: far away
        glm::vec3 to; // where it goes
        bool listed;  // its renderer still lists it
        bool rebuilds;
        bool collapses; // its matrices turn to zero
    };
    const Case cases[] = {
        {"a character walks on in view", 0, {0, 0, 14}, true, false, false},
        {"a character leaves the view", 0, {0, 0, -60}, true, false, false},
        {"a character's renderer is gone", 1, {1, 0, 10}, false, false, true},
        {"one near the view walks into it", 2, {0, 0, 12}, true, false, false},
        {"one far away comes into view", 3, {0, 0, 12}, true, true, false},
    };
    for (const Case& c : cases) {
        RenderBatcher fresh;
        std::vector<glm::mat4> skins[4];
        const glm::vec3 start[4] = {{-1, 0, 10}, {1, 0, 10}, {0, 0, -5}, {0, 0, -200}};
        std::vector<DrawItem> items;
        for (int i = 0; i < 4; ++i)
            items.push_back(Character(skins[i], start[i], 0, i));
        fresh.Build(items, view, false);
        const int64_t builds = fresh.Crowd().BuildCount();
        ASSERT_EQ(fresh.Opaque().size(), 1u) << c.name;
        ASSERT_EQ(fresh.Opaque()[0].mesh->VertexCount(), 3 * body.VertexCount()) << "the far one is not taken in";

        items.clear();
        for (int i = 0; i < 4; ++i)
            if (i != c.mover || c.listed) items.push_back(Character(skins[i], i == c.mover ? c.to : start[i], 0, i));
        fresh.Build(items, view, false);
        EXPECT_EQ(fresh.Crowd().BuildCount(), builds + (c.rebuilds ? 1 : 0)) << c.name;
        const Batch& crowd = fresh.Opaque()[0];
        // Laid near to far: the one behind the camera first, then the two in view.
        const int builtAt[3] = {1, 2, 0};
        const size_t slot = static_cast<size_t>(crowd.skinOffset + 2 * builtAt[std::min(c.mover, 2)]);
        if (c.collapses) {
            EXPECT_EQ(fresh.CrowdPalette()[slot], glm::mat4(0.0f)) << c.name;
            EXPECT_EQ(fresh.CrowdPalette()[slot + 1], glm::mat4(0.0f)) << c.name;
        } else if (!c.rebuilds) {
            EXPECT_EQ(fresh.CrowdPalette()[slot], glm::translate(glm::mat4(1.0f), c.to)) << c.name;
        }
    }
}

// Once the device holds the frame's crowds their CPU vertices are freed: steady frames go on
// drawing the device's copy, and a crowd coming back after a frame undrawn is built again in
// full (the device may have let its copy go), which it is not while its vertices are kept.
TEST_F(CrowdBuilderTest, ReleasedCrowdsKeepTheirVersionAndAreRebuiltWhenTheyComeBack) {
    for (const bool release : {false, true}) {
        RenderBatcher fresh;
        std::vector<glm::mat4> skins[2];
        std::vector<DrawItem> items;
        auto frame = [&](bool boxesListed, bool released) {
            items = {Character(skins[0], {-1, 0, 10}, 0, 0), Character(skins[1], {1, 0, 10}, 0.2f, 1)};
            if (boxesListed)
                for (int i = 0; i < 3; ++i)
                    items.push_back(Rigid(paint, {i - 1.0f, -3, 20}, 10 + i));
            fresh.Build(items, view, false);
            if (released) fresh.ReleaseCrowdVertices();
        };
        auto crowdOf = [&](const Material& m) -> const Batch& {
            for (const Batch& b : fresh.Opaque())
                if (b.crowd && b.material == &m) return b;
            ADD_FAILURE() << "no crowd of " << m.name;
            return fresh.Opaque().at(0);
        };
        frame(true, release);
        const Mesh& boxes = *crowdOf(paint).mesh;
        const uint64_t version = boxes.Version(), peopleVersion = crowdOf(stone).mesh->Version();
        const int64_t builds = fresh.Crowd().BuildCount();
        // Built to its size (no slack), or freed.
        EXPECT_EQ(boxes.positions.capacity(), release ? 0u : 3 * box.VertexCount());
        EXPECT_EQ(boxes.indices.capacity(), release ? 0u : 3 * box.indices.size());
        EXPECT_EQ(crowdOf(stone).mesh->positions.capacity(), release ? 0u : 2 * body.VertexCount());

        frame(true, release); // a steady frame: the device's copies are drawn
        EXPECT_EQ(fresh.Crowd().BuildCount(), builds) << release;
        EXPECT_EQ(crowdOf(paint).mesh->Version(), version) << "nothing to upload again";

        frame(false, release); // the boxes leave the list for a frame and come back
        frame(true, false);
        EXPECT_EQ(fresh.Crowd().BuildCount(), builds + (release ? 1 : 0)) << release;
        EXPECT_EQ(crowdOf(stone).mesh->Version(), peopleVersion) << "the characters, drawn all along, are kept";
        std::vector<glm::vec3> want;
        for (size_t i = 2; i < items.size(); ++i) {
            const std::vector<glm::vec3> alone = Alone(items[i]);
            want.insert(want.end(), alone.begin(), alone.end());
        }
        ExpectSame(Placed(crowdOf(paint), fresh), want, "the boxes' crowd");
    }
}

TEST_F(CrowdBuilderTest, DrawsThatMustKeepTheirOwnStateOrPlaceStayOutOfCrowds) {
    Material glass, late, early, behind;
    glass.blend = BlendMode::Transparent;
    glass.renderQueue = 3000;
    late.renderQueue = 2450;
    early.renderQueue = 1000;
    behind.depthTest = DepthTest::Greater;
    struct Case {
        const char* name;
        DrawItem item;
    };
    std::vector<Case> cases = {{"see-through", Rigid(glass, {0, 0, 10}, 1)},
                               {"a later queue", Rigid(late, {0, 0, 10}, 2)},
                               {"an earlier queue", Rigid(early, {0, 0, 10}, 3)},
                               {"drawn where it is hidden", Rigid(behind, {0, 0, 10}, 4)},
                               {"a sprite's part of its texture", Rigid(stone, {0, 0, 10}, 5)},
                               {"listed by no renderer", Rigid(stone, {0, 0, 10}, 6)}};
    cases[4].item.uvRect = glm::vec4(0, 0, 0.5f, 0.5f);
    cases[5].item.owner = nullptr;
    for (const Case& c : cases)
        EXPECT_FALSE(CrowdBuilder::Joins(c.item)) << c.name;
    EXPECT_TRUE(CrowdBuilder::Joins(Rigid(stone, {0, 0, 10}, 7)));

    // Crowds take the main queue's place: after an earlier queue, before a later one.
    std::vector<DrawItem> items = {cases[1].item, Rigid(stone, {1, 0, 10}, 8), cases[2].item};
    batcher.Build(items, view, false);
    ASSERT_EQ(batcher.Opaque().size(), 3u);
    EXPECT_EQ(batcher.Opaque()[0].material, &early);
    EXPECT_TRUE(batcher.Opaque()[1].crowd);
    EXPECT_EQ(batcher.Opaque()[2].material, &late);
}

TEST_F(CrowdBuilderTest, AtTheCheapLookCharactersCastOneDiscEachInOneDrawAndTheStreetKeepsItsMap) {
    std::vector<glm::mat4> skins[3];
    std::vector<DrawItem> items;
    for (int c = 0; c < 3; ++c)
        items.push_back(Character(skins[c], {c * 2.0f - 2, 0.25f * c, 10}, 0, c));
    // A second draw of the first character (a flaring piece) casts no second disc.
    items.push_back(items[0]);
    items.back().material = &paint;
    items.back().owner = &owners[9];
    items.push_back(Rigid(stone, {0, 0, 20}, 10));
    for (bool discs : {false, true}) {
        view.blobShadows = discs;
        batcher.Build(items, view, true);
        std::vector<const Batch*> shadowCrowds;
        for (const Batch& b : batcher.ShadowCasters())
            shadowCrowds.push_back(&b);
        std::vector<const Batch*> blobs;
        for (const Batch& b : batcher.Transparent())
            if (b.mesh == &BuiltinMaterials::BlobDisc()) blobs.push_back(&b);
        if (!discs) {
            EXPECT_EQ(shadowCrowds.size(), 3u) << "characters of two looks and the box, in the map";
            EXPECT_TRUE(blobs.empty());
            continue;
        }
        ASSERT_EQ(shadowCrowds.size(), 1u) << "only the box in the map";
        EXPECT_EQ(shadowCrowds[0]->material, &stone);
        EXPECT_EQ(shadowCrowds[0]->mesh->VertexCount(), box.VertexCount());
        ASSERT_EQ(blobs.size(), 1u);
        ASSERT_EQ(blobs[0]->instanceCount, 3);
        std::vector<glm::vec3> grounds;
        for (int i = 0; i < 3; ++i) {
            const glm::mat4& m = batcher.Instances()[blobs[0]->firstInstance + i].model;
            grounds.push_back(glm::vec3(m[3]));
            EXPECT_GT(m[0][0], 0.1f) << "a disc as wide as a body";
        }
        for (int c = 0; c < 3; ++c) {
            const glm::vec3 feet(c * 2.0f - 2, 0.25f * c, 10);
            EXPECT_TRUE(std::any_of(grounds.begin(), grounds.end(),
                                    [&](const glm::vec3& g) { return glm::length(g - feet) < 0.05f; }))
                << "a disc under character " << c;
        }
        EXPECT_EQ(batcher.Transparent().front().mesh, &BuiltinMaterials::BlobDisc()) << "under the see-through things";
    }
}

} // namespace
