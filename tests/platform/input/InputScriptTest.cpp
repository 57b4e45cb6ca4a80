// Pointer events from a script (or pushed by code) give the game the down, held and up frames.
#include "platform/core/GameError.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Sample {
    bool down, up, held;
    glm::vec2 position;
};

// Reads the pointer every frame, as the thief's steering does.
class PointerProbe : public Behaviour {
public:
    std::vector<Sample> samples;

protected:
    void Update() override {
        samples.push_back(
            {Input::GetPointerDown(), Input::GetPointerUp(), Input::GetPointer(), Input::PointerPosition()});
    }
};

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::RegisterAll();
        scene.AddSystem(input);
        probe = &scene.CreateObject("Probe").AddComponent<PointerProbe>();
    }
    Scene scene;
    InputSystem input;
    PointerProbe* probe = nullptr;
};

TEST_F(InputScriptTest, ScriptGivesDownHeldAndUpOnTheirFrames) {
    input.Queue().ParseScript("# a drag to the right\n"
                              "0 down 100 200\n"
                              "\n"
                              "2 move 150.5 200\n"
                              "4 up 160 210\n",
                              "drag.txt");
    test_support::RunFrames(scene, 6);
    const auto& s = probe->samples;
    ASSERT_EQ(s.size(), 6u);
    const bool down[] = {true, false, false, false, false, false};
    const bool held[] = {true, true, true, true, false, false};
    const bool up[] = {false, false, false, false, true, false};
    for (size_t f = 0; f < s.size(); ++f) {
        EXPECT_EQ(s[f].down, down[f]) << "frame " << f;
        EXPECT_EQ(s[f].held, held[f]) << "frame " << f;
        EXPECT_EQ(s[f].up, up[f]) << "frame " << f;
    }
    EXPECT_EQ(s[1].position, glm::vec2(100, 200));
    EXPECT_EQ(s[2].position, glm::vec2(150.5f, 200));
    EXPECT_EQ(s[5].position, glm::vec2(160, 210)); // the last position stays
}

TEST_F(InputScriptTest, TapWithinOneFrameIsDownAndUpThatFrame) {
    input.Queue().ParseScript("1 down 10 10\n1 up 10 10\n", "tap.txt");
    test_support::RunFrames(scene, 3);
    const auto& s = probe->samples;
    EXPECT_FALSE(s[0].down);
    EXPECT_TRUE(s[1].down && s[1].up && !s[1].held);
    EXPECT_FALSE(s[2].down || s[2].up || s[2].held);
}

TEST_F(InputScriptTest, EveryBadLineIsReportedWithItsNumberAndNothingIsQueued) {
    const std::string script = "0 down 1 2\n"
                               "1 press 3 4\n"
                               "2 move x 4\n"
                               "-1 up 3 4\n"
                               "3 up 5\n"
                               "4 up 5 6\n";
    try {
        input.Queue().ParseScript(script, "bad.txt");
        FAIL() << "a bad script was accepted";
    } catch (const InvalidDataError& e) {
        const std::string what = e.what();
        for (const char* line : {"bad.txt:2:", "bad.txt:3:", "bad.txt:4:", "bad.txt:5:"})
            EXPECT_NE(what.find(line), std::string::npos) << line << " missing in: " << what;
        EXPECT_EQ(what.find("bad.txt:1:"), std::string::npos);
        EXPECT_EQ(what.find("bad.txt:6:"), std::string::npos);
    }
    EXPECT_EQ(input.Queue().Pending(), 0u);
    EXPECT_THROW(input.Queue().LoadScript("no/such/script.txt"), FileNotFoundError);
}

TEST_F(InputScriptTest, PushedEventsJoinTheSameQueueInFrameOrder) {
    // Pushed out of order, as an autopilot and a script may interleave.
    Input::Push(3, PointerEventType::Up, 50, 60);
    input.Queue().ParseScript("1 down 40 60\n", "script.txt");
    Input::Push(1, PointerEventType::Move, 45, 60); // same frame: after the script's down
    test_support::RunFrames(scene, 4);
    const auto& s = probe->samples;
    EXPECT_TRUE(s[1].down);
    EXPECT_EQ(s[1].position, glm::vec2(45, 60));
    EXPECT_TRUE(s[2].held);
    EXPECT_TRUE(s[3].up);
}

TEST_F(InputScriptTest, AnEventForAFrameAlreadySampledAppliesNextFrame) {
    test_support::RunFrames(scene, 2);
    Input::Push(0, PointerEventType::Down, 5, 5); // late: frames 0 and 1 are gone
    test_support::RunFrames(scene, 1);
    EXPECT_TRUE(probe->samples.back().down);
}

TEST(InputSystemLifetimeTest, TheNewestLiveSystemIsReadWhateverOrderTheyGoIn) {
    auto first = std::make_unique<InputSystem>();
    auto second = std::make_unique<InputSystem>();
    EXPECT_EQ(InputSystem::Active(), second.get());
    first.reset(); // the older one goes first
    EXPECT_EQ(InputSystem::Active(), second.get());
    second.reset();
    EXPECT_EQ(InputSystem::Active(), nullptr);
}

TEST(InputWithoutSystemTest, NothingIsPressedAndPushingIsRefused) {
    ASSERT_EQ(InputSystem::Active(), nullptr);
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_THROW(Input::Push(0, PointerEventType::Down, 0, 0), InvalidOperationError);
}

} // namespace
