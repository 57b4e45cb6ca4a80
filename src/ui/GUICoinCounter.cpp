// The UI manager's coin counter with its flying coins, the floating amount, the pop text and
// the dim panel.
#include "ui/GUIManager.h"

#include "audio/AudioManager.h"
#include "platform/core/HtmlColor.h"
#include "platform/core/NumberFormat.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/GUIManagerParts.h"
#include <cmath>

namespace {
// A copy of an image element under `parent`, with the same rectangle, local placement and look.
GameObject& CopyImage(Image& source, Transform& parent) {
    Transform& from = source.GetTransform();
    // The copy is a bare new object, so it carries only what is set below: placement, rectangle
    // and image look. Children and other components of the source stay behind.
    GameObject& copy = source.GetScene().CreateObject(source.GetGameObject().name, &parent);
    Transform& to = copy.GetTransform();
    to.SetLocalPosition(from.GetLocalPosition());
    to.SetLocalRotation(from.GetLocalRotation());
    to.SetLocalScale(from.GetLocalScale());
    RectTransform& rect = copy.AddComponent<RectTransform>();
    if (RectTransform* r = source.GetRectTransform()) {
        rect.anchorMin = r->anchorMin;
        rect.anchorMax = r->anchorMax;
        rect.pivot = r->pivot;
        rect.sizeDelta = r->Size();
    }
    Image& image = copy.AddComponent<Image>();
    image.sprite = source.sprite;
    image.color = source.color;
    image.material = source.material;
    image.type = source.type;
    image.preserveAspect = source.preserveAspect;
    image.raycastTarget = false; // a flying coin never hides a button
    return copy;
}

// Zero counts as a gain and reads "+0". A negative total gets no prefix here and relies on the
// number format for its minus.
std::string SignedText(int total) {
    return total >= 0 ? "+" + NumberFormat::Plain(total) : NumberFormat::Plain(total);
}
} // namespace

using gui::Fade;
using gui::FLOATING_TEXT_COMPLETE;
using gui::KILL_POP_TEXT;

// The section's active flag doubles as its "shown" state, so a second call while it is shown
// starts no new fades.
void GUIManager::InitCollectibleSection() {
    GameObject& section = *_collectibleUi;
    if (section.IsActiveSelf()) return;
    section.SetActive(true);
    Fade(*_collectibleUiBg, 1, UiNotSpecificAnimDuration);
    Fade(*_collectibleUiIcon, 1, UiNotSpecificAnimDuration);
    Fade(*_collectibleUiText, 1, UiNotSpecificAnimDuration);
}

void GUIManager::KillCollectibleSection() {
    GameObject& section = *_collectibleUi;
    if (!section.IsActiveSelf()) return;
    Fade(*_collectibleUiBg, 0, UiNotSpecificAnimDuration);
    Fade(*_collectibleUiIcon, 0, UiNotSpecificAnimDuration);
    // The fade outlasts this call, so its end looks the section up through a Ref and does nothing
    // if the object is gone by then.
    Ref<GameObject> sectionRef(&section);
    Fade(*_collectibleUiText, 0, UiNotSpecificAnimDuration).OnComplete([sectionRef] {
        if (GameObject* s = sectionRef.TryGet()) s->SetActive(false);
    });
}

// Writes the total at once, without counting. While the section is inactive the call leaves the
// label as it was.
void GUIManager::UpdateCoinText(int amount) {
    if (!_collectibleUi->IsActiveSelf()) return;
    Text& label = *_collectibleUiText;
    // A running count jumps to its end before the new total is written.
    Tweens::Complete(label);
    label.SetText(NumberFormat::Plain(amount));
}

