// Mesh files (JSON shapes and Wavefront OBJ): any input builds a mesh within bounds or is
// refused, never a crash or an allocation of gigabytes.
#include "FuzzSupport.h"
#include "platform/core/GameError.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshLoader.h"
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz_support::Text(data, size);
    Mesh mesh;
    const auto j = nlohmann::json::parse(text, nullptr, false);
    try {
        if (!j.is_discarded())
            MeshLoader::FromJson(j, "Fuzz/Mesh", mesh);
        else
            MeshLoader::FromObj(std::string(text), "Fuzz/Mesh", mesh);
    } catch (const GameError&) {
    }
    return 0;
}
