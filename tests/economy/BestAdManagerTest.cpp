// The reward item and its progress: the first locked coin item after a fresh install, the
// next one when it is lost, +20 percent per counted win stored at most 100.
#include "economy/BestAdManager.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// Runs BestAdManager against a small catalogue and compares its public fields with what
// PlayerPreferences holds. Launch builds a shop and the manager in the scene and runs one frame,
// after which the reward item is expected to be chosen or restored. Saved data that should affect
// the choice therefore has to be written before Launch. Later calls on the manager change the item
// or its progress, and the tests check that memory and saved data agree, except where the stored
// progress stops at 100.
class BestAdManagerTest : public ::testing::Test {
protected:
    // The defaults describe a locked shop item, so Entry(n) is a candidate unless its uid is 0,
    // which the tests expect to be passed over in both lists even though it is locked.
    static GameAvailableItem Entry(int uid, ItemSource source = ItemSource::Shop, bool unlocked = false) {
        GameAvailableItem e;
        e.itemUID = uid;
        e.itemSource = source;
        e.itemUnlocked = unlocked;
        return e;
    }

    // A shop whose own start step does nothing, so only the catalogue data and the saved items
    // say what is owned, as when the offers start first.
    BestAdManager& Launch(std::vector<GameAvailableItem> hats, std::vector<GameAvailableItem> skins) {
        ShopManager& shop = scene.CreateObject("ShopManager").AddComponent<ShopManager>();
        shop.shopActive = false;
        // Both lists must be in place before the frame below, because the manager chooses from
        // them there.
        shop.availableHatItems = std::move(hats);
        shop.availableSkinItems = std::move(skins);
        BestAdManager& ads = scene.CreateObject("BestAdManager").AddComponent<BestAdManager>();
        scene.Frame(1.0f / 60);
        return ads;
    }
    // Hats: the basic one, then two coin hats; skins: the basic one. Nothing is marked owned.
    BestAdManager& LaunchWithTwoCandidates() { return Launch({Entry(0), Entry(1), Entry(2)}, {Entry(0)}); }

    GameWorld world{test_support::SceneWithSavedData(1)};
    // Bound to the world declared above it. Members are initialised in declaration order, so these
    // two must not be swapped.
    Scene& scene = world.GetScene();
};

TEST_F(BestAdManagerTest, AFreshInstallChoosesTheFirstLockedCoinHatAndSavesIt) {
    BestAdManager& ads = LaunchWithTwoCandidates();
    // Stops the test here if there is no item, since the next line dereferences the optional.
    ASSERT_TRUE(ads.currentUnlockItem.has_value());
    EXPECT_EQ(*ads.currentUnlockItem, ShopItem(1, ItemType::Hat));
    EXPECT_EQ(ads.currentUnlockProgress, 0);
    EXPECT_EQ(PlayerPreferences::Instance().GetUnlockItem(), ShopItem(1, ItemType::Hat));
    EXPECT_EQ(PlayerPreferences::Instance().GetUnlockItemProgress(), 0);
}

TEST_F(BestAdManagerTest, SavedItemsCountAsOwnedBeforeTheShopHasMarkedThem) {
    // All the entries launched below are locked in the catalogue, so only this saved list can rule
    // out hat 1 and move the choice to hat 2.
    PlayerPreferences::Instance().SaveItems({ShopItem(0, ItemType::Hat), ShopItem(1, ItemType::Hat)});
    BestAdManager& ads = Launch({Entry(0), Entry(1), Entry(2)}, {});
    EXPECT_EQ(ads.currentUnlockItem, ShopItem(2, ItemType::Hat));
}

TEST_F(BestAdManagerTest, OfferExternalAndOwnedItemsAreNeverRewardItemsAndSkinsFollowHats) {
    // Each hat drops out for a different reason: 0 is the basic one, 1 and 2 come from other
    // sources, and 4 is already unlocked. The choice then falls to the skins, where 0 is passed
    // over again and 3 is taken.
    BestAdManager& ads = Launch(
        {Entry(0), Entry(1, ItemSource::Rewarded), Entry(2, ItemSource::External), Entry(4, ItemSource::Shop, true)},
        {Entry(0), Entry(3)});
    EXPECT_EQ(ads.currentUnlockItem, ShopItem(3, ItemType::Skin));
}

