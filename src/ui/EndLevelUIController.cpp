#include "ui/EndLevelUIController.h"

#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/GameplayManager.h"
#include "core/TransformExtensions.h"
#include "economy/BestAdManager.h"
#include "platform/core/GameError.h"
#include "platform/core/NumberFormat.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "ui/GUIManager.h"
#include <algorithm>
#include <cmath>

namespace {
std::string Amount(float value) {
    return NumberFormat::Grouped(value, 0);
}
// Whole seconds, rounded up: "10" at the start, "1" in the last second.
std::string CountdownText(float secondsLeft) {
    return NumberFormat::Plain(static_cast<int>(std::ceil(std::max(0.0f, secondsLeft) - 1e-4f)));
}
std::string Multiplier(float value) {
    return "x" + TransformExtensions::FormattedText(value, 1);
}

void Show(const Ref<GameObject>& object, bool value) {
    if (GameObject* o = object.TryGet()) o->SetActive(value);
}
// The whole button a label group hangs below.
void ShowButtonOf(const Ref<GameObject>& group, bool value) {
    if (GameObject* o = group.TryGet())
        if (Transform* button = o->GetTransform().GetParent()) button->GetGameObject().SetActive(value);
}
// The first label below a group, centred once no video icon stands beside it.
void CentreFirstLabel(const Ref<GameObject>& group) {
    if (GameObject* o = group.TryGet())
        if (Text* label = o->GetComponentInChildren<Text>(true))
            label->GetGameObject().GetTransform().SetLocalPosition(glm::vec3(0.0f));
}
} // namespace

void EndLevelUIController::VisitFields(FieldVisitor& v) {
    v("sliderGreen", sliderGreen);
    v("sliderYellow", sliderYellow);
    v("sliderRed", sliderRed);
    v("sliderArrow", sliderArrow);
    v("titleText", titleText);
    v("winRewardedButtonText", winRewardedButtonText);
    v("winInterstitialButtonText", winInterstitialButtonText);
    v("winInterstitialMultipText", winInterstitialMultipText);
    v("loseRewardedButtonText", loseRewardedButtonText);
    v("loseInterstitialButtonText", loseInterstitialButtonText);
    v("greenMultiplierText", greenMultiplierText);
    v("yellowMultiplierText1", yellowMultiplierText1);
    v("yellowMultiplierText2", yellowMultiplierText2);
    v("redMultiplierText1", redMultiplierText1);
    v("redMultiplierText2", redMultiplierText2);
    v("winFx", winFx);
    v("loseFx", loseFx);
    v("fillingRewardParent", fillingRewardParent);
    v("multiplierSliderParent", multiplierSliderParent);
    v("winRewardedButtonParent", winRewardedButtonParent);
    v("winInterstitialButtonParent", winInterstitialButtonParent);
    v("loseRewardedButtonParent", loseRewardedButtonParent);
    v("loseInterstitialButtonParent", loseInterstitialButtonParent);
    v("fillRewardedButtonParent", fillRewardedButtonParent);
    v("fillInterstitialButtonParent", fillInterstitialButtonParent);
    v("footerParent", footerParent);
    v("fxRewardedButton", fxRewardedButton);
    v("loseRewardedButtonDecaySlider", loseRewardedButtonDecaySlider);
    v("loseCountdownText", loseCountdownText);
    v("fillRewardedButtonDecaySlider", fillRewardedButtonDecaySlider);
    v("shadowDimBg", shadowDimBg);
    v("UIContainer", UIContainer);
    v("rewardedVideoIcon", rewardedVideoIcon);
    v("rewardedButton", rewardedButton);
    v("interstitialButton", interstitialButton);
    v("buttonDecayDuration", buttonDecayDuration);
}

void EndLevelUIController::Awake() {
    LoadManagers();
}

bool EndLevelUIController::IsBetween(float value, float bound1, float bound2) {
    return value >= std::min(bound1, bound2) && value <= std::max(bound1, bound2);
}

void EndLevelUIController::SetAlpha(Image& image, float alpha) {
    glm::vec4 c = image.GetColor();
    c.a = alpha;
    image.SetColor(c);
}

void EndLevelUIController::SetAlpha(Text& text, float alpha) {
    glm::vec4 c = text.GetColor();
    c.a = alpha;
    text.SetColor(c);
}

Transform& EndLevelUIController::RewardedButtonBody() const {
    Transform* body = loseRewardedButtonParent->GetTransform().GetParent();
    if (!body) throw NullReferenceError("the rewarded button's labels hang below no button");
    return *body;
}

