// The designers' physics settings: gravity and the layer pairs that ignore each other.
#include "core/GameLayers.h"
#include "platform/core/GameError.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Layers.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// A resource folder of its own, searched first while the test runs.
class PhysicsSettings : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::vector<std::filesystem::path> savedRoots;

    void SetUp() override {
        // The running test's name is part of the path, so the tests of this fixture do not write
        // into one another's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("physics-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "Settings");
        // Taken before the roots are replaced; taken later, the list would include the temporary
        // folder and TearDown would put it back.
        savedRoots = Resources::Instance().Roots();
        std::vector<std::filesystem::path> roots{folder};
        // The usual roots stay behind the temporary one, so a settings file the test did not write
        // can still be found.
        roots.insert(roots.end(), savedRoots.begin(), savedRoots.end());
        Resources::Instance().SetRoots(roots);
        GameLayers::Register(); // the files name the game's layers
    }
    void TearDown() override {
        // The resource roots are shared by the whole process, so they are restored for later
        // tests, and before the folder they name is deleted.
        Resources::Instance().SetRoots(savedRoots);
        std::filesystem::remove_all(folder);
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before LoadSettings reads it.
        std::ofstream(folder / "Settings" / (name + ".json")) << text;
    }
};

TEST_F(PhysicsSettings, GravityAndIgnoredLayerPairsComeFromTheFile) {
    Write("Street", R"({ "gravity": [0, -5, 0], "ignoreLayerCollisions": [["Bot", "Bot"], ["Player", 10]] })");
    PhysicsWorld world;
    world.LoadSettings("Settings/Street");
    EXPECT_EQ(world.GetGravity(), glm::vec3(0, -5, 0));
    EXPECT_FALSE(world.GetLayerCollision(GameLayers::BOT, GameLayers::BOT));
    // The file gives this pair as "Player" and the number 10, in the other order: names and
    // numbers both work, and a pair holds both ways round.
    EXPECT_FALSE(world.GetLayerCollision(GameLayers::OBSTACLE, GameLayers::PLAYER));
    EXPECT_TRUE(world.GetLayerCollision(GameLayers::PLAYER, GameLayers::BOT));
    EXPECT_TRUE(world.GetLayerCollision(Layers::DEFAULT, Layers::DEFAULT));

    // The game's own file and a missing one both leave every layer meeting every other.
    PhysicsWorld game;
    game.LoadSettings();
    game.LoadSettings("Settings/NoSuchFile");
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_TRUE(game.GetLayerCollision(a, b)) << a << " " << b;
    EXPECT_EQ(game.GetGravity(), glm::vec3(0, PhysicsWorld::DEFAULT_GRAVITY, 0));
}

TEST_F(PhysicsSettings, MalformedFilesAreRefusedWithTheirPath) {
    // Each text breaks one rule: two gravity components, an unknown layer, a pair of one, a layer
    // number past 31, a misspelt key, an array at the top, and JSON cut short.
    const char* bad[] = {
        R"({ "gravity": [0, -9.81] })",
        R"({ "ignoreLayerCollisions": [["Bot", "Nowhere"]] })",
        R"({ "ignoreLayerCollisions": [["Bot"]] })",
        R"({ "ignoreLayerCollisions": [["Bot", 40]] })",
        R"({ "gravty": [0, -9.81, 0] })",
        R"([ "gravity" ])",
        R"({ "gravity": [0, )",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Write("Broken", text);
        PhysicsWorld world;
        try {
            world.LoadSettings("Settings/Broken");
            // Reached only if loading returned normally. The failure is not fatal, so the
            // remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find("Settings/Broken"), std::string::npos) << e.what();
        }
        // A refused file must not leave the pair it mentions switched off.
        EXPECT_TRUE(world.GetLayerCollision(GameLayers::BOT, GameLayers::BOT));
    }
}

} // namespace
