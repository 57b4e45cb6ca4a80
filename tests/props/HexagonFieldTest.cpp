// The hexagon floor field with the real tile template: the offset grid centred on the origin,
// each tile's own colours, and a tile's touch: decay, collapse, and regeneration.
#include "world/props/HexagonField.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBatcher.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include "world/props/HexagonController.h"
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr const char* TILE_TEMPLATE = "Prefabs/Props/Hexagon";
// The tile mesh: corners 0.5 from the centre toward ±z, flat sides 0.433 from it toward ±x.
constexpr float TILE_WIDTH = 0.8660254f; // across the flat sides, at scale 1
constexpr float ROW_STEP = 0.75f;        // the "InnerSize" depth, at scale 1

const glm::vec4 BASE{0.2f, 0.6f, 0.9f, 1};
const glm::vec4 OUTLINE{0.1f, 0.3f, 0.5f, 1};
const glm::vec4 TOUCHED{1, 0.4f, 0.1f, 1};

class HexagonFieldTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::UseTestResources(); }

    HexagonField& MakeField(int size, float decay = 0.5f, bool regenerating = false, float regen = 2) {
        GameObject& o = scene.CreateObject("HexagonField");
        HexagonField& field = o.AddComponent<HexagonField>();
        field.hexagonPrefab = Template::Load(TILE_TEMPLATE);
        field.fieldSize = size;
        field.hexagonSize = SIZE;
        field.hexagonHeight = HEIGHT;
        field.hexagonPadding = PADDING;
        field.baseColor = BASE;
        field.outlineColor = OUTLINE;
        field.touchedColor = TOUCHED;
        field.hexagonDecayTime = decay;
        field.isRegenerating = regenerating;
        field.regenTime = regen;
        return field;
    }
    // A field of one tile, built.
    HexagonController& MakeTile(float decay, bool regenerating, float regen = 2) {
        HexagonField& field = MakeField(1, decay, regenerating, regen);
        Frame();
        return *Tiles(field).at(0);
    }
    std::vector<HexagonController*> Tiles(const HexagonField& field) const {
        std::vector<HexagonController*> out;
        for (Transform* child : field.GetTransform().Children())
            if (auto* c = child->GetGameObject().GetComponent<HexagonController>()) out.push_back(c);
        return out;
    }
    void Frame() { scene.Frame(1.0f / 60.0f); }
    // This frame's draws of every renderer, batched as the game draws them, seen from high above
    // the field in the sun's box.
    const RenderBatcher& Batch() {
        items.Clear();
        Renderer::ListDraws(scene, items);
        FrameView view;
        view.viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 500.0f) *
                        glm::lookAtLH(glm::vec3(0, 40, -1), glm::vec3(0), glm::vec3(0, 1, 0));
        view.cameraPosition = {0, 40, -1};
        view.cameraForward = glm::normalize(glm::vec3(0, -40, 1));
        view.shadowViewProj = glm::orthoLH_NO(-100.0f, 100.0f, -100.0f, 100.0f, 0.1f, 200.0f) *
                              glm::lookAtLH(glm::vec3(0, 100, 0), glm::vec3(0), glm::vec3(0, 0, 1));
        batcher.Build(items.Items(), view, true);
        return batcher;
    }
    void Run(double seconds) {
        const double end = scene.Clock().time + seconds - 1e-6;
        while (scene.Clock().time < end)
            Frame();
    }
    static float Y(const HexagonController& t) { return t.GetTransform().GetPosition().y; }
    static float Scale(const HexagonController& t) { return t.GetTransform().GetLocalScale().x; }
    static void ExpectBackInPlace(const HexagonController& t, float restingY) {
        EXPECT_NEAR(Y(t), restingY, 1e-4f);
        EXPECT_EQ(t.GetTransform().GetLocalScale(), t.baseScale);
    }
    static void ExpectColor(const glm::vec4& actual, const glm::vec4& expected, float tolerance = 1e-3f) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }

    static constexpr float SIZE = 2;
    static constexpr float HEIGHT = 0.5f;
    static constexpr float PADDING = 0.1f;
    static constexpr float FRAME = 1.0f / 60;

    DrawList items;
    RenderBatcher batcher;
    GameWorld world{test_support::SceneWithTweens(5)};
    Scene& scene = world.GetScene();
};