// The label's own text is the running total: the method reads it back, adds the amount and
// animates to the sum. The icons are decoration that starts alongside, so zero icons still count
// the amount, and a negative amount counts down.
void GUIManager::AddCollectibleToUI(int amountToAdd, float iconSpreadFactor, float animSpeedMultiplier,
                                    bool /*textActive*/, bool centerPlayer, glm::vec3 fromPosition,
                                    int floatingIconAmount, bool skipFirstStep) {
    Text& label = *_collectibleUiText;
    if (label.GetText().empty()) label.SetText("0");

    // 1. Where the coins come from: the player's point on the screen, raised a little.
    glm::vec3 origin = fromPosition;
    if (centerPlayer) {
        // With centerPlayer set, the passed position is ignored. Without a player the coins start
        // from the screen point of the world origin.
        const GameObject* player = _playerTransform.TryGet();
        origin = ScreenPointOf(player ? player->GetTransform().GetPosition() : glm::vec3(0.0f));
    }
    origin.y += CoinOriginRise;

    if (floatingIconAmount >= 1 && audioManager) audioManager->PlaySfx("CoinCollect", 1, false);

    // 2. The counter counts the whole amount, whatever the number of icons.
    Tweens::Complete(label);
    // The running count has to be completed before this read, or the coins it had not yet shown
    // would be lost. With 100 on the label, adding 50 and then 20 mid-count first jumps to 150,
    // then counts from 150 to 170.
    const int from = ParseWhole(label.GetText());
    const int to = from + amountToAdd;
    // The value serves as both delay and duration, so the count starts halfway and ends after
    // AddCollectibleAnimDuration divided by the speed. The speed must not be zero.
    const float countTime = (AddCollectibleAnimDuration / 2) / animSpeedMultiplier;
    Text* counter = &label;
    // Tying the tween to the label is what lets Tweens::Complete(label) find it, both here and in
    // UpdateCoinText.
    Tweens::To([from] { return static_cast<float>(from); },
               [counter](float v) { counter->SetText(NumberFormat::Plain(std::lround(v))); }, static_cast<float>(to),
               countTime)
        .SetDelay(countTime)
        .SetTarget(label);

    // 3. The icons.
    for (int i = 0; i < floatingIconAmount; ++i)
        FlyIcon(origin, iconSpreadFactor, animSpeedMultiplier, skipFirstStep, floatingIconAmount);
}

void GUIManager::FlyIcon(const glm::vec3& origin, float spread, float speed, bool skipFirstStep, int iconCount) {
    Image& icon = *_collectibleUiIcon;
    // The target is read once at launch, so a coin in flight does not follow a counter that moves.
    const glm::vec3 target = icon.GetTransform().GetPosition();
    GameObject& copy = CopyImage(icon, CanvasTransform());
    Transform* t = &copy.GetTransform();
    t->SetPosition(origin);
    // The start scale is relative to the icon's own scale, while the tween below ends at
    // FlyingIconScale whatever that scale was.
    t->SetLocalScale(t->GetLocalScale() * FlyingIconStartScale);

    Random& random = GetScene().GetRandom();
    const float dx = random.Range(-spread, spread);
    const float dy = random.Range(-spread, spread);
    const float flight = random.Range(FlyingIconMinTime, FlyingIconMaxTime) / speed;
    // Each icon draws its own flight time, which staggers the arrivals. A flight of 0.5 s means
    // 0.5 s spreading, 0.05 s pause and 0.5 s flying, 1.05 s in all. With the first step skipped,
    // the spread and the pause are both zero and the flight follows at once.
    const float spreadTime = skipFirstStep ? 0.0f : flight;
    const float pause = skipFirstStep ? 0.0f : flight / 10;

    // First the icon spreads out from the origin, then it flies to the counter.
    Tweens::Scale(*t, FlyingIconScale, spreadTime).SetEase(Ease::Linear);
    Tweens::Move(*t, glm::vec3(origin.x + dx, origin.y + dy, origin.z), spreadTime)
        .SetEase(Ease::Linear)
        .OnComplete([this, t, target, flight, pause, iconCount] {
            Tweens::Move(*t, target, flight).SetEase(Ease::Linear).SetDelay(pause).OnComplete([this, t, iconCount] {
                // A lone icon arrives silently, as the sound at the start of AddCollectibleToUI
                // already covers it. In a larger group each arrival has its own sound.
                if (iconCount > 1 && audioManager) audioManager->PlaySfx("CoinCollect", 1, false);
                CollectibleUpdatedAnim();
                GetScene().Destroy(t->GetGameObject());
            });
        });
}

