#pragma once
// The shop catalogue: hats and skins, their prices and qualities, which ones the player owns,
// the main menu's shop button, and every decision about buying and wearing.
#include "core/MorvikBehaviour.h"
#include "economy/GameAvailableItem.h"
#include "economy/ShopChange.h"
#include "economy/ShopItem.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UiEvent.h"
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Button;
class ShopUIController;
class Sprite;
class Template;

class ShopManager : public MorvikBehaviour {
public:
    using GameAvailableItem = ::GameAvailableItem;

    // Designer data.
    bool shopActive = true; // false: no shop at all, no button, no owned items
    std::shared_ptr<Template> shopUIPrefab;
    std::shared_ptr<Template> shopUIButton;
    glm::vec4 equippedTextColor{0.5f, 0.9f, 0.1f, 1};
    glm::vec4 ownedTextColor{0.1f, 0.65f, 0.9f, 1};
    glm::vec4 priceTextColor{0.1f, 0.65f, 0.9f, 1};
    glm::vec4 lockedItemColor{0.8f, 0.8f, 0.8f, 1};
    glm::vec4 rewardedWatchTextColor{1, 0.45f, 0.55f, 1};
    std::shared_ptr<Sprite> lockedItemSprite;
    std::shared_ptr<Sprite> rewardedItemSprite;
    std::string legendaryQualityName = "Legend";
    glm::vec4 legendaryColor{1, 0.625f, 0, 1};
    std::string epicQualityName = "Epic";
    glm::vec4 epicColor{0.835f, 0, 0.835f, 1};
    std::string rareQualityName = "Rare";
    glm::vec4 rareColor{0, 0.8f, 0.8f, 1};
    std::string commonQualityName = "Basic";
    glm::vec4 commonColor{0.65f, 0.65f, 0.65f, 1};
    std::vector<GameAvailableItem> availableHatItems; // display order
    std::vector<GameAvailableItem> availableSkinItems;

    // Run-time state.
    Ref<ShopUIController> activeUiController; // the open shop screen
    Ref<Button> shopButton;
    // Every change the screens show: owned items, a worn item, a refusal, the balance.
    UiEvent<const ShopChange&> changed{this, "changed"};

    std::vector<GameAvailableItem>& GetAvailableItemsFor(ItemType type);
    // Look-ups by the item's type and uid; an unknown uid raises the no-element error.
    GameAvailableItem& GetItemInfo(const ShopItem& item);
    std::shared_ptr<Sprite> GetItemIcon(const ShopItem& item);
    std::shared_ptr<Template> GetItemObj(const ShopItem& item);
    std::string GetItemName(const ShopItem& item);
    // The entry, or nullptr when the catalogue does not know the item.
    GameAvailableItem* FindItemInfo(const ShopItem& item);
    // The tab of the open shop screen; none when no shop screen is open.
    std::optional<ItemType> GetActiveShopType() const;

    void OpenShop();
    void ShopItemClicked(const ShopItem& item);
    void TryBuyItem(const ShopItem& item);
    void ItemBought(const ShopItem& item, bool isUnlockedExternally);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;

private:
    static constexpr float OPEN_PITCH = 0.8f;

    void SetupPrices();
    void LoadSavedItems();
    // `alreadySaved`: a purchase wrote the item with its coins in one transaction.
    void ItemBought(const ShopItem& item, bool isUnlockedExternally, bool alreadySaved);
    void WearItem(const ShopItem& item);
};