TEST_F(HexagonFieldTest, SizeOneBuildsOneTileAtTheOriginHalfItsHeightDown) {
    HexagonField& field = MakeField(1);
    // The field's own position is not added: the grid is centred on the world origin.
    field.GetTransform().SetPosition({4, 1, -3});
    Frame();
    const auto tiles = Tiles(field);
    ASSERT_EQ(tiles.size(), 1u);
    const glm::vec3 p = tiles[0]->GetTransform().GetPosition();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, -HEIGHT * 0.5f, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_EQ(tiles[0]->GetTransform().GetLocalScale(), glm::vec3(SIZE, HEIGHT, SIZE));
    // The measuring copy is gone: the field, the tile and its "InnerSize" are all there is.
    EXPECT_EQ(scene.ObjectCount(), 3u);
}

TEST_F(HexagonFieldTest, SizeFourLaysSixteenTilesInRowsWhereOddRowsShiftByHalfATile) {
    HexagonField& field = MakeField(4);
    Frame();
    const auto tiles = Tiles(field);
    ASSERT_EQ(tiles.size(), 16u);
    const float width = TILE_WIDTH * SIZE;
    const float columnStep = width + PADDING;
    const float rowStep = ROW_STEP * SIZE + PADDING;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const glm::vec3 p = tiles[r * 4 + c]->GetTransform().GetPosition();
            const float shift = r % 2 ? width * 0.5f : 0;
            EXPECT_NEAR(p.x, columnStep * (c - 1.5f) + shift, 1e-3f) << "row " << r << " column " << c;
            EXPECT_NEAR(p.z, rowStep * (r - 1.5f), 1e-3f) << "row " << r << " column " << c;
            EXPECT_NEAR(p.y, -HEIGHT * 0.5f, 1e-4f);
        }
    // Neighbours in a row are one tile width plus the padding apart, edge to edge.
    EXPECT_NEAR(tiles[1]->GetTransform().GetPosition().x - tiles[0]->GetTransform().GetPosition().x, columnStep, 1e-3f);
}