void GUIManager::CollectibleUpdatedAnim() {
    for (Transform* t : {&_collectibleUiBg->GetTransform(), &_collectibleUiIcon->GetTransform()}) {
        // Coins can land while the last bump is still running. Completing it first makes the scale
        // read next the resting one; otherwise a mid-bump scale would become the new resting size.
        Tweens::Complete(*t);
        const glm::vec3 own = t->GetLocalScale();
        Tweens::Scale(*t, own, CounterBumpDuration).From(glm::vec3(CounterBumpScale));
    }
}

// --- floating amount --------------------------------------------------------------------------

void GUIManager::AddFloatingText(float amountToAdd, float textAnimDuration, glm::vec3 textStartPos) {
    Text& label = ChildComponent<Text>(*_collectibleUi, "CollectedAmountText");
    Transform& t = label.GetTransform();
    int total = 0;
    // The first call places the text and starts its rise; later calls, until the outro has ended,
    // only bump it, add to it and restart its lifetime.
    if (!_floatingTextOnGoing) {
        timedCalls.Invoke(FLOATING_TEXT_COMPLETE, FloatingTextLife);
        Tweens::Complete(t);
        Tweens::Complete(label);
        Tweens::Scale(t, t.GetLocalScale(), CounterBumpDuration).From(glm::vec3(FloatingTextBumpScale));
        glm::vec3 p = ScreenPointOf(textStartPos);
        p.x += FloatingTextOffsetX;
        // Only x and y come from the screen point; the label keeps its own depth.
        t.SetPosition(glm::vec3(p.x, p.y, t.GetPosition().z));
        Sequence intro = Tweens::NewSequence();
        intro.Append(Tweens::MoveY(t, p.y + FloatingTextRise, textAnimDuration));
        intro.Join(Fade(label, 1, textAnimDuration));
        intro.SetId("FloatIntro");
        _floatingTextOnGoing = true;
        total = static_cast<int>(std::lround(amountToAdd));
    } else {
        // The amount grows and the text stays 1.75 s after this latest call.
        timedCalls.CancelInvoke(FLOATING_TEXT_COMPLETE);
        timedCalls.Invoke(FLOATING_TEXT_COMPLETE, FloatingTextLife);
        Tweens::Complete(t);
        Tweens::Complete(label);
        Tweens::Scale(t, t.GetLocalScale(), CounterBumpDuration).From(glm::vec3(FloatingTextBumpScale));
        // The running amount lives only in the label. If it shows "+5" and 2.6 is added, 7.6
        // rounds to 8 and the text becomes "+8".
        total = static_cast<int>(std::lround(static_cast<float>(ParseWhole(label.GetText())) + amountToAdd));
    }
    label.SetText(SignedText(total));
}

void GUIManager::FloatingTextComplete() {
    Text& label = ChildComponent<Text>(*_collectibleUi, "CollectedAmountText");
    Transform& t = label.GetTransform();
    Sequence outro = Tweens::NewSequence();
    outro.Append(Fade(label, 0, FloatingTextOutroDuration));
    outro.Join(Tweens::MoveY(t, t.GetPosition().y + FloatingTextRise, FloatingTextOutroDuration));
    outro.SetId("FloatOutro");
    // The flag falls when the outro ends, not when it starts, and only then does a call place the
    // text afresh.
    outro.OnComplete([this] { _floatingTextOnGoing = false; });
}

// --- pop text ---------------------------------------------------------------------------------

