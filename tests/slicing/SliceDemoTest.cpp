// The slicing demo scene: a spinning blade that passes one crate too soon after the start and cuts
// the others in two.
#include "SliceTestScene.h"

#include "world/slicing/Sliceable.h"
#include <gtest/gtest.h>
#include <map>

namespace {

TEST(SliceDemo, TheSpinningBladeCutsEveryCrateItReachesAfterTheFirstHalfSecond) {
    SliceTestScene t;
    t.world.SetGravity({0, PhysicsWorld::DEFAULT_GRAVITY, 0});
    t.scene.Instantiate(*Template::Load("Scenes/SliceDemo"));
    test_support::RunFrames(t.scene, 120);

    std::map<std::string, std::vector<int>> generations;
    for (GameObject* o : t.scene.FindObjectsWithTag("Untagged"))
        if (const Sliceable* s = o->GetComponent<Sliceable>()) generations[o->name].push_back(s->sliceCount);
    // The blade reaches the first crate 0.33 s in, while it is still protected.
    EXPECT_EQ(generations["Crate0"], std::vector<int>({0}));
    for (const char* cut : {"Crate1", "Crate2", "Crate3", "Crate4"})
        EXPECT_EQ(generations[cut], std::vector<int>({1, 1})) << cut;
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

} // namespace
