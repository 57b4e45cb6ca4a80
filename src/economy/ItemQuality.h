#pragma once
// How rare a shop item is; it sets the price and the quality label.
enum class ItemQuality { Legendary = 0, Epic = 1, Rare = 2, Common = 3 };
