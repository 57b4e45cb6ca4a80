// The catalogue's prices and types, the owned items of a first launch, buying with and without
// the coins, and wearing what is owned.
#include "economy/ShopFixture.h"
#include "platform/core/GameError.h"

namespace {

// Exercises the shop manager at two depths. Tests of catalogue data call LoadShop and read the
// items at once, with no frame run; tests of play call Launch, which adds a thief and a session
// controller and runs the frame that starts them, then click or buy and compare coins, stored
// lists and worn items. Saved data that a test relies on is written through PlayerPreferences
// before Launch, so that it is in place when the shop starts.
class ShopManagerTest : public ShopFixture {};

struct PriceCase {
    int quality;
    int price;
};

class ShopPriceTest : public ShopFixture, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ShopPriceTest, ThePriceComesFromTheQualityWhateverTheDesignerWrote) {
    nlohmann::json hat = Entry(0, GetParam().quality);
    // 5 is none of the expected prices, so a price taken from the catalogue would fail every case.
    hat["itemPrice"] = 5;
    ShopManager& shop = LoadShop({{"shopActive", false}, {"availableHatItems", {hat}}});
    EXPECT_EQ(shop.availableHatItems[0].itemPrice, GetParam().price);
}

// The lower the quality number, the dearer the item: 0 costs 10000, 3 costs 2000.
INSTANTIATE_TEST_SUITE_P(Qualities, ShopPriceTest,
                         ::testing::Values(PriceCase{0, 10000}, PriceCase{1, 6000}, PriceCase{2, 4000},
                                           PriceCase{3, 2000}));

TEST_F(ShopManagerTest, TheArrayThatHoldsAnEntryDecidesItsType) {
    nlohmann::json skin = Entry(0, 3);
    // Each entry claims the other array's type, 0 being a hat and 1 a skin, so believing the field
    // would swap both results.
    skin["itemType"] = 0;
    nlohmann::json hat = Entry(0, 3);
    hat["itemType"] = 1;
    ShopManager& shop = LoadShop({{"shopActive", false}, {"availableHatItems", {hat}}, {"availableSkinItems", {skin}}});
    EXPECT_EQ(shop.availableHatItems[0].itemType, ItemType::Hat);
    EXPECT_EQ(shop.availableSkinItems[0].itemType, ItemType::Skin);
}

TEST_F(ShopManagerTest, LookUpsCompareTheUidWithinTheItemsOwnType) {
    nlohmann::json catalogue = DefaultCatalogue();
    ShopManager& shop = LoadShop({{"shopActive", false},
                                  {"availableHatItems", catalogue["availableHatItems"]},
                                  {"availableSkinItems", catalogue["availableSkinItems"]}});
    // Uid 3 is in both arrays with different qualities; a search by uid alone would give the same
    // answer twice.
    EXPECT_EQ(shop.GetItemInfo(ShopItem(3, ItemType::Hat)).itemQuality, ItemQuality::Epic);
    EXPECT_EQ(shop.GetItemInfo(ShopItem(3, ItemType::Skin)).itemQuality, ItemQuality::Rare);
    EXPECT_EQ(shop.GetItemObj(ShopItem(3, ItemType::Hat))->RootName(), "TopHat");
    // Uid 1 exists only as a hat. GetItemInfo throws for a missing item, while FindItemInfo
    // returns null, so its callers have to check.
    EXPECT_THROW(shop.GetItemInfo(ShopItem(1, ItemType::Skin)), KeyNotFoundError);
    EXPECT_EQ(shop.FindItemInfo(ShopItem(1, ItemType::Skin)), nullptr);
}

TEST_F(ShopManagerTest, AFirstLaunchOwnsAndWearsTheBasicHatAndSkin) {
    ShopManager& shop = Launch();
    // Nothing was saved beforehand, so both lists come from the launch itself: uid 0 of each type,
    // hat first.
    EXPECT_EQ(store.GetString(PlayerPreferences::ITEMS), "0-0,0-1");
    EXPECT_EQ(store.GetString(PlayerPreferences::ACTIVE_ITEMS), "0-0,0-1");
    EXPECT_TRUE(shop.GetItemInfo(ShopItem(0, ItemType::Hat)).itemUnlocked);
    EXPECT_TRUE(shop.GetItemInfo(ShopItem(0, ItemType::Skin)).itemUnlocked);
    EXPECT_FALSE(shop.GetItemInfo(ShopItem(1, ItemType::Hat)).itemUnlocked);
    EXPECT_TRUE(thief->IsWearingItem(ShopItem(0, ItemType::Hat)));
    EXPECT_TRUE(thief->IsWearingItem(ShopItem(0, ItemType::Skin)));
}

