#pragma once
// One cell of the shop grid: the item's picture, its quality, and its price or state
// ("Using", "Owned", "Watch"), with the coin icon beside a price.
#include "core/MorvikBehaviour.h"
#include "economy/GameAvailableItem.h"
#include "platform/scene/Ref.h"

class Button;
class Image;
class Text;

class ItemHolderController : public MorvikBehaviour {
public:
    // Designer data.
    Ref<Image> bgOutline; // carries the drop shadow switched on for locked cells
    Ref<Image> bgColor;
    Ref<Image> itemIcon;
    Ref<Image> collectibleIcon;
    Ref<GameObject> legendVfx;
    Ref<Text> qualityTextMesh;
    Ref<Text> priceTextMesh;

    // Run-time state.
    ItemType myItemType = ItemType::Hat;
    int myItemUid = 0;
    Ref<Button> myButton;
    GameAvailableItem shopItemData;

    void SetItemButton(const GameAvailableItem& data);
    void UpdateCellWith(const GameAvailableItem& data);
    void TriggerNegativity();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    static constexpr const char* RESET_ERROR = "resetError";
    static constexpr float COIN_GAP = 25;
    static constexpr float CLICK_SCALE_FROM = 0.8f;
    static constexpr float CLICK_DURATION = 0.5f;
    static constexpr float FAILURE_DURATION = 0.75f;
    static constexpr float SHAKE_STRENGTH = 15;
    static constexpr int SHAKE_VIBRATO = 15;
    static constexpr float SHAKE_RANDOMNESS = 90;

    void Clicked();
};