void EndLevelUIController::InitEndLevelUI(EndScreen screenType, int setLevelCollectedAmount,
                                          float setLevelMultiplierAmount, const std::string& optionalRewardedLoseText,
                                          const std::string& optionalInterstitialLoseText, bool setUsingRewardSlider,
                                          bool setUsingFillObject, float setFillPercentStart, float setFillPercentEnd,
                                          std::optional<ShopItem> setFillObject) {
    InitEndLevelUI(screenType, LevelOutcome{setLevelCollectedAmount, setLevelMultiplierAmount, optionalRewardedLoseText,
                                            optionalInterstitialLoseText, setUsingRewardSlider, setUsingFillObject,
                                            setFillPercentStart, setFillPercentEnd, std::move(setFillObject)});
}

void EndLevelUIController::InitEndLevelUI(EndScreen screenType, const LevelOutcome& openWith) {
    // 1-3. Kept as passed; the reward-item fill stays hidden whatever they say.
    LoadManagers();
    activeScreen = screenType;
    outcome = openWith;
    levelCollectedAmount = static_cast<float>(outcome.collectedCoinAmount);
    const float multiplier = outcome.multiplierAmount;

    // 4. No video icons: captions centred, the interstitial button gone for good.
    if (GameObject* group = winRewardedButtonParent.TryGet())
        group->GetTransform().SetLocalPosition(glm::vec3(-65, 0, 0));
    CentreFirstLabel(loseRewardedButtonParent);
    CentreFirstLabel(fillRewardedButtonParent);
    if (Button* b = interstitialButton.TryGet()) b->GetGameObject().SetActive(false);
    for (const Ref<GameObject>& icon : rewardedVideoIcon)
        Show(icon, false);

    // 5. The backdrop darkens first; the screen itself follows.
    // A template without a backdrop has no screen to show (a bare one in the UI's own tests).
    Image* backdrop = shadowDimBg.TryGet();
    if (!backdrop) return;
    Image& dim = *backdrop;
    SetAlpha(dim, 0);
    UiTweens::Fade(dim, DimAlpha, DimDuration).OnComplete([this, multiplier] {
        if (activeScreen == EndScreen::Success) {
            levelMultiplierAmount = multiplier;
            InitSuccessScreen();
        } else {
            InitFailScreen();
        }
    });
}

void EndLevelUIController::HideFillAndSlider() {
    ShowButtonOf(fillRewardedButtonParent, false);
    ShowButtonOf(fillInterstitialButtonParent, false);
    Show(fillingRewardParent, false);
    Show(multiplierSliderParent, false);
}

void EndLevelUIController::PulseRewardedButton() {
    Tweens::Scale(RewardedButtonBody(), glm::vec3(1.0f), PulseDuration)
        .From(glm::vec3(PulseFromScale))
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
    if (GameObject* glow = fxRewardedButton.TryGet())
        Tweens::Scale(glow->GetTransform(), glm::vec3(2.25f, 1.15f, 1.0f), PulseDuration)
            .From(glm::vec3(1.5f, 0.75f, 1.0f))
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
}

void EndLevelUIController::InitSuccessScreen() {
    // 1-2. Title and footer enter.
    Show(UIContainer, true);
    Text& title = *titleText;
    title.SetText(SUCCESS_TITLE);
    SetAlpha(title, 0);
    UiTweens::Fade(title, 1, TitleFadeDuration);
    Tweens::Scale(footerParent->GetTransform(), glm::vec3(1.0f), FooterDuration)
        .From(glm::vec3(0.0f))
        .SetDelay(SuccessFooterDelay)
        .SetEase(Ease::OutBounce);

    // 3. The level's coins, and what the plain multiplier would make of them.
    winRewardedButtonText->SetText(Amount(levelCollectedAmount));
    winInterstitialButtonText->SetText(Amount(levelCollectedAmount * levelMultiplierAmount));
    winInterstitialMultipText->SetText(Multiplier(levelMultiplierAmount));

    // 4-6. Only the success form's parts show.
    HideFillAndSlider();
    PulseRewardedButton();
    Show(loseFx, false);
    Show(loseRewardedButtonParent, false);
    Show(loseInterstitialButtonParent, false);
    Show(winFx, true);
    Show(winRewardedButtonParent, true);
    Show(winInterstitialButtonParent, true);

    // 7. The slider, unless a full reward fill would take its place.
    if (outcome.usingRewardSlider && outcome.fillPercentEnd < 1) InitRewardSlider();
}

