// A cop's vision cone: what it sees, what hides the thief, and the fan it draws.
#include "BotTestScene.h"
#include "core/GameLayers.h"

#include "../support/TestGame.h"
#include "platform/core/GameError.h"
#include "platform/render/DrawList.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Template.h"
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

constexpr float DEG = 0.017453292f;

glm::vec3 AtYaw(const glm::vec3& origin, float yawDegrees, float distance) {
    return origin + distance * glm::vec3(std::sin(yawDegrees * DEG), 0, std::cos(yawDegrees * DEG));
}

float YawOf(const glm::vec3& p, const glm::vec3& origin) {
    return std::atan2(p.x - origin.x, p.z - origin.z) / DEG;
}

Bot& CopOf(FieldOfView& cone) {
    return *cone.GetGameObject().GetComponentInParent<Bot>();
}
GameObject& ViewOf(FieldOfView& cone) {
    return cone.viewMeshFilter->GetGameObject();
}

// Runs whole searches (0.2 s each).
void Searches(BotTestScene& t, int count) {
    t.Step(count * 10 + 1);
}

struct BorderCase {
    float viewAngle;
    float offset; // degrees off the cop's forward
    bool seen;
};

TEST(FieldOfViewSight, ATargetOnTheBorderAngleIsNotSeenAndJustInsideIs) {
    const BorderCase cases[] = {
        {90, 45, false},   {90, -45, false}, {90, 44.5f, true},   {90, -44.5f, true}, {60, 30, false},
        {60, 29.5f, true}, {180, 90, false}, {180, -89.5f, true}, {90, 0, true},      {90, 120, false},
    };
    for (const BorderCase& c : cases) {
        BotTestScene t;
        FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0}, 30); // turned, so the border is not an axis
        cone.viewAngle = c.viewAngle;
        const glm::vec3 origin(0, BotTestScene::CONE_HEIGHT, 0);
        GameObject& thief = t.MakeThief(AtYaw(origin, 30 + c.offset, 4));
        Searches(t, 1);
        const bool seen = CopOf(cone).botState == BotState::Chase;
        EXPECT_EQ(seen, c.seen) << "angle " << c.viewAngle << " offset " << c.offset;
        EXPECT_EQ(cone.isActive, !c.seen);
        if (seen) {
            ASSERT_EQ(cone.visibleTargets.size(), 1u);
            EXPECT_EQ(cone.visibleTargets[0].TryGet(), &thief);
        } else {
            EXPECT_TRUE(cone.visibleTargets.empty());
        }
    }
}

// The thief's origin is at his feet, below the cone. Wherever he stands inside the drawn fan, near
// the cop or off to the side, he is seen; just outside it he is not.
TEST(FieldOfViewSight, AThiefStandingInsideTheDrawnFanIsSeenHoweverClose) {
    const BorderCase cases[] = {
        {90, 0, true},   {90, 30, true}, {90, -40, true}, {90, 43, true},
        {90, -44, true}, {60, 28, true}, {90, 46, false}, {60, -31, false},
    };
    for (const float distance : {0.4f, 1.5f, 5.0f}) {
        for (const BorderCase& c : cases) {
            BotTestScene t;
            FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0}, 30);
            cone.viewAngle = c.viewAngle;
            t.MakeThief(AtYaw({0, 0, 0}, 30 + c.offset, distance));
            Searches(t, 1);
            EXPECT_EQ(CopOf(cone).botState == BotState::Chase, c.seen)
                << "angle " << c.viewAngle << " offset " << c.offset << " at " << distance;
        }
    }
}

TEST(FieldOfViewSight, AThiefBehindAWallIsNotSeenUntilHeStepsOut) {
    BotTestScene t;
    FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0});
    t.MakeBox("Facade", {0, 1, 3}, {2, 2, 0.5f}, GameLayers::OBSTACLE);
    GameObject& thief = t.MakeThief({0, BotTestScene::CONE_HEIGHT, 6});
    Searches(t, 4);
    EXPECT_EQ(CopOf(cone).botState, BotState::Idle);
    EXPECT_TRUE(cone.isActive);
    EXPECT_TRUE(ViewOf(cone).IsActiveSelf());

    thief.GetTransform().SetPosition({3, BotTestScene::CONE_HEIGHT, 6});
    Searches(t, 1);
    EXPECT_EQ(CopOf(cone).botState, BotState::Chase);
    EXPECT_EQ(CopOf(cone).targetObject.TryGet(), &thief);
}

