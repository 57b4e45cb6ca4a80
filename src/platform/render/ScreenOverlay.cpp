#include "platform/render/ScreenOverlay.h"

#include <algorithm>

namespace {
std::vector<ScreenOverlay*>& Sources() {
    static std::vector<ScreenOverlay*> sources;
    return sources;
}
} // namespace

ScreenOverlay::ScreenOverlay() {
    Sources().push_back(this);
}

ScreenOverlay::~ScreenOverlay() {
    auto& all = Sources();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<ScreenOverlay*>& ScreenOverlay::All() {
    return Sources();
}
