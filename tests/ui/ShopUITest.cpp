// The shop screen drawn from the catalogue: tabs, the cells' states and prices, the coin beside
// a price, the locked look, the refusal and the change of the worn hat.
#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/RootManager.h"
#include "economy/ShopFixture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/CellRarityTint.h"
#include "ui/GUIManager.h"
#include "ui/ItemHolderController.h"
#include "ui/ShopUIController.h"

namespace {

// Drives the shop screen the way a player does and reads its state back from the live objects.
// Open builds the menu scene, presses the shop button and hands back the open screen; a test then
// presses cells or tabs and checks texts, colours, coins and saved items. Saved items must be
// written before Open, because the shop draws its cells from them as it opens. The returned screen
// belongs to the scene and is gone one frame after CloseShop, so a test that reopens the shop must
// fetch activeUiController again.
class ShopUITest : public ShopFixture {
protected:
    // Adds two hats to the default catalogue: uid 5, which gets a cell with a price, and uid 7,
    // which must stay out of the grid.
    static nlohmann::json UiCatalogue() {
        nlohmann::json c = DefaultCatalogue();
        c["availableHatItems"].push_back(Entry(5, 0, 0, "Prefabs/Shop/Hats/Crown"));
        c["availableHatItems"].push_back(Entry(7, 3, 1, "Prefabs/Shop/Hats/CowboyHat")); // an offer item
        c["shopUIPrefab"] = "Prefabs/Shop/ShopUI";
        c["shopUIButton"] = "Prefabs/Shop/ShopButton";
        c["lockedItemSprite"] = "Canvas/UI/Locked";
        c["rewardedItemSprite"] = "Canvas/UI/Rewarded";
        return c;
    }

    // The main menu with its canvas and sound, the shop, and the shop opened by its button.
    ShopUIController& Open(int coins = 0) {
        // The balance is stored before any object exists, so the counters already show it when
        // they are first drawn.
        PlayerPreferences::Instance().UpdateCoins(coins);
        GameObject& camera = scene.CreateObject("Main Camera");
        camera.tag = "MainCamera";
        camera.AddComponent<Camera>();
        scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
        scene.Instantiate(*Template::Load("Audio/AudioManager"));
        scene.Instantiate(*Template::Load("Prefabs/UI/MainCanvas"));
        shop = &Launch(UiCatalogue());
        // The menu and the shop get thirty frames to start before the button is pressed; the one
        // frame after the press lets the screen finish opening before it is handed out.
        test_support::RunFrames(scene, 30);
        shop->shopButton->Press();
        scene.Frame(FRAME);
        return *shop->activeUiController;
    }

    // Counts the "play" lines for one sound in the event log, so other operations logged for the
    // same sound do not add to the number.
    size_t Sounds(const std::string& name) const {
        size_t n = 0;
        for (const auto& line : Events("sfx"))
            if (line["name"] == name && line["op"] == "play") ++n;
        return n;
    }

    // Looks the cell up by uid among the cells of the tab now shown. Hats and skins share uids, so
    // after a change of tab the same number gives another item. A uid without a cell throws from
    // at() instead of yielding a null pointer.
    ItemHolderController& Cell(ShopUIController& ui, int uid) { return *ui.shopButtons.at(uid); }
    static std::string Price(ItemHolderController& c) { return c.priceTextMesh->GetText(); }

