#pragma once
// What the economy tells the screens after a change: the shop manager sends one through its
// `changed` signal, and the open shop screen and the coin counter listen. The economy never
// reaches into a screen, and a screen that is not open hears nothing.
#include "economy/ShopItem.h"

struct ShopChange {
    enum class Kind {
        Catalogue, // the owned items were read again: every cell may differ
        Item,      // one item was bought, put on or taken off
        Refused,   // a purchase that the coins did not cover
        Coins,     // the balance after a purchase
    };

    Kind kind = Kind::Catalogue;
    ShopItem item; // of Item and Refused
    int coins = 0; // of Coins

    static ShopChange Of(Kind kind, const ShopItem& item) { return {kind, item, 0}; }
    static ShopChange Balance(int coins) { return {Kind::Coins, ShopItem(), coins}; }
};
