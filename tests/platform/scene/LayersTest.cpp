// Layer names: the engine's own, the game's from its settings file, and the pairings a game may
// not break once made.
#include "platform/scene/Layers.h"
#include "core/GameLayers.h"
#include "platform/core/GameError.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// Checks that layer names and numbers translate both ways, and that a number or name already
// paired refuses a second partner. Both tests register the game's layers first, so they pass in
// either order. The second test feeds in bad pairings, matches part of each error message, and
// then looks the layers up again to see that nothing was stored.
TEST(LayersTest, TheGamesLayersAreNamedFromItsSettings) {
    test_support::RegisterAll();
    const std::pair<const char*, int> named[] = {{"Default", Layers::DEFAULT},
                                                 {"Ignore Raycast", Layers::IGNORE_RAYCAST},
                                                 {"UI", Layers::UI},
                                                 {"Player", GameLayers::PLAYER},
                                                 {"Bot", GameLayers::BOT},
                                                 {"Obstacle", GameLayers::OBSTACLE},
                                                 {"Ground", GameLayers::GROUND},
                                                 {"Trigger", GameLayers::TRIGGER}};
    for (const auto& [name, layer] : named) {
        EXPECT_EQ(Layers::FromName(name), layer) << name;
        EXPECT_EQ(Layers::ToName(layer), name);
    }
    // A number from 0 to 31 without a name stands for itself in both directions. "32" is out of
    // range and gives -1, the same answer as an unknown or empty name.
    EXPECT_EQ(Layers::FromName("17"), 17);
    EXPECT_EQ(Layers::ToName(17), "17");
    EXPECT_EQ(Layers::FromName("Nowhere"), -1);
    EXPECT_EQ(Layers::FromName(""), -1);
    EXPECT_EQ(Layers::FromName("32"), -1);
    // Registering again changes nothing.
    EXPECT_NO_THROW(GameLayers::Register());
    EXPECT_NO_THROW(Layers::Define(GameLayers::BOT, "Bot"));
}

TEST(LayersTest, APairingOnceMadeCannotBeBroken) {
    test_support::RegisterAll();
    struct Case {
        int layer;
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {GameLayers::BOT, "Pedestrian", "is \"Bot\" already"},
        {20, "Player", "names layer 8 already"},
        {32, "Far", "not between 0 and 31"},
        {-1, "Below", "not between 0 and 31"},
        {21, "", "not a number"},
        {21, "7up", "not a number"},
    };
    // ADD_FAILURE records the miss and lets the loop go on, so one accepted pairing does not hide
    // the cases after it.
    for (const Case& c : cases) {
        try {
            Layers::Define(c.layer, c.name);
            ADD_FAILURE() << "named layer " << c.layer << " \"" << c.name << "\"";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // A refused Define must leave neither half behind: the new name stays unknown and layer 20
    // still reads as its number.
    EXPECT_EQ(Layers::FromName("Pedestrian"), -1);
    EXPECT_EQ(Layers::ToName(20), "20");
}

} // namespace
