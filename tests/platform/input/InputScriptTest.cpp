// Pointer events from a script (or pushed by code) give the game the down, held and up frames.
#include "platform/core/GameError.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds pointer events to an InputSystem and checks what game code reads from Input on each frame.
// Events enter one queue, as script text through ParseScript or singly through Push; RunFrames
// advances the scene, and PointerProbe records the pointer's state in its Update. Other tests stop
// at the queue and look at the fault messages, the pending count or the order in which events come
// out. Two tests do without the fixture, because they check which system Input reads and what
// happens when there is none.
struct Sample {
    bool down, up, held;
    glm::vec2 position;
};

// Reads the pointer every frame, as the thief's steering does.
class PointerProbe : public Behaviour {
public:
    // Indexed by frame number: the probe exists before the first frame and adds one sample per
    // Update.
    std::vector<Sample> samples;

protected:
    void Update() override {
        samples.push_back(
            {Input::GetPointerDown(), Input::GetPointerUp(), Input::GetPointer(), Input::PointerPosition()});
    }
};

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override { probe = &scene.CreateObject("Probe").AddComponent<PointerProbe>(); }
    // The scene and the pointer's input system alone.
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(1);
        // The fixture dereferences world.Input() when it is built, so the option has to be set
        // before the world is made.
        o.input = true;
        return o;
    }
    // Declared first because scene and input are references into it, initialised in this order.
    GameWorld world{WorldOptions()};
    Scene& scene = world.GetScene();
    InputSystem& input = *world.Input();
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
    // The up frame already counts as not held: down on 0 and up on 4 means held on 0 to 3.
    const bool up[] = {false, false, false, false, true, false};
    for (size_t f = 0; f < s.size(); ++f) {
        EXPECT_EQ(s[f].down, down[f]) << "frame " << f;
        EXPECT_EQ(s[f].held, held[f]) << "frame " << f;
        EXPECT_EQ(s[f].up, up[f]) << "frame " << f;
    }
    // Frame 1 has no event, so the position from frame 0 still stands.
    EXPECT_EQ(s[1].position, glm::vec2(100, 200));
    EXPECT_EQ(s[2].position, glm::vec2(150.5f, 200));
    EXPECT_EQ(s[5].position, glm::vec2(160, 210)); // the last position stays
}

TEST_F(InputScriptTest, TapWithinOneFrameIsDownAndUpThatFrame) {
    input.Queue().ParseScript("1 down 10 10\n1 up 10 10\n", "tap.txt");
    test_support::RunFrames(scene, 3);
    const auto& s = probe->samples;
    EXPECT_FALSE(s[0].down);
    // Held is the state after all the frame's events, so it is false here, while down and up both
    // still report.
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
    // The two good lines are dropped too: a script is queued whole or not at all.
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
    // The script's down sets x to 40 and the move pushed after it sets 45, so 45 shows that events
    // of one frame apply in the order they were queued.
    EXPECT_EQ(s[1].position, glm::vec2(45, 60));
    EXPECT_TRUE(s[2].held);
    EXPECT_TRUE(s[3].up);
}

TEST_F(InputScriptTest, AnEventForAFrameAlreadySampledAppliesNextFrame) {
    test_support::RunFrames(scene, 2);
    Input::Push(0, PointerEventType::Down, 5, 5); // late: frames 0 and 1 are gone
    // This is frame 2; the event for frame 0 is applied here rather than dropped.
    test_support::RunFrames(scene, 1);
    EXPECT_TRUE(probe->samples.back().down);
}

TEST(InputSystemLifetimeTest, TheRunningScenesNewestSystemIsReadWhateverOrderTheyGoIn) {
    Scene scene;
    auto first = std::make_unique<InputSystem>();
    auto second = std::make_unique<InputSystem>();
    auto elsewhere = std::make_unique<InputSystem>(); // in no scene: never read
    // Three systems exist by now, but being constructed is not enough: one is read only once it is
    // in the running scene.
    EXPECT_EQ(InputSystem::Active(), nullptr);
    scene.AddSystem(*first);
    scene.AddSystem(*second);
    EXPECT_EQ(InputSystem::Active(), second.get());
    // Destroying a system must also take it out of the scene, which was handed only a reference
    // and lives on.
    first.reset(); // the older one goes first
    EXPECT_EQ(InputSystem::Active(), second.get());
    second.reset();
    EXPECT_EQ(InputSystem::Active(), nullptr);
    {
        Scene later; // the running scene now: its systems, not the first scene's, are read
        // This system is declared outside the block and outlives the scene, so the null after the
        // block comes from the scene ending, not from the system going.
        later.AddSystem(*elsewhere);
        EXPECT_EQ(InputSystem::Active(), elsewhere.get());
    }
    EXPECT_EQ(InputSystem::Active(), nullptr) << "the scene that ended took its list along";
}

TEST(InputWithoutSystemTest, NothingIsPressedAndPushingIsRefused) {
    // A system left active by an earlier test would make the checks below meaningless, so the test
    // stops here.
    ASSERT_EQ(InputSystem::Active(), nullptr);
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_FALSE(Input::GetPointerDown());
    // Reading has a harmless answer without a system, but a pushed event would have no queue to go
    // to.
    EXPECT_THROW(Input::Push(0, PointerEventType::Down, 0, 0), InvalidOperationError);
}

} // namespace