TEST(FieldOfViewSight, ThingsOutsideTheMasksNeitherAreSeenNorBlock) {
    BotTestScene t;
    FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0});
    // A thief on a layer the cone does not look for, right in front of it.
    t.MakeThief({0, BotTestScene::CONE_HEIGHT, 3}, Layers::DEFAULT);
    Searches(t, 10);
    EXPECT_EQ(CopOf(cone).botState, BotState::Idle);
    EXPECT_TRUE(cone.visibleTargets.empty());

    // A box that is not an obstacle (another pedestrian's layer) does not hide a real thief.
    t.MakeBox("Crate", {1.75f, 1, 2.5f}, {1, 2, 1}, GameLayers::BOT);
    GameObject& thief = t.MakeThief({3.5f, BotTestScene::CONE_HEIGHT, 5});
    Searches(t, 1);
    EXPECT_EQ(CopOf(cone).targetObject.TryGet(), &thief);
}

TEST(FieldOfViewSight, SeeingTheThiefSetsChaseAndHidesTheConeInTheSameSearch) {
    BotTestScene t;
    FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0});
    t.MakeThief({1, BotTestScene::CONE_HEIGHT, 5});
    t.Step();
    ASSERT_TRUE(ViewOf(cone).IsActiveSelf());
    int frames = 1;
    while (CopOf(cone).botState == BotState::Idle && frames < 50) {
        EXPECT_TRUE(ViewOf(cone).IsActiveSelf());
        t.Step();
        ++frames;
    }
    // The first search comes when 0.2 s have run out (ten frames, or eleven as float sums drift).
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(CopOf(cone).botState, BotState::Chase);
    EXPECT_FALSE(ViewOf(cone).IsActiveSelf());
    EXPECT_FALSE(cone.isActive);
    EXPECT_EQ(t.CountEvents("chase", "Cop", "cause", "sight"), 1);

    // Off for good: the fan is no longer redrawn.
    const uint64_t version = cone.ViewMesh().Version();
    t.Step(30);
    EXPECT_EQ(cone.ViewMesh().Version(), version);
}

TEST(FieldOfViewSight, MainModemKeepsTheConeOnAndDeactivateStillStopsIt) {
    BotTestScene t;
    FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0});
    cone.mainModem = true;
    t.MakeThief({0, BotTestScene::CONE_HEIGHT, 4});
    Searches(t, 2);
    EXPECT_EQ(CopOf(cone).botState, BotState::Chase);
    EXPECT_TRUE(cone.isActive);
    EXPECT_TRUE(ViewOf(cone).IsActiveSelf());

    cone.Deactivate();
    const uint64_t version = cone.ViewMesh().Version();
    t.Step(20);
    EXPECT_FALSE(ViewOf(cone).IsActiveSelf());
    EXPECT_EQ(cone.ViewMesh().Version(), version);
}

TEST(FieldOfViewSight, DirFromAngleAddsTheConesYawUnlessGlobal) {
    BotTestScene t;
    FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0}, 90);
    t.Step();
    const glm::vec3 local = cone.DirFromAngle(0, false);
    EXPECT_NEAR(local.x, 1.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);
    const glm::vec3 global = cone.DirFromAngle(0, true);
    EXPECT_NEAR(global.z, 1.0f, 1e-5f);
}

struct FanCase {
    float viewAngle;
    float meshResolution;
    int stepCount; // rounded halves to even
};

