// The kit's levels of detail: every body and garment comes with coarser cuts of itself that keep
// its bones, bind poses and blend shapes, fill the same box, and cost fewer triangles at each
// level; cut tubes of one kind share their count of sides, so a garment is cut at the angles of
// the body under it.
#include "platform/anim/Avatar.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/CharacterMeshes.h"
#include "platform/kit/SkinnedMeshBuilder.h"
#include "platform/render/Mesh.h"
#include "platform/resources/Resources.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

struct Built {
    std::string name;
    std::shared_ptr<Mesh> mesh;
};

// Every mesh the kit makes for characters: the bodies, the thief's suit and every style on both.
std::vector<Built> EveryMesh() {
    test_support::RegisterAll();
    auto male = Resources::Instance().Load<Avatar>("Characters/Avatars/Male");
    auto female = Resources::Instance().Load<Avatar>("Characters/Avatars/Female");
    std::vector<Built> out;
    for (const auto& [sex, avatar, profile] :
         {std::tuple{"m", male, &BodyProfile::Male()}, std::tuple{"f", female, &BodyProfile::Female()}}) {
        out.push_back({std::string("body ") + sex, CharacterMeshes::Body(*avatar, *profile, true, false)});
        out.push_back({std::string("suit ") + sex, CharacterMeshes::Body(*avatar, *profile, false, true, false)});
        for (const std::string& style : CharacterMeshes::StyleNames())
            out.push_back({style + " " + sex, CharacterMeshes::Piece(style, *avatar, *profile)});
    }
    return out;
}

TEST(CharacterDetailLevels, EveryMeshHasCoarserLevelsWithItsBonesShapesAndBox) {
    for (const Built& b : EveryMesh()) {
        const Mesh& finest = *b.mesh;
        ASSERT_EQ(finest.coarser.size(), static_cast<size_t>(CharacterMeshes::DETAIL_LEVELS - 1)) << b.name;
        const Mesh* finer = &finest;
        for (int level = 1; level < CharacterMeshes::DETAIL_LEVELS; ++level) {
            const Mesh& m = finest.AtLevel(level);
            const std::string where = b.name + " level " + std::to_string(level);
            ASSERT_NE(&m, finer) << where;
            EXPECT_LE(m.TriangleCount(), finer->TriangleCount()) << where;
            EXPECT_EQ(m.bindPoses, finest.bindPoses) << where;
            ASSERT_EQ(m.blendShapes.size(), finest.blendShapes.size()) << where;
            for (size_t s = 0; s < m.blendShapes.size(); ++s) {
                EXPECT_EQ(m.blendShapes[s].name, finest.blendShapes[s].name) << where;
                EXPECT_EQ(m.blendShapes[s].deltaPositions.size(), m.VertexCount()) << where;
            }
            ASSERT_EQ(m.boneWeights.size(), m.VertexCount()) << where;
            for (size_t i = 0; i < m.VertexCount(); ++i) {
                ASSERT_NEAR(glm::dot(m.boneWeights[i], glm::vec4(1)), 1.0f, 1e-4f) << where;
                for (int k = 0; k < 4; ++k)
                    ASSERT_LT(static_cast<size_t>(m.boneIndices[i][k]), finest.bindPoses.size()) << where;
            }
            // The same silhouette: the box of the cut mesh is the designed one's within a couple
            // of centimetres on every side.
            EXPECT_LT(glm::length(m.bounds.Min() - finest.bounds.Min()), 0.025f) << where;
            EXPECT_LT(glm::length(m.bounds.Max() - finest.bounds.Max()), 0.025f) << where;
            finer = &m;
        }
    }
}

TEST(CharacterDetailLevels, DistantCharactersCostFarFewerTriangles) {
    size_t designed = 0, coarsest = 0;
    for (const Built& b : EveryMesh()) {
        designed += b.mesh->TriangleCount();
        coarsest += b.mesh->AtLevel(CharacterMeshes::DETAIL_LEVELS - 1).TriangleCount();
    }
    EXPECT_LT(static_cast<double>(coarsest), 0.6 * static_cast<double>(designed));
}

TEST(CharacterDetailLevels, CutTubesOfOneKindShareTheirSides) {
    // Designed counts of the body and of the garments over it, as the garment file uses them.
    struct Case {
        float detail;
        std::vector<int> alike; // one kind: cut to the same count
        int cut;
    };
    const Case cases[] = {
        {1.0f, {12}, 12},        {1.0f, {9}, 9},     {0.67f, {12, 14}, 8}, {0.67f, {9, 10, 7}, 6},
        {0.5f, {12, 14, 16}, 6}, {0.5f, {9, 10}, 5}, {0.5f, {4}, 4}, // small counts stay
    };
    for (const Case& c : cases) {
        SkinnedMeshBuilder b;
        b.SetDetail(c.detail);
        for (int designed : c.alike)
            EXPECT_EQ(b.CutTubeSides(designed), c.cut) << designed << " sides at " << c.detail;
    }
    // A tube never gains sides by being cut.
    SkinnedMeshBuilder b;
    b.SetDetail(0.67f);
    EXPECT_EQ(b.CutTubeSides(5), 5);
}

} // namespace
