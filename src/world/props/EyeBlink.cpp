/*
 * Keeps an endless chain going: each Blink starts the eye tweens, then books the next Blink.
 */
#include "world/props/EyeBlink.h"

#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"

void EyeBlink::VisitFields(FieldVisitor& v) {
    v("eye1", eye1);
    v("eye2", eye2);
}

void EyeBlink::Start() {
    calls.After(FIRST_BLINK_DELAY, [this] { Blink(); });
}

void EyeBlink::Blink() {
    for (const Ref<GameObject>& eye : {eye1, eye2})
        Tweens::ScaleY(eye->GetTransform(), CLOSED_SCALE_Y, CLOSE_SECONDS).SetLoops(2, LoopType::Yoyo);
    // The smallest gap, 1 s, outlasts the 0.4 s blink, so tweens of two blinks never overlap.
    const int gap = GetScene().GetRandom().Range(MIN_GAP_SECONDS, MAX_GAP_SECONDS + 1);
    calls.After(static_cast<float>(gap), [this] { Blink(); });
}
