/*
 * Recomputes the tint each frame from the cell's current item, so a change of item or an unlock
 * shows without any notification.
 */
#include "ui/CellRarityTint.h"

#include "economy/ShopManager.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "ui/ItemHolderController.h"

namespace {
glm::vec4 QualityColor(const ShopManager& shop, ItemQuality quality) {
    switch (quality) {
    case ItemQuality::Legendary: return shop.legendaryColor;
    case ItemQuality::Epic: return shop.epicColor;
    case ItemQuality::Rare: return shop.rareColor;
    case ItemQuality::Common: return shop.commonColor;
    }
    // A quality outside the four cases gives a fully transparent tint.
    return glm::vec4(0.0f);
}
} // namespace

void CellRarityTint::VisitFields(FieldVisitor& v) {
    v("tint", tint);
}

void CellRarityTint::LateUpdate() {
    Image* image = tint.TryGet();
    auto* cell = GetGameObject().GetComponent<ItemHolderController>();
    if (!image || !cell || !cell->shopManager) return;
    const GameAvailableItem& item = cell->shopItemData;
    glm::vec4 c = QualityColor(*cell->shopManager, item.itemQuality);
    // Scales the shop colour's own alpha: 0.5 becomes 0.15 on a locked cell and 0.07 on an
    // unlocked one.
    c.a *= item.itemUnlocked ? UnlockedAlpha : LockedAlpha;
    if (image->GetColor() != c) image->SetColor(c);
}