TEST(FieldOfViewFan, WithNothingInRangeTheRimHasStepCountPlusOnePointsAtFullRadius) {
    const FanCase cases[] = {{90, 1, 90}, {60, 0.5f, 30}, {45, 0.1f, 4}, {25, 0.1f, 2}, {35, 0.1f, 4}};
    for (const FanCase& c : cases) {
        BotTestScene t;
        FieldOfView& cone = t.MakeCop("Cop", {2, 0, 1}, 20);
        cone.viewAngle = c.viewAngle;
        cone.meshResolution = c.meshResolution;
        t.Step();
        const glm::vec3 origin(2, BotTestScene::CONE_HEIGHT, 1);
        const std::vector<glm::vec3>& points = cone.ViewPoints();
        ASSERT_EQ(points.size(), static_cast<size_t>(c.stepCount + 1)) << c.viewAngle << " x " << c.meshResolution;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(glm::distance(points[i], origin), cone.viewRadius, 1e-4f);
            EXPECT_NEAR(YawOf(points[i], origin), 20 - c.viewAngle / 2 + c.viewAngle / c.stepCount * i, 1e-3f);
        }

        // The mesh: the apex and one vertex a point, pushed forward by the cutaway; a fan of triangles.
        const Mesh& mesh = cone.ViewMesh();
        EXPECT_EQ(mesh.name, "View Mesh");
        EXPECT_EQ(cone.viewMeshFilter->mesh, cone.viewMesh);
        ASSERT_EQ(mesh.positions.size(), points.size() + 1);
        EXPECT_EQ(mesh.positions[0], glm::vec3(0.0f));
        const glm::vec3 firstLocal = cone.GetTransform().InverseTransformPoint(points[0]);
        EXPECT_NEAR(glm::distance(mesh.positions[1], firstLocal + glm::vec3(0, 0, cone.maskCutawayDst)), 0.0f, 1e-4f);
        ASSERT_EQ(mesh.indices.size(), (points.size() - 1) * 3);
        EXPECT_EQ(mesh.indices[3], 0u);
        EXPECT_EQ(mesh.indices[4], 2u);
        EXPECT_EQ(mesh.indices[5], 3u);
    }
}

// A wall in front of the right half of the cone: the rays at 15° miss it and those at 25°
// and on hit it, so the fan has exactly one edge between those two rays.
class FieldOfViewEdge : public ::testing::Test {
protected:
    static constexpr float WALL_LEFT = 1.5f, WALL_FAR = 4.2f;
    BotTestScene t;
    FieldOfView* cone = nullptr;
    const glm::vec3 origin{0, BotTestScene::CONE_HEIGHT, 0};

    void SetUp() override {
        cone = &t.MakeCop("Cop", {0, 0, 0});
        cone->meshResolution = 0.1f; // nine steps of 10°: -45, -35 … 45
        t.MakeBox("Wall", {WALL_LEFT + 10, 1, (4 + WALL_FAR) / 2}, {20, 2, WALL_FAR - 4}, GameLayers::OBSTACLE);
    }
    // Where rays stop meeting the wall: past its far left corner.
    static float TrueEdge() { return std::atan2(WALL_LEFT, WALL_FAR) / DEG; }
};

TEST_F(FieldOfViewEdge, BisectedPointsLieWithinTheStatedBoundOfTheTrueEdge) {
    for (int iterations : {1, 2, 3, 6, 10}) {
        cone->edgeResolveIterations = iterations;
        t.Step();
        const std::vector<glm::vec3>& points = cone->ViewPoints();
        const size_t inserted = points.size() - 10;
        ASSERT_GE(inserted, 1u) << iterations;
        ASSERT_LE(inserted, 2u) << iterations;
        // Rays 0 … 6 (up to 15°) come first, then the edge points, then the ray at 25°.
        EXPECT_NEAR(YawOf(points[6], origin), 15.0f, 1e-3f);
        EXPECT_NEAR(YawOf(points[7 + inserted], origin), 25.0f, 1e-3f);
        const float bound = 90.0f / 9 / std::pow(2.0f, static_cast<float>(iterations));
        for (size_t k = 7; k < 7 + inserted; ++k) {
            const float yaw = YawOf(points[k], origin);
            EXPECT_LE(std::abs(yaw - TrueEdge()), bound + 1e-3f) << "iterations " << iterations;
            EXPECT_GT(yaw, 15.0f);
            EXPECT_LT(yaw, 25.0f);
        }
        if (iterations >= 3) {
            EXPECT_EQ(inserted, 2u);
        }
    }
}

TEST_F(FieldOfViewEdge, ZeroIterationsInsertNothing) {
    cone->edgeResolveIterations = 0;
    t.Step();
    EXPECT_EQ(cone->ViewPoints().size(), 10u);
    // The fan is still cut by the wall.
    EXPECT_LT(glm::distance(cone->ViewPoints()[9], origin), cone->viewRadius - 1);
}

