// The props of the real levels in play, in the main scene and its frame loop: the blades that cut
// the props at the ends of their tracks and kill the thief, the hexagon floor that the thief's
// feet wear away, the eyes that blink, and every level finishing under the autopilot.
#include "app/Autopilot.h"
#include "core/GameplayFixture.h"
#include "core/TransformExtensions.h"
#include "platform/kit/CharacterCustomization.h"
#include "platform/ui/UiEventSystem.h"
#include "world/props/HexagonController.h"
#include "world/slicing/Sliceable.h"
#include <cmath>

namespace {

class LevelPropsTest : public GameplayFixture {
protected:
    // The objects of that name directly under the level (pieces of a cut stand beside the cut).
    std::vector<GameObject*> LevelObjects(const std::string& name) const {
        std::vector<GameObject*> out;
        for (Transform* t : gameplay->world->GetTransform().Children())
            if (!t->GetGameObject().IsDestroyed() && t->GetGameObject().name == name)
                out.push_back(&t->GetGameObject());
        return out;
    }
    std::vector<HexagonController*> Tiles() const {
        std::vector<HexagonController*> out;
        gameplay->world->GetComponentsInChildren(out, true);
        return out;
    }
    // Runs until an event of that name has been traced (or `seconds` have passed).
    bool RunUntil(const std::string& ev, double seconds) {
        const size_t before = Events(ev).size();
        const double end = scene.Clock().time + seconds;
        while (scene.Clock().time < end) {
            Frame();
            if (Events(ev).size() > before) return true;
        }
        return false;
    }
    // Nobody on the street to bump into: the floor and the blades alone.
    void ClearStreet() {
        for (const Ref<Bot>& b : gameplay->bots)
            b->GetGameObject().SetActive(false);
        Frame();
    }
    // The thief holds still where he is put, with no pointer on the screen.
    void HoldThiefAt(const glm::vec3& at) {
        PlaceThief(at);
        Movement().moveSpeed = 0;
    }
    // Level 2's blade crosses the street at z 55; it parks at x -6.3, a crate beside it.
    static constexpr float LEVEL2_BLADE_Z = 55;
    // Level 4's hexagon floor covers z 56.25 … 63.75.
    static constexpr float LEVEL4_HEX_START = 56.25f, LEVEL4_HEX_END = 63.75f;
};

TEST_F(LevelPropsTest, ABladeCutsTheCrateAtItsTrackIntoTwoHalvesThatFlyApartAndAreGoneWithinSixPointEightSeconds) {
    Launch(2);
    ASSERT_EQ(LevelObjects("Crate1").size(), 1u);
    // A while later (placed props cannot be cut in their first half second) the thief comes near
    // enough to wake the blade, then steps back out of its way.
    Run(1.0);
    PlaceThief({0, 0, LEVEL2_BLADE_Z - 10});
    Frame();
    PlaceThief({0, 0, 0});

    // Woken, the blade leaves its end of the track and cuts the crate standing beside it first.
    ASSERT_TRUE(RunUntil("slice", 3.0));
    EXPECT_EQ(Events("slice")[0]["object"], "Crate1");
    EXPECT_EQ(Events("slice")[0]["depth"], 1);
    const double cutTime = scene.Clock().time;

    // The crate is gone and two halves of it, one cut deep, stand in its place.
    Frame();
    std::vector<Ref<GameObject>> halves;
    for (GameObject* o : LevelObjects("Crate1")) {
        const Sliceable* s = o->GetComponent<Sliceable>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->sliceCount, 1);
        halves.emplace_back(*o);
    }
    ASSERT_EQ(halves.size(), 2u);
    const auto gap = [&] {
        return std::abs(halves[0]->GetTransform().GetPosition().z - halves[1]->GetTransform().GetPosition().z);
    };
    const float gapAtCut = gap();

    // They leave to opposite sides along the street (the blade's right axis).
    Run(0.5);
    ASSERT_TRUE(halves[0] && halves[1]);
    EXPECT_GT(gap(), gapAtCut + 1.0f);

    // Both shrink away and are destroyed 4.8 to 6.8 s after the cut.
    Run(cutTime + 4.7 - scene.Clock().time);
    EXPECT_TRUE(halves[0] && halves[1]);
    Run(cutTime + 6.85 - scene.Clock().time);
    EXPECT_FALSE(halves[0]);
    EXPECT_FALSE(halves[1]);

