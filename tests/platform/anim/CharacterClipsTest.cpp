// The game's own state machines: every trigger the game asks for exists in each of them, the
// hands play on their own masked layers, and the running clips report foot contacts.
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/resources/Resources.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// Loads animator controllers and clips by resource path and compares their contents with what is
// expected by name. The names built here drive the parameterised test, which runs once per
// controller path, so a missing trigger fails only the controller that lacks it. Its fixture calls
// RegisterAll before each run; the clip test has no fixture and makes that call itself before its
// first Load.
std::vector<std::string> GameTriggers() {
    std::vector<std::string> names = {"Idle",    "Running",  "Death1",   "RightHand", "LeftHand",
                                      "Stumble", "Stumble2", "SlowWalk", "Fall"};
    // The numbered families count from 1, so this adds Dance1 to Dance4; with the nine fixed names
    // the list comes to 26.
    for (int i = 1; i <= 4; ++i)
        names.push_back("Dance" + std::to_string(i));
    for (int i = 1; i <= 4; ++i)
        names.push_back("Walk" + std::to_string(i));
    for (int i = 1; i <= 2; ++i)
        names.push_back("Angry" + std::to_string(i));
    for (int i = 1; i <= 7; ++i)
        names.push_back("IdleBot" + std::to_string(i));
    return names;
}

class CharacterClipsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { test_support::RegisterAll(); }
};

TEST_P(CharacterClipsTest, OffersEveryTriggerTheGameAsksFor) {
    auto c = Resources::Instance().Load<AnimatorController>(GetParam());
    for (const std::string& name : GameTriggers()) {
        const int p = c->FindParameter(name);
        // Stops the test on a negative index, which the next line would otherwise use to subscript
        // parameters.
        ASSERT_GE(p, 0) << name;
        EXPECT_EQ(c->parameters[p].type, AnimatorParameterType::Trigger) << name;
    }
    // Fatal as well, since layers 1 and 2 are indexed directly below.
    ASSERT_EQ(c->layers.size(), 3u);
    EXPECT_EQ(c->layers[1].name, "LeftHand");
    EXPECT_EQ(c->layers[1].mask, std::vector<std::string>{"LeftShoulder"});
    EXPECT_GE(c->FindState(1, "LeftHand"), 0);
    EXPECT_EQ(c->layers[2].name, "RightHand");
    EXPECT_EQ(c->layers[2].mask, std::vector<std::string>{"RightShoulder"});
    EXPECT_GE(c->FindState(2, "RightHand"), 0);
    for (const auto& layer : c->layers)
        for (const auto& s : layer.states)
            if (s.name != "Empty") {
                // States named "Empty" are exempt and may have no clip.
                EXPECT_TRUE(s.clip) << s.name;
            }
}

INSTANTIATE_TEST_SUITE_P(StateMachines, CharacterClipsTest,
                         ::testing::Values("Animations/Pedestrian", "Animations/Cop", "Animations/Thief"));

TEST(CharacterClips, RunningClipsTouchTheLeftFootWithOneAndTheRightWithAnother) {
    test_support::RegisterAll();
    for (const char* path : {"Animations/Clips/Running", "Animations/Clips/SlowWalk"}) {
        auto clip = Resources::Instance().Load<AnimationClip>(path);
        EXPECT_TRUE(clip->loop) << path;
        // Parameter 1 counts as left and any other value as right, so events 1 and 2 give one
        // each, while 1 and 1 give two and none and fail.
        int left = 0, right = 0;
        for (const auto& e : clip->events) {
            EXPECT_EQ(e.function, "FeetTouch");
            (e.intParameter == 1 ? left : right)++;
        }
        EXPECT_EQ(left, 1) << path;
        EXPECT_EQ(right, 1) << path;
    }
}

} // namespace
