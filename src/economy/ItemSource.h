#pragma once
// How a shop item is obtained: with coins, through an offer, or with coins but never as a
// reward item.
enum class ItemSource { Shop = 0, Rewarded = 1, External = 2 };
