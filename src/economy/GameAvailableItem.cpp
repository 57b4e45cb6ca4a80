/*
 * Gives each item quality its fixed coin price and presents a catalogue entry's fields to a
 * visitor by name.
 */
#include "economy/GameAvailableItem.h"

#include "platform/render/Sprite.h"
#include "platform/resources/Template.h"

int GameAvailableItem::PriceOf(ItemQuality quality) {
    switch (quality) {
    case ItemQuality::Legendary: return LEGENDARY_PRICE;
    case ItemQuality::Epic: return EPIC_PRICE;
    case ItemQuality::Rare: return RARE_PRICE;
    case ItemQuality::Common: return COMMON_PRICE;
    }
    // Reached only by a number outside the enumeration, which costs the common price.
    return COMMON_PRICE;
}

void GameAvailableItem::VisitFields(FieldVisitor& v) {
    v("itemUID", itemUID);
    v("itemName", itemName);
    v("itemQuality", itemQuality);
    v("itemSource", itemSource);
    v("itemPrefab", itemPrefab);
    v("itemIcon", itemIcon);
    v("itemPrice", itemPrice);
    v("itemType", itemType);
    v("itemUnlocked", itemUnlocked);
}
