#pragma once
// One entry of the shop catalogue: a hat or a skin the thief can wear, as the designers list it.
// The price and the type are set from the quality and from the list that holds the entry;
// `itemUnlocked` says whether the player owns it.
#include "economy/ItemQuality.h"
#include "economy/ItemSource.h"
#include "economy/ItemType.h"
#include "platform/scene/FieldVisitor.h"
#include <memory>
#include <string>

class Sprite;
class Template;

struct GameAvailableItem {
    static constexpr int LEGENDARY_PRICE = 10000;
    static constexpr int EPIC_PRICE = 6000;
    static constexpr int RARE_PRICE = 4000;
    static constexpr int COMMON_PRICE = 2000;

    int itemUID = 0;
    std::string itemName;
    ItemQuality itemQuality = ItemQuality::Common;
    ItemSource itemSource = ItemSource::Shop;
    std::shared_ptr<Template> itemPrefab;
    std::shared_ptr<Sprite> itemIcon;
    int itemPrice = 0;
    ItemType itemType = ItemType::Hat;
    bool itemUnlocked = false;

    static int PriceOf(ItemQuality quality);

    void VisitFields(FieldVisitor& v);
};
