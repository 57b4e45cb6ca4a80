// The text form of shop items: "uid-type", lists joined by ",", malformed pieces skipped.
#include "economy/ShopItem.h"
#include <gtest/gtest.h>

namespace {

// Checks the text form of shop items in both directions. Items and lists are written out, then
// text is read back either as a list, which drops bad pieces and keeps the rest, or as one item,
// which yields no value for bad text. The reading tests compare whole ShopItem values, so they
// lean on the equality that has its own test here.
std::vector<ShopItem> Items(std::initializer_list<std::pair<int, ItemType>> list) {
    std::vector<ShopItem> items;
    for (const auto& [uid, type] : list)
        items.emplace_back(uid, type);
    return items;
}

TEST(ShopItemTextTest, ItemsAndListsFormatAsUidDashTypeJoinedByCommas) {
    EXPECT_EQ(ShopItem(3, ItemType::Skin).ToString(), "3-1");
    EXPECT_EQ(ShopItem(0, ItemType::Hat).ToString(), "0-0");
    EXPECT_EQ(ShopItem::ListToString({}), "");
    EXPECT_EQ(ShopItem::ListToString(Items({{3, ItemType::Hat}, {7, ItemType::Skin}})), "3-0,7-1");
    // Order and duplicates are kept as given.
    EXPECT_EQ(ShopItem::ListToString(Items({{7, ItemType::Skin}, {3, ItemType::Hat}, {7, ItemType::Skin}})),
              "7-1,3-0,7-1");
}

TEST(ShopItemTextTest, ItemsAreEqualByUidAndTypeAlone) {
    EXPECT_EQ(ShopItem(3, ItemType::Hat), ShopItem(3, ItemType::Hat));
    // Hats and skins number their uids separately, so uid 3 can be one of each and the type has to
    // count.
    EXPECT_FALSE(ShopItem(3, ItemType::Hat) == ShopItem(3, ItemType::Skin));
    EXPECT_FALSE(ShopItem(3, ItemType::Hat) == ShopItem(4, ItemType::Hat));
}

TEST(ShopItemTextTest, ListsReadBackKeepingValidPiecesAndSkippingMalformedOnes) {
    struct Case {
        const char* text;
        std::vector<ShopItem> items;
    };
    // Pieces are judged one by one after splitting at commas: "3-,-1,-,3-0" gives four, and the
    // first three lack a uid, a type or both, so 3-0 alone survives. Leading zeros are accepted,
    // so "007-1" reads as uid 7.
    const std::vector<Case> cases = {
        {"", {}},
        {"3-0,7-1", Items({{3, ItemType::Hat}, {7, ItemType::Skin}})},
        {"7-1,7-1", Items({{7, ItemType::Skin}, {7, ItemType::Skin}})},
        {"007-1", Items({{7, ItemType::Skin}})},
        {"2147483647-0", Items({{2147483647, ItemType::Hat}})},
        // Each malformed piece is skipped; the pieces around it stay.
        {"3", {}},
        {"3-0,abc,7-1", Items({{3, ItemType::Hat}, {7, ItemType::Skin}})},
        {"3-0,,7-1", Items({{3, ItemType::Hat}, {7, ItemType::Skin}})},
        {",3-0,", Items({{3, ItemType::Hat}})},
        {"3-,-1,-,3-0", Items({{3, ItemType::Hat}})},
        {"-3-1,4-0", Items({{4, ItemType::Hat}})},            // a negative uid cannot be stored
        {"3-2,4-1", Items({{4, ItemType::Skin}})},            // no such type
        {"3-0-1,4-1", Items({{4, ItemType::Skin}})},          // three parts
        {"3-0 ,+4-1, 5-0,6-1", Items({{6, ItemType::Skin}})}, // plain digits only
        {"0x3-0,3.5-0,3-1.0", {}},
        {"2147483648-0,99999999999999999999-1,1-0", Items({{1, ItemType::Hat}})}, // beyond int
        {"3-0;7-1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShopItem::ParseList(c.text), c.items);
    }
}

TEST(ShopItemTextTest, OneItemReadsBackOrIsNone) {
    EXPECT_EQ(ShopItem::Parse("3-1"), ShopItem(3, ItemType::Skin));
    // Good list text such as "3-1,4-0" is refused here too: Parse does not settle for the first
    // item.
    for (const char* bad : {"", "3", "3-", "-1", "3-1,4-0", "a-b", "3-9", "-3-1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ShopItem::Parse(bad).has_value());
    }
}

} // namespace
