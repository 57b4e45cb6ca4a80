// The end of a level in the real game, read from the trace of headless runs played through
// pointer events (the built-in player's, or a finger that taps start and lets go): the flow's
// steps come in order, each at the frame its timing gives, beside the events of the managers
// that do each step's work.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using nlohmann::json;

constexpr int WIN_STAGE_FRAMES = 240;   // 4 s from the finish line to the success screen
constexpr int DEATH_STAGE_FRAMES = 120; // 2 s from the death to the fail screen
constexpr int OFFER_FRAMES = 12;        // 0.2 s from a granted offer to the teardown
constexpr int COIN_FLIGHT_FRAMES = 108; // 1.8 s when multiplied coins fly to the counter
// An untouched fail screen: the 0.5 s backdrop, then the 10 s countdown presses retry.
constexpr int COUNTDOWN_FRAMES = 630;
constexpr int MENU_TRANSITION_FRAMES = 15; // the main menu's 0.25 s fade-in

struct Trace {
    std::vector<json> events;

    // The first event named `ev` at or after `fromFrame` that `match` accepts.
    std::optional<json> Find(const std::string& ev, long fromFrame = 0,
                             const std::function<bool(const json&)>& match = nullptr) const {
        for (const json& e : events)
            if (e["ev"] == ev && e["frame"].get<long>() >= fromFrame && (!match || match(e))) return e;
        return std::nullopt;
    }
    // The last event named `ev` before `frame`.
    std::optional<json> LastBefore(const std::string& ev, long frame) const {
        std::optional<json> last;
        for (const json& e : events)
            if (e["ev"] == ev && e["frame"].get<long>() < frame) last = e;
        return last;
    }
    std::vector<json> All(const std::string& ev) const {
        std::vector<json> out;
        for (const json& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
};

// A headless run of the game with `args`; its trace, and whether it exited cleanly.
Trace Play(const std::string& name, const std::string& args, const std::string& script = "") {
    const auto base =
        std::filesystem::temp_directory_path() / ("pickpocket-endflow-" + std::to_string(::getpid()) + "-" + name);
    const std::string trace = base.string() + ".jsonl", save = base.string() + ".db";
    std::string input;
    if (!script.empty()) {
        input = base.string() + ".input";
        std::ofstream(input) << script;
    }
    const std::string cmd = std::string(PP_GAME_BINARY) + " --headless " + args + " --trace " + trace + " --save " +
                            save + (input.empty() ? "" : " --input " + input) + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    Trace out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        out.events.push_back(json::parse(line));
    for (const std::string& path : {trace, input, save, save + "-wal", save + "-shm", save + ".lock"})
        if (!path.empty()) std::filesystem::remove(path);
    return out;
}

// Tap to start, then no finger at all: the thief runs straight on until he wins or dies.
const char* TAP_AND_LET_GO = "60 down 360 700\n63 up 360 700\n";

long FrameOf(const json& e) {
    return e["frame"].get<long>();
}

// Where the flow changed to `to`, first at or after `fromFrame`; fails the test when it never did.
long StepAt(const Trace& t, const std::string& to, long fromFrame) {
    const auto e = t.Find("level_flow", fromFrame, [&](const json& s) { return s["to"] == to; });
    if (!e) ADD_FAILURE() << "the flow never reached " << to << " from frame " << fromFrame;
    return e ? FrameOf(*e) : -1;
}

// The level's coins: the last count written before `frame`.
int LevelCoinsBefore(const Trace& t, long frame) {
    const auto last = t.LastBefore("coins", frame);
    return last ? (*last)["level"].get<int>() : 0;
}

// Checks one level's end, from its start to the next level's menu; returns where that menu began.
long CheckLevelEnd(const Trace& t, long startFrame, bool& won) {
    const auto ended = t.Find("level_flow", startFrame, [](const json& s) {
        return s["from"] == "InPlay" && (s["to"] == "WinStage" || s["to"] == "DeathStage");
    });
    if (!ended) {
        ADD_FAILURE() << "no win or death after the start at frame " << startFrame;
        return -1;
    }
    won = (*ended)["to"] == "WinStage";
    const long stage = FrameOf(*ended);
    const auto playing = t.LastBefore("level_built", stage);
    const int builtLevel = playing ? (*playing)["level"].get<int>() : -1;
    // The stage, with its own event in the same frame.
    EXPECT_TRUE(t.Find(won ? "win" : "death", stage, [&](const json& e) { return FrameOf(e) == stage; }));

    // The end screen, on time, in the UI state of its kind.
    const long screen = StepAt(t, "EndScreen", stage);
    EXPECT_EQ(screen - stage, won ? WIN_STAGE_FRAMES : DEATH_STAGE_FRAMES);
    EXPECT_TRUE(t.Find("ui_state", screen, [&](const json& e) {
        return FrameOf(e) == screen && e["to"] == (won ? "SuccessLevel" : "FailLevel");
    }));

    // The offer the screen's press asked for, granted in the frame the flow moved on.
    const long offer = StepAt(t, "Offer", screen);
    const auto granted = t.Find("offer", screen);
    EXPECT_TRUE(granted && FrameOf(*granted) == offer);
    if (granted) EXPECT_EQ((*granted)["context"], won ? "MultiplyCoin" : "LoseBenefit");
    const int levelCoins = LevelCoinsBefore(t, offer + 1);
    if (won) {
        // The multiplier taken: one of the zones', paying the level's coins once less than it.
        const auto m = t.Find("multiplier", offer);
        EXPECT_TRUE(m && FrameOf(*m) == offer);
        if (m) {
            const float value = (*m)["value"];
            EXPECT_TRUE(value == 2 || value == 3 || value == 5) << value;
            EXPECT_EQ((*m)["coins_added"].get<int>(), static_cast<int>(levelCoins * (value - 1)));
        }
    }

    // The teardown: after the coins' flight when there were coins to multiply, else at once.
    const long teardown = StepAt(t, "Teardown", offer);
    EXPECT_EQ(teardown - offer, won && levelCoins > 0 ? COIN_FLIGHT_FRAMES : OFFER_FRAMES);
    EXPECT_EQ(StepAt(t, "NextLevel", teardown), teardown);
    EXPECT_TRUE(t.Find("game_state", teardown, [&](const json& e) {
        return FrameOf(e) == teardown && e["to"] == "MainMenu";
    })) << "the session ends in the teardown";

    // The next level (the same one after a loss) a frame later, and the main menu faded in.
    const long menu = StepAt(t, "Menu", teardown);
    EXPECT_EQ(menu, teardown + 1);
    const auto built = t.Find("level_built", menu);
    EXPECT_TRUE(built && FrameOf(*built) == menu);
    if (built) EXPECT_EQ((*built)["level"].get<int>(), builtLevel + (won ? 1 : 0));
    const auto back = t.Find("ui_state", teardown, [](const json& e) { return e["to"] == "MainMenu"; });
    EXPECT_TRUE(back && FrameOf(*back) == teardown + MENU_TRANSITION_FRAMES);
    return menu;
}

// The built-in player wins the first level and dies in the second with this seed; whatever it
// does, every level end must walk the same steps on the same clock.
TEST(LevelEndFlow, TheBuiltInPlayersWinsAndDeathsWalkEveryStepOnTime) {
    const Trace t = Play("autopilot", "--seed 2 --frames 2700 --autopilot");
    int wins = 0, deaths = 0;
    long from = 0;
    for (int level = 0; level < 2 && from >= 0; ++level) {
        // Play starts only from the menu, once the main menu is back.
        const long start = StepAt(t, "InPlay", from);
        if (start < 0) break;
        EXPECT_TRUE(t.Find("start", start, [&](const json& e) { return FrameOf(e) == start; }));
        const auto menuShown = t.Find("ui_state", from, [](const json& e) { return e["to"] == "MainMenu"; });
        EXPECT_TRUE(menuShown && FrameOf(*menuShown) < start);
        bool won = false;
        from = CheckLevelEnd(t, start, won);
        (won ? wins : deaths) += 1;
    }
    EXPECT_GE(wins, 1) << "a win with the multiplier claimed";
    EXPECT_GE(deaths, 1) << "a death with the retry pressed";
    EXPECT_EQ(t.All("error").size(), 0u);
}

// The first seed, from 1 on, whose tap-and-let-go run of the first level wins (or dies).
Trace UntouchedRun(bool wantWin, int frames) {
    for (int seed = 1; seed <= 8; ++seed) {
        Trace t = Play("still" + std::to_string(seed),
                       "--seed " + std::to_string(seed) + " --frames " + std::to_string(frames), TAP_AND_LET_GO);
        if (t.Find(wantWin ? "win" : "death")) return t;
    }
    ADD_FAILURE() << "no seed from 1 to 8 " << (wantWin ? "wins" : "dies") << " untouched";
    return {};
}

TEST(LevelEndFlow, AnUntouchedFailScreenRetriesByItselfAndTheSameLevelReturns) {
    const Trace t = UntouchedRun(false, 2000);
    const long death = StepAt(t, "DeathStage", 0);
    const long screen = StepAt(t, "EndScreen", death);
    EXPECT_EQ(screen - death, DEATH_STAGE_FRAMES);
    // Refused by leaving it: the countdown presses retry, and the level is replayed.
    const long offer = StepAt(t, "Offer", screen);
    EXPECT_EQ(offer - screen, COUNTDOWN_FRAMES);
    const auto granted = t.Find("offer", screen);
    ASSERT_TRUE(granted);
    EXPECT_EQ((*granted)["context"], "LoseBenefit");
    EXPECT_EQ(StepAt(t, "Teardown", offer) - offer, OFFER_FRAMES);
    const long menu = StepAt(t, "Menu", offer);
    const auto built = t.All("level_built");
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[1]["level"], built[0]["level"]) << "a lost level is played again";
    EXPECT_EQ(FrameOf(built[1]), menu);
    // Back in the menu with nobody tapping, the flow rests there.
    EXPECT_EQ(t.All("level_flow").back()["to"], "Menu");
    EXPECT_EQ(t.All("ui_state").back()["to"], "MainMenu");
}

TEST(LevelEndFlow, AnUntouchedSuccessScreenWaitsForThePress) {
    // Twenty seconds past the success screen with no finger: nothing is offered, nothing ends.
    const Trace t = UntouchedRun(true, 2400);
    const long win = StepAt(t, "WinStage", 0);
    const long screen = StepAt(t, "EndScreen", win);
    EXPECT_EQ(screen - win, WIN_STAGE_FRAMES);
    ASSERT_LT(screen, 2400 - 20 * 60) << "the run must outlast the screen by 20 s";
    EXPECT_EQ(t.All("level_flow").back()["to"], "EndScreen");
    EXPECT_FALSE(t.Find("offer"));
    EXPECT_FALSE(t.Find("multiplier"));
    EXPECT_EQ(t.All("level_built").size(), 1u) << "the level is neither recorded nor rebuilt";
    EXPECT_EQ(t.All("ui_state").back()["to"], "SuccessLevel");
}

} // namespace
