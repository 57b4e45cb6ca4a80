#pragma once
// What the parser harnesses share: the input as text, and a game set up once (component types
// registered, the resource folder found) for the parsers that load other files.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz_support {
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
// Registers every component type once.
void SetUpGame();
} // namespace fuzz_support
