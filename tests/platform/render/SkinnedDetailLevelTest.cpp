// Levels of detail of skinned characters: the level follows how tall a person at the root bone
// looks on screen, holds inside a band around each threshold, comes nearer at low quality, and
// every piece of a character (blended, joined, stripped or baked) is drawn at that level.
#include "platform/kit/CharacterCustomization.h"
#include "platform/kit/CharacterMeshes.h"
#include "platform/kit/CharacterRecipe.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SkinnedPieceMerger.h"
#include "support/Pedestrians.h"
#include "support/TestGame.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

using Level = int;
constexpr Level FAR = static_cast<Level>(std::size(SkinnedMeshRenderer::DETAIL_THRESHOLDS));

TEST(SkinnedDetailLevel, ThePersonsShareOfTheScreenPicksTheLevel) {
    const float t1 = SkinnedMeshRenderer::DETAIL_THRESHOLDS[0], t2 = SkinnedMeshRenderer::DETAIL_THRESHOLDS[1],
                t3 = SkinnedMeshRenderer::DETAIL_THRESHOLDS[2];
    const float band = SkinnedMeshRenderer::DETAIL_BAND, low = RenderSettings::LOW_DETAIL_SCALE;
    struct Case {
        float share;
        Level now;
        float scale;
        Level next;
    };
    const Case cases[] = {
        {0.5f, 0, 1, 0},                // the thief, close
        {t1 / band / 1.01f, 0, 1, 1},   // clearly below the first threshold
        {t1 / 1.05f, 0, 1, 0},          // just below it: inside the band, holds
        {t1 * 1.05f, 1, 1, 1},          // just above it: holds at the coarser level
        {t1 * band * 1.01f, 1, 1, 0},   // clearly above
        {t2 / band / 1.01f, 0, 1, 2},   // further: straight to the second from any level
        {t3 / 1.05f, 2, 1, 2},          // just below the far threshold: holds
        {t3 * 1.05f, FAR, 1, FAR},      // just above it: holds at the far level
        {t3 / band / 1.01f, 2, 1, FAR}, // clearly below it: the far level
        {t3 * band * 1.01f, FAR, 1, 2},
        {0.001f, 1, 1, FAR},      // a dot far down the street
        {0.5f, FAR, 1, 0},        // straight back to the designed look
        {t3 * 1.2f, 2, low, FAR}, // low quality takes the far level nearer
        {t3 * 1.2f, 2, 1, 2},
        {t1 * 1.2f, 0, low, 1}, // low quality drops a level nearer
        {t1 * 1.2f, 0, 1, 0},   // where high quality keeps the designed look
        {t1 / 1.5f, 7, 1, 1},   // a level out of range is brought back
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinnedMeshRenderer::PickDetailLevel(c.share, c.now, c.scale), c.next)
            << "share " << c.share << " at level " << c.now << " scale " << c.scale;
}

TEST(SkinnedDetailLevel, APersonWalkingAlongAThresholdDoesNotFlipBetweenLevels) {
    const float t1 = SkinnedMeshRenderer::DETAIL_THRESHOLDS[0];
    for (const Level start : {0, 1}) {
        Level level = start;
        int switches = 0;
        // Walking to and fro across the threshold, 10 % either side, for a few hundred frames.
        for (int frame = 0; frame < 600; ++frame) {
            const float share = t1 * (1.0f + 0.1f * std::sin(frame * 0.05f));
            const Level next = SkinnedMeshRenderer::PickDetailLevel(share, level, 1.0f);
            switches += next != level;
            level = next;
        }
        EXPECT_EQ(switches, 0) << "starting at level " << start;
    }
    // Walking away then back: every level is left further out than it is taken again.
    Level level = 0;
    float down[FAR + 1] = {}, up[FAR + 1] = {};
    for (float share = 0.3f; share > 0.005f; share *= 0.99f) {
        const Level next = SkinnedMeshRenderer::PickDetailLevel(share, level, 1.0f);
        if (next != level) down[next] = share;
        level = next;
    }
    EXPECT_EQ(level, FAR);
    for (float share = 0.005f; share < 0.3f; share *= 1.01f) {
        const Level next = SkinnedMeshRenderer::PickDetailLevel(share, level, 1.0f);
        if (next != level) up[level] = share;
        level = next;
    }
    EXPECT_EQ(level, 0);
    for (int l = 1; l <= FAR; ++l)
        EXPECT_GT(up[l], down[l] * 1.2f) << "level " << l << " left at " << up[l] << ", taken at " << down[l];
}