void GUIManager::PopText(const std::optional<std::string>& popText, bool repeatAnim, const std::string& textColor) {
    Text& label = *popupText;
    Transform& t = label.GetTransform();
    // Only an absent text draws a random success text; an empty string is shown as given.
    const std::string text =
        popText
            ? *popText
            : SuccessTexts[static_cast<size_t>(GetScene().GetRandom().Range(0, static_cast<int>(SuccessTexts.size())))];

    glm::vec4 colour;
    HtmlColor::TryParse(textColor, colour);
    // SetColor also replaces the alpha, so the present one is kept for the case where the text is
    // already showing.
    const float alpha = label.GetAlpha();
    label.SetColor(colour);
    label.SetText(text);

    if (repeatAnim) {
        // A fixed show of its own: in, a hold, out.
        Tweens::Kill(PopTextSeqId);
        label.SetAlpha(0);
        Sequence show = Tweens::NewSequence();
        show.Append(
            Tweens::Scale(t, 1.0f, PopTextInDuration).From(glm::vec3(PopTextStartScale)).SetEase(Ease::InOutCubic));
        show.Join(Fade(label, 1, PopTextInDuration).SetEase(Ease::InOutCubic));
        // A fade from 1 to 1 changes nothing visible; it only fills the hold time.
        show.Append(Fade(label, 1, PopTextHoldDuration));
        show.SetId(PopTextSeqId);
        // The sequence ends with the label, so its closing never reaches a label that is gone.
        show.SetTarget(label);
        Text* shown = &label;
        show.OnComplete([shown] {
            Fade(*shown, 0, PopTextOutDuration);
            Tweens::Scale(shown->GetTransform(), 0.0f, PopTextOutDuration);
        });
        return;
    }

    if (!_popTextOnGoing) {
        label.SetAlpha(0);
        Tweens::Scale(t, 1.0f, PopTextInDuration).From(glm::vec3(PopTextStartScale)).SetEase(Ease::InOutCubic);
        Fade(label, 1, PopTextInDuration).SetEase(Ease::InOutCubic);
        _popTextOnGoing = true;
    } else {
        // Already showing: it keeps its look and only stays longer.
        label.SetAlpha(alpha);
    }
    // Cancelling before scheduling leaves one pending closing, so the text stays for
    // _popTextDuration after the latest call.
    timedCalls.CancelInvoke(KILL_POP_TEXT);
    timedCalls.Invoke(KILL_POP_TEXT, _popTextDuration);
}

// Clears the flag as the fade-out begins, so a PopText call during it plays the entrance again.
void GUIManager::KillPopText() {
    Text& label = *popupText;
    Fade(label, 0, PopTextOutDuration);
    Tweens::Scale(label.GetTransform(), 0.0f, PopTextOutDuration);
    _popTextOnGoing = false;
}

// --- dim panel --------------------------------------------------------------------------------

GUIManager::Action GUIManager::DoDimBg(Action doOnComplete) {
    GameObject& panel = *_dimBgPanel;
    // The callback runs only for the call that opens the panel, once its fade has ended. The
    // returned Action is empty on either path.
    if (panel.IsActiveSelf()) return {};
    panel.SetActive(true);
    Image* image = panel.GetComponent<Image>();
    if (!image) throw NullReferenceError("\"" + panel.name + "\" has no Image");
    Fade(*image, DimAmount, DimDuration).OnComplete([doOnComplete] {
        if (doOnComplete) doOnComplete();
    });
    return {};
}

void GUIManager::KillDimBg() {
    GameObject& panel = *_dimBgPanel;
    if (!panel.IsActiveSelf()) return;
    Image* image = panel.GetComponent<Image>();
    if (!image) throw NullReferenceError("\"" + panel.name + "\" has no Image");
    // The panel is switched off only after the fade, since an inactive panel would vanish at once.
    Ref<GameObject> panelRef(&panel);
    Fade(*image, 0, DimDuration).OnComplete([panelRef] {
        if (GameObject* p = panelRef.TryGet()) p->SetActive(false);
    });
}
