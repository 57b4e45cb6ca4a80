// The thief's worn hat and skin: restored from the saved list, one per type, saved in the order
// in which each type was first put on.
#include "economy/ShopFixture.h"
#include "platform/render/Material.h"

namespace {

// Checks what the thief wears against what is stored, by way of the shop fixture. A test may first
// write a saved list, then Launch restores it, and EquipItem changes it and saves again. The saved
// list must be written before Launch, or the defaults are worn. After a change a frame is run
// before objects on the head are counted.
class CharEquipmentTest : public ShopFixture {
protected:
    // Looks only at the direct children for the head, and takes the head's first child as the
    // place for hats. Throwing fails the test with a clear message if the model has no head.
    Transform& HatPlace() const {
        for (Transform* child : thief->GetTransform().Children())
            if (child->GetGameObject().name == "Head") return *child->GetChild(0);
        throw std::runtime_error("no head");
    }
};

TEST_F(CharEquipmentTest, NothingSavedWearsTheBasicHatThenTheBasicSkin) {
    Launch();
    // Each entry is the item's number, then its type, with 0 for a hat and 1 for a skin.
    EXPECT_EQ(store.GetString(PlayerPreferences::ACTIVE_ITEMS), "0-0,0-1");
    EXPECT_EQ(HatsOnHead(), 1);
    EXPECT_EQ(HatPlace().GetChild(0)->GetGameObject().name, "BareBeanie");
}

TEST_F(CharEquipmentTest, AnotherHatReplacesTheOldCopyAndKeepsTheHatsPlaceInTheList) {
    PlayerPreferences::Instance().SaveActiveItems({ShopItem(0, ItemType::Skin), ShopItem(0, ItemType::Hat)});
    Launch();
    thief->EquipItem(ShopItem(1, ItemType::Hat));
    scene.Frame(FRAME);
    EXPECT_EQ(HatsOnHead(), 1);
    // The skin was saved first, so it stays first: "0-1" is the basic skin and "1-0" the new hat
    // in the old hat's place.
    EXPECT_EQ(store.GetString(PlayerPreferences::ACTIVE_ITEMS), "0-1,1-0");
    ASSERT_TRUE(thief->GetEquippedItemFor(ItemType::Hat).has_value());
    EXPECT_EQ(thief->GetEquippedItemFor(ItemType::Hat)->gameObject->name, "FlatCap");
}

// A skin adds no object: the count under the hat place stays the same and the equipped item's
// gameObject is empty. Only the renderer's shared material changes.
TEST_F(CharEquipmentTest, ASkinChangesOnlyTheBodysMaterial) {
    Launch();
    scene.Frame(FRAME);
    const int objectsBefore = HatPlace().ChildCount();
    thief->EquipItem(ShopItem(3, ItemType::Skin));
    scene.Frame(FRAME);
    EXPECT_EQ(HatPlace().ChildCount(), objectsBefore);
    ASSERT_TRUE(thief->playerRenderer);
    EXPECT_EQ(AssetPathOf(typeid(Material), thief->playerRenderer->GetSharedMaterial().get()),
              "Shop/Materials/SkinRedHoodie");
    EXPECT_FALSE(thief->GetEquippedItemFor(ItemType::Skin)->gameObject);
}

// Items are told apart by number and type together, so hat 3 does not replace the basic skin.
TEST_F(CharEquipmentTest, HatThreeAndSkinThreeAreDifferentItems) {
    Launch();
    thief->EquipItem(ShopItem(3, ItemType::Hat));
    EXPECT_TRUE(thief->IsWearingItem(ShopItem(3, ItemType::Hat)));
    EXPECT_FALSE(thief->IsWearingItem(ShopItem(3, ItemType::Skin)));
    EXPECT_TRUE(thief->IsWearingItem(ShopItem(0, ItemType::Skin)));
}

// One item the catalogue does not know must not cut the rest of the saved list short.
TEST_F(CharEquipmentTest, ASavedItemTheCatalogueDoesNotKnowIsSkippedAndTheRestKept) {
    PlayerPreferences::Instance().SaveActiveItems(
        {ShopItem(9, ItemType::Hat), ShopItem(3, ItemType::Skin), ShopItem(3, ItemType::Hat)});
    Launch();
    EXPECT_TRUE(thief->IsWearingItem(ShopItem(3, ItemType::Skin)));
    EXPECT_TRUE(thief->IsWearingItem(ShopItem(3, ItemType::Hat)));
    // Hat 9 is dropped from the stored list as well. Both types are still covered by the other two
    // entries, so no basic item is added.
    EXPECT_EQ(store.GetString(PlayerPreferences::ACTIVE_ITEMS), "3-1,3-0");
    EXPECT_TRUE(Events("error").empty());
}

TEST_F(CharEquipmentTest, ACharacterOtherThanTheThiefNeitherLoadsNorSaves) {
    PlayerPreferences::Instance().SaveActiveItems({ShopItem(3, ItemType::Hat)});
    // Builds the shop and the character by hand instead of calling Launch, because AddThief needs
    // false here to make a character that is not the thief.
    LoadShop(DefaultCatalogue());
    CharEquipment& bot = AddThief(false);
    scene.Frame(FRAME);
    EXPECT_FALSE(bot.GetEquippedItemFor(ItemType::Hat).has_value());
    bot.EquipItem(ShopItem(1, ItemType::Hat));
    EXPECT_TRUE(bot.IsWearingItem(ShopItem(1, ItemType::Hat)));
    // Still the list saved at the start: the bot wears hat 1, but the thief's hat 3 stays on
    // record.
    EXPECT_EQ(store.GetString(PlayerPreferences::ACTIVE_ITEMS), "3-0");
}

} // namespace
