#pragma once
// Named layers of the game's objects (0 … 31), used by physics filters and camera culling.
#include <string>

namespace Layers {
constexpr int DEFAULT = 0;
constexpr int IGNORE_RAYCAST = 2;
constexpr int UI = 5;
constexpr int PLAYER = 8;
constexpr int BOT = 9;
constexpr int OBSTACLE = 10;
constexpr int GROUND = 11;
constexpr int TRIGGER = 12;

// The layer of a name ("Player"), or of a number written as text; -1 when unknown.
int FromName(const std::string& name);
std::string ToName(int layer);
inline unsigned Mask(int layer) {
    return 1u << layer;
}
} // namespace Layers
