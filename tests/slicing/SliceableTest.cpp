// Blades and sliceable objects in real scenes: when a cut is requested and accepted, with which
// plane, what the pieces carry, how they fly, and when they go.
#include "SliceTestScene.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "world/slicing/Sliceable.h"
#include "world/slicing/Slicer.h"
#include <gtest/gtest.h>

namespace {

using slice_geometry::IsClosed;
using slice_geometry::Volume;

constexpr float FRAME = GameClock::FIXED_STEP;
// Long enough for a placed crate to become cuttable.
constexpr int SETTLE_FRAMES = 30;

// Moves the blade by `step` before each frame, for `frames` frames.
void Sweep(SliceTestScene& t, GameObject& blade, const glm::vec3& step, int frames) {
    for (int i = 0; i < frames; ++i) {
        blade.GetTransform().Translate(step);
        t.Step();
    }
}

// Sweeps the blade along its own forward axis until the crate has been replaced by pieces.
std::vector<GameObject*> SweepUntilCut(SliceTestScene& t, GameObject& blade, float speed = 2.5f, int maxFrames = 120) {
    const glm::vec3 step = blade.GetTransform().Forward() * speed * FRAME;
    for (int i = 0; i < maxFrames; ++i) {
        Sweep(t, blade, step, 1);
        std::vector<GameObject*> pieces = t.Named("Crate");
        if (pieces.size() == 2) return pieces;
    }
    return t.Named("Crate");
}

Sliceable& SliceableOf(GameObject& o) {
    return *o.GetComponent<Sliceable>();
}

TEST(Sliceable, ACutGivesTwoCompletePiecesInPlaceOfTheObject) {
    SliceTestScene t;
    GameObject& crate =
        t.MakeCrate({1, 0.5f, 2},
                    {{{"type", "Rigidbody"}, {"mass", 2.5}, {"drag", 0.3}, {"useGravity", false}, {"constraints", 112}},
                     {{"type", "VirtualCamera"}, {"follow", "."}, {"priority", 4}}});
    crate.layer = 5;
    const Ref<GameObject> original(crate);
    t.Step(SETTLE_FRAMES);
    const auto material = crate.GetComponent<MeshRenderer>()->sharedMaterials;
    SliceResult seen;
    SliceableOf(crate).Slice(Plane({1, 0, 0}, {1.25f, 0, 0}), 77, [&](const SliceResult& r) { seen = r; });

    ASSERT_TRUE(seen.isSplit);
    EXPECT_FALSE(original);
    double volume = 0;
    for (GameObject* piece : {seen.negative.Get(), seen.positive.Get()}) {
        EXPECT_EQ(piece->name, "Crate");
        EXPECT_EQ(piece->tag, "Crate");
        EXPECT_EQ(piece->layer, 5);
        EXPECT_EQ(piece->GetTransform().GetPosition(), glm::vec3(1, 0.5f, 2));
        const MeshRenderer* renderer = piece->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sharedMaterials, material);
        EXPECT_TRUE(IsClosed(*renderer->mesh));
        volume += Volume(*renderer->mesh);
        // The box collider became a hull of its own half; no whole collider came along.
        const MeshCollider* hull = piece->GetComponent<MeshCollider>();
        ASSERT_NE(hull, nullptr);
        EXPECT_FALSE(hull->IsTrigger());
        EXPECT_EQ(piece->GetComponent<BoxCollider>(), nullptr);
        EXPECT_NEAR(Volume(*hull->GetMesh()), Volume(*renderer->mesh), 1e-5);
        // Copies of the behaviours, with the designers' values; a reference to the crate is to the piece.
        const Rigidbody* body = piece->GetComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetMass(), 2.5f);
        EXPECT_FLOAT_EQ(body->GetDrag(), 0.3f);
        const VirtualCamera* camera = piece->GetComponent<VirtualCamera>();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->priority, 4);
        EXPECT_EQ(camera->follow.TryGet(), piece);
        ASSERT_NE(piece->GetComponent<Sliceable>(), nullptr);
    }
    EXPECT_NEAR(volume, 1.0, 1e-5);
    // The negative piece is the one beyond x = 1.25, where the plane's normal points away from.
    EXPECT_LT(seen.negative->GetComponent<MeshRenderer>()->GetWorldBounds().Max().x, 1.25f + 1e-5f);
    EXPECT_GT(seen.positive->GetComponent<MeshRenderer>()->GetWorldBounds().Min().x, 1.25f - 1e-5f);
    t.Step();
    EXPECT_EQ(t.Named("Crate").size(), 2u);
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

