#pragma once
// Layers of objects (0 … 31), used by physics filters and camera culling. The engine names its
// own (Default, TransparentFX, Ignore Raycast, Water, UI); a game names the others with Define,
// from its settings, before it loads anything that refers to them by name.
#include <string>

namespace Layers {
constexpr int COUNT = 32;
constexpr int DEFAULT = 0;
constexpr int IGNORE_RAYCAST = 2;
constexpr int UI = 5;

// The layer of a name ("Default"), or of a number written as text; -1 when unknown.
int FromName(const std::string& name);
std::string ToName(int layer);
// Names a layer. InvalidDataError when the layer is out of range, the name is empty or a number,
// or either is taken by another pairing already; defining the same pairing again does nothing.
void Define(int layer, const std::string& name);
inline unsigned Mask(int layer) {
    return 1u << layer;
}
} // namespace Layers
