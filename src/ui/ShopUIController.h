#pragma once
// The shop screen: the "HATS" and "SKINS" tabs, a grid with a cell per item of the shown tab and
// the player's coins. It shows the catalogue and forwards clicks; the shop manager decides, and
// tells the screen what changed through its signal while the screen is open.
#include "core/MorvikBehaviour.h"
#include "economy/ShopItem.h"
#include "platform/scene/Ref.h"

struct ShopChange;
class ShopManager;
#include <map>
#include <memory>
#include <optional>

class Button;
class ItemHolderController;
class Template;
class Text;
class Transform;

class ShopUIController : public MorvikBehaviour {
public:
    // Designer data.
    std::shared_ptr<Template> itemHolderPrefab;
    std::shared_ptr<Template> shopTabButton;
    Ref<GameObject> itemGridContainer;
    Ref<GameObject> tabButtonContainer;
    Ref<Text> shopCoinText;

    // Run-time state.
    Ref<Button> addedHatsTab, addedSkinsTab;
    std::optional<ItemType> activeTab;
    std::map<int, Ref<ItemHolderController>> shopButtons; // by uid alone

    void OpenShop(std::optional<ItemType> selectedTab, bool isRefresh = false);
    void CloseShop();
    void UpdateCell(const ShopItem& item);
    void TriggerCellNegativity(const ShopItem& item);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static constexpr float TAB_PITCH = 1.35f;
    static constexpr float CLOSE_PITCH = 0.5f;
    static constexpr float INACTIVE_TAB_ALPHA = 0.5f;
    static constexpr float COIN_COUNT_DURATION = 1.0f; // seconds of the coin label's count-down

    Ref<Button> CreateTab(const char* label, ItemType type);
    void TintTab(Button* tab, bool selected);
    void OnShopChanged(const ShopChange& change);
    // The coin label counts from the number it shows to `to`.
    void CountCoinsTo(int to);
    void StopListening();

    Ref<ShopManager> listenedShop;
    int listener = 0;
};
