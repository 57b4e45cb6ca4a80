/*
 * Keeps one table of 32 layer names, where an empty string marks an unnamed layer. FromName and
 * ToName translate through it, falling back to plain numbers. Define fills the gaps and checks
 * everything before writing, so a refused call leaves the table unchanged.
 */
#include "platform/scene/Layers.h"

#include "platform/core/GameError.h"
#include <array>
#include <cctype>
#include <cstdlib>

namespace {
std::array<std::string, Layers::COUNT>& Names() {
    static std::array<std::string, Layers::COUNT> names = [] {
        std::array<std::string, Layers::COUNT> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

int Layers::FromName(const std::string& name) {
    // Without this, an empty name would match the first unnamed layer, 3.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < COUNT; ++i)
        if (name == names[i]) return i;
    char* end = nullptr;
    long n = std::strtol(name.c_str(), &end, 10);
    // The whole text must be a number in range: "7" gives 7, while "7x" and "32" give -1.
    if (end && *end == '\0' && n >= 0 && n < COUNT) return static_cast<int>(n);
    return -1;
}

std::string Layers::ToName(int layer) {
    if (layer >= 0 && layer < COUNT && !Names()[layer].empty()) return Names()[layer];
    return std::to_string(layer);
}

void Layers::Define(int layer, const std::string& name) {
    if (layer < 0 || layer >= COUNT)
        throw InvalidDataError("layer " + std::to_string(layer) + " (\"" + name + "\") is not between 0 and 31");
    // A leading digit is refused, so a name such as "7" cannot hide layer 7 from FromName.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        throw InvalidDataError("layer " + std::to_string(layer) + " needs a name that is not a number");
    auto& names = Names();
    if (names[layer] == name) return;
    if (!names[layer].empty())
        throw InvalidDataError("layer " + std::to_string(layer) + " is \"" + names[layer] + "\" already, not \"" +
                               name + "\"");
    // A name may stand for one layer only, as FromName returns the first match.
    for (int i = 0; i < COUNT; ++i)
        if (names[i] == name)
            throw InvalidDataError("\"" + name + "\" names layer " + std::to_string(i) + " already, not " +
                                   std::to_string(layer));
    names[layer] = name;
}
