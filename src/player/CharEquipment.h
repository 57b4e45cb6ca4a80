#pragma once
// What the thief wears from the shop: one hat (a copy of the hat's template on "HatPlace") and
// one skin (the material of his body, which is his suit). The thief restores the worn set from
// the saved data at the start of every level and saves it whenever something is put on.
#include "core/MorvikBehaviour.h"
#include "economy/ShopItem.h"
#include "platform/scene/Ref.h"
#include <array>
#include <optional>
#include <utility>
#include <vector>

class SkinnedMeshRenderer;
class Transform;

class CharEquipment : public MorvikBehaviour {
public:
    // Worn when nothing is saved: the basic hat, then the basic skin.
    static inline const std::array<ShopItem, 2> BASIC_ITEMS{ShopItem(0, ItemType::Hat), ShopItem(0, ItemType::Skin)};

    // Run-time state. Both keep the order in which a type was first equipped.
    std::vector<std::pair<ItemType, Ref<GameObject>>> equipPlaces;
    std::vector<ShopItem> equippedItems; // one per type, its hat copy in gameObject
    Ref<SkinnedMeshRenderer> playerRenderer;
    bool isPlayer = false; // only the thief loads and saves

    // Wears the item in place of the worn one of its type and saves the worn set.
    void EquipItem(const ShopItem& item);
    std::optional<ShopItem> GetEquippedItemFor(ItemType type) const;
    bool IsWearingItem(const ShopItem& item) const;

protected:
    void Start() override;

private:
    void EquipBasicItems();
    void LoadEquipPlaces();
    void LoadActiveItemsFromSave();
    void SaveActiveItems();
    // Puts the item on without saving; false when the catalogue does not know it.
    bool Wear(const ShopItem& item);
    Transform* PlaceFor(ItemType type) const;
};