    AudioSystem audio{scene, AudioSystem::Output::Silent};
    // Null until Open has run, so a test must call Open before it reads this.
    ShopManager* shop = nullptr;
};

// The menu's button is hidden while the screen is open, and the tab not chosen is told apart by
// its alpha alone: 0.5 against 1.
TEST_F(ShopUITest, TheShopOpensOnTheHatsWithTheSkinsTabHalfSeen) {
    ShopUIController& ui = Open();
    EXPECT_FALSE(shop->shopButton->GetGameObject().IsActiveSelf());
    ASSERT_EQ(ui.activeTab, ItemType::Hat);
    EXPECT_EQ(ui.addedHatsTab->GetGameObject().GetComponentInChildren<Text>()->GetText(), "HATS");
    EXPECT_EQ(ui.addedSkinsTab->GetGameObject().GetComponentInChildren<Text>()->GetText(), "SKINS");
    EXPECT_FLOAT_EQ(ui.addedHatsTab->GetGameObject().GetComponent<Image>()->GetColor().a, 1);
    EXPECT_FLOAT_EQ(ui.addedSkinsTab->GetGameObject().GetComponent<Image>()->GetColor().a, 0.5f);
}

// Checks both the lookup and the grid itself, since a cell could sit in one without the other. The
// four children are hats 0, 1, 3 and 5.
TEST_F(ShopUITest, AnOfferItemIsNeverListed) {
    ShopUIController& ui = Open();
    EXPECT_EQ(ui.shopButtons.count(7), 0u);
    EXPECT_EQ(ui.itemGridContainer->GetTransform().ChildCount(), 4);
}

TEST_F(ShopUITest, CellsReadUsingOwnedOrThePriceWithTheCoinBesideIt) {
    // Hats 0 and 1 are owned and hat 0 is worn, which leaves hat 5 to show a price.
    PlayerPreferences::Instance().SaveItems(
        {ShopItem(0, ItemType::Hat), ShopItem(0, ItemType::Skin), ShopItem(1, ItemType::Hat)});
    ShopUIController& ui = Open();
    EXPECT_EQ(Price(Cell(ui, 0)), "Using");
    EXPECT_EQ(Price(Cell(ui, 1)), "Owned");
    ItemHolderController& crown = Cell(ui, 5);
    EXPECT_EQ(Price(crown), "10,000");
    EXPECT_EQ(crown.priceTextMesh->GetColor(), shop->priceTextColor);
    EXPECT_TRUE(crown.collectibleIcon->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(Cell(ui, 1).collectibleIcon->GetGameObject().IsActiveSelf());
    // The coin sits at the price's left edge plus the gap and half its width.
    const float w = crown.collectibleIcon->GetGameObject().GetComponent<RectTransform>()->sizeDelta.x;
    // With a coin 50 wide and the price text starting at x = -60, the coin would stand at -60 + 25
    // + 25 = -10, and the price label at x = 25.
    EXPECT_FLOAT_EQ(crown.collectibleIcon->GetTransform().GetLocalPosition().x,
                    crown.priceTextMesh->TextMinX() + 25 + w / 2);
    EXPECT_FLOAT_EQ(crown.priceTextMesh->GetTransform().GetLocalPosition().x, w / 2);
    EXPECT_EQ(crown.qualityTextMesh->GetText(), "???");
    EXPECT_EQ(crown.qualityTextMesh->GetColor(), shop->lockedItemColor);
    EXPECT_FALSE(crown.legendVfx->IsActiveSelf());
}

// The counterpart of the priced crown above: the same hat 5, now among the saved items, so its
// quality is no longer hidden.
TEST_F(ShopUITest, AnUnlockedLegendShowsItsNameItsColourAndTheSparkle) {
    PlayerPreferences::Instance().SaveItems(
        {ShopItem(0, ItemType::Hat), ShopItem(0, ItemType::Skin), ShopItem(5, ItemType::Hat)});
    ShopUIController& ui = Open();
    ItemHolderController& crown = Cell(ui, 5);
    EXPECT_EQ(crown.qualityTextMesh->GetText(), "Legend");
    EXPECT_EQ(crown.qualityTextMesh->GetColor(), shop->legendaryColor);
    EXPECT_TRUE(crown.legendVfx->IsActiveSelf());
}

TEST_F(ShopUITest, EveryCellIsWashedInItsQualitysColourMostWhileLocked) {
    PlayerPreferences::Instance().SaveItems(
        {ShopItem(0, ItemType::Hat), ShopItem(0, ItemType::Skin), ShopItem(5, ItemType::Hat)});
    ShopUIController& ui = Open();
    scene.Frame(FRAME);
    struct Case {
        int uid;
        glm::vec4 quality;
        float share;
    };
    const Case cases[] = {
        {0, shop->commonColor, CellRarityTint::UnlockedAlpha},    // worn
        {1, shop->commonColor, CellRarityTint::LockedAlpha},      // for sale
        {3, shop->epicColor, CellRarityTint::LockedAlpha},        // for sale, its frame the locked grey
        {5, shop->legendaryColor, CellRarityTint::UnlockedAlpha}, // owned
    };
    for (const Case& c : cases) {
        ItemHolderController& cell = Cell(ui, c.uid);
        const Image& wash = *cell.GetGameObject().GetComponent<CellRarityTint>()->tint;
        glm::vec4 expected = c.quality;
        // Only the alpha is scaled and the hue stays the quality's own: a colour of alpha 1 with a
        // share of 0.3 would give a wash of alpha 0.3.
        expected.a *= c.share;
        EXPECT_EQ(wash.GetColor(), expected) << "hat " << c.uid;
    }
    EXPECT_EQ(Cell(ui, 3).bgOutline->GetColor(), shop->lockedItemColor); // the frame stays the shop's
}

// Hat 1 costs 2,000 coins, so 1,999 is the largest balance that is still refused. The second press
// lands while the cell is already red: the colour restored at the end must be the frame's own and
// not the red found at that press.
TEST_F(ShopUITest, ARefusedPurchaseFlashesTheCellRedAndChangesNothing) {
    ShopUIController& ui = Open(1999);
    ItemHolderController& cap = Cell(ui, 1);
    cap.myButton->Press();
    cap.myButton->Press();
    EXPECT_EQ(Sounds("Error"), 2u);
    EXPECT_EQ(cap.bgOutline->GetColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(cap.priceTextMesh->GetColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(PlayerPreferences::Instance().GetCoins(), 1999);
    EXPECT_FALSE(shop->GetItemInfo(ShopItem(1, ItemType::Hat)).itemUnlocked);
    test_support::RunFrames(scene, 60);
    EXPECT_EQ(cap.bgOutline->GetColor(), shop->lockedItemColor);
}

// Buying also puts the hat on, and both cells change within the press, before any frame runs. The
// coin text takes frames to count from 5,000 to 3,000, hence the wait before it is read.
TEST_F(ShopUITest, APurchaseCountsTheShopsCoinsDownAndMovesUsingToTheNewHat) {
    ShopUIController& ui = Open(5000);
    EXPECT_EQ(ui.shopCoinText->GetText(), "5,000");
    Cell(ui, 1).myButton->Press();
    EXPECT_EQ(Sounds("ShopBought"), 1u);
    EXPECT_EQ(Price(Cell(ui, 1)), "Using");
    EXPECT_EQ(Price(Cell(ui, 0)), "Owned");
    test_support::RunFrames(scene, 70);
    EXPECT_EQ(ui.shopCoinText->GetText(), "3,000");
}

TEST_F(ShopUITest, ClosingShowsTheMenusButtonAndReopeningStartsOnTheHats) {
    ShopUIController& ui = Open();
    // Leaving from the skins tab makes the last check mean something: the reopened screen must not
    // remember the tab.
    ui.addedSkinsTab->Press();
    ui.CloseShop();
    scene.Frame(FRAME);
    EXPECT_FALSE(shop->activeUiController);
    EXPECT_TRUE(shop->shopButton->GetGameObject().IsActiveSelf());
    shop->shopButton->Press();
    scene.Frame(FRAME);
    ASSERT_TRUE(shop->activeUiController);
    EXPECT_EQ(shop->activeUiController->activeTab, ItemType::Hat);
}

TEST_F(ShopUITest, OnlyTheOpenScreenHearsTheShopWhileTheCoinCounterHearsEveryPurchase) {
    ShopUIController& ui = Open(5000);
    GUIManager& gui = *RootManager::uiManager;
    EXPECT_EQ(shop->changed.ListenerCount(), 2) << "the coin counter and the open screen";
    Cell(ui, 1).myButton->Press();
    // The menu's counter already shows 5000 - 2000 within the press, and it writes the number
    // without the comma that the shop's text has.
    EXPECT_EQ(gui.CollectibleUiText()->GetText(), "3000");

    // A closing screen stays until the end of the frame, but hears nothing more: a refresh would
    // hide the menu's shop button behind a screen that is going.
    ui.CloseShop();
    EXPECT_EQ(shop->changed.ListenerCount(), 1);
    gui.UpdateShop();
    // Only 3,000 coins are left. The refusal makes no error sound here, because no open screen is
    // listening to react to it.
    shop->TryBuyItem(ShopItem(5, ItemType::Hat)); // 10,000 coins: refused
    EXPECT_TRUE(shop->shopButton->GetGameObject().IsActiveSelf());
    EXPECT_EQ(Sounds("Error"), 0u);
    scene.Frame(FRAME);

    // A new screen listens once; the old one left nothing behind.
    shop->shopButton->Press();
    scene.Frame(FRAME);
    // Two again and not three: the count would grow with each reopening if a closed screen stayed
    // subscribed.
    EXPECT_EQ(shop->changed.ListenerCount(), 2);
    shop->ShopItemClicked(ShopItem(0, ItemType::Hat));
    EXPECT_EQ(Price(Cell(*shop->activeUiController, 0)), "Using");
    EXPECT_EQ(Price(Cell(*shop->activeUiController, 1)), "Owned");
    EXPECT_EQ(scene.ErrorCount(), 0);
}

// Pressing the tab refills the grid of the same screen. Two children, not six, shows that the four
// hat cells are gone, and uids 0 and 3 now lead to skins.
TEST_F(ShopUITest, TheSkinsTabListsTheSkins) {
    ShopUIController& ui = Open();
    ui.addedSkinsTab->Press();
    scene.Frame(FRAME);
    EXPECT_EQ(ui.activeTab, ItemType::Skin);
    EXPECT_EQ(ui.itemGridContainer->GetTransform().ChildCount(), 2);
    EXPECT_EQ(Price(Cell(ui, 0)), "Using");
    EXPECT_EQ(Price(Cell(ui, 3)), "4,000");
}

} // namespace