namespace {

// Returns the fault message, or an empty string if the script was accepted. Accepted events stay
// in the queue for the caller to clear; exceptions of other types pass through.
std::string FaultsOf(InputQueue& queue, const std::string& script) {
    try {
        queue.ParseScript(script, "bad.txt");
    } catch (const InvalidDataError& e) {
        return e.what();
    }
    return {};
}

TEST_F(InputScriptTest, CoordinatesBeyondAnyScreenAreRefusedWithTheirLine) {
    // Each would reach the thief as an infinite or absurd drag.
    for (const char* coordinate : {"1e39", "-1e39", "inf", "nan", "2e6", "1e300"}) {
        SCOPED_TRACE(coordinate);
        // 1e39 and 1e300 are beyond the largest float, about 3.4e38, but 2e6 fits one easily and
        // is refused for its size alone. The good first line must not stay queued either.
        const std::string what = FaultsOf(input.Queue(), std::string("0 down 10 10\n1 move ") + coordinate + " 300\n");
        EXPECT_NE(what.find("bad.txt:2:"), std::string::npos) << what;
        EXPECT_EQ(input.Queue().Pending(), 0u);
    }
    EXPECT_EQ(FaultsOf(input.Queue(), "0 down -1000 999999\n"), "") << "far off screen is still a place";
    input.Queue().Clear();
}

TEST_F(InputScriptTest, ManyBadLinesShowTheFirstTwentyAndHowManyThereWere) {
    std::string script;
    for (int i = 0; i < 500; ++i)
        script += "oops\n";
    const std::string what = FaultsOf(input.Queue(), script);
    // The message details the first 20 faults, but its total counts all 500.
    EXPECT_NE(what.find("bad.txt:20:"), std::string::npos);
    EXPECT_EQ(what.find("bad.txt:21:"), std::string::npos);
    EXPECT_NE(what.find("500 bad lines"), std::string::npos) << what;
}

TEST_F(InputScriptTest, ANulByteShowsInTheMessageWithoutCuttingIt) {
    // The length is given because a string built from the bare literal would end at the NUL: 12
    // bytes for the first line and 11 for the second.
    const std::string what = FaultsOf(input.Queue(), std::string("0 do\0wn 1 2\n1 jump 1 2\n", 23));
    // The message is printed as a C string: all of it must come before any NUL.
    EXPECT_EQ(what.find('\0'), std::string::npos);
    EXPECT_NE(what.find("\\x00"), std::string::npos) << what;
    // A fault from the line after the NUL shows that neither the parsing nor the message stopped
    // there.
    EXPECT_NE(what.find("bad.txt:2:"), std::string::npos) << what;
}

TEST_F(InputScriptTest, AByteOrderMarkIsSkippedAndAFolderIsNoScript) {
    // The mark is a literal of its own: joined to the next one, the escape \xBF would take in the
    // digit 0 that follows.
    input.Queue().ParseScript("\xEF\xBB\xBF"
                              "0 down 40 60\n1 up 40 60\n",
                              "bom.txt");
    EXPECT_EQ(input.Queue().Pending(), 2u);
    input.Queue().Clear();
    const auto folder = std::filesystem::temp_directory_path();
    EXPECT_THROW(input.Queue().LoadScript(folder.string()), FileNotFoundError);
}

TEST_F(InputScriptTest, AnUnsortedScriptPlaysInFrameOrderAndLineOrderWithinAFrame) {
    // Frames from a scrambled sequence, several lines each; x numbers the lines.
    std::string script;
    std::vector<PointerEvent> expected;
    for (int i = 0; i < 3000; ++i) {
        // 7919 and 1000 share no factor, so every run of 1000 lines hits each frame once, in
        // scrambled order (0, 919, 838, ...). 3000 lines give three per frame.
        const int frame = (i * 7919) % 1000;
        script += std::to_string(frame) + " move " + std::to_string(i) + " 0\n";
        expected.push_back({frame, PointerEventType::Move, {static_cast<float>(i), 0}});
    }
    // The sort must be stable: lines of one frame keep their order, which is what the queue is
    // held to.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const PointerEvent& a, const PointerEvent& b) { return a.frame < b.frame; });
    input.Queue().Push(500, PointerEventType::Down, -1, 0); // queued before: first of its frame
    input.Queue().ParseScript(script, "scrambled.txt");
    std::vector<PointerEvent> due;
    // The highest frame in the script is 999, so this takes out everything.
    input.Queue().TakeDue(1000, due);
    ASSERT_EQ(due.size(), expected.size() + 1);
    // Counts separately from i, because the event pushed by hand takes a place in due but has none
    // in expected.
    size_t e = 0;
    for (size_t i = 0; i < due.size(); ++i) {
        // Script lines have x from 0 up, so -1 marks the event pushed by hand.
        if (due[i].position.x == -1) {
            EXPECT_EQ(due[i].frame, 500);
            EXPECT_TRUE(i == 0 || due[i - 1].frame < 500);
            continue;
        }
        ASSERT_EQ(due[i].frame, expected[e].frame) << i;
        ASSERT_EQ(due[i].position.x, expected[e].position.x) << i;
        ++e;
    }
}

} // namespace
