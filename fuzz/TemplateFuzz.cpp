// Template files: any JSON loads as a template or is refused with an error naming the file,
// never a crash.
#include "FuzzSupport.h"
#include "platform/core/GameError.h"
#include "platform/resources/Template.h"
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::SetUpGame();
    const auto j = nlohmann::json::parse(fuzz_support::Text(data, size), nullptr, false);
    if (j.is_discarded()) return 0;
    try {
        Template::FromJson(j, "Fuzz/Template");
    } catch (const std::exception&) {
        // Refused: what matters is that nothing broke on the way.
    }
    return 0;
}
