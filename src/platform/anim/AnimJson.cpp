/*
 * Reads JSON for the animation loaders and turns bad content into errors that begin with the
 * asset's path or a caller's longer prefix. ReadFile parses, RequireKind checks the asset's type,
 * and the remaining readers each fetch one value, either required or with a default.
 */
#include "platform/anim/AnimJson.h"

#include "platform/core/GameError.h"
#include <fstream>

namespace anim_json {

// `file` is what gets opened; `path` serves only the messages.
nlohmann::json ReadFile(const std::filesystem::path& file, const std::string& path) {
    std::ifstream in(file);
    if (!in) throw FileNotFoundError(path + ": cannot read " + file.filename().string());
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        // Converting the parser's exception lets callers handle malformed text and wrong values as
        // one error type.
        throw InvalidDataError(path + ": malformed JSON: " + e.what());
    }
}

void RequireKind(const nlohmann::json& j, const char* kind, const std::string& path) {
    if (!j.is_object()) throw InvalidDataError(path + ": expected a JSON object");
    const auto it = j.find("kind");
    if (it == j.end() || !it->is_string() || it->get<std::string>() != kind)
        throw InvalidDataError(path + ": not an asset of kind \"" + kind + "\"");
}

std::string Text(const nlohmann::json& j, const char* key, const std::string& path) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) throw InvalidDataError(path + ": expected a text \"" + key + "\"");
    return it->get<std::string>();
}

// The fallback covers a missing key only; a key that is present with another type, null included,
// is an error.
float Number(const nlohmann::json& j, const char* key, float fallback, const std::string& path) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) throw InvalidDataError(path + ": \"" + key + "\" must be a number");
    return it->get<float>();
}

glm::vec3 Vec3Value(const nlohmann::json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw InvalidDataError(where + ": expected an array of 3 numbers");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

glm::vec3 Vec3(const nlohmann::json& j, const char* key, const std::string& path) {
    const auto it = j.find(key);
    // A missing vector means zero, while a malformed one throws.
    if (it == j.end()) return glm::vec3(0.0f);
    return Vec3Value(*it, path + ": \"" + key + "\"");
}

} // namespace anim_json
