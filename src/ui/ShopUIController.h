#pragma once
// The shop screen: the "HATS" and "SKINS" tabs, a grid with a cell per item of the shown tab and
// the player's coins. It shows the catalogue and forwards clicks; the shop manager decides.
#include "core/MorvikBehaviour.h"
#include "economy/ShopItem.h"
#include "platform/scene/Ref.h"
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
    void Start() override;

private:
    static constexpr float TAB_PITCH = 1.35f;
    static constexpr float CLOSE_PITCH = 0.5f;
    static constexpr float INACTIVE_TAB_ALPHA = 0.5f;

    Ref<Button> CreateTab(const char* label, ItemType type);
    void TintTab(Button* tab, bool selected);
};
