/*
 * Dresses a character in shop items found in the catalogue by uid and type. Start finds the hat
 * place and the body renderer before the saved set is restored, because Wear needs both.
 * Restoring, the basic set and EquipItem all go through Wear, which changes the body and
 * equippedItems without saving; its callers then save once. Wear keeps one record per type, and
 * the queries read those records.
 */
#include "player/CharEquipment.h"

#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/kit/CharacterCustomization.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "player/CharMovement.h"
#include <algorithm>
#include <nlohmann/json.hpp>

void CharEquipment::Start() {
    LoadManagers();
    LoadEquipPlaces();
    playerRenderer = Ref<SkinnedMeshRenderer>(GetGameObject().GetComponentInChildren<SkinnedMeshRenderer>(true));
    // A CharMovement on the same object marks the thief.
    isPlayer = GetGameObject().GetComponent<CharMovement>() != nullptr;
    if (isPlayer) LoadActiveItemsFromSave();
}

void CharEquipment::LoadEquipPlaces() {
    Transform* hatPlace = Canvas::FindDeep(GetTransform(), CharacterCustomization::HAT_PLACE);
    if (hatPlace) equipPlaces.emplace_back(ItemType::Hat, Ref<GameObject>(&hatPlace->GetGameObject()));
}

// Null when the type has no place, which is so for skins, as LoadEquipPlaces adds only a hat
// place.
Transform* CharEquipment::PlaceFor(ItemType type) const {
    for (const auto& [placeType, place] : equipPlaces)
        if (placeType == type && place) return &place->GetTransform();
    return nullptr;
}

// Each saved item goes on in the list's order and the list is saved once at the end: one item the
// catalogue no longer knows is left out, never cuts the rest of the list short.
void CharEquipment::LoadActiveItemsFromSave() {
    if (!isPlayer) return;
    const std::vector<ShopItem> saved = PlayerPreferences::Instance().GetSavedActiveItems();
    bool anyWorn = false;
    // Wear stands left of the || so that short-circuiting cannot skip it once an earlier item went
    // on.
    for (const ShopItem& item : saved)
        anyWorn = Wear(item) || anyWorn;
    // Covers an empty list as well as one whose items have all left the catalogue.
    if (!anyWorn) {
        EquipBasicItems();
        return;
    }
    SaveActiveItems();
}

void CharEquipment::EquipBasicItems() {
    for (const ShopItem& item : BASIC_ITEMS)
        Wear(item);
    SaveActiveItems();
}

void CharEquipment::EquipItem(const ShopItem& item) {
    Wear(item);
    SaveActiveItems();
    GetScene().GetTrace().Event("equip", {{"item", item.ToString()}});
}

// The catalogue lookup comes first, so an unknown item leaves the worn one in place.
bool CharEquipment::Wear(const ShopItem& item) {
    ShopManager::GameAvailableItem* entry = shopManager ? shopManager->FindItemInfo(item) : nullptr;
    if (!entry) return false;

    // 1. Off with the worn item of that type.
    auto worn = std::find_if(equippedItems.begin(), equippedItems.end(),
                             [&](const ShopItem& w) { return w.itemType == item.itemType; });
    // The old hat copy must go before step 3 overwrites the record that refers to it.
    if (worn != equippedItems.end() && worn->gameObject) GetScene().Destroy(*worn->gameObject);

    // 2. On with the new one.
    ShopItem record(item.uid, item.itemType);
    if (item.itemType == ItemType::Skin) {
        // The skin's material is the shared material of its template's renderer.
        if (entry->itemPrefab) {
            // The template is instantiated only to read its renderer's material, then the copy is
            // destroyed.
            GameObject& probe = GetScene().Instantiate(*entry->itemPrefab);
            SkinnedMeshRenderer* skin = probe.GetComponentInChildren<SkinnedMeshRenderer>(true);
            if (skin && playerRenderer) playerRenderer->SetSharedMaterial(skin->GetSharedMaterial());
            GetScene().Destroy(probe);
        }
    } else if (Transform* place = PlaceFor(item.itemType); place && entry->itemPrefab) {
        GameObject& hat = GetScene().Instantiate(*entry->itemPrefab, place);
        record.gameObject = Ref<GameObject>(&hat);
    }

    // 3. Recorded in the type's place.
    if (worn != equippedItems.end())
        *worn = record;
    else
        equippedItems.push_back(record);
    return true;
}

void CharEquipment::SaveActiveItems() {
    if (!isPlayer) return;
    PlayerPreferences::Instance().SaveActiveItems(equippedItems);
}

std::optional<ShopItem> CharEquipment::GetEquippedItemFor(ItemType type) const {
    for (const ShopItem& item : equippedItems)
        if (item.itemType == type) return item;
    return std::nullopt;
}

// Uids are compared within one type only: hat 0 and skin 0 are different items.
bool CharEquipment::IsWearingItem(const ShopItem& item) const {
    std::optional<ShopItem> worn = GetEquippedItemFor(item.itemType);
    return worn && worn->uid == item.uid;
}
