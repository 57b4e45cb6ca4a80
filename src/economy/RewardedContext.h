#pragma once
// What a rewarded offer was requested for; it decides what the offer grants and how the UI
// ends the level once the offer has completed.
enum class RewardedContext { None = 0, ShopUnlock = 1, ClaimItem = 2, MultiplyCoin = 3, LoseBenefit = 4 };
