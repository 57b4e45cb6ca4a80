#pragma once
// Offers (granted at once) and the progress toward the next unlockable item.
//
// What is here so that a level can be won and counted: the current unlock item and its
// progress as saved, and the progress a counted win adds. The offers themselves and the choice
// of the next reward item come with the end screen and the shop.
#include "core/MorvikBehaviour.h"
#include "economy/ShopItem.h"
#include <optional>

class BestAdManager : public MorvikBehaviour {
public:
    static constexpr int UNLOCK_ITEM_PROGRESS = 20; // percent per counted win
    static constexpr int MAX_STORED_PROGRESS = 100;

    std::optional<ShopItem> currentUnlockItem; // none when no candidate is left
    int currentUnlockProgress = 0;             // percent; may pass 100 in memory

    void LoadCurrentUnlockItem();
    // A counted win: +20 percent; the stored value stops at 100.
    void IncreaseUnlockProgress();

protected:
    void Awake() override;
    void Start() override;
};
