/*
 * Draws one shop cell from an item record and reacts to clicks and refusals. SetItemButton draws
 * the cell and attaches its click handler, while UpdateCellWith redraws it alone. Both leave the
 * item's uid and type in the cell, and a click passes these to the shop manager. Buying is not
 * decided here: the shop answers with a redraw or with TriggerNegativity.
 */
#include "ui/ItemHolderController.h"

#include "audio/AudioManager.h"
#include "core/GameplayManager.h"
#include "economy/ShopManager.h"
#include "platform/core/NumberFormat.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "player/CharEquipment.h"
#include "ui/ShopUIController.h"

namespace {
// A cell is in one state at a time. Worn is tested before locked, so a worn item reads "Using"
// even if its record says locked.
enum class CellState { Equipped, Watch, ForSale, Owned };

// Puts the label back at x 0, undoing the shift that makes room for the coin; y is kept and z
// becomes 0.
void CenterX(Text& label) {
    Transform& t = label.GetTransform();
    glm::vec3 p = t.GetLocalPosition();
    t.SetLocalPosition({0, p.y, 0});
}
} // namespace

// Only the designer references are visited; the run-time state, such as shopItemData and myButton,
// is not.
void ItemHolderController::VisitFields(FieldVisitor& v) {
    v("bgOutline", bgOutline);
    v("bgColor", bgColor);
    v("itemIcon", itemIcon);
    v("collectibleIcon", collectibleIcon);
    v("legendVfx", legendVfx);
    v("qualityTextMesh", qualityTextMesh);
    v("priceTextMesh", priceTextMesh);
}

void ItemHolderController::Awake() {
    LoadManagers();
}

void ItemHolderController::SetItemButton(const GameAvailableItem& data) {
    // Drawn before the button check, so a second call still refreshes a cell that already has its
    // handler.
    UpdateCellWith(data);
    // 8. One click handler for the cell's life; redraws never add another.
    if (myButton) return;
    Button* button = GetGameObject().GetComponent<Button>();
    if (!button) button = &GetGameObject().AddComponent<Button>();
    // The handler captures only the cell, and Clicked reads the uid and type at click time, so a
    // redraw with another record needs no new listener.
    button->onClick.AddListener([this] { Clicked(); });
    myButton = Ref<Button>(button);
}

