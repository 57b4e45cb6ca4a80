/*
 * Turns a preset's JSON into a CharacterRecipe that later code can use without checking it again
 * for unknown styles, colour slots or empty palettes. FromJson works from the general to the
 * particular: sex picks the default body, the three shared materials are loaded, then parts, eyes
 * and elements are read, the elements falling back on those materials. The helpers above it take a
 * "where" text that grows from the file's path to the part or element at hand, so an error names
 * its place. RegisterKind hands the whole to Resources, which then loads recipes by path.
 */
#include "platform/kit/CharacterRecipe.h"

#include "platform/anim/AnimJson.h"
#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/CharacterMeshes.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialLoader.h"
#include "platform/resources/Resources.h"
#include <nlohmann/json.hpp>

namespace {

constexpr const char* DEFAULT_SKIN = "Characters/Materials/Skin";
constexpr const char* DEFAULT_CLOTHING = "Characters/Materials/Clothing";
constexpr const char* DEFAULT_HAIR = "Characters/Materials/Hair";

std::shared_ptr<Material> LoadMaterial(const nlohmann::json& j, const char* key, const char* fallback,
                                       const std::string& where) {
    const std::string path = j.contains(key) ? anim_json::Text(j, key, where) : std::string(fallback);
    return Resources::Instance().Load<Material>(path);
}

// A missing key gives an empty list rather than an error; FromJson then puts one default colour
// in, so a palette has at least one entry to pick from. The contains check must come first,
// because reading a missing key of a const json with [] is undefined.
std::vector<glm::vec4> Colors(const nlohmann::json& j, const char* key, const std::string& where) {
    std::vector<glm::vec4> out;
    if (!j.contains(key)) return out;
    if (!j[key].is_array()) throw InvalidDataError(where + ": \"" + key + "\" must be an array of colours");
    for (const auto& c : j[key])
        out.push_back(MaterialLoader::ParseColor(c, where + ": " + key));
    return out;
}

// Equal ends are allowed and fix the value: [0.2, 0.2] leaves no choice, while [0.5, -0.5] is
// refused.
CharacterRecipe::Range ReadRange(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw InvalidDataError(where + ": a range is [min, max]");
    CharacterRecipe::Range r{j[0].get<float>(), j[1].get<float>()};
    if (r.max < r.min) throw InvalidDataError(where + ": a range's max is below its min");
    return r;
}

BodyColorPart ParseSlot(const std::string& s, const std::string& where) {
    if (s == "Skin") return BodyColorPart::Skin;
    if (s == "Underwear") return BodyColorPart::Underwear;
    if (s == "Hair") return BodyColorPart::Hair;
    throw InvalidDataError(where + ": unknown colour slot \"" + s + "\"");
}

// Checked while loading, so a misspelt garment name fails with the recipe's path and not later,
// when a character is built.
void RequireStyle(const std::string& style, const std::string& where) {
    if (!CharacterMeshes::HasStyle(style)) throw InvalidDataError(where + ": unknown style \"" + style + "\"");
}

} // namespace

