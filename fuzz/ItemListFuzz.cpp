// Saved item lists ("3-1,0-2"): any text parses to the valid items it holds, and writing those
// back and parsing again gives the same items.
#include "FuzzSupport.h"
#include "economy/ShopItem.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz_support::Text(data, size);
    const std::vector<ShopItem> items = ShopItem::ParseList(text);
    const std::string written = ShopItem::ListToString(items);
    if (ShopItem::ListToString(ShopItem::ParseList(written)) != written) std::abort();
    ShopItem::Parse(text);
    return 0;
}
