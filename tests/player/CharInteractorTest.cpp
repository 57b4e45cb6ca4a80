// The thief's reactions on a test street, with real pedestrians, cops and hazards placed in his
// way: robbing once and never after a bump, the hand by side, the backpack's growth, coins and
// their label, barriers, traps and oil.
#include "player/CharInteractor.h"
#include "core/GameplayFixture.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/text/TextMesh.h"
#include <cmath>

namespace {

// Puts pedestrians, cops and props in front of the running thief and checks what each meeting does
// to coins, hit points, speed and traced events. Some tests let the clock run until physics brings
// about the contact. Others call StealFrom directly, to pick the exact moment or to show that a
// repeat does nothing. Things are placed relative to the thief's current position, as he keeps
// moving along z whenever frames run.
class CharInteractorTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        PlayOnEmptyStreet();
    }
    CharInteractor& Interactor() const { return *gameplay->interactor; }
    // A character from the game's own template, standing on the street.
    GameObject& Place(const char* prefab, const glm::vec3& at) {
        GameObject& o = scene.Instantiate(*gameplay->prefabs.at(prefab), at, glm::quat(1, 0, 0, 0),
                                          &gameplay->world->GetTransform());
        // The running number makes each name unique, so the victim named in a "steal" event can be
        // matched to its object.
        o.name = std::string(prefab) + std::to_string(++placed);
        return o;
    }
    // Loads the prop's template by path, whereas Place takes characters from the gameplay's own
    // prefabs. The object keeps its template's name.
    GameObject& Prop(const char* name, const glm::vec3& at) {
        return scene.Instantiate(*Template::Load(std::string("Prefabs/Levels/Props/") + name), at,
                                 glm::quat(1, 0, 0, 0), &gameplay->world->GetTransform());
    }
    float ThiefZ() const { return Thief().GetPosition().z; }
    int placed = 0;
};

TEST_F(CharInteractorTest, APedestrianIsRobbedOnceWithCoinsALabelAndAChase) {
    GameObject& victim = Place("Bot", {0.9f, 0, ThiefZ() + 4});
    Run(1.5);
    // An ASSERT, because the next line reads the first event and must not run on an empty list.
    ASSERT_EQ(Events("steal").size(), 1u);
    const Trace::Fields steal = Events("steal")[0];
    EXPECT_EQ(steal["bot"], victim.name);
    const int coins = steal["coins"];
    EXPECT_GE(coins, 10);
    EXPECT_LE(coins, 349);
    EXPECT_EQ(gameplay->numCoins, coins);
    EXPECT_EQ(steal["hand"], "right");
    Bot& bot = *victim.GetComponent<Bot>();
    EXPECT_TRUE(bot.stolen);
    EXPECT_EQ(bot.botState, BotState::Chase);

    // Touching it again pays nothing more.
    const size_t sounds = Events("sfx").size();
    // Called directly, so it is the victim's stolen flag and not a missing contact that has to
    // stop the second theft. No sound may play either.
    Interactor().StealFrom(victim);
    EXPECT_EQ(Events("steal").size(), 1u);
    EXPECT_EQ(gameplay->numCoins, coins);
    EXPECT_EQ(Events("sfx").size(), sounds);
}

TEST_F(CharInteractorTest, TheLabelReadsTheAmountAndTheHandFollowsTheVictimsSide) {
    struct Case {
        float dx;
        const char* hand;
    };
    // The right hand is used only for a victim strictly to the right; one straight ahead, at 0,
    // gets the left.
    for (const Case c : {Case{0.5f, "right"}, Case{0.0f, "left"}, Case{-0.5f, "left"}}) {
        GameObject& victim = Place("Bot", Thief().GetPosition() + glm::vec3(c.dx, 0, 3));
        Frame();
        Interactor().StealFrom(victim);
        ASSERT_FALSE(Events("steal").empty());
        // Events pile up over the three cases, so the newest one is read.
        const Trace::Fields steal = Events("steal").back();
        EXPECT_EQ(steal["hand"], c.hand) << "victim " << c.dx << " to the side";
        // For 120 coins the label must read "+ 120$".
        const std::string text = "+ " + std::to_string(static_cast<int>(steal["coins"])) + "$";
        std::vector<TextMesh*> labels;
        gameplay->player->GetComponentsInChildren<TextMesh>(labels, true);
        bool found = false;
        for (TextMesh* t : labels)
            found = found || t->text == text;
        EXPECT_TRUE(found) << text;
        // Destroyed before the clock runs on, so he cannot bump into it and spoil the next case.
        scene.Destroy(victim);
        Run(1.1);
    }
}

TEST_F(CharInteractorTest, APedestrianBumpedBeforeItsPocketCanNoLongerBeRobbed) {
    GameObject& victim = Place("Bot", {Thief().GetPosition().x, 0, ThiefZ() + 3});
    // Its pocket shrunk inside its body: he reaches the body first.
    victim.GetComponentInChildren<SphereCollider>()->SetRadius(0.05f);
    Run(1.2);
    Bot& bot = *victim.GetComponent<Bot>();
    EXPECT_TRUE(bot.gotHit);
    EXPECT_EQ(Events("stumble").size(), 1u);
    EXPECT_EQ(Movement().charHp, 2);
    // Being hit closes the pocket for good: even a direct call neither marks the pedestrian as
    // stolen from nor pays.
    Interactor().StealFrom(victim);
    EXPECT_FALSE(bot.stolen);
    EXPECT_TRUE(Events("steal").empty());
    // Further contacts with it do nothing.
    PlaceThief({victim.GetTransform().GetPosition().x, 0, victim.GetTransform().GetPosition().z - 1});
    // He starts one unit behind the same pedestrian and runs at it again; the hit points must stay
    // at 2.
    Run(1.0);
    EXPECT_EQ(Movement().charHp, 2);
}