TEST_F(BestAdManagerTest, ASavedUnlockItemIsKeptWithItsProgress) {
    // Hat 2 is not what a fresh choice would give. Getting it back with 60 shows that the saved
    // state was restored, where a new choice would give hat 1 and 0.
    PlayerPreferences::Instance().SaveUnlockItem(ShopItem(2, ItemType::Hat));
    PlayerPreferences::Instance().SaveUnlockItemProgress(60);
    BestAdManager& ads = LaunchWithTwoCandidates();
    EXPECT_EQ(ads.currentUnlockItem, ShopItem(2, ItemType::Hat));
    EXPECT_EQ(ads.currentUnlockProgress, 60);
}

struct ProgressCase {
    int wins;
    int inMemory;
    int stored;
};

// Uses WithParamInterface rather than TestWithParam because the fixture already derives from Test,
// which must not be inherited twice.
class BestAdManagerProgress : public BestAdManagerTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(BestAdManagerProgress, EachCountedWinAddsTwentyAndTheStoreStopsAtAHundred) {
    const ProgressCase c = GetParam();
    BestAdManager& ads = LaunchWithTwoCandidates();
    for (int i = 0; i < c.wins; ++i)
        ads.IncreaseUnlockProgress();
    EXPECT_EQ(ads.currentUnlockProgress, c.inMemory);
    EXPECT_EQ(PlayerPreferences::Instance().GetUnlockItemProgress(), c.stored);
}

// Five wins reach 100 exactly, the last point where both numbers agree. With six, memory goes on
// to 120 while the store stays at 100.
INSTANTIATE_TEST_SUITE_P(Wins, BestAdManagerProgress,
                         ::testing::Values(ProgressCase{1, 20, 20}, ProgressCase{4, 80, 80}, ProgressCase{5, 100, 100},
                                           ProgressCase{6, 120, 100}, ProgressCase{8, 160, 100}));

TEST_F(BestAdManagerTest, LosingTheRewardItemAlternatesBetweenTheFirstTwoCandidates) {
    BestAdManager& ads = LaunchWithTwoCandidates();
    // One win first, so that the later check for 0 proves a reset and not just an untouched start.
    ads.IncreaseUnlockProgress();
    ads.LoseCurrentUnlockItem();
    EXPECT_EQ(ads.currentUnlockItem, ShopItem(2, ItemType::Hat));
    EXPECT_EQ(ads.currentUnlockProgress, 0);
    EXPECT_EQ(PlayerPreferences::Instance().GetUnlockItemProgress(), 0);
    // Losing hat 2 leads back to hat 1, so a lost item is not barred from being offered again.
    ads.LoseCurrentUnlockItem();
    EXPECT_EQ(ads.currentUnlockItem, ShopItem(1, ItemType::Hat));
    EXPECT_EQ(PlayerPreferences::Instance().GetUnlockItem(), ShopItem(1, ItemType::Hat));
}

TEST_F(BestAdManagerTest, TheOnlyCandidateLeftMeansNoRewardItem) {
    BestAdManager& ads = Launch({Entry(0), Entry(1)}, {});
    ASSERT_EQ(ads.currentUnlockItem, ShopItem(1, ItemType::Hat));
    // Hat 1 is the current item and hat 0 never qualifies, so nothing is left to move to. Both the
    // field and the saved item must become empty rather than keep hat 1.
    ads.IterateCurrentUnlockItem(false);
    EXPECT_FALSE(ads.currentUnlockItem.has_value());
    EXPECT_FALSE(PlayerPreferences::Instance().GetUnlockItem().has_value());
}

TEST_F(BestAdManagerTest, OffersAreNeverReadyBecauseTheyAreOff) {
    BestAdManager& ads = LaunchWithTwoCandidates();
    EXPECT_FALSE(BestAdManager::IS_ADS_ACTIVE);
    EXPECT_FALSE(ads.IsRewardedReady());
    EXPECT_FALSE(ads.IsInterstitialReady());
}

} // namespace
