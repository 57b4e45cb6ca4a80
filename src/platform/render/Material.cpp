/*
 * Looks up a material's named properties, handing back the caller's fallback for a name that was
 * not set, and copies materials.
 */
#include "platform/render/Material.h"

float Material::GetFloat(const std::string& property, float fallback) const {
    auto it = floats.find(property);
    return it == floats.end() ? fallback : it->second;
}

glm::vec4 Material::GetColor(const std::string& property, const glm::vec4& fallback) const {
    if (property == "_Color") return color;
    auto it = colors.find(property);
    return it == colors.end() ? fallback : it->second;
}

// The copy gets its own property maps but shares the texture object, so a change to the texture
// itself shows in both.
std::shared_ptr<Material> Material::Instance() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}