void EndLevelUIController::InitFailScreen() {
    // 1-3. Title and footer enter, the footer a little higher than on success.
    Show(UIContainer, true);
    Text& title = *titleText;
    title.SetText(FAIL_TITLE);
    SetAlpha(title, 0);
    UiTweens::Fade(title, 1, TitleFadeDuration);
    Transform& footer = footerParent->GetTransform();
    Tweens::Scale(footer, glm::vec3(1.0f), FooterDuration)
        .From(glm::vec3(0.0f))
        .SetDelay(FailFooterDelay)
        .SetEase(Ease::OutBounce);
    Tweens::LocalMoveY(footer, footer.GetLocalPosition().y + FailFooterRise, 0);

    // 4. Both captions read the retry text.
    loseRewardedButtonText->SetText(outcome.interstitialLoseText);
    loseInterstitialButtonText->SetText(outcome.interstitialLoseText);

    // 5-6. Only the fail form's parts show.
    HideFillAndSlider();
    PulseRewardedButton();
    Show(loseFx, true);
    Show(loseRewardedButtonParent, true);
    Show(loseInterstitialButtonParent, true);
    Show(winFx, false);
    Show(winRewardedButtonParent, false);
    Show(winInterstitialButtonParent, false);

    // 7. The countdown presses the button when it runs out; the seconds left read above it.
    Text* countdown = loseCountdownText.TryGet();
    if (countdown) countdown->SetText(CountdownText(buttonDecayDuration));
    if (Slider* bar = loseRewardedButtonDecaySlider.TryGet()) {
        Tween decay = UiTweens::Value(*bar, 0, buttonDecayDuration).SetEase(Ease::Linear).OnComplete([this] {
            RewardedButtonOnClick();
        });
        if (countdown) {
            const float total = buttonDecayDuration;
            decay.OnUpdate([decay, countdown, total] { countdown->SetText(CountdownText(total - decay.Elapsed())); });
        }
    }
}

void EndLevelUIController::InitRewardSlider() {
    // 1-3. The arrow sweeps from its laid-out spot over the zones and back.
    Show(multiplierSliderParent, true);
    Transform& arrow = sliderArrow->GetGameObject().GetTransform();
    sliderTween = Tweens::LocalPath(arrow, {glm::vec3(0, -45, 0), glm::vec3(-168, -68, 0)}, SweepDuration,
                                    PathType::CatmullRom, ArrowPathResolution)
                      .SetEase(Ease::InOutSine)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnUpdate([this] { SelectZone(sliderTween.ElapsedPercentage(false)); });
    Tweens::LocalRotate(arrow, glm::vec3(0, 0, ArrowTurn), SweepDuration)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
    Tweens::Scale(arrow, glm::vec3(1.0f), SweepDuration / 2)
        .From(glm::vec3(ArrowFromScale))
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);

    // 4. Zone captions, scaled by the level's bonus multiplier.
    greenMultiplierText->SetText(Multiplier(greenMultiplier * levelMultiplierAmount));
    yellowMultiplierText1->SetText(Multiplier(yellowMultiplier * levelMultiplierAmount));
    yellowMultiplierText2->SetText(Multiplier(yellowMultiplier * levelMultiplierAmount));
    redMultiplierText1->SetText(Multiplier(redMultiplier * levelMultiplierAmount));
    redMultiplierText2->SetText(Multiplier(redMultiplier * levelMultiplierAmount));

    // The arrow starts over the red zone: a press before its first update pays red, and the
    // amount on the button says so from the start. Remembering red first keeps this silent.
    rewardSliderActiveArea = sliderRed;
    SelectZone(0);
}

