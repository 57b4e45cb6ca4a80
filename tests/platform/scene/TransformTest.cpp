// World and local values through a parent chain, Euler angles and look-at.
#include "platform/scene/Scene.h"
#include <cmath>
#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Checks scene transforms and game objects through their public calls, building a fresh scene in
// each test. The setters change local or world values, and the getters must then agree through the
// whole parent chain. Several tests read a value, change an ancestor and read again, because an
// answer cached by the first read must not outlive the change. The vector comparison works
// component by component with an absolute tolerance, 1e-4 unless the caller passes another. The
// last test feeds NaN and infinity to the setters and expects the transform to stay as it was.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, APositiveYawTurnsForwardTowardRight) {
    Scene scene;
    Transform& t = scene.CreateObject("o").GetTransform();
    t.SetEulerAngles({0, 90, 0});
    // A turn of 90 degrees about Y carries +Z to +X and +X to -Z. With the opposite sign of yaw
    // both expected vectors would be negated.
    ExpectNear(t.Forward(), {1, 0, 0});
    ExpectNear(t.Right(), {0, 0, -1});
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 180, 0}, {350, 10, 5}, {0, 0, 90}};
    for (const glm::vec3& e : cases) {
        const glm::quat q = Transform::EulerToQuat(e);
        const glm::quat back = Transform::EulerToQuat(Transform::QuatToEuler(q));
        // The rotations are compared, not the angles, since different triples can describe one
        // rotation. The absolute value is needed because q and -q are the same rotation, so a dot
        // product of -1 is as good a match as 1.
        EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(TransformTest, WorldValuesFollowTheParentChain) {
    Scene scene;
    Transform& parent = scene.CreateObject("parent").GetTransform();
    Transform& child = scene.CreateObject("child", &parent).GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then moved
    // by the parent's position to (12, 0, 0). Any other order of these steps gives another point.
    ExpectNear(child.GetPosition(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.GetPosition()), {0, 0, 1});
    // Moving the parent later moves the cached child too.
    parent.SetPosition({0, 5, 0});
    ExpectNear(child.GetPosition(), {2, 5, 0});
}

// A move of an ancestor reaches every cached descendant, however the moves, reads and
// reparentings interleave (a dirty transform skips walking its subtree again).
TEST(TransformTest, CachedDescendantsFollowEveryMoveOfAnAncestor) {
    Scene scene;
    Transform& root = scene.CreateObject("root").GetTransform();
    Transform& mid = scene.CreateObject("mid", &root).GetTransform();
    Transform& leaf = scene.CreateObject("leaf", &mid).GetTransform();
    Transform& other = scene.CreateObject("other").GetTransform();
    mid.SetLocalPosition({0, 1, 0});
    leaf.SetLocalPosition({0, 0, 1});
    // This first read fills the caches of the whole chain, so the moves below have something to
    // make stale.
    ExpectNear(leaf.GetPosition(), {0, 1, 1});
    // Two moves with no read between: the second finds the root already dirty.
    root.SetPosition({5, 0, 0});
    root.SetPosition({7, 0, 0});
    ExpectNear(leaf.GetPosition(), {7, 1, 1});
    // The middle read (cleaning the root and itself), then the root moved again.
    root.SetPosition({1, 0, 0});
    ExpectNear(mid.GetPosition(), {1, 1, 0});
    root.SetPosition({2, 0, 0});
    ExpectNear(leaf.GetPosition(), {2, 1, 1});
    // A clean subtree put under a dirty parent, then the parent moved once more.
    other.SetPosition({0, 0, 10});
    // With false the local position (0, 1, 0) is kept, so mid leaves the place it had under root.
    // The leaf then adds up to (0, 0, 20) + (0, 1, 0) + (0, 0, 1) = (0, 1, 21).
    mid.SetParent(&other, false);
    other.SetPosition({0, 0, 20});
    ExpectNear(leaf.GetPosition(), {0, 1, 21});
    ExpectNear(mid.GetPosition(), {0, 1, 20});
}

TEST(TransformTest, ActiveInHierarchyFollowsEverySwitchAndReparentingAfterItWasRead) {
    Scene scene;
    GameObject& root = scene.CreateObject("root");
    GameObject& mid = scene.CreateObject("mid", &root.GetTransform());
    GameObject& leaf = scene.CreateObject("leaf", &mid.GetTransform());
    GameObject& other = scene.CreateObject("other");
    // Each step changes one thing; every object is read after each, so each answer was cached.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool root, mid, leaf, other;
    };
    // The steps build on each other and the scene is not reset between them, so moving, adding or
    // removing one changes the answers expected of those after it.
    const Step steps[] = {
        {"all on", [] {}, true, true, true, true},
        {"root off", [&] { root.SetActive(false); }, false, false, false, true},
        {"leaf off under an inactive root", [&] { leaf.SetActive(false); }, false, false, false, true},
        {"root on, the leaf stays off", [&] { root.SetActive(true); }, true, true, false, true},
        {"leaf on", [&] { leaf.SetActive(true); }, true, true, true, true},
        {"other off", [&] { other.SetActive(false); }, true, true, true, false},
        {"mid moved under the inactive other", [&] { mid.GetTransform().SetParent(&other.GetTransform()); }, true,
         false, false, false},
        {"other on", [&] { other.SetActive(true); }, true, true, true, true},
        {"mid back under root, root off",
         [&] {
             // The move comes first, while root is still on, so switching root off has to reach a
             // child that has only just joined it.
             mid.GetTransform().SetParent(&root.GetTransform());
             root.SetActive(false);
         },
         false, false, false, true},
        {"mid taken to the top", [&] { mid.GetTransform().SetParent(nullptr); }, false, true, true, true},
    };
    for (const Step& s : steps) {
        s.change();
        // The second round repeats the questions with nothing changed, so an answer given from the
        // cache must equal the one just worked out.
        for (int read = 0; read < 2; ++read) {
            EXPECT_EQ(root.IsActiveInHierarchy(), s.root) << s.what;
            EXPECT_EQ(mid.IsActiveInHierarchy(), s.mid) << s.what;
            EXPECT_EQ(leaf.IsActiveInHierarchy(), s.leaf) << s.what;
            EXPECT_EQ(other.IsActiveInHierarchy(), s.other) << s.what;
        }
    }
}