TEST_F(FieldOfViewEdge, AJumpBetweenTwoHitsAboveTheThresholdIsAnEdgeToo) {
    // A post nearer than the wall, in front of the ray at 35°: hit-to-hit with a big jump.
    t.MakeBox("Post", AtYaw(origin, 35, 2.5f), {0.5f, 2, 0.5f}, GameLayers::OBSTACLE);
    cone->edgeResolveIterations = 4;
    t.Step();
    // One edge at the wall (miss → hit), one on each side of the post.
    EXPECT_EQ(cone->ViewPoints().size(), 10u + 2 + 2 + 2);
}

TEST_F(FieldOfViewEdge, RedrawingEveryFrameReusesTheSameMeshAndBuffers) {
    cone->edgeResolveIterations = 3;
    t.Step();
    const Mesh* mesh = &cone->ViewMesh();
    const glm::vec3* positions = mesh->positions.data();
    const uint32_t* indices = mesh->indices.data();
    const glm::vec3* points = cone->ViewPoints().data();
    const uint64_t version = mesh->Version();
    t.Step(5);
    EXPECT_EQ(&cone->ViewMesh(), mesh);
    EXPECT_EQ(mesh->positions.data(), positions);
    EXPECT_EQ(mesh->indices.data(), indices);
    EXPECT_EQ(cone->ViewPoints().data(), points);
    EXPECT_GT(mesh->Version(), version);
}

TEST_F(FieldOfViewEdge, TheFanIsCastWhenDrawnOrReadAndNotInFramesThatOnlySimulate) {
    cone->edgeResolveIterations = 3;
    t.Step();
    const Mesh& mesh = *cone->viewMesh; // the field itself: reading it casts nothing
    const uint64_t before = mesh.Version();
    t.Step(30);
    EXPECT_EQ(mesh.Version(), before) << "thirty frames of a headless run";
    EXPECT_EQ(CopOf(*cone).botState, BotState::Idle) << "the sight test still ran and saw no thief";

    // The drawing system collecting the display casts it, once a frame.
    DrawList list;
    cone->viewMeshFilter->CollectDraws(list);
    const uint64_t drawn = mesh.Version();
    EXPECT_GT(drawn, before);
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0].mesh, &mesh);
    EXPECT_EQ(cone->ViewPoints().size(), 12u) << "the wall's edge, as cast every frame before";
    cone->viewMeshFilter->CollectDraws(list);
    EXPECT_EQ(mesh.Version(), drawn) << "nothing moved since";
    t.Step();
    EXPECT_EQ(&cone->ViewMesh(), &mesh);
    EXPECT_GT(mesh.Version(), drawn);
}

TEST(FieldOfViewProps, ChangeViewPropsEasesInTenStepsAndLandsExactly) {
    BotTestScene t;
    FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0});
    t.Step();
    auto mat = std::make_shared<Material>();
    cone.ChangeViewProps(5.3f, 33.3f, mat);
    EXPECT_EQ(cone.viewMeshFilter->GetSharedMaterial(), mat);
    EXPECT_NEAR(cone.viewRadius, 8 - 0.27f, 1e-4f); // the first step comes at once
    EXPECT_NEAR(cone.viewAngle, 90 - 5.67f, 1e-4f);
    t.Step(10); // 0.2 s: four or five steps in
    EXPECT_GT(cone.viewRadius, 5.3f + 0.27f * 4);
    EXPECT_LT(cone.viewRadius, 8 - 0.27f * 3);
    t.Step(30);
    EXPECT_EQ(cone.viewRadius, 5.3f);
    EXPECT_EQ(cone.viewAngle, 33.3f);
}

nlohmann::json CopTemplate(float viewAngle, float meshResolution, const nlohmann::json& obstacleMask) {
    return {{"name", "Cop"},
            {"children",
             {{{"name", "FoV"},
               {"components",
                {{{"type", "FieldOfView"},
                  {"isActive", true},
                  {"viewRadius", 6},
                  {"viewAngle", viewAngle},
                  {"meshResolution", meshResolution},
                  {"edgeResolveIterations", 3},
                  {"edgeDstThreshold", 0.5},
                  {"targetMask", {"Player"}},
                  {"obstacleMask", obstacleMask}}}}}}}};
}

