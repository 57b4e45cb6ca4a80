/*
 * Turns shop items into their saved text and back. Reading is strict for one item but forgiving
 * for a list, where an unreadable entry is dropped and the others are kept in order. An empty list
 * and an empty text stand for each other.
 */
#include "economy/ShopItem.h"

#include <charconv>

namespace {
// Plain decimal digits only: no sign, no spaces, nothing after the number.
std::optional<int> ParseDecimal(std::string_view text) {
    // from_chars would accept a leading minus, so the first character is checked here.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects numbers too large for an int and text with anything after the digits.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
} // namespace

std::string ShopItem::ToString() const {
    return std::to_string(uid) + TYPE_SEPARATOR + std::to_string(static_cast<int>(itemType));
}

std::string ShopItem::ListToString(const std::vector<ShopItem>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += LIST_SEPARATOR;
        text += items[i].ToString();
    }
    return text;
}

std::optional<ShopItem> ShopItem::Parse(std::string_view text) {
    const size_t dash = text.find(TYPE_SEPARATOR);
    if (dash == std::string_view::npos) return std::nullopt;
    const std::optional<int> uid = ParseDecimal(text.substr(0, dash));
    const std::optional<int> type = ParseDecimal(text.substr(dash + 1));
    if (!uid || !type) return std::nullopt;
    // Checked before the cast, so a type number such as 2 never becomes an ItemType.
    if (*type != static_cast<int>(ItemType::Hat) && *type != static_cast<int>(ItemType::Skin)) return std::nullopt;
    return ShopItem(*uid, static_cast<ItemType>(*type));
}

std::vector<ShopItem> ShopItem::ParseList(std::string_view text) {
    std::vector<ShopItem> items;
    while (!text.empty()) {
        const size_t comma = text.find(LIST_SEPARATOR);
        if (std::optional<ShopItem> item = Parse(text.substr(0, comma))) items.push_back(*item);
        // Must precede the removal: npos + 1 wraps to 0, and the loop would never end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}