TEST(TransformTest, ReparentingKeepsTheWorldPlaceUnlessAsked) {
    Scene scene;
    Transform& a = scene.CreateObject("a").GetTransform();
    Transform& b = scene.CreateObject("b").GetTransform();
    a.SetPosition({1, 2, 3});
    b.SetPosition({5, 0, 0});
    // Keeping the world place means recomputing the local one: (5, 0, 0) - (1, 2, 3) = (4, -2,
    // -3). Detaching with false below does the reverse, and those local numbers become the world
    // position.
    b.SetParent(&a, true);
    ExpectNear(b.GetPosition(), {5, 0, 0});
    ExpectNear(b.GetLocalPosition(), {4, -2, -3});
    b.SetParent(nullptr, false);
    ExpectNear(b.GetPosition(), {4, -2, -3});
}

TEST(TransformTest, LookAtPointsForwardAtTheTarget) {
    Scene scene;
    Transform& t = scene.CreateObject("eye").GetTransform();
    t.SetPosition({0, 1, 0});
    t.LookAt({3, 1, 4});
    // The target lies (3, 0, 4) away, a distance of 5, which gives (0.6, 0, 0.8). Eye and target
    // are at the same height, so up stays vertical.
    ExpectNear(t.Forward(), {0.6f, 0, 0.8f});
    ExpectNear(t.Up(), {0, 1, 0});
}

TEST(TransformTest, FindWalksAPathOfNames) {
    Scene scene;
    GameObject& root = scene.CreateObject("root");
    GameObject& body = scene.CreateObject("Body", &root.GetTransform());
    GameObject& head = scene.CreateObject("Head", &body.GetTransform());
    EXPECT_EQ(root.GetTransform().Find("Body/Head"), &head.GetTransform());
    // A path starts at the children of the transform it is asked of and names each level; Head is
    // a grandchild, so its bare name finds nothing.
    EXPECT_EQ(root.GetTransform().Find("Head"), nullptr);
    EXPECT_EQ(root.GetTransform().Find("Body/Nose"), nullptr);
}

} // namespace

namespace {

TEST(TransformTest, AValueThatIsNoNumberIsRefusedAndReported) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(Transform&)> set;
    };
    const std::vector<Case> cases = {
        {"position",
         [&](Transform& t) {
             t.SetPosition({nan, 0, 0});
         }},
        {"local position",
         [&](Transform& t) {
             t.SetLocalPosition({0, inf, 0});
         }},
        {"rotation", [&](Transform& t) { t.SetRotation(glm::quat(nan, 0, 0, 0)); }},
        {"euler angles",
         [&](Transform& t) {
             t.SetEulerAngles({0, inf, 0});
         }},
        {"scale",
         [&](Transform& t) {
             t.SetLocalScale({1, 1, nan});
         }},
        {"translation",
         [&](Transform& t) {
             t.Translate({-inf, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case starts the counters afresh, so the counts below belong to this
        // case alone.
        Scene scene;
        Transform& t = scene.CreateObject("Thief").GetTransform();
        // Values other than the defaults show that a refusal keeps the last state, not that it
        // resets the transform. These valid calls must not be counted either.
        t.SetPosition({1, 2, 3});
        t.SetEulerAngles({0, 30, 0});
        const glm::mat4 before = t.LocalToWorld();
        c.set(t);
        EXPECT_EQ(scene.RefusedValueCount(), 1);
        EXPECT_EQ(scene.ErrorCount(), 1);
        // The comparison is exact, with no tolerance. NaN is unequal even to itself, so a matrix
        // that had taken one in could not pass.
        EXPECT_TRUE(t.LocalToWorld() == before) << "it keeps its last good value";
    }
}

} // namespace