std::shared_ptr<CharacterRecipe> CharacterRecipe::FromJson(const nlohmann::json& j, const std::string& path) {
    anim_json::RequireKind(j, "CharacterRecipe", path);
    auto r = std::make_shared<CharacterRecipe>();
    r->name = j.value("name", path);
    r->sex = j.value("sex", std::string("m"));
    if (r->sex != "f" && r->sex != "m") throw InvalidDataError(path + ": \"sex\" is \"f\" or \"m\"");
    try {
        // The recipe keeps only a pointer to the profile and does not own it, so the profile must
        // outlive the recipe. The rethrow below adds the recipe's path to the message.
        r->profile = &BodyProfile::ByName(j.value("body", r->sex == "f" ? std::string("female") : std::string("male")));
    } catch (const InvalidDataError& e) {
        throw InvalidDataError(path + ": " + e.what());
    }
    r->avatar = Resources::Instance().Load<Avatar>(anim_json::Text(j, "avatar", path));
    r->withHead = j.value("head", true);
    r->suit = j.value("suit", false);
    // A suit's body is clothing, so the skin palette must not tint it.
    r->bodyTakesSkinColor = !r->suit;
    r->bodyMaterial = LoadMaterial(j, "bodyMaterial", DEFAULT_SKIN, path);
    r->clothingMaterial = LoadMaterial(j, "clothingMaterial", DEFAULT_CLOTHING, path);
    r->hairMaterial = LoadMaterial(j, "hairMaterial", DEFAULT_HAIR, path);
    r->skinColors = Colors(j, "skinColors", path);
    r->hairColors = Colors(j, "hairColors", path);
    r->underwearColors = Colors(j, "underwearColors", path);
    // An absent palette and an empty array end up the same here: one entry each.
    if (r->skinColors.empty()) r->skinColors.push_back(glm::vec4(1));
    if (r->hairColors.empty()) r->hairColors.push_back(glm::vec4(0.1f, 0.08f, 0.06f, 1));
    if (r->underwearColors.empty()) r->underwearColors.push_back(glm::vec4(1));

    if (j.contains("parts"))
        for (const auto& p : j["parts"]) {
            Part part;
            part.name = anim_json::Text(p, "name", path);
            const std::string where = path + ": part \"" + part.name + "\"";
            part.style = anim_json::Text(p, "style", where);
            RequireStyle(part.style, where);
            part.material = LoadMaterial(p, "material", DEFAULT_CLOTHING, where);
            if (p.contains("color")) part.color = MaterialLoader::ParseColor(p["color"], where);
            // Without the key the optional stays empty and the part keeps its own colour.
            if (p.contains("colorSlot")) part.colorSlot = ParseSlot(anim_json::Text(p, "colorSlot", where), where);
            part.position = anim_json::Vec3(p, "position", where);
            r->parts.push_back(std::move(part));
        }
    if (j.contains("eyes")) {
        const std::string where = path + ": eyes";
        r->eyeStyle = anim_json::Text(j["eyes"], "style", where);
        if (!CharacterMeshes::HasEyeStyle(r->eyeStyle))
            throw InvalidDataError(where + ": no eye style \"" + r->eyeStyle + "\"");
        r->eyeMaterial = LoadMaterial(j["eyes"], "material", DEFAULT_CLOTHING, where);
    }
    if (j.contains("elements")) {
        if (!j["elements"].is_object()) throw InvalidDataError(path + ": \"elements\" must be an object by kind");
        for (auto it = j["elements"].begin(); it != j["elements"].end(); ++it) {
            // Has no value until FromName returns true; the throw below keeps it from being used
            // as an index before that.
            CharacterElement kind;
            if (!character_element::FromName(it.key(), kind))
                throw InvalidDataError(path + ": unknown element kind \"" + it.key() + "\"");
            const std::string where = path + ": element \"" + it.key() + "\"";
            // The element's enum value is its index in the array. Kinds the file does not mention
            // keep offered = false and their empty style list.
            ElementOptions& o = r->elements[static_cast<int>(kind)];
            o.offered = true;
            o.chance = anim_json::Number(*it, "chance", 1, where);
            if (!it->contains("styles") || !(*it)["styles"].is_array() || (*it)["styles"].empty())
                throw InvalidDataError(where + ": needs a non-empty \"styles\" array");
            for (const auto& s : (*it)["styles"]) {
                if (!s.is_string()) throw InvalidDataError(where + ": styles are names");
                RequireStyle(s.get<std::string>(), where);
                o.styles.push_back(s.get<std::string>());
            }
            o.colors = Colors(*it, "colors", where);
            if (o.colors.empty()) o.colors.push_back(glm::vec4(1));
            // Hair and beards share the recipe's hair material unless they name one, which is why
            // hairMaterial and clothingMaterial have to be loaded before this loop.
            const bool hair = kind == CharacterElement::Hair || kind == CharacterElement::Beard;
            o.material = it->contains("material") ? LoadMaterial(*it, "material", DEFAULT_CLOTHING, where)
                                                  : (hair ? r->hairMaterial : r->clothingMaterial);
        }
    }
    if (j.contains("blendShapes")) {
        // The order is the index into blendShapes (Breast 0, Slim 1, Fat 2) and must stay as the
        // header gives it. A shape left out keeps the range 0 to 0.
        const char* names[3] = {"Breast", "Slim", "Fat"};
        for (int i = 0; i < 3; ++i)
            if (j["blendShapes"].contains(names[i]))
                r->blendShapes[i] = ReadRange(j["blendShapes"][names[i]], path + ": " + names[i]);
    }
    // Without these keys both ranges stay 0 to 0.
    if (j.contains("height")) r->height = ReadRange(j["height"], path + ": height");
    if (j.contains("headSize")) r->headSize = ReadRange(j["headSize"], path + ": headSize");
    return r;
}

void CharacterRecipe::RegisterKind() {
    Resources::Instance().RegisterKind<CharacterRecipe>("character recipe", {".json"},
                                                        [](const std::filesystem::path& file, const std::string& path) {
                                                            return FromJson(anim_json::ReadFile(file, path), path);
                                                        });
}
