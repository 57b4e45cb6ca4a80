// The kit's levels of detail: every body and garment comes with coarser cuts of itself that keep
// its bones, bind poses and blend shapes, fill the same box, and cost fewer triangles at each
// level; cut tubes of one kind share their count of sides, so a garment is cut at the angles of
// the body under it.
#include "platform/anim/Avatar.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/CharacterMeshes.h"
#include "platform/kit/CharacterRecipe.h"
#include "platform/kit/SkinnedMeshBuilder.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/SkinnedMeshRenderer.h"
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
            // of centimetres on every side, or far away within a pixel of a 1280-pixel screen
            // seen from the nearest the level is drawn at (low quality).
            const float share = SkinnedMeshRenderer::DETAIL_THRESHOLDS[level - 1] * RenderSettings::LOW_DETAIL_SCALE;
            const float pixel = std::max(0.025f, SkinnedMeshRenderer::PERSON_HEIGHT / (share * 1280.0f));
            EXPECT_LT(glm::length(m.bounds.Min() - finest.bounds.Min()), pixel) << where;
            EXPECT_LT(glm::length(m.bounds.Max() - finest.bounds.Max()), pixel) << where;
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

TEST(CharacterDetailLevels, FarCharactersKeepToAFewHundredTriangles) {
    test_support::RegisterAll();
    // The most triangles a piece of each kind the game's characters wear may have far away.
    struct Budget {
        CharacterElement kind;
        size_t most;
    };
    const Budget budgets[] = {
        {CharacterElement::Hat, 80},    {CharacterElement::Shirt, 150},     {CharacterElement::Pants, 100},
        {CharacterElement::Shoes, 120}, {CharacterElement::Accessory, 120}, {CharacterElement::Item, 60},
        {CharacterElement::Hair, 50},   {CharacterElement::Beard, 20},
    };
    // The body and the preset's fixed parts (underwear; the thief's head, mask and backpack, the most).
    constexpr size_t BODY_AND_PARTS = 500;
    constexpr int FAR = CharacterMeshes::FAR_LEVEL;
    for (const char* path :
         {"Characters/PedestrianMale", "Characters/PedestrianFemale", "Characters/Cop", "Characters/Thief"}) {
        const CharacterRecipe& r = *Resources::Instance().Load<CharacterRecipe>(path);
        // The most a character of this recipe draws at `level`: its body and parts, and the
        // largest style of every kind it may wear.
        auto most = [&](int level, bool check) {
            const Mesh& body = *CharacterMeshes::Body(*r.avatar, *r.profile, r.withHead, r.suit, r.eyeStyle.empty());
            size_t total = body.AtLevel(level).TriangleCount();
            for (const CharacterRecipe::Part& part : r.parts)
                total += CharacterMeshes::Piece(part.style, *r.avatar, *r.profile, part.position)
                             ->AtLevel(level)
                             .TriangleCount();
            if (check) {
                EXPECT_LE(total, BODY_AND_PARTS) << path;
            }
            for (const Budget& b : budgets) {
                size_t largest = 0;
                for (const std::string& style : r.elements[static_cast<int>(b.kind)].styles) {
                    const size_t n =
                        CharacterMeshes::Piece(style, *r.avatar, *r.profile)->AtLevel(level).TriangleCount();
                    if (check) {
                        EXPECT_LE(n, b.most) << path << " " << style;
                    }
                    largest = std::max(largest, n);
                }
                total += largest;
            }
            return total;
        };
        const size_t far = most(FAR, true), before = most(FAR - 1, false);
        EXPECT_LE(far * 2, before) << path << ": " << far << " triangles far, " << before << " at the level before";
    }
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
