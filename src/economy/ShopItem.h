#pragma once
// The identity of a hat or skin: its uid (unique within its type) and its type. The worn
// instance rides along at run time and is never stored.
//
// Text form: the uid and the type number joined by "-" ("3-1" is skin 3); a list joins the
// items' forms with "," and nothing else ("3-0,7-1"; the empty list is the empty text).
#include "economy/ItemType.h"
#include "platform/scene/Ref.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameObject;

class ShopItem {
public:
    int uid = 0;
    ItemType itemType = ItemType::Hat;
    Ref<GameObject> gameObject; // the worn instance, when one exists

    ShopItem() = default;
    ShopItem(int uid, ItemType itemType) : uid(uid), itemType(itemType) {}

    // The same item: same uid and type, whatever instance is worn.
    bool operator==(const ShopItem& other) const { return uid == other.uid && itemType == other.itemType; }

    std::string ToString() const;
    static std::string ListToString(const std::vector<ShopItem>& items);

    // One item's text form, or none when the text is not one: both parts plain decimal
    // digits, the uid within range, the type a known one.
    static std::optional<ShopItem> Parse(std::string_view text);
    // The items of a list text in order; a malformed piece is skipped, the rest kept.
    static std::vector<ShopItem> ParseList(std::string_view text);

    static constexpr char TYPE_SEPARATOR = '-';
    static constexpr char LIST_SEPARATOR = ',';
};
