// Analytics: level events kept in the store's database and written to the trace.
#include "platform/analytics/Analytics.h"
#include "platform/scene/Scene.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/StoreTestSupport.h"
#include <nlohmann/json.hpp>

namespace {
using store_test::TempFolder;

// Runs level events through the static Analytics calls and checks where they end up: in the trace
// of a scene, in the SQLite file and in the output of the game program. A store must be opened and
// bound before the events are sent. The binding is shared by the whole process, so the fixture
// clears it after each test. What was stored is read back through a newly opened store or by
// running the program on the same path.
class AnalyticsTest : public ::testing::Test {
protected:
    void TearDown() override { Analytics::Bind(nullptr); }

    static void Listen(void* context, const Trace::Fields& line) {
        // The context is the vector given to SetListener, so both places must agree on its type.
        // Trace lines of other kinds are skipped, which lets the test count analytics lines
        // exactly.
        if (line["ev"] == "analytics") static_cast<std::vector<Trace::Fields>*>(context)->push_back(line);
    }

    TempFolder folder;
    std::string path = folder.File("settings.db");
};

TEST_F(AnalyticsTest, LevelEventsAreTracedAndStoredInSequenceAcrossLaunches) {
    {
        Scene scene;
        std::vector<Trace::Fields> traced;
        scene.GetTrace().SetListener(&AnalyticsTest::Listen, &traced);
        // Sets the time that the first stored event must carry; it is checked below as 0.5.
        scene.Clock().time = 0.5;
        auto store = SqliteStore::Open(path);
        Analytics::Bind(store.get());
        Analytics::LevelStarted("7");
        Analytics::LevelFinished(true, 1, "7");
        Analytics::Bind(nullptr);

        ASSERT_EQ(traced.size(), 2u);
        EXPECT_EQ(traced[0]["name"], "level_started");
        EXPECT_EQ(traced[0]["fields"], (Trace::Fields{{"level", "7"}}));
        EXPECT_EQ(traced[1]["name"], "level_finished");
        EXPECT_EQ(traced[1]["fields"], (Trace::Fields{{"level", "7"}, {"completed", true}, {"score", 1}}));
    }
    {
        auto store = SqliteStore::Open(path);
        Analytics::Bind(store.get());
        Analytics::LevelStarted("7");
        Analytics::LevelFinished(false, 0, "7");
    }
    auto store = SqliteStore::Open(path);
    const std::vector<AnalyticsEvent> events = store->ReadEvents();
    ASSERT_EQ(events.size(), 4u);
    // The numbering goes on from what the file holds: the first launch wrote 1 and 2, the second 3
    // and 4.
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].sequence, static_cast<long long>(i + 1));
    EXPECT_EQ(events[0].name, "level_started");
    EXPECT_EQ(events[0].level, "7");
    // A start has no result, and that is kept apart from a result of false or 0: the last event
    // below must hold those as real values.
    EXPECT_FALSE(events[0].completed.has_value());
    EXPECT_FALSE(events[0].score.has_value());
    EXPECT_DOUBLE_EQ(events[0].time, 0.5);
    EXPECT_EQ(events[1].completed, true);
    EXPECT_EQ(events[1].score, 1);
    EXPECT_EQ(events[3].name, "level_finished");
    EXPECT_EQ(events[3].completed, false);
    EXPECT_EQ(events[3].score, 0);
}

TEST_F(AnalyticsTest, TheProgramPrintsTheStoredEventsAsJsonLines) {
    {
        auto store = SqliteStore::Open(path);
        Analytics::Bind(store.get());
        Analytics::LevelStarted("12");
        Analytics::LevelFinished(true, 1, "12");
        Analytics::Bind(nullptr);
    }
    // The block above has closed the store, so the program opens a file that this test no longer
    // holds.
    const auto run = store_test::RunGame("--analytics --save " + path);
    EXPECT_EQ(run.status, 0);
    std::vector<nlohmann::json> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u) << run.out;
    // Parsed objects are compared, so key order and spacing do not matter, but an extra key does:
    // a start must leave out completed and score, not print them as null.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"seq":1,"name":"level_started","level":"12","time":0.0})"));
    EXPECT_EQ(lines[1], nlohmann::json::parse(
                            R"({"seq":2,"name":"level_finished","level":"12","completed":true,"score":1,"time":0.0})"));
}

TEST_F(AnalyticsTest, PrintingAStoreThatWasNeverWrittenPrintsNothingAndCreatesNothing) {
    const auto run = store_test::RunGame("--analytics --save " + path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // Opening a store for play creates its file; printing must not, even though it succeeds.
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(AnalyticsTest, PrintingADamagedStoreFailsAndLeavesItWhereItIs) {
    store_test::WriteBytes(path, std::string(8192, 'x'));
    const auto run = store_test::RunGame("--analytics --save " + path);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    // The file keeps its name here, whereas opening a damaged store for play moves it aside.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"settings.db"});
}

} // namespace