    // On the way the blade reached the far end and cut the props there.
    std::vector<std::string> cut;
    for (const Trace::Fields& e : Events("slice"))
        if (e["depth"] == 1) cut.push_back(e["object"]);
    EXPECT_EQ(cut, std::vector<std::string>({"Crate1", "Barrel1", "FruitStand1"}));
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(LevelPropsTest, TheBladeKillsAThiefStandingInItsWay) {
    Launch(2);
    ClearStreet();
    Play();
    HoldThiefAt({0, 0, LEVEL2_BLADE_Z});
    ASSERT_TRUE(RunUntil("death", 4.0));
    EXPECT_EQ(Events("death").back()["cause"], "trap");
    // Only props are cut, never the thief.
    for (const Trace::Fields& e : Events("slice"))
        EXPECT_EQ(e["object"], "Crate1");
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(LevelPropsTest, TheThiefRunningAcrossTheHexagonFloorWearsItAwayBehindHimAndGetsAcross) {
    Launch(4);
    ClearStreet();
    Play();
    PlaceThief({0, 0, LEVEL4_HEX_START - 1.5f});
    while (Thief().GetPosition().z < LEVEL4_HEX_END + 1.0f && gameplay->gameState == GameState::InGame)
        Frame();
    ASSERT_EQ(gameplay->gameState, GameState::InGame) << "he fell through a tile he was running over";
    EXPECT_GT(Thief().GetPosition().y, -0.1f);

    // Every tile touched lies along his way, and they decay and sink after him.
    std::vector<Trace::Fields> touched;
    for (const Trace::Fields& e : Events("hex"))
        if (e["state"] == "touched") touched.push_back(e);
    ASSERT_GE(touched.size(), 8u);
    for (const Trace::Fields& e : touched)
        EXPECT_LT(std::abs(e["pos"][0].get<float>()), 1.5f) << e.dump();
    Run(1.0);
    int sunk = 0;
    for (const Trace::Fields& e : Events("hex"))
        sunk += e["state"] == "sunk";
    EXPECT_EQ(sunk, static_cast<int>(touched.size()));
    for (const HexagonController* tile : Tiles())
        if (tile->isTouched) EXPECT_LT(tile->GetTransform().GetPosition().y, tile->baseHeight - 1.0f);

    // And they come back: the floor regenerates.
    Run(3.5);
    int risen = 0;
    for (const Trace::Fields& e : Events("hex"))
        risen += e["state"] == "risen";
    EXPECT_EQ(risen, static_cast<int>(touched.size()));
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(LevelPropsTest, AThiefStandingStillOnTheHexagonFloorFallsThroughAndDies) {
    Launch(4);
    ClearStreet();
    Play();
    HoldThiefAt({0, 0, (LEVEL4_HEX_START + LEVEL4_HEX_END) / 2});
    ASSERT_TRUE(RunUntil("death", 4.0));
    EXPECT_EQ(Events("death").back()["cause"], "fall");
    EXPECT_LT(Thief().GetPosition().y, -10.0f);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(LevelPropsTest, EveryFaceStartsBlinkingOneSecondAfterTheLevelIsBuilt) {
    Launch(3);
    const double built = Events("level_built").back()["t"].get<double>();
    // The thief, every pedestrian and every cop.
    std::vector<Transform*> eyes;
    std::vector<GameObject*> faces = {gameplay->player.Get()};
    for (const Ref<Bot>& b : gameplay->bots)
        faces.push_back(&b->GetGameObject());
    for (GameObject* face : faces) {
        const auto* kit = face->GetComponent<CharacterCustomization>();
        ASSERT_NE(kit, nullptr);
        for (const char* name : {CharacterCustomization::EYE_LEFT, CharacterCustomization::EYE_RIGHT}) {
            GameObject* found = TransformExtensions::FindObjectWithName(*face, name);
            ASSERT_NE(found, nullptr) << face->name;
            Transform* eye = &found->GetTransform();
            // On the head, so that it turns and bobs with it.
            EXPECT_EQ(eye->GetParent(), kit->GetBone("Head")) << face->name;
            eyes.push_back(eye);
        }
    }
    std::vector<float> open;
    for (Transform* eye : eyes)
        open.push_back(eye->GetLocalScale().y);
    while (scene.Clock().time < built + 0.98) {
        Frame();
        for (size_t i = 0; i < eyes.size(); ++i)
            ASSERT_FLOAT_EQ(eyes[i]->GetLocalScale().y, open[i]) << "blinked early";
    }
    std::vector<float> least = open;
    while (scene.Clock().time < built + 1.4) {
        Frame();
        for (size_t i = 0; i < eyes.size(); ++i)
            least[i] = std::min(least[i], eyes[i]->GetLocalScale().y);
    }
    for (size_t i = 0; i < eyes.size(); ++i)
        EXPECT_LT(least[i], open[i] * 0.1f) << "eye " << i << " did not close";
    for (size_t i = 0; i < eyes.size(); ++i)
        EXPECT_FLOAT_EQ(eyes[i]->GetLocalScale().y, open[i]) << "eye " << i;
    EXPECT_EQ(scene.ErrorCount(), 0);
}

// The autopilot plays as a player does, through taps on the screen's controls.
class EveryLevelTest : public LevelPropsTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        LevelPropsTest::SetUp();
        scene.AddSystem(ui);
    }
    UiEventSystem ui;
};

TEST_P(EveryLevelTest, LoadsBuildsAndFinishesUnderTheAutopilot) {
    Launch(GetParam());
    Autopilot pilot(scene);
    const double end = scene.Clock().time + 60;
    while (scene.Clock().time < end && Events("win").empty() && Events("death").empty()) {
        pilot.BeforeFrame(scene.Clock().frameCount);
        Frame();
    }
    EXPECT_EQ(Events("win").size() + Events("death").size(), 1u);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Templates, EveryLevelTest, ::testing::Range(1, 6));

} // namespace
