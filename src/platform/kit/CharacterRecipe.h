#pragma once
// A character preset as the kit reads it from asset data: which avatar and body, the palettes
// of skin, hair and underwear colours, fixed parts (underwear, the thief's head, mask and
// backpack), and for each element kind the styles and colours that randomizing picks from.
//
//   {"kind": "CharacterRecipe", "name": "PedestrianFemale", "sex": "f", "body": "female",
//    "avatar": "Characters/Avatars/Female", "bodyMaterial": "Characters/Materials/Skin",
//    "skinColors": ["#F2C29B"], "hairColors": ["#3B2416"], "underwearColors": ["#FFFFFF"],
//    "parts": [{"name": "Underwear", "style": "Bikini", "colorSlot": "Underwear"}],
//    "elements": {"Shirt": {"chance": 1, "styles": ["TShirt"], "colors": ["#E94F64"]}},
//    "blendShapes": {"Breast": [30, 100]}, "height": [-0.5, 0.5], "headSize": [-0.3, 0.3]}
#include "platform/kit/CharacterElement.h"
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

class Avatar;
class Material;
struct BodyProfile;

class CharacterRecipe {
public:
    struct Range {
        float min = 0, max = 0;
    };
    struct ElementOptions {
        bool offered = false;
        float chance = 1; // of wearing one at all
        std::vector<std::string> styles;
        std::vector<glm::vec4> colors;
        std::shared_ptr<Material> material; // the kit's clothing or hair material when none is named
    };
    struct Part {
        std::string name;
        std::string style;
        std::shared_ptr<Material> material;
        glm::vec4 color{1};
        std::optional<BodyColorPart> colorSlot; // takes that body colour instead of its own
        glm::vec3 position{0};                  // of the part's object, from the character's root
    };

    std::string name;
    std::string sex = "m"; // "f" or "m": the suffix of the element objects' names
    std::shared_ptr<Avatar> avatar;
    const BodyProfile* profile = nullptr;
    bool withHead = true;
    bool suit = false; // the body is an outfit (the thief): hands are gloves, no skin colour
    bool bodyTakesSkinColor = true;
    std::shared_ptr<Material> bodyMaterial;
    std::shared_ptr<Material> clothingMaterial;
    std::shared_ptr<Material> hairMaterial;
    std::vector<glm::vec4> skinColors, hairColors, underwearColors;
    std::vector<Part> parts;
    // Eyes of their own ("eyes": {"style": "Dots" or "Masked", "material": ...}), so that they can
    // blink: two objects "EyeL" and "EyeR" on the head bone instead of eyes painted on the head.
    // Empty: the eyes are part of the body (or of the thief's mask).
    std::string eyeStyle;
    std::shared_ptr<Material> eyeMaterial;
    std::array<ElementOptions, CHARACTER_ELEMENT_COUNT> elements;
    std::array<Range, 3> blendShapes; // Breast, Slim, Fat
    Range height, headSize;

    static std::shared_ptr<CharacterRecipe> FromJson(const nlohmann::json& json, const std::string& path);
    static void RegisterKind();
};