TEST(FieldOfViewData, ConeValuesAreCheckedWhenTheTemplateLoads) {
    test_support::RegisterAll();
    const std::string path = "Prefabs/Test/NarrowCop";
    // 45 x 0.011 = 0.495 rounds to no step, and so does 10 x 0.05 = 0.5 (halves go to even);
    // 45 x 0.0112 = 0.504 rounds to one.
    EXPECT_NO_THROW(Template::FromJson(CopTemplate(45, 0.0112f, {"Obstacle"}), path));
    for (const auto& [angle, resolution] : {std::pair{45.0f, 0.011f}, {10.0f, 0.05f}, {0.0f, 1.0f}}) {
        try {
            Template::FromJson(CopTemplate(angle, resolution, {"Obstacle"}), path);
            ADD_FAILURE() << angle << " x " << resolution << " was accepted";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Template::FromJson(CopTemplate(90, 1, {"Obstacle", "Facades"}), path), InvalidDataError);

    // Masks are read as layer names.
    auto cop = Template::FromJson(CopTemplate(90, 1, {"Obstacle", "Ground"}), path);
    GameWorld world{GameWorld::Options::SceneOnly(3)};
    Scene& scene = world.GetScene();
    GameObject& root = cop->Instantiate(scene);
    auto* cone = root.GetTransform().Find("FoV")->GetGameObject().GetComponent<FieldOfView>();
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->obstacleMask, Layers::Mask(GameLayers::OBSTACLE) | Layers::Mask(GameLayers::GROUND));
    EXPECT_EQ(cone->targetMask, Layers::Mask(GameLayers::PLAYER));
}

} // namespace

namespace {

// The game's own cop: its cone finds the cop, is cut by a house standing on the raised
// sidewalk, draws on the fan display child near the street, and sees the thief.
TEST(FieldOfViewData, TheCopTemplatesConeIsCutByAHouseAndSendsTheCopChasing) {
    test_support::RegisterAll();
    test_support::UseTestResources();
    BotTestScene t;
    constexpr float SIDEWALK_TOP = 0.08f, HOUSE_FRONT = 3.0f;
    t.MakeBox("House", {0, SIDEWALK_TOP + 2.5f, HOUSE_FRONT + 0.5f}, {8, 5, 1}, GameLayers::OBSTACLE);
    GameObject& cop = t.scene.Instantiate(*Template::Load("Prefabs/Player/Cop"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    cop.name = "Cop0";
    // Its name tag needs the game's managers and a camera, which this street has not.
    t.scene.Destroy(cop.GetTransform().Find("TagMount")->GetGameObject());
    FieldOfView* cone = cop.GetComponentInChildren<FieldOfView>();
    ASSERT_NE(cone, nullptr);
    t.Step();
    ASSERT_TRUE(cone->viewMeshFilter);
    EXPECT_EQ(cone->viewMeshFilter->mesh, cone->viewMesh);
    EXPECT_NE(&cone->viewMeshFilter->GetGameObject(), &cone->GetGameObject());
    ASSERT_NE(cone->viewMeshFilter->GetSharedMaterial(), nullptr);
    EXPECT_TRUE(cone->viewMeshFilter->GetSharedMaterial()->IsTransparent());
    EXPECT_GT(cone->ViewMesh().TriangleCount(), 10u);
    const std::vector<glm::vec3>& points = cone->ViewPoints();
    EXPECT_NEAR(points[points.size() / 2].z, HOUSE_FRONT, 0.01f);
    EXPECT_LT(std::abs(cone->viewMeshFilter->GetTransform().GetPosition().y), 0.1f); // drawn on the street
    EXPECT_EQ(cone->targetMask, Layers::Mask(GameLayers::PLAYER));
    EXPECT_NE(cone->obstacleMask & Layers::Mask(GameLayers::OBSTACLE), 0u);

    t.MakeThief({0, 0.9f, cone->viewRadius / 2});
    Searches(t, 1);
    EXPECT_EQ(cop.GetComponent<Bot>()->botState, BotState::Chase);
    EXPECT_FALSE(cone->viewMeshFilter->GetGameObject().IsActiveSelf());
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

} // namespace