class SkinnedDetailLevelTest : public ::testing::Test {
protected:
    CharacterCustomization& Pedestrian(int preset) {
        CharacterCustomization& kit = test_support::Pedestrian(scene, preset);
        kit.SetBlendShapeValue(KitBlendShape::Fat, 40); // blended on the CPU before drawing
        return kit;
    }
    // A camera at the origin looking along +z with a 60° view; a person at `distance` fills
    // PERSON_HEIGHT / (2 distance tan 30°) of the screen.
    static DetailView View(float scale = 1.0f) {
        DetailView v;
        v.known = true;
        v.screenPerUnit = 0.5f / std::tan(glm::radians(30.0f));
        v.detailScale = scale;
        return v;
    }
    static float DistanceFor(Level level) {
        const float share = level == 0 ? 0.3f : level == 1 ? 0.065f : level == 2 ? 0.035f : 0.015f;
        return SkinnedMeshRenderer::PERSON_HEIGHT * View().screenPerUnit / share;
    }
    // What the drawing system collects from a character standing `distance` ahead this frame.
    std::vector<DrawItem> Collect(CharacterCustomization& kit, float distance, const DetailView& view = View()) {
        kit.GetTransform().SetPosition({0, 0, distance});
        std::vector<SkinnedMeshRenderer*> renderers;
        kit.GetGameObject().GetComponentsInChildren<SkinnedMeshRenderer>(renderers);
        DrawList list;
        list.detail = view;
        for (SkinnedMeshRenderer* r : renderers)
            if (r->IsActiveAndEnabled()) r->CollectDraws(list);
        return list.Items();
    }
    // What the pieces of `kit` weigh at `level`, in vertices.
    static size_t VerticesAt(CharacterCustomization& kit, Level level) {
        std::vector<SkinnedMeshRenderer*> renderers;
        kit.GetGameObject().GetComponentsInChildren<SkinnedMeshRenderer>(renderers);
        size_t n = 0;
        for (SkinnedMeshRenderer* r : renderers)
            if (r->mesh && !r->mesh->indices.empty()) n += r->mesh->AtLevel(level).VertexCount();
        return n;
    }
    static size_t Vertices(const std::vector<DrawItem>& items) {
        size_t n = 0;
        for (const DrawItem& d : items)
            if (d.material && d.skin) n += d.mesh->VertexCount();
        return n;
    }

    GameWorld world{GameWorld::Options::SceneOnly(5)};
    Scene& scene = world.GetScene();
};

TEST_F(SkinnedDetailLevelTest, EveryPieceIsDrawnAtTheLevelOfItsDistanceBlendedAsBefore) {
    CharacterCustomization& kit = Pedestrian(0);
    // Far, near, far again: the blended copies follow each switch.
    for (const Level level : {FAR, 0, 1, 2, FAR, 0}) {
        const std::vector<DrawItem> items = Collect(kit, DistanceFor(level));
        EXPECT_EQ(Vertices(items), VerticesAt(kit, level)) << "level " << level;
        for (const DrawItem& d : items) {
            ASSERT_TRUE(d.mesh);
            EXPECT_EQ(d.mesh->blendShapes.size(), 0u) << "the blended copy is drawn";
        }
        EXPECT_EQ(kit.GetBodyRenderer()->DetailLevel(), level);
    }
    // Without a camera everything is drawn as designed.
    EXPECT_EQ(Vertices(Collect(kit, DistanceFor(2), DetailView{})), VerticesAt(kit, 0));
    // Low quality takes the middle distance's level from nearer.
    const float between = SkinnedMeshRenderer::PERSON_HEIGHT * View().screenPerUnit / 0.12f;
    EXPECT_EQ(Vertices(Collect(kit, between)), VerticesAt(kit, 0));
    EXPECT_EQ(Vertices(Collect(kit, between, View(RenderSettings::LOW_DETAIL_SCALE))), VerticesAt(kit, 1));
}

