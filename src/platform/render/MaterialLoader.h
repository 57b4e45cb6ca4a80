#pragma once
// Reads material resources (JSON under Materials/…):
//   { "shader": "Lit", "color": "#FFB347", "texture": "Sprites/Puff", "blend": "Transparent",
//     "renderQueue": 3000, "doubleSided": false, "depthWrite": true,
//     "floats": { "_Arc2": 360 }, "colors": { "_RimColor": [1, 1, 1, 1] } }
// Colours are "#RRGGBB", "#RRGGBBAA" or four numbers. Unknown keys and shaders are faults.
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class Material;

class MaterialLoader {
public:
    static std::shared_ptr<Material> Load(const std::filesystem::path& file, const std::string& path);
    static void FromJson(const nlohmann::json& json, const std::string& where, Material& out);
    static glm::vec4 ParseColor(const nlohmann::json& json, const std::string& where);
    // The shaders the renderer has.
    static bool IsKnownShader(const std::string& shader);
};
