// Rich text (<size=N>, <color=#RRGGBB>, <b>) laid out with the game's font, and colours as asset
// files write them: any text lays out or shows as plain text, never a crash.
#include "FuzzSupport.h"
#include "platform/core/GameError.h"
#include "platform/render/MaterialLoader.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include <nlohmann/json.hpp>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz_support::Text(data, size);
    TextLayout::StripTags(text);
    static std::shared_ptr<Font> font = [] {
        try {
            return Font::Default();
        } catch (const std::exception&) {
            return std::shared_ptr<Font>();
        }
    }();
    if (font) {
        static std::vector<GlyphQuad> quads;
        TextSettings settings;
        settings.maxWidth = size % 2 ? 5.0f : 0.0f;
        TextLayout::Build(*font, text, settings, quads);
    }
    try {
        MaterialLoader::ParseColor(nlohmann::json(std::string(text)), "fuzz");
    } catch (const GameError&) {
    }
    return 0;
}
