/*
 * Maps element kinds and blend shapes to the fixed texts used in object names, kit data and
 * meshes, using tables indexed by the enum's value.
 */
#include "platform/kit/CharacterElement.h"

namespace {
// Both tables follow the numeric order of CharacterElement; reordering the enum without them would
// mislabel objects.
const char* const PREFIXES[CHARACTER_ELEMENT_COUNT] = {"HAT_",       "SHIRT_", "PANTS_", "SHOES_",
                                                       "ACCESSORY_", "ITEM1_", "HAIR_",  "BEARD_"};
const char* const NAMES[CHARACTER_ELEMENT_COUNT] = {"Hat",       "Shirt", "Pants", "Shoes",
                                                    "Accessory", "Item",  "Hair",  "Beard"};
} // namespace

namespace character_element {

const char* Prefix(CharacterElement kind) {
    return PREFIXES[static_cast<int>(kind)];
}
const char* Name(CharacterElement kind) {
    return NAMES[static_cast<int>(kind)];
}

// The match is exact and case-sensitive, and `out` is left untouched when it fails.
bool FromName(const std::string& name, CharacterElement& out) {
    for (int i = 0; i < CHARACTER_ELEMENT_COUNT; ++i)
        if (name == NAMES[i]) {
            out = static_cast<CharacterElement>(i);
            return true;
        }
    return false;
}

const char* ShapeName(KitBlendShape shape) {
    switch (shape) {
    case KitBlendShape::Breast: return "Breast";
    case KitBlendShape::Slim: return "Slim";
    case KitBlendShape::Fat: return "Fat";
    }
    // Reached only by a value outside the enum.
    return "";
}

} // namespace character_element
