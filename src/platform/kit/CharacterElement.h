#pragma once
// What the character kit dresses and colours. The stealable kinds come first, in the order a
// theft strips them is the caller's business; hair and beard belong to the body and stay.
#include <string>

enum class CharacterElement { Hat = 0, Shirt = 1, Pants = 2, Shoes = 3, Accessory = 4, Item = 5, Hair = 6, Beard = 7 };
constexpr int CHARACTER_ELEMENT_COUNT = 8;

enum class BodyColorPart { Skin = 0, Underwear = 1, Hair = 2 };

enum class KitBlendShape { Breast = 0, Slim = 1, Fat = 2 };

namespace character_element {
// The prefix of an element's object: "HAT_", "SHIRT_", "PANTS_", "SHOES_", "ACCESSORY_", "ITEM1_", "HAIR_", "BEARD_".
const char* Prefix(CharacterElement kind);
// The kind's name in the kit's data ("Hat", "Shirt" …); FromName is false when the text names none.
const char* Name(CharacterElement kind);
bool FromName(const std::string& name, CharacterElement& out);
const char* ShapeName(KitBlendShape shape);
} // namespace character_element
