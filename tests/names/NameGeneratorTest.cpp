// Enemy names: the lines of the shipped names text, each drawn once, their four casings, and
// what happens when more names are asked for than there are.
#include "world/names/NameGenerator.h"
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Compares drawn enemy names with the lines of the shipped text. Drawn names have lost their
// spaces and have one of several casings, so Squeezed brings lines and names to one common shape
// before they are compared. The generator is shared by the tests and draws from the scene's random
// source, which is why tests that depend on particular draws seed that first. The last test uses
// the same text to check how resources are cached and released.
std::string Squeezed(std::string s, bool lower) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // hold.
    if (lower) std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

class NameGeneratorTest : public ::testing::Test {
protected:
    NameGenerator& generator = NameGenerator::Instance();
    GameWorld world{GameWorld::Options::SceneOnly(3)};
    Scene& scene = world.GetScene();
};

TEST_F(NameGeneratorTest, TheNamesAreTheLinesOfTheShippedText) {
    const std::string text = Resources::Instance().Load<TextAsset>(NameGenerator::NAMES_PATH)->text;
    std::string joined;
    for (size_t i = 0; i < generator.names.size(); ++i)
        joined += (i ? "\n" : "") + generator.names[i];
    // The match is exact, so a line break at the end of the text would need an empty last name,
    // which the next check forbids.
    EXPECT_EQ(joined, text);
    // What the game ships: no nameless enemy, and a name to see the casing on.
    EXPECT_EQ(std::count(generator.names.begin(), generator.names.end(), ""), 0);
    EXPECT_GE(generator.names.size(), 40u);
    EXPECT_EQ(std::count(generator.names.begin(), generator.names.end(), "Big Tony"), 1);
}

TEST_F(NameGeneratorTest, AsManyNamesAsThereAreLinesGivesEveryLineOnce) {
    const int count = generator.DistinctNameCount();
    // A multiset, because two different lines may squeeze to the same form, as "Big Tony" and "big
    // tony" would, and both must then be drawn.
    std::multiset<std::string> expected;
    for (const std::string& line : std::set<std::string>(generator.names.begin(), generator.names.end()))
        expected.insert(Squeezed(line, true));

    for (uint64_t seed : {1u, 2u, 3u}) {
        scene.GetRandom().Seed(seed);
        const std::vector<std::string> drawn = generator.GetRandomEnemyNames(count);
        std::multiset<std::string> got;
        for (const std::string& name : drawn) {
            EXPECT_EQ(name.find(' '), std::string::npos) << name;
            got.insert(Squeezed(name, true));
        }
        EXPECT_EQ(got, expected) << "seed " << seed;
    }
}

// In "Big Tony" the T is at position 4, counting from 0 with the space, so it is upper case and
// the result is "BiGToNy". Removing the space first would give "BiGtOnY".
TEST_F(NameGeneratorTest, BigTonyComesOutInEachOfItsFourCasingsAsOftenAsTheDrawSays) {
    // Alternating case counts the space's position before the space goes.
    const std::map<std::string, int> expectedPerThousand = {
        {"BiGToNy", 100}, {"BIGTONY", 100}, {"BigTony", 400}, {"bigtony", 400}};
    std::map<std::string, int> seen;
    const int runs = 1000;
    for (int run = 0; run < runs; ++run) {
        scene.GetRandom().Seed(static_cast<uint64_t>(run) + 1);
        // Asking for every name brings Big Tony up once per run, so the 1000 runs give 1000
        // casings to count.
        for (const std::string& name : generator.GetRandomEnemyNames(generator.DistinctNameCount()))
            if (Squeezed(name, true) == "bigtony") ++seen[name];
    }
    ASSERT_EQ(seen.size(), expectedPerThousand.size());
    for (const auto& [form, perThousand] : expectedPerThousand) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(seen.count(form));
        // 400 may be off by 100 and 100 by 25.
        EXPECT_NEAR(seen[form], perThousand * runs / 1000, perThousand * runs / 4000); // within a quarter
    }
}

TEST_F(NameGeneratorTest, TheSameSeedGivesTheSameNames) {
    scene.GetRandom().Seed(11);
    const auto first = generator.GetRandomEnemyNames(5);
    // The first draw moved the random source on, so it has to be seeded again to repeat.
    scene.GetRandom().Seed(11);
    EXPECT_EQ(generator.GetRandomEnemyNames(5), first);
    EXPECT_EQ(first.size(), 5u);
}

TEST_F(NameGeneratorTest, NoNamesAreDrawnForNoSlots) {
    EXPECT_TRUE(generator.GetRandomEnemyNames(0).empty());
}

TEST_F(NameGeneratorTest, MoreNamesThanThereAreDifferentLinesIsAnErrorNotAnEndlessDraw) {
    // One above the limit, far above it, and negative.
    for (int count : {generator.DistinctNameCount() + 1, 1000, -1}) {
        SCOPED_TRACE(count);
        try {
            generator.GetRandomEnemyNames(count);
            ADD_FAILURE() << "no error";
        } catch (const ArgumentOutOfRangeError& e) {
            // The message has to tell the caller how many names there are.
            EXPECT_NE(std::string(e.what()).find(std::to_string(generator.DistinctNameCount())), std::string::npos)
                << e.what();
        }
    }
}

TEST(ResourcesRelease, AReleasedTextIsReadAgainWhileItsHoldersKeepTheirCopy) {
    auto& resources = Resources::Instance();
    const auto held = resources.Load<TextAsset>(NameGenerator::NAMES_PATH);
    EXPECT_EQ(resources.Load<TextAsset>(NameGenerator::NAMES_PATH), held); // cached
    resources.Release<TextAsset>(NameGenerator::NAMES_PATH);
    // Once released, the old object no longer has a path, even though it is still alive.
    EXPECT_EQ(resources.PathOf(held.get()), "");
    const auto again = resources.Load<TextAsset>(NameGenerator::NAMES_PATH);
    // Holding the old copy keeps its address in use, so a different pointer proves a fresh load.
    EXPECT_NE(again, held);
    EXPECT_EQ(again->text, held->text);
    EXPECT_EQ(resources.PathOf(again.get()), NameGenerator::NAMES_PATH);
}

} // namespace