void EndLevelUIController::SelectZone(float elapsedFraction) {
    // 1-2. Time within the sweep, either direction.
    sliderValue = elapsedFraction;
    Image* previous = rewardSliderActiveArea.TryGet();
    float amount = 0;

    // 3-6. Later zones win on a shared bound; both touching zones are dimmed there.
    Image& red = *sliderRed;
    Image& yellow = *sliderYellow;
    Image& green = *sliderGreen;
    const bool onRed = IsBetween(sliderValue, 0, RedEnd) || IsBetween(sliderValue, YellowBackEnd, 1);
    if (onRed) {
        amount = redMultiplier * levelCollectedAmount;
        rewardSliderActiveArea = sliderRed;
    }
    SetAlpha(red, onRed ? ZoneDimAlpha : 1);
    const bool onYellow = IsBetween(sliderValue, RedEnd, YellowEnd) || IsBetween(sliderValue, GreenEnd, YellowBackEnd);
    if (onYellow) {
        amount = yellowMultiplier * levelCollectedAmount;
        rewardSliderActiveArea = sliderYellow;
    }
    SetAlpha(yellow, onYellow ? ZoneDimAlpha : 1);
    const bool onGreen = IsBetween(sliderValue, YellowEnd, GreenEnd);
    if (onGreen) {
        amount = greenMultiplier * levelCollectedAmount;
        rewardSliderActiveArea = sliderGreen;
    }
    SetAlpha(green, onGreen ? ZoneDimAlpha : 1);

    // 7-8. The amount the press would pay, and a bip when the zone changed.
    // Written only when it changes: this runs every frame of the sweep.
    Text& label = *winRewardedButtonText;
    std::string text = Amount(amount * levelMultiplierAmount);
    if (label.GetText() != text) label.SetText(text);
    if (rewardSliderActiveArea.TryGet() != previous && audioManager) audioManager->PlaySfx("Bip", 1);
}

void EndLevelUIController::SetButtonsInteractable(bool value) {
    if (Button* b = rewardedButton.TryGet()) b->SetInteractable(value);
    if (Button* b = interstitialButton.TryGet()) b->SetInteractable(value);
}

void EndLevelUIController::RewardedButtonOnClick() {
    // 1-2. Sound and a press that stays pressed.
    if (audioManager) audioManager->PlaySfx("Button", 1);
    Transform& body = rewardedButton->GetGameObject().GetTransform();
    Tweens::Kill(body);
    const glm::vec3 scale = body.GetLocalScale();
    Tweens::Scale(body, scale * PressScale, PressDuration).From(glm::vec3(scale.x), true).SetEase(Ease::OutBounce);

    // 3. One press per three seconds; a screen gone by then is left alone.
    SetButtonsInteractable(false);
    Ref<Button> rewarded = rewardedButton;
    Ref<Button> interstitial = interstitialButton;
    animManager->CallAfter(
        [rewarded, interstitial] {
            if (!rewarded || !interstitial) return;
            rewarded->SetInteractable(true);
            interstitial->SetInteractable(true);
        },
        ReenableDelay);

    // 4. The countdown cannot press a second time.
    if (Slider* bar = loseRewardedButtonDecaySlider.TryGet()) Tweens::Kill(*bar);
    if (Slider* bar = fillRewardedButtonDecaySlider.TryGet()) Tweens::Kill(*bar);

    BestAdManager& ads = *adManager;
    switch (activeScreen) {
    case EndScreen::Fail:
        // 5. The level is then recorded as lost and replayed.
        ads.ShowRewardedWith(RewardedContext::LoseBenefit, false);
        return;
    case EndScreen::Success:
        // 6. Freeze the arrow on its zone and take that zone's multiplier.
        if (multiplierSliderParent && multiplierSliderParent->IsActiveSelf()) {
            if (Image* zone = rewardSliderActiveArea.TryGet()) {
                Tweens::Kill(*zone);
                SetAlpha(*zone, BlinkFromAlpha);
                UiTweens::Fade(*zone, 1, BlinkDuration).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
                extraMultiplierAmount = zone == sliderRed.TryGet()      ? redMultiplier
                                        : zone == sliderYellow.TryGet() ? yellowMultiplier
                                                                        : greenMultiplier;
                gameplayManager->EndFlow().ChooseMultiplier(extraMultiplierAmount);
            }
            sliderTween = Tween();
            Tweens::Kill(sliderArrow->GetGameObject().GetTransform());
            ads.ShowRewardedWith(RewardedContext::MultiplyCoin, true);
        }
        return;
    }
    // 7.
    throw ArgumentOutOfRangeError("the end screen is neither the success nor the fail screen");
}

void EndLevelUIController::RunMultiplyCoinAnimation() {
    if (extraMultiplierAmount == greenMultiplier && audioManager) audioManager->PlaySfx("GreenWin", 1);
    // The multiplied total less the coins already counted.
    const int amount = static_cast<int>(levelCollectedAmount * (extraMultiplierAmount * levelMultiplierAmount - 1));
    uiManager->AddCollectibleToUI(amount, MultiplyIconSpread, MultiplyIconSpeed, true, true, glm::vec3(0.0f),
                                  std::clamp(amount, 0, MaxMultiplyIcons), false);
}

void EndLevelUIController::EndCurrentLevel() {
    gameplayManager->EndSession();
    uiManager->SetUIState(UIState::MainMenu);
}