// The sizeDelay flag is up while the backpack grows. A theft in that time is traced and paid like
// any other, but its growth is skipped and not queued.
TEST_F(CharInteractorTest, ATheftDuringTheBackpacksGrowthStillPaysButDoesNotGrowIt) {
    SkinnedMeshRenderer& bag = *Interactor().backpackRenderer;
    const float before = bag.GetBlendShapeWeight(0);
    GameObject& first = Place("Bot", Thief().GetPosition() + glm::vec3(0.8f, 0, 3));
    GameObject& second = Place("Bot", Thief().GetPosition() + glm::vec3(-0.8f, 0, 3));
    Frame();
    Interactor().StealFrom(first);
    Frame();
    Frame();
    EXPECT_TRUE(Interactor().sizeDelay);
    Interactor().StealFrom(second);
    EXPECT_EQ(Events("steal").size(), 2u);
    Run(0.6);
    EXPECT_FALSE(Interactor().sizeDelay);
    // One step of 10 for two thefts. By now the growth is over and the flag is down, so the next
    // theft counts again.
    EXPECT_NEAR(bag.GetBlendShapeWeight(0), before + 10, 1e-3f);
    // A later theft grows it again.
    GameObject& third = Place("Bot", Thief().GetPosition() + glm::vec3(0.8f, 0, 3));
    Frame();
    Interactor().StealFrom(third);
    Run(0.6);
    EXPECT_NEAR(bag.GetBlendShapeWeight(0), before + 20, 1e-3f);
}

// A cop has a Bot component like a pedestrian, so StealFrom has to tell them apart and leave the
// cop alone.
TEST_F(CharInteractorTest, ACopWearsNothingWorthTaking) {
    GameObject& cop = Place("Cop", Thief().GetPosition() + glm::vec3(0.8f, 0, 3));
    Frame();
    Interactor().StealFrom(cop);
    EXPECT_FALSE(cop.GetComponent<Bot>()->stolen);
    EXPECT_TRUE(Events("steal").empty());
    EXPECT_EQ(gameplay->numCoins, 0);
}

TEST_F(CharInteractorTest, ABarrierTripsHimOnce) {
    GameObject& barrier = Prop("Barrier", {Thief().GetPosition().x, 0, ThiefZ() + 3});
    Run(1.5);
    // The first contact removes the barrier's tag, so later contacts no longer count as hitting a
    // barrier.
    EXPECT_EQ(barrier.tag, "Untagged");
    EXPECT_EQ(Events("stumble").size(), 1u);
    EXPECT_EQ(Movement().charHp, 2);
    // Pressed against it for a while longer, it does not count again.
    Run(1.0);
    EXPECT_EQ(Movement().charHp, 2);
}

// Death by trap does not go through the hit points, which is why they still read 3 afterwards.
TEST_F(CharInteractorTest, ATrapKillsAtOnceWhateverTheHitPoints) {
    ASSERT_EQ(Movement().charHp, 3);
    Prop("Spikes", {Thief().GetPosition().x, 0, ThiefZ() + 3});
    Run(1.5);
    ASSERT_EQ(Events("death").size(), 1u);
    EXPECT_EQ(Events("death")[0]["cause"], "trap");
    EXPECT_EQ(Movement().charHp, 3);
}

// Leaving a patch starts a delay that ends in full speed, and entering the next patch does not
// stop it. The events therefore read on, on, off, with the "off" timed from the first patch.
TEST_F(CharInteractorTest, LeavingOilRestoresFullSpeedThreeSecondsLaterEvenInNewOil) {
    const float x = Thief().GetPosition().x;
    const float z = ThiefZ();
    Prop("Oil", {x, 0, z + 3});
    // The second patch starts a little after the first one ends.
    Prop("Oil", {x, 0, z + 7});
    double leftFirst = -1, restored = -1;
    // The 12 second limit ends the loop if the speed is never restored; the checks below then
    // report it.
    while (scene.Clock().time < 12 && restored < 0) {
        Frame();
        const std::vector<Trace::Fields> mud = Events("mud");
        // Notes the first frame in which he is past the first patch, more than 4.5 units from the
        // start, and still slowed.
        if (leftFirst < 0 && Movement().isMuddy && ThiefZ() > z + 3 + 1.2f + 0.3f) leftFirst = scene.Clock().time;
        // The third event is the first possible "off". Its own time is taken, which is more exact
        // than the frame in which it is noticed.
        if (mud.size() >= 3 && mud[2]["on"] == false) restored = mud[2]["t"];
    }
    const std::vector<Trace::Fields> mud = Events("mud");
    ASSERT_GE(mud.size(), 3u);
    EXPECT_EQ(mud[0]["on"], true);
    EXPECT_EQ(mud[1]["on"], true); // the second patch slows him again
    EXPECT_EQ(mud[2]["on"], false);
    ASSERT_GT(leftFirst, 0);
    // The tolerance covers the exit being judged from his position once a frame instead of from
    // the contact itself.
    EXPECT_NEAR(restored - leftFirst, 3.0, 0.25);
    EXPECT_NEAR(Movement().moveSpeed, CharMovement::speedDefault, 1e-4f);
}

} // namespace
