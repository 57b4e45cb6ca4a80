#pragma once
// Small readers shared by the animation assets' loaders: each failure names the file and the fault.
#include <filesystem>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>

namespace anim_json {

nlohmann::json ReadFile(const std::filesystem::path& file, const std::string& path);
// Asset files say what they are, so a clip given where a controller is expected reads clearly.
void RequireKind(const nlohmann::json& j, const char* kind, const std::string& path);
std::string Text(const nlohmann::json& j, const char* key, const std::string& path);
float Number(const nlohmann::json& j, const char* key, float fallback, const std::string& path);
glm::vec3 Vec3(const nlohmann::json& j, const char* key, const std::string& path);
glm::vec3 Vec3Value(const nlohmann::json& v, const std::string& where);

} // namespace anim_json
