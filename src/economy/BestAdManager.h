#pragma once
// Offers and the progress toward the next reward item.
//
// Offers are switched off in this game: nothing is shown, every request is granted within the
// call that made it, and the completion goes to the level's flow, which ends the level. The
// reward item is the first locked coin item of the catalogue; every counted win brings it 20
// percent closer.
#include "core/MorvikBehaviour.h"
#include "economy/RewardedContext.h"
#include "economy/ShopItem.h"
#include <optional>

class BestAdManager : public MorvikBehaviour {
public:
    static constexpr bool IS_ADS_ACTIVE = false;
    static constexpr int INTERSTITIAL_INTERVAL = 1;
    static constexpr int UNLOCK_ITEM_PROGRESS = 20; // percent per counted win
    static constexpr int MAX_STORED_PROGRESS = 100;

    std::optional<ShopItem> currentShopItem;   // the shop item a ShopUnlock offer grants
    std::optional<ShopItem> currentUnlockItem; // none when no candidate is left
    int currentUnlockProgress = 0;             // percent; may pass 100 in memory
    RewardedContext currentRewardedContext = RewardedContext::None;
    int lastRewardedLevel = -1;
    int currentInterstitialCounter = 0;
    bool isCurrentLevelWin = false;

    void ShowRewardedWith(RewardedContext context, bool isWin);
    void RewardedCompleted();
    void LevelCompleted(bool isWin);
    void InterstitialCompleted();
    bool IsRewardedReady() const { return false; }
    bool IsInterstitialReady() const { return false; }

    void LoadCurrentUnlockItem();
    // The first locked coin item, hats before skins, that is not the current one.
    void IterateCurrentUnlockItem(bool resetProgress);
    void LoseCurrentUnlockItem() { IterateCurrentUnlockItem(true); }
    // A counted win: +20 percent; the stored value stops at 100.
    void IncreaseUnlockProgress();

protected:
    void Awake() override;
    void Start() override;

private:
    // The session controller, which holds the level's flow and its coins.
    GameplayManager& Session() const;
    // The coins a MultiplyCoin grant adds on top of the level's, already saved.
    int MultipliedExtraCoins(float chosenMultiplier) const;
};
