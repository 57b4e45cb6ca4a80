// Material files: any JSON gives a material or an error naming the file, never a crash.
#include "FuzzSupport.h"
#include "platform/core/GameError.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialLoader.h"
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto j = nlohmann::json::parse(fuzz_support::Text(data, size), nullptr, false);
    if (j.is_discarded()) return 0;
    Material material;
    try {
        MaterialLoader::FromJson(j, "Fuzz/Material", material);
    } catch (const GameError&) {
    }
    return 0;
}
