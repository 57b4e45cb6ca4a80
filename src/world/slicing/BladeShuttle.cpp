/*
 * Update polls until the thief is near enough, then Run starts one endless tween and Update does
 * nothing more. Start has to record the blade's local position first, because the tween's far end
 * is measured from it.
 */
#include "world/slicing/BladeShuttle.h"

#include "platform/core/GameError.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"

void BladeShuttle::VisitFields(FieldVisitor& v) {
    v("blade", blade);
    v("travel", travel);
    v("seconds", seconds);
    v("wakeDistance", wakeDistance);
}

void BladeShuttle::Validate() const {
    if (!(seconds > 0)) throw InvalidDataError("BladeShuttle.seconds must be above 0");
}

void BladeShuttle::Start() {
    startPosition = blade->GetTransform().GetLocalPosition();
}

void BladeShuttle::Update() {
    if (isRunning) return;
    if (!thief) {
        // Repeated each frame until a tagged object exists, then kept.
        GameObject* found = GetScene().FindWithTag(PLAYER_TAG);
        if (!found) return;
        thief = Ref<GameObject>(*found);
    }
    const float trackZ = GetTransform().GetPosition().z;
    // A track at z 50 with wakeDistance 20 wakes at z 30.
    if (thief->GetTransform().GetPosition().z >= trackZ - wakeDistance) Run();
}

void BladeShuttle::Run() {
    isRunning = true;
    Ref<GameObject> moving = blade;
    Tweens::LocalMove(blade->GetTransform(), startPosition + travel, seconds)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .OnStepComplete([moving] {
            // The callback holds its own reference and skips the turn once the blade is gone.
            if (GameObject* b = moving.TryGet()) b->GetTransform().Rotate({0, TURN_DEGREES, 0});
        });
}
