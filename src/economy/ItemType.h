#pragma once
// The kind of a shop item; stored as its number in the item's text form.
enum class ItemType { Hat = 0, Skin = 1 };
