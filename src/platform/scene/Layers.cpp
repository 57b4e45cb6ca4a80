#include "platform/scene/Layers.h"

#include <cstdlib>

namespace {
const char* const NAMES[32] = {"Default", "TransparentFX", "Ignore Raycast", "",       "Water",  "UI", "", "",
                               "Player",  "Bot",           "Obstacle",       "Ground", "Trigger"};
}

int Layers::FromName(const std::string& name) {
    for (int i = 0; i < 32; ++i)
        if (NAMES[i] && name == NAMES[i] && !name.empty()) return i;
    char* end = nullptr;
    long n = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && end && *end == '\0' && n >= 0 && n < 32) return static_cast<int>(n);
    return -1;
}

std::string Layers::ToName(int layer) {
    if (layer >= 0 && layer < 32 && NAMES[layer] && NAMES[layer][0]) return NAMES[layer];
    return std::to_string(layer);
}