void ItemHolderController::UpdateCellWith(const GameAvailableItem& data) {
    // Without the shop manager there are no colours or names to draw with, so the cell keeps its
    // earlier look and record.
    if (!shopManager) return;
    const ShopManager& shop = *shopManager;
    // 1. Quality.
    shopItemData = data;
    // Stays opaque black, with an empty name, for a quality outside the four cases.
    glm::vec4 frameColor(0, 0, 0, 1);
    std::string qualityName;
    switch (data.itemQuality) {
    case ItemQuality::Legendary:
        frameColor = shop.legendaryColor;
        qualityName = shop.legendaryQualityName;
        break;
    case ItemQuality::Epic:
        frameColor = shop.epicColor;
        qualityName = shop.epicQualityName;
        break;
    case ItemQuality::Rare:
        frameColor = shop.rareColor;
        qualityName = shop.rareQualityName;
        break;
    case ItemQuality::Common:
        frameColor = shop.commonColor;
        qualityName = shop.commonQualityName;
        break;
    }
    // 2.
    std::shared_ptr<Sprite> picture = data.itemIcon;
    // 3. State, first match wins.
    const ShopItem item(data.itemUID, data.itemType);
    // A missing gameplay manager or missing equipment counts as not worn.
    const CharEquipment* equipment = gameplayManager ? gameplayManager->equipment.TryGet() : nullptr;
    const bool worn = equipment && equipment->IsWearingItem(item);
    // An unlocked item that is not worn keeps this value. A locked, unworn one becomes Watch when
    // its source is Rewarded and ForSale otherwise.
    CellState state = CellState::Owned;
    if (worn)
        state = CellState::Equipped;
    else if (!data.itemUnlocked)
        state = data.itemSource == ItemSource::Rewarded ? CellState::Watch : CellState::ForSale;
    // 4. Its look.
    std::string priceText;
    glm::vec4 priceColor = shop.priceTextColor;
    switch (state) {
    case CellState::Equipped:
        priceText = "Using";
        priceColor = shop.equippedTextColor;
        break;
    case CellState::Owned:
        priceText = "Owned";
        priceColor = shop.ownedTextColor;
        break;
    case CellState::ForSale:
        // The one state that shows a number. The text keeps priceTextColor, while the locked
        // colour and sprite replace the quality frame and the item's own picture.
        priceText = NumberFormat::Grouped(data.itemPrice, 0);
        frameColor = shop.lockedItemColor;
        picture = shop.lockedItemSprite;
        break;
    case CellState::Watch:
        priceText = "Watch";
        priceColor = shop.rewardedWatchTextColor;
        frameColor = shop.lockedItemColor;
        picture = shop.rewardedItemSprite;
        break;
    }
    // These states show a word instead of a price, so the label goes back to the middle and the
    // coin is hidden.
    if (priceTextMesh && state != CellState::ForSale) CenterX(*priceTextMesh);
    if (collectibleIcon && state != CellState::ForSale) collectibleIcon->GetGameObject().SetActive(false);
    // 5.
    if (priceTextMesh) {
        priceTextMesh->SetText(priceText);
        priceTextMesh->SetColor(priceColor);
    }
    if (bgColor) bgColor->SetColor(glm::vec4(1));
    if (bgOutline) bgOutline->SetColor(frameColor);
    if (itemIcon) itemIcon->sprite = picture;
    // 6. Quality and the unlock look.
    if (legendVfx) legendVfx->SetActive(data.itemUnlocked && data.itemQuality == ItemQuality::Legendary);
    if (qualityTextMesh) {
        // An unlocked item is Equipped or Owned here, and neither state replaced frameColor, so
        // the name takes its quality's colour.
        qualityTextMesh->SetText(data.itemUnlocked ? qualityName : "???");
        qualityTextMesh->SetColor(data.itemUnlocked ? frameColor : shop.lockedItemColor);
    }
    myItemUid = data.itemUID;
    myItemType = data.itemType;
    Shadow* shadow = bgOutline ? bgOutline->GetGameObject().GetComponent<Shadow>() : nullptr;
    if (data.itemUnlocked) {
        if (shadow) shadow->SetEnabled(false);
        if (priceTextMesh) CenterX(*priceTextMesh);
        // White is the neutral tint; it clears the locked colour that an earlier draw may have
        // left on the icon.
        if (itemIcon) itemIcon->SetColor(glm::vec4(1));
        if (collectibleIcon) collectibleIcon->GetGameObject().SetActive(false);
        return;
    }
    if (shadow) shadow->SetEnabled(true);
    if (itemIcon) itemIcon->SetColor(shop.lockedItemColor);
    // A worn item shows "Using", so it gets no coin even when its record is locked.
    if (worn || !priceTextMesh || !collectibleIcon) return;
    // 7. The coin sits left of the price, the price makes room for it.
    priceTextMesh->ForceMeshUpdate();
    // Measures the price set in step 5, which is why the mesh is updated first.
    const float leftEdge = priceTextMesh->TextMinX();
    Transform& coin = collectibleIcon->GetTransform();
    const RectTransform* coinRect = collectibleIcon->GetGameObject().GetComponent<RectTransform>();
    // A coin without a RectTransform counts as 0 wide. A width of 50 at scale 0.8 gives w = 40, so
    // the price moves right by 20.
    const float w = (coinRect ? coinRect->sizeDelta.x : 0) * coin.GetLocalScale().x;
    Transform& price = priceTextMesh->GetTransform();
    // A locked Rewarded cell shows "Watch", so its label stays centred and its coin ends up
    // hidden.
    if (data.itemSource != ItemSource::Rewarded) {
        glm::vec3 p = price.GetLocalPosition();
        price.SetLocalPosition({p.x + w / 2, p.y, p.z});
    }
    glm::vec3 c = coin.GetLocalPosition();
    coin.SetLocalPosition({leftEdge + COIN_GAP + w / 2, c.y, c.z});
    collectibleIcon->GetGameObject().SetActive(data.itemSource != ItemSource::Rewarded);
}

// The bounce starts from the reduced scale at each click, whether or not the shop then accepts the
// item.
void ItemHolderController::Clicked() {
    Transform& t = GetTransform();
    t.SetLocalScale(glm::vec3(CLICK_SCALE_FROM));
    Tweens::Scale(t, 1.0f, CLICK_DURATION).SetEase(Ease::OutBounce);
    if (shopManager) shopManager->ShopItemClicked(ShopItem(myItemUid, myItemType));
}

// Shows that the shop refused the item; the cell's record and state stay as they are. The shake's
// id is shared by all cells, so a refusal here also finishes a shake still running on another
// cell.
void ItemHolderController::TriggerNegativity() {
    if (!shopManager) return;
    const ShopManager& shop = *shopManager;
    // 1. A shake still running from an earlier refusal jumps to its end.
    Tweens::Complete(RESET_ERROR);
    // 2.
    if (audioManager) audioManager->PlaySfx("Error", 1);
    // 3. Coins, frame and price flash red and fade back.
    const glm::vec4 red(1, 0, 0, 1);
    // With no open screen or no coin label only the coin flash is skipped; the cell still flashes
    // and shakes.
    ShopUIController* screen = shop.activeUiController.TryGet();
    if (screen && screen->shopCoinText) {
        screen->shopCoinText->SetColor(red);
        UiTweens::Color(*screen->shopCoinText, shop.equippedTextColor, FAILURE_DURATION);
    }
    if (bgOutline) {
        bgOutline->SetColor(red);
        // This colour, and priceTextColor below, are the ones UpdateCellWith gives a ForSale cell.
        // Fading to them instead of to the colour on show lets a refusal during an earlier flash
        // still end on the normal look.
        UiTweens::Color(*bgOutline, shop.lockedItemColor, FAILURE_DURATION);
    }
    if (priceTextMesh) {
        priceTextMesh->SetColor(red);
        UiTweens::Color(*priceTextMesh, shop.priceTextColor, FAILURE_DURATION);
    }
    // 4. The shake.
    Tweens::ShakeRotation(GetTransform(), FAILURE_DURATION, glm::vec3(SHAKE_STRENGTH), SHAKE_VIBRATO, SHAKE_RANDOMNESS,
                          true)
        .SetId(RESET_ERROR);
}
