#include "platform/render/CharacterShadows.h"

#include "platform/render/Renderer.h"
#include "platform/scene/Transform.h"
#include <algorithm>
#include <functional>

namespace {
void SortUnique(std::vector<const void*>& v) {
    std::sort(v.begin(), v.end(), std::less<const void*>{});
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Whether `t` or a transform above it is one of `sorted`.
bool AtOrBelow(const Transform* t, const std::vector<const void*>& sorted) {
    for (; t; t = t->GetParent())
        if (std::binary_search(sorted.begin(), sorted.end(), static_cast<const void*>(t), std::less<const void*>{}))
            return true;
    return false;
}

const Renderer& OwnerOf(const DrawItem& item) {
    return *static_cast<const Renderer*>(item.owner);
}
} // namespace

void CharacterShadows::Settle(std::vector<DrawItem>& items) {
    skeletons.clear();
    holders.clear();
    for (const DrawItem& item : items) {
        if (!item.owner) continue;
        if (item.skin && item.skinGroup) skeletons.push_back(item.skinGroup);
        const Renderer& r = OwnerOf(item);
        if (r.contactShadow && r.GetTransform().GetParent()) holders.push_back(r.GetTransform().GetParent());
    }
    if (skeletons.empty()) return; // no character in view
    SortUnique(skeletons);
    SortUnique(holders);
    // A renderer's items come one after another: its answer is found once.
    const void* owner = nullptr;
    bool standsFor = false;
    for (DrawItem& item : items) {
        if (!item.owner || !item.castShadows) continue;
        if (item.owner != owner) {
            owner = item.owner;
            const Transform& t = OwnerOf(item).GetTransform();
            // A character's piece: its own contact shadow stands for its disc. Anything else:
            // carried on a skeleton, the disc of that character stands for it.
            standsFor = item.skin ? !holders.empty() && AtOrBelow(&t, holders) : AtOrBelow(&t, skeletons);
        }
        if (standsFor) item.castShadows = false;
    }
}