struct PurchaseCase {
    int coins;
    bool bought;
    int coinsAfter;
};

class ShopPurchaseTest : public ShopFixture, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(ShopPurchaseTest, ACommonHatIsBoughtOnlyWithItsFullPrice) {
    PlayerPreferences::Instance().UpdateCoins(GetParam().coins);
    ShopManager& shop = Launch();
    const ShopItem cap(1, ItemType::Hat);
    shop.ShopItemClicked(cap);
    EXPECT_EQ(PlayerPreferences::Instance().GetCoins(), GetParam().coinsAfter);
    // The store is read as well, so a balance that never reached the saved data would be noticed.
    EXPECT_EQ(store.GetInt(PlayerPreferences::COIN), GetParam().coinsAfter);
    EXPECT_EQ(shop.GetItemInfo(cap).itemUnlocked, GetParam().bought);
    EXPECT_EQ(thief->IsWearingItem(cap), GetParam().bought);
    // A bought item goes to the end of the owned list, after the two basic ones.
    EXPECT_EQ(store.GetString(PlayerPreferences::ITEMS), GetParam().bought ? "0-0,0-1,1-0" : "0-0,0-1");
    EXPECT_EQ(Events("purchase").size(), GetParam().bought ? 1u : 0u);
    if (GetParam().bought) {
        EXPECT_EQ(Events("purchase")[0]["item"], "1-0");
        EXPECT_EQ(Events("purchase")[0]["price"], 2000);
        // Just the newest equip event matters, whatever launching may have traced before the
        // click.
        EXPECT_EQ(Events("equip").back()["item"], "1-0");
    }
}

// The cap costs 2000: exactly that leaves 0, one coin less buys nothing and stays 1999, and 2500
// leaves 500.
INSTANTIATE_TEST_SUITE_P(Coins, ShopPurchaseTest,
                         ::testing::Values(PurchaseCase{2000, true, 0}, PurchaseCase{1999, false, 1999},
                                           PurchaseCase{2500, true, 500}));

TEST_F(ShopManagerTest, WearingAnotherOwnedHatKeepsOneHatAndTheHatsPlaceInTheList) {
    PlayerPreferences::Instance().SaveItems(
        {ShopItem(0, ItemType::Hat), ShopItem(0, ItemType::Skin), ShopItem(3, ItemType::Hat)});
    ShopManager& shop = Launch();
    shop.ShopItemClicked(ShopItem(3, ItemType::Hat));
    scene.Frame(FRAME);
    // HatsOnHead skips destroyed hats, so the old hat must be gone or marked destroyed by now.
    EXPECT_EQ(HatsOnHead(), 1);
    // The new hat takes the slot ahead of the skin; adding it at the end would give "0-1,3-0".
    EXPECT_EQ(store.GetString(PlayerPreferences::ACTIVE_ITEMS), "3-0,0-1");
    shop.ShopItemClicked(ShopItem(3, ItemType::Skin)); // not owned, no coins: nothing
    EXPECT_FALSE(thief->IsWearingItem(ShopItem(3, ItemType::Skin)));
    EXPECT_TRUE(thief->IsWearingItem(ShopItem(3, ItemType::Hat)));
}

TEST_F(ShopManagerTest, BuyingTheCurrentUnlockItemWithCoinsMovesItOnAndKeepsTheProgress) {
    PlayerPreferences::Instance().UpdateCoins(10000);
    PlayerPreferences::Instance().SaveUnlockItem(ShopItem(1, ItemType::Hat));
    PlayerPreferences::Instance().SaveUnlockItemProgress(40);
    ShopManager& shop = Launch();
    // The ad manager joins after the shop has started, so it gets a frame of its own before
    // LoadManagers lets the shop find it.
    BestAdManager& ads = scene.CreateObject("BestAdManager").AddComponent<BestAdManager>();
    scene.Frame(FRAME);
    shop.LoadManagers();
    shop.TryBuyItem(ShopItem(1, ItemType::Hat));
    // With hats 0 and 1 owned, hat 3 is the one hat left to unlock.
    EXPECT_EQ(ads.currentUnlockItem, ShopItem(3, ItemType::Hat));
    // The 40 already earned carries over to the next item instead of starting again from 0.
    EXPECT_EQ(ads.currentUnlockProgress, 40);
    EXPECT_EQ(PlayerPreferences::Instance().GetUnlockItem(), ShopItem(3, ItemType::Hat));
}

} // namespace