TEST_F(SkinnedDetailLevelTest, ATheftStripsAndAnEquipRedressesTheJoinedCharacterExactlyAtEveryLevel) {
    for (const Level level : {0, 1, 2, FAR}) {
        CharacterCustomization& kit = Pedestrian(1);
        const std::string style =
            kit.CurrentPreset()->elements[static_cast<int>(CharacterElement::Shirt)].styles.front();
        kit.SetElement(CharacterElement::Shirt, style, glm::vec4(1, 0, 0, 1));
        SkinnedPieceMerger merger;
        std::vector<DrawItem> items = Collect(kit, DistanceFor(level));
        merger.Merge(items);
        ASSERT_EQ(merger.MergedCount(), 1) << "level " << level;
        EXPECT_EQ(Vertices(items), VerticesAt(kit, level)) << "level " << level;

        // The flying copy is the shirt as drawn; the joined character loses exactly it.
        SkinnedMeshRenderer& shirt = *kit.GetElementRenderer(CharacterElement::Shirt);
        Mesh copy;
        shirt.BakeMesh(copy);
        EXPECT_EQ(copy.VertexCount(), shirt.mesh->AtLevel(level).VertexCount()) << "level " << level;
        const size_t dressed = Vertices(items);
        kit.ClearElement(CharacterElement::Shirt);
        items = Collect(kit, DistanceFor(level));
        merger.Merge(items);
        EXPECT_EQ(Vertices(items), dressed - copy.VertexCount()) << "level " << level;
        for (const DrawItem& d : items)
            if (d.material && d.skin)
                for (const glm::vec4& c : d.mesh->colors)
                    ASSERT_NE(c, glm::vec4(1, 0, 0, 1)) << "a red shirt left on the victim at level " << level;

        // Dressed again in a blue one: the joined character takes exactly that piece back.
        kit.SetElement(CharacterElement::Shirt, style, glm::vec4(0, 0, 1, 1));
        items = Collect(kit, DistanceFor(level));
        merger.Merge(items);
        EXPECT_EQ(Vertices(items), dressed) << "level " << level;
        size_t blue = 0;
        for (const DrawItem& d : items)
            if (d.material && d.skin)
                blue += static_cast<size_t>(
                    std::count(d.mesh->colors.begin(), d.mesh->colors.end(), glm::vec4(0, 0, 1, 1)));
        EXPECT_EQ(blue, copy.VertexCount()) << "level " << level;
        scene.Destroy(kit.GetGameObject());
    }
}

TEST_F(SkinnedDetailLevelTest, ALevelSwitchRebuildsTheJoinedMeshOnceAndSteadyFramesNever) {
    CharacterCustomization& kit = Pedestrian(0);
    SkinnedPieceMerger merger;
    std::vector<DrawItem> items;
    for (const Level level : {FAR, 2, 1, 0}) {
        const int64_t before = merger.BuildCount();
        for (int frame = 0; frame < 4; ++frame) {
            items = Collect(kit, DistanceFor(level));
            merger.Merge(items);
        }
        EXPECT_EQ(merger.BuildCount(), before + 1) << "level " << level;
        EXPECT_EQ(Vertices(items), VerticesAt(kit, level)) << "level " << level;
    }
}

// The face keeps its eyes at every level: its own eyes near, drawn at their wearer's level, and
// far away, where they draw nothing, eyes painted on the body's head in one draw with it.
TEST_F(SkinnedDetailLevelTest, EyesOfTheirOwnFollowTheirWearersLevelAndArePaintedOnFarAway) {
    CharacterCustomization& kit = Pedestrian(0);
    std::vector<MeshRenderer*> renderers, eyes;
    kit.GetGameObject().GetComponentsInChildren<MeshRenderer>(renderers);
    for (MeshRenderer* r : renderers)
        if (r->Name() == CharacterCustomization::EYE_LEFT || r->Name() == CharacterCustomization::EYE_RIGHT)
            eyes.push_back(r);
    ASSERT_EQ(eyes.size(), 2u);
    for (const Level level : {0, 1, 2, FAR, 1, 0}) {
        kit.GetTransform().SetPosition({0, 0, DistanceFor(level)});
        DrawList list;
        list.detail = View();
        for (MeshRenderer* eye : eyes)
            eye->CollectDraws(list);
        const size_t expected = level == FAR ? 0 : eyes.size();
        ASSERT_EQ(list.Items().size(), expected) << "level " << level;
        for (const DrawItem& d : list.Items()) {
            EXPECT_EQ(d.mesh, &eyes[0]->mesh->AtLevel(level)) << "level " << level;
            EXPECT_GT(d.mesh->TriangleCount(), 0u);
            EXPECT_LE(d.mesh->TriangleCount(), eyes[0]->mesh->TriangleCount());
        }
        // Dark vertices on the body: the painted eyes.
        Collect(kit, DistanceFor(level));
        const Mesh& body = *kit.GetBodyRenderer()->DrawnMesh();
        const auto dark = std::count_if(body.colors.begin(), body.colors.end(),
                                        [](const glm::vec4& c) { return c.r + c.g + c.b < 0.3f; });
        if (level == FAR)
            EXPECT_GT(dark, 0) << "no eyes on a far face";
        else
            EXPECT_EQ(dark, 0) << "eyes painted under the eyes of their own at level " << level;
    }
}

} // namespace