struct SweepCase {
    const char* name;
    float yaw;
};

TEST(Slicer, ABladeSweptThroughACrateCutsItAlongItsEdgeAndThePiecesFlyApartAlongItsRight) {
    const SweepCase cases[] = {{"facing the street", 0}, {"turned across it", 90}, {"at a slant", 30}};
    for (const SweepCase& c : cases) {
        SliceTestScene t;
        t.MakeCrate({0, 0.5f, 0});
        GameObject& blade = t.MakeBlade({0, 0.5f, 0}, c.yaw);
        const Transform& bt = blade.GetTransform();
        blade.GetTransform().SetPosition(glm::vec3(0, 0.5f, 0) - bt.Forward() * 2.0f + bt.Right() * 0.1f);
        t.Step(SETTLE_FRAMES);
        const std::vector<GameObject*> found = SweepUntilCut(t, blade);
        ASSERT_EQ(found.size(), 2u) << c.name;
        const Ref<GameObject> pieces[2] = {found[0], found[1]};
        const glm::vec3 right = bt.Right();
        // The cut runs along the edge, 0.1 to the right of the crate's middle, upright.
        for (int side = 0; side < 2; ++side) {
            const Mesh& mesh = *pieces[side]->GetComponent<MeshRenderer>()->mesh;
            for (const glm::vec3& p : mesh.positions) {
                const float across = glm::dot(pieces[side]->GetTransform().TransformPoint(p), right) - 0.1f;
                if (side == 0)
                    EXPECT_GE(across, -1e-4f) << c.name;
                else
                    EXPECT_LE(across, 1e-4f) << c.name;
            }
        }
        // A frame later both pieces are free bodies, sent off to opposite sides along the blade's right.
        t.Step();
        for (int side = 0; side < 2; ++side) {
            const Rigidbody* body = pieces[side]->GetComponent<Rigidbody>();
            ASSERT_NE(body, nullptr) << c.name;
            EXPECT_TRUE(body->GetUseGravity());
            EXPECT_EQ(pieces[side]->tag, "Untagged");
            const glm::vec3 v = body->GetVelocity();
            const float along = glm::dot(v, right) * (side == 0 ? 1 : -1);
            EXPECT_GE(along, 3.0f - 1e-3f) << c.name;
            EXPECT_LE(along, 7.0f + 1e-3f) << c.name;
            EXPECT_GE(glm::dot(v, bt.Up()), 0.8f - 1e-3f) << c.name;
            EXPECT_GE(glm::dot(v, bt.Forward()), 0.8f - 1e-3f) << c.name;
            EXPECT_GT(glm::length(body->GetAngularVelocity()), 0.5f) << c.name;
        }
        blade.GetTransform().SetPosition({50, 0, 0});
        t.Step(10);
        const float gap =
            glm::dot(pieces[0]->GetTransform().GetPosition() - pieces[1]->GetTransform().GetPosition(), right);
        EXPECT_GT(gap, 0.5f) << c.name;
        EXPECT_EQ(t.scene.ErrorCount(), 0) << c.name;
    }
}

TEST(Slicer, ACrateIsNotCutInItsFirstHalfSecondButTheNextPassCutsIt) {
    SliceTestScene t;
    const Ref<GameObject> crate(t.MakeCrate({0, 0.5f, 0}));
    GameObject& blade = t.MakeBlade({0, 0.5f, -1});
    t.Step();
    // Through and out again within 0.4 s of the crate's start.
    Sweep(t, blade, {0, 0, 0.1f}, 20);
    ASSERT_TRUE(crate);
    EXPECT_EQ(t.Named("Crate").size(), 1u);
    EXPECT_EQ(SliceableOf(*crate).sliceId, 0);
    // Back through later: cut.
    t.Step(10);
    Sweep(t, blade, {0, 0, -0.1f}, 20);
    EXPECT_FALSE(crate);
    EXPECT_EQ(t.Named("Crate").size(), 2u);
}

