/*
 * Turns a JSON material file into a Material and rejects anything it does not recognise. Load
 * opens and parses the file, then FromJson walks the keys and writes each value into the material,
 * using ParseColor for colours and Resources for textures. Settings that depend on several keys
 * are settled after that walk. Errors in the JSON, whether of syntax or of type, leave as
 * InvalidDataError with the place put in front.
 */
#include "platform/render/MaterialLoader.h"

#include "platform/core/GameError.h"
#include "platform/core/HtmlColor.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/resources/JsonNumber.h"
#include "platform/resources/Resources.h"
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {
using nlohmann::json;
// FromJson refuses a shader name missing from this list, so a new shader has to be added here,
// with the array's size raised, before a material file can use it. The comparison is
// case-sensitive.
constexpr std::array<const char*, 9> SHADERS = {"Lit",    "Unlit", "Sprite",   "RadialFill", "Clothing",
                                                "Ground", "Text",  "Particle", "Silhouette"};
} // namespace

bool MaterialLoader::IsKnownShader(const std::string& shader) {
    for (const char* s : SHADERS)
        if (shader == s) return true;
    return false;
}

// Accepts a string or an array of three or four numbers. A string that fails to parse, an array of
// another length and any other JSON type all reach the throw at the end.
glm::vec4 MaterialLoader::ParseColor(const json& j, const std::string& where) {
    if (j.is_string()) {
        glm::vec4 c;
        if (HtmlColor::TryParse(j.get<std::string>(), c, HtmlColor::Forms::LongOnly)) return c;
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Starting from ones makes alpha 1 when only three numbers are given: [1, 0.5, 0] becomes
        // (1, 0.5, 0, 1).
        glm::vec4 c(1.0f);
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) throw InvalidDataError(where + ": a colour's parts are numbers");
            c[static_cast<int>(i)] = JsonNumber::Float(j[i], where);
        }
        return c;
    }
    throw InvalidDataError(where + ": expected a colour like \"#RRGGBB\" or [r, g, b, a]");
}

// Only the keys present are written, so the others keep what out already held. A throw midway
// leaves out partly changed; Load avoids exposing that by filling a fresh material and returning
// it only on success.
void MaterialLoader::FromJson(const json& j, const std::string& where, Material& out) {
    if (!j.is_object()) throw InvalidDataError(where + ": a material is a JSON object");
    try {
        for (const auto& [key, value] : j.items()) {
            // Names the place for error messages and grows with depth: a bad number for _Arc2 in
            // Materials/Fan is reported at "Materials/Fan floats _Arc2".
            const std::string at = where + " " + key;
            if (key == "shader") {
                out.shader = value.get<std::string>();
                if (!IsKnownShader(out.shader)) throw InvalidDataError(at + ": unknown shader \"" + out.shader + "\"");
            } else if (key == "color") {
                out.color = ParseColor(value, at);
            } else if (key == "texture") {
                const std::string texturePath = value.get<std::string>();
                // An empty path means no texture and clears one that out already had.
                out.texture = texturePath.empty() ? nullptr : Resources::Instance().Load<Texture>(texturePath);
            } else if (key == "blend") {
                const std::string b = value.get<std::string>();
                if (b == "Opaque")
                    out.blend = BlendMode::Opaque;
                else if (b == "Transparent")
                    out.blend = BlendMode::Transparent;
                else if (b == "Additive")
                    out.blend = BlendMode::Additive;
                else
                    throw InvalidDataError(at + ": expected Opaque, Transparent or Additive");
            } else if (key == "renderQueue") {
                out.renderQueue = JsonNumber::Int(value, at);
            } else if (key == "doubleSided") {
                out.doubleSided = value.get<bool>();
            } else if (key == "depthWrite") {
                out.depthWrite = value.get<bool>();
            } else if (key == "depthOffset") {
                out.depthOffset = value.get<bool>();
            } else if (key == "depthTest") {
                const std::string d = value.get<std::string>();
                if (d == "LessEqual")
                    out.depthTest = DepthTest::LessEqual;
                else if (d == "Greater")
                    out.depthTest = DepthTest::Greater;
                else
                    throw InvalidDataError(at + ": expected LessEqual or Greater");
            } else if (key == "floats") {
                if (!value.is_object()) throw InvalidDataError(at + ": expected an object of numbers");
                for (const auto& [name, f] : value.items()) {
                    out.SetFloat(name, JsonNumber::Float(f, at + " " + name));
                }
            } else if (key == "colors") {
                if (!value.is_object()) throw InvalidDataError(at + ": expected an object of colours");
                for (const auto& [name, c] : value.items())
                    out.SetColor(name, ParseColor(c, at + " " + name));
            } else if (key == "name") {
                out.name = value.get<std::string>();
            } else if (key == "textureWrap") {
                // Only checked here. It is applied after the loop, when the texture it belongs to
                // has been loaded; without a texture it has no effect.
                const std::string w = value.get<std::string>();
                if (w != "Repeat" && w != "Clamp") throw InvalidDataError(at + ": expected Repeat or Clamp");
            } else {
                throw InvalidDataError(at + ": unknown material key");
            }
        }
        // A texture that tiles (the street's grain) repeats; the file is loaded once, so every
        // material that shows it shares its wrap.
        if (out.texture && j.contains("textureWrap"))
            out.texture->wrap = j["textureWrap"] == "Repeat" ? Texture::Wrap::Repeat : Texture::Wrap::Clamp;
        // Blended materials draw after the opaque ones unless the file says otherwise.
        if (out.IsTransparent() && !j.contains("renderQueue")) out.renderQueue = 3000;
        // Tested apart from the queue, so a file can override one and keep the default of the
        // other: Transparent with renderQueue 2500 keeps 2500 and still turns depthWrite off.
        if (out.IsTransparent() && !j.contains("depthWrite")) out.depthWrite = false;
    } catch (const json::exception& e) {
        // The get calls throw the library's own exception when a value has the wrong type, such as
        // a number for "shader". It is converted here so that callers meet one error type that
        // names the material.
        throw InvalidDataError(where + ": " + e.what());
    }
}

// Reads from file, while path serves only to name the material in error messages.
std::shared_ptr<Material> MaterialLoader::Load(const std::filesystem::path& file, const std::string& path) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileNotFoundError(path + ": cannot be read");
    json j;
    try {
        j = json::parse(in);
    } catch (const json::exception& e) {
        throw InvalidDataError(path + ": " + e.what());
    }
    auto material = std::make_shared<Material>();
    // Set before FromJson so that a "name" key can replace it. Without one, Fan.json yields the
    // name "Fan".
    material->name = file.stem().string();
    FromJson(j, path, *material);
    return material;
}
