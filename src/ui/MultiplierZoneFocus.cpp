/*
 * Compares the end screen's active zone with the zone last grown on each late update, and starts
 * tweens only when the two differ.
 */
#include "ui/MultiplierZoneFocus.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "ui/EndLevelUIController.h"

void MultiplierZoneFocus::Start() {
    // With no end screen above this object, LateUpdate does nothing.
    screen = GetGameObject().GetComponentInParent<EndLevelUIController>();
}

void MultiplierZoneFocus::LateUpdate() {
    if (!screen) return;
    Image* active = screen->rewardSliderActiveArea.TryGet();
    Image* before = focused.TryGet();
    if (active == before) return;
    // A zone left before its growth ended must not finish growing after it shrank back.
    if (before) {
        Tweens::Kill(before->GetTransform());
        Tweens::Scale(before->GetTransform(), 1.0f, ShrinkDuration).SetEase(Ease::OutQuad);
    }
    focused = screen->rewardSliderActiveArea;
    // With no active zone, the old one shrinks and nothing grows.
    if (active) {
        // Stops a shrink still running on a zone entered again.
        Tweens::Kill(active->GetTransform());
        Tweens::Scale(active->GetTransform(), FocusScale, GrowDuration).SetEase(Ease::OutBack);
    }
}