TEST(Slicer, ABladeGoneBeforeTheCutCancelsIt) {
    SliceTestScene t;
    const Ref<GameObject> crate(t.MakeCrate({0, 0.5f, 0}));
    GameObject& blade = t.MakeBlade({0, 0.5f, -0.6f});
    t.Step(SETTLE_FRAMES);
    // The frame the trigger is entered, the blade is destroyed before the wait is over.
    blade.GetTransform().Translate({0, 0, 0.2f});
    t.Step();
    t.scene.Destroy(blade);
    t.Step(3);
    EXPECT_TRUE(crate);
    EXPECT_EQ(SliceableOf(*crate).sliceId, 0);
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

TEST(Slicer, MoveDirectionIsZeroForABladeThatStoodStillAndIdsAreFresh) {
    SliceTestScene t;
    GameObject& blade = t.MakeBlade({0, 0.5f, 0}, 90);
    Slicer& slicer = *blade.GetComponent<Slicer>();
    t.Step(2);
    EXPECT_EQ(slicer.GetMoveDirection(), glm::vec3(0.0f)) << "not even on its first frame";
    blade.GetTransform().Translate({0, 0, 3});
    t.Step();
    EXPECT_LT(glm::length(slicer.GetMoveDirection() - glm::vec3(0, 0, 1)), 1e-5f);
    EXPECT_LT(glm::length(slicer.GetDirection() - glm::vec3(0, 1, 0)), 1e-5f);
    EXPECT_LT(glm::length(slicer.GetOrigin() - glm::vec3(0, -0.5f, 3)), 1e-5f);
    const int first = slicer.GetNextSliceId();
    EXPECT_EQ(slicer.curSliceId, first);
    EXPECT_NE(slicer.GetNextSliceId(), first);
}

TEST(Sliceable, RequestsWithTheLastIdTooSoonOrWhileCuttingAreRefused) {
    SliceTestScene t;
    const Ref<GameObject> crate(t.MakeCrate({0, 0.5f, 0}));
    Sliceable& s = SliceableOf(*crate);
    t.Step(SETTLE_FRAMES);
    const Plane missing({1, 0, 0}, {3, 0, 0});
    // A miss is accepted (and forces the next one through); it leaves the crate whole.
    s.Slice(missing, 5, {});
    EXPECT_EQ(s.sliceId, 5);
    EXPECT_TRUE(s.isNextSliceForced);
    EXPECT_FLOAT_EQ(s.lastSliceTime, static_cast<float>(t.scene.Clock().time));
    EXPECT_TRUE(crate);
    // Forced: the same id, at once, is let through and splits the crate.
    int results = 0;
    s.Slice(Plane({1, 0, 0}, {0, 0, 0}), 5, [&](const SliceResult& r) {
        ++results;
        EXPECT_TRUE(r.isSplit);
    });
    EXPECT_EQ(results, 1);
    ASSERT_FALSE(crate);
    t.Step();

    // A piece: refused for the parent's id, and for any id during its first 0.5 s.
    GameObject* piece = t.Named("Crate").front();
    const Ref<GameObject> pieceRef(piece);
    Sliceable& p = SliceableOf(*piece);
    EXPECT_EQ(p.sliceCount, 1);
    EXPECT_EQ(p.sliceId, 5);
    EXPECT_FALSE(p.isNextSliceForced);
    const Plane across({0, 1, 0}, piece->GetComponent<MeshRenderer>()->GetWorldBounds().center);
    p.Slice(across, 6, {});
    EXPECT_EQ(p.sliceId, 5) << "too soon";
    t.Step(SETTLE_FRAMES);
    ASSERT_TRUE(pieceRef);
    p.Slice(across, 5, {});
    EXPECT_TRUE(pieceRef) << "the same id";
    p.Slice(across, 6, {});
    EXPECT_FALSE(pieceRef);
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

TEST(Slicer, ABladeThatStoodStillBeforeTheCutDoesNotSplitButForcesTheNextContact) {
    SliceTestScene t;
    const Ref<GameObject> crate(t.MakeCrate({0, 0.5f, 0}));
    GameObject& blade = t.MakeBlade({0, 0.5f, -3});
    t.Step(SETTLE_FRAMES);
    // Dropped into the crate in one move, then still: the cut's plane has no normal.
    blade.GetTransform().SetPosition({0.1f, 0.5f, 0});
    t.Step(3);
    Sliceable& s = SliceableOf(*crate);
    EXPECT_TRUE(crate);
    EXPECT_TRUE(s.isNextSliceForced);
    EXPECT_NE(s.sliceId, 0);
    // Out and straight back in, well within 0.5 s of that request: forced through, and cut.
    blade.GetTransform().SetPosition({0.1f, 0.5f, -2});
    t.Step();
    Sweep(t, blade, {0, 0, 0.25f}, 8);
    EXPECT_FALSE(crate);
    EXPECT_EQ(t.Named("Crate").size(), 2u);
}

struct GenerationCase {
    int sliceCount;
    bool cut;
};

TEST(Slicer, PiecesOfTheThirdCutIgnoreBlades) {
    const GenerationCase cases[] = {{0, true}, {2, true}, {3, false}};
    for (const GenerationCase& c : cases) {
        SliceTestScene t;
        const Ref<GameObject> crate(t.MakeCrate({0, 0.5f, 0}));
        SliceableOf(*crate).sliceCount = c.sliceCount;
        GameObject& blade = t.MakeBlade({0.1f, 0.5f, -2});
        t.Step(SETTLE_FRAMES);
        Sweep(t, blade, {0, 0, 0.1f}, 40);
        EXPECT_EQ(!crate, c.cut) << c.sliceCount;
        if (!c.cut) continue;
        const std::vector<GameObject*> pieces = t.Named("Crate");
        ASSERT_EQ(pieces.size(), 2u);
        for (GameObject* piece : pieces)
            EXPECT_EQ(SliceableOf(*piece).sliceCount, c.sliceCount + 1);
    }
}

TEST(Sliceable, PiecesShrinkAwayAndAreDestroyedBetween48And68SecondsAfterTheCut) {
    SliceTestScene t;
    const Ref<GameObject> crate(t.MakeCrate({0, 0.5f, 0}));
    t.Step(SETTLE_FRAMES);
    const double cutTime = t.scene.Clock().time;
    SliceResult result;
    SliceableOf(*crate).Slice(Plane({1, 0, 0}, {0.1f, 0, 0}), 1, [&](const SliceResult& r) { result = r; });
    ASSERT_TRUE(result.isSplit);
    double gone[2] = {-1, -1};
    const Ref<GameObject> pieces[2] = {result.negative, result.positive};
    while (t.scene.Clock().time < cutTime + 7.5) {
        t.Step();
        const double age = t.scene.Clock().time - cutTime;
        for (int i = 0; i < 2; ++i) {
            if (gone[i] < 0 && !pieces[i]) gone[i] = age;
            if (pieces[i] && age < 4.5 - 1e-3) {
                EXPECT_EQ(pieces[i]->GetTransform().GetLocalScale(), glm::vec3(1.0f)) << age;
            }
        }
    }
    for (double age : gone) {
        EXPECT_GE(age, 4.8 - FRAME);
        EXPECT_LE(age, 6.8 + FRAME);
    }
    EXPECT_NE(gone[0], gone[1]) << "each piece draws its own delay";
    EXPECT_TRUE(t.Named("Crate").empty());
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

// The velocities the pieces leave with, for a seed.
std::vector<glm::vec3> LaunchVelocities(uint64_t seed) {
    SliceTestScene t;
    t.scene.GetRandom().Seed(seed);
    const Ref<GameObject> crate(t.MakeCrate({0, 0.5f, 0}));
    t.Step(SETTLE_FRAMES);
    SliceResult result;
    SliceableOf(*crate).Slice(Plane({1, 0, 0}, {0, 0, 0}), 1, [&](const SliceResult& r) { result = r; });
    t.Step(2); // cut between frames: the send-off waits for the end of the next one
    std::vector<glm::vec3> v;
    for (const Ref<GameObject>& piece : {result.negative, result.positive}) {
        v.push_back(piece->GetComponent<Rigidbody>()->GetVelocity());
        v.push_back(piece->GetComponent<Rigidbody>()->GetAngularVelocity());
    }
    return v;
}

TEST(Sliceable, TheSameSeedSendsThePiecesOffTheSameWay) {
    EXPECT_EQ(LaunchVelocities(3), LaunchVelocities(3));
    EXPECT_NE(LaunchVelocities(3), LaunchVelocities(4));
}

} // namespace

namespace {

int HullCount(const GameObject& piece, bool triggers) {
    std::vector<MeshCollider*> hulls;
    piece.GetComponents(hulls);
    int n = 0;
    for (const MeshCollider* h : hulls)
        n += h->IsTrigger() == triggers;
    return n;
}

TEST(Sliceable, EveryColliderOfTheObjectAndItsChildrenIsCutIntoTheHullsOfThePiecesItReaches) {
    SliceTestScene t;
    GameObject& crate = t.Spawn(
        {{"name", "Crate"},
         {"tag", "Crate"},
         {"position", {0, 0.5f, 0}},
         {"components",
          {{{"type", "MeshRenderer"}, {"mesh", "Meshes/Cube"}},
           {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1.2, 1.2, 1.2}}},
           {{"type", "Sliceable"}}}},
         {"children",
          {{{"name", "Core"}, {"components", {{{"type", "SphereCollider"}, {"radius", 0.45}, {"friction", 0.9}}}}},
           {{"name", "Knob"},
            {"position", {0.4, 0.2, 0}},
            {"scale", {2, 2, 2}},
            {"components", {{{"type", "SphereCollider"}, {"radius", 0.05}}}}}}}},
        "Tests/Crate with parts");
    t.Step(SETTLE_FRAMES);
    SliceResult result;
    SliceableOf(crate).Slice(Plane({1, 0, 0}, {0.1f, 0, 0}), 9, [&](const SliceResult& r) { result = r; });
    ASSERT_TRUE(result.isSplit);
    // Below x = 0.1: halves of the trigger box and of the core. Above: those, and the whole knob.
    EXPECT_EQ(HullCount(*result.negative, true), 1);
    EXPECT_EQ(HullCount(*result.negative, false), 1);
    EXPECT_EQ(HullCount(*result.positive, true), 1);
    EXPECT_EQ(HullCount(*result.positive, false), 2);
    std::vector<MeshCollider*> hulls;
    result.positive->GetComponents(hulls);
    for (const MeshCollider* h : hulls) {
        const Bounds b = h->GetBounds();
        EXPECT_GE(b.Min().x, 0.1f - 1e-4f);
        if (h->IsTrigger()) {
            EXPECT_NEAR(b.Max().x, 0.6f, 1e-4f);
        } else if (b.center.y < 0.6f) {
            EXPECT_NEAR(h->GetFriction(), 0.9f, 1e-6f) << "the core keeps its surface";
        } else {
            // The knob, scaled by its object: a sphere of radius 0.1 around (0.4, 0.7, 0).
            EXPECT_NEAR(b.center.x, 0.4f, 1e-3f);
            EXPECT_NEAR(b.center.y, 0.7f, 1e-3f);
            EXPECT_NEAR(b.extents.y, 0.1f, 1e-3f);
        }
    }
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

} // namespace

namespace {

TEST(Sliceable, ACutIsInProgressUntilReportedAndRefusesAnotherMeanwhile) {
    SliceTestScene t;
    const Ref<GameObject> crate(t.MakeCrate({0, 0.5f, 0}));
    t.Step(SETTLE_FRAMES);
    Sliceable& s = SliceableOf(*crate);
    bool inProgress = false, second = true;
    s.Slice(Plane({0, 1, 0}, {0, 0.5f, 0}), 3, [&](const SliceResult&) {
        inProgress = s.IsSliceInProgress();
        second = s.Cut(Plane({1, 0, 0}, {0, 0, 0}));
    });
    EXPECT_TRUE(inProgress);
    EXPECT_FALSE(second);
    EXPECT_FALSE(s.IsSliceInProgress());
    t.Step();
    EXPECT_EQ(t.Named("Crate").size(), 2u);
}

} // namespace