TEST_F(HexagonFieldTest, ASizeOfZeroOrLessBuildsNothing) {
    for (int size : {0, -3}) {
        HexagonField& field = MakeField(size);
        Frame();
        EXPECT_EQ(field.GetTransform().ChildCount(), 0) << size;
    }
    EXPECT_EQ(scene.ObjectCount(), 2u); // the two fields alone
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(HexagonFieldTest, TilesAtRestShareTheFieldsColouredPairAndATouchedTileWearsItsOwnUntilItsColoursAreBack) {
    HexagonField& field = MakeField(2, 0.5f, true, 2);
    HexagonField& other = MakeField(1);
    other.baseColor = TOUCHED;
    const auto designed = Resources::Instance().Load<Material>("Materials/Props/HexagonBase");
    const glm::vec4 designedColor = designed->color;
    Frame();
    const auto tiles = Tiles(field);
    ASSERT_EQ(tiles.size(), 4u);
    const auto& first = tiles[0]->GetGameObject().GetComponent<MeshRenderer>()->sharedMaterials;
    ASSERT_EQ(first.size(), 2u);
    const std::shared_ptr<Material> restingBase = first[0], restingOutline = first[1];
    for (HexagonController* t : tiles) {
        const auto& materials = t->GetGameObject().GetComponent<MeshRenderer>()->sharedMaterials;
        EXPECT_EQ(materials[0], restingBase);
        EXPECT_EQ(materials[1], restingOutline);
        EXPECT_EQ(t->baseRenderer, restingBase);
        EXPECT_EQ(t->outlineRenderer, restingOutline);
    }
    ExpectColor(restingBase->color, BASE);
    ExpectColor(restingOutline->color, OUTLINE);
    // The designed material is never coloured, and a field of other colours has a pair of its own.
    EXPECT_NE(restingBase, designed);
    EXPECT_EQ(designed->color, designedColor);
    const HexagonController& lone = *Tiles(other).at(0);
    EXPECT_NE(lone.baseRenderer, restingBase);
    ExpectColor(lone.baseRenderer->color, TOUCHED);

    // Touched, a tile tweens copies of its own; the others keep the resting pair and its colours.
    tiles[0]->HexagonTouched();
    const auto& touched = tiles[0]->GetGameObject().GetComponent<MeshRenderer>()->sharedMaterials;
    EXPECT_NE(touched[0], restingBase);
    EXPECT_NE(touched[1], restingOutline);
    EXPECT_EQ(touched[0], tiles[0]->baseRenderer);
    EXPECT_EQ(touched[1], tiles[0]->outlineRenderer);
    ExpectColor(tiles[0]->baseRenderer->color, BASE); // no jump at the touch
    Run(0.5 + FRAME);                                 // decayed; the way back has begun
    ExpectColor(tiles[0]->outlineRenderer->color, BASE, 0.05f);
    ExpectColor(tiles[0]->baseRenderer->color, TOUCHED, 0.05f);
    ExpectColor(restingBase->color, BASE);
    ExpectColor(restingOutline->color, OUTLINE);
    EXPECT_EQ(tiles[1]->baseRenderer, restingBase);
    // Its colours back, it wears the resting pair again, and a second touch tweens its copies anew.
    Run(1.0);
    ASSERT_FALSE(tiles[0]->isTouched);
    EXPECT_EQ(touched[0], restingBase);
    EXPECT_EQ(touched[1], restingOutline);
    EXPECT_EQ(tiles[0]->baseRenderer, restingBase);
    tiles[0]->HexagonTouched();
    EXPECT_NE(touched[0], restingBase);
    ExpectColor(tiles[0]->baseRenderer->color, BASE);
    ExpectColor(tiles[0]->outlineRenderer->color, OUTLINE);
    Run(0.25);
    EXPECT_GT(tiles[0]->baseRenderer->color.r, BASE.r + 0.05f);
    ExpectColor(restingBase->color, BASE);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(HexagonFieldTest, AFieldAtRestIsOneDrawInEachPassAndATouchedTileAddsFewUntilItIsBack) {
    HexagonField& field = MakeField(6, 0.5f, true, 1);
    Frame();
    const auto tiles = Tiles(field);
    ASSERT_EQ(tiles.size(), 36u);
    struct Passes {
        size_t opaque, transparent, shadow;
    };
    const auto passes = [&] {
        const RenderBatcher& b = Batch();
        return Passes{b.Opaque().size(), b.Transparent().size(), b.ShadowCasters().size()};
    };
    const Passes rest = passes();
    EXPECT_EQ(rest.opaque, 1u);      // the bases, one crowd
    EXPECT_EQ(rest.transparent, 1u); // the outlines, one instanced draw
    EXPECT_LE(rest.shadow, 1u);
    // Two tiles touched at once, as the thief crosses: a few draws more, never one a tile of the field.
    tiles[14]->HexagonTouched();
    tiles[15]->HexagonTouched();
    for (double t : {0.0, 0.3, 1.0}) {
        Run(t);
        const Passes touched = passes();
        EXPECT_LE(touched.opaque + touched.transparent + touched.shadow,
                  rest.opaque + rest.transparent + rest.shadow + 8)
            << t << " s after the touch";
    }
    Run(0.6); // colours back on both, still sunk
    ASSERT_FALSE(tiles[14]->isTouched);
    const Passes back = passes();
    EXPECT_EQ(back.opaque, rest.opaque);
    EXPECT_EQ(back.transparent, rest.transparent);
    EXPECT_EQ(back.shadow, rest.shadow);
}

TEST_F(HexagonFieldTest, WithoutRegenerationATouchedTileDecaysCollapsesAndStaysDown) {
    HexagonController& tile = MakeTile(0.5f, false);
    const float y0 = Y(tile);
    tile.HexagonTouched();
    EXPECT_TRUE(tile.isTouched);
    Run(0.25);
    // Halfway through the decay: both colours on their way, the tile still in place.
    EXPECT_GT(tile.baseRenderer->color.r, BASE.r + 0.05f);
    EXPECT_LT(tile.baseRenderer->color.r, TOUCHED.r - 0.05f);
    EXPECT_GT(tile.outlineRenderer->color.b, OUTLINE.b + 0.05f);
    EXPECT_EQ(Y(tile), y0);
    Run(0.25 + FRAME);
    ExpectColor(tile.outlineRenderer->color, BASE);
    ExpectColor(tile.baseRenderer->color, TOUCHED, 0.05f); // greying has begun
    Run(0.5);
    EXPECT_LT(Y(tile), y0 - 0.5f);
    EXPECT_GT(Y(tile), y0 - 2.5f);
    Run(0.5);
    EXPECT_NEAR(Y(tile), y0 - HexagonController::SINK_DISTANCE, 1e-4f);
    EXPECT_EQ(Scale(tile), 0.0f);
    ExpectColor(tile.baseRenderer->color, HexagonController::COLLAPSED_COLOR);
    // Collapsed for good: it ignores every further touch.
    tile.HexagonTouched();
    Run(5);
    EXPECT_TRUE(tile.isTouched);
    EXPECT_NEAR(Y(tile), y0 - HexagonController::SINK_DISTANCE, 1e-4f);
    EXPECT_EQ(Scale(tile), 0.0f);
    ExpectColor(tile.baseRenderer->color, HexagonController::COLLAPSED_COLOR);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(HexagonFieldTest, TouchedTwiceDuringItsDecayTheTileCollapsesOnTheFirstTouchsTime) {
    HexagonController& tile = MakeTile(0.5f, false);
    const float y0 = Y(tile);
    tile.HexagonTouched();
    Run(0.3);
    tile.HexagonTouched();
    // A second decay would hold the tile up until 0.8 s.
    Run(0.3);
    EXPECT_LT(Y(tile), y0 - 0.05f);
    Run(1.0);
    EXPECT_NEAR(Y(tile), y0 - HexagonController::SINK_DISTANCE, 1e-4f);
    EXPECT_EQ(Scale(tile), 0.0f);
}

TEST_F(HexagonFieldTest, ARegeneratingTileGetsItsColoursBackWhileSunkThenRises) {
    HexagonController& tile = MakeTile(0.5f, true, 2);
    const float y0 = Y(tile);
    tile.HexagonTouched();
    Run(0.5 + FRAME); // the collapse begins
    Run(0.9);
    EXPECT_TRUE(tile.isTouched);
    Run(0.1 + FRAME);
    // One second into the collapse: colours back (never grey), touchable again, still sunk.
    EXPECT_FALSE(tile.isTouched);
    ExpectColor(tile.baseRenderer->color, BASE);
    ExpectColor(tile.outlineRenderer->color, OUTLINE);
    EXPECT_NEAR(Y(tile), y0 - HexagonController::SINK_DISTANCE, 1e-4f);
    EXPECT_EQ(Scale(tile), 0.0f);
    Run(0.9);
    EXPECT_NEAR(Y(tile), y0 - HexagonController::SINK_DISTANCE, 1e-4f);
    Run(0.5);
    // Rising since two seconds after the collapse began.
    EXPECT_GT(Y(tile), y0 - 2.0f);
    EXPECT_GT(Scale(tile), 0.5f);
    Run(0.6);
    ExpectBackInPlace(tile, y0);
}

TEST_F(HexagonFieldTest, WithARegenerationShorterThanTheCollapseTheTileRisesBeforeItHasSunk) {
    HexagonController& tile = MakeTile(0.5f, true, 0.5f);
    const float y0 = Y(tile);
    tile.HexagonTouched();
    Run(0.5 + FRAME);
    Run(0.5);
    const float lowest = Y(tile);
    EXPECT_GT(lowest, y0 - HexagonController::SINK_DISTANCE + 0.1f);
    Run(0.3);
    EXPECT_GT(Y(tile), lowest); // on its way up while the sinking second is not over
    Run(0.8);
    ExpectBackInPlace(tile, y0);
}

TEST_F(HexagonFieldTest, TouchedAgainWhileSunkATileDecaysAgainAndStillComesBackToItsPlace) {
    HexagonController& tile = MakeTile(0.5f, true, 3);
    const float y0 = Y(tile);
    tile.HexagonTouched();
    Run(0.5 + FRAME + 1.0 + FRAME); // collapsed, colours back
    ASSERT_FALSE(tile.isTouched);
    const float sunk = Y(tile);
    EXPECT_NEAR(sunk, y0 - HexagonController::SINK_DISTANCE, 1e-4f);
    tile.HexagonTouched();
    EXPECT_TRUE(tile.isTouched);
    Run(0.25);
    // A new decay, from the sunk position.
    EXPECT_GT(tile.baseRenderer->color.r, BASE.r + 0.05f);
    EXPECT_EQ(Y(tile), sunk);
    Run(0.25 + FRAME + 0.5);
    EXPECT_LT(Y(tile), sunk - 0.5f); // the second collapse sinks further
    // Both rises have run by 0.5 + 3 + 1 s after the second collapse began.
    Run(4.5);
    ExpectBackInPlace(tile, y0);
    EXPECT_FALSE(tile.isTouched);
    ExpectColor(tile.baseRenderer->color, BASE);
}

} // namespace
