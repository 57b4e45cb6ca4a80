/*
 * Drives a ring through two kinds of tween: one on its transform's scale, one on the arc value of
 * its material. Start takes the material and leaves the ring inactive at scale zero, so it must
 * run before a sweep. A sweep then ends by itself, hiding the ring at once, or through
 * EndProgress, which shrinks it first.
 */
#include "player/ProgressController.h"

#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"

void ProgressController::VisitFields(FieldVisitor& v) {
    v("spriteRenderer", spriteRenderer);
}

void ProgressController::Start() {
    GetTransform().SetLocalScale(glm::vec3(0.0f));
    fillMaterial = spriteRenderer->GetMaterial();
    GetGameObject().SetActive(false);
}

void ProgressController::StartProgress(float duration, float from, float to, Action doWhenAllFinish,
                                       Action doWhenEveryRepeatFinish, int repeatTimes) {
    Transform& ring = GetTransform();
    GetGameObject().SetActive(true);
    Tweens::Scale(ring, SHOWN_SCALE, POP_SECONDS).SetEase(Ease::OutBounce);

    std::shared_ptr<Material> material = fillMaterial;
    Ref<GameObject> self(GetGameObject());
    // From 360 to 0 over 2 seconds with 3 repeats takes 6 seconds, each repeat starting again at
    // 360.
    Tween sweep = Tweens::MaterialFloat(material, ARC_PROPERTY, to, duration)
                      .From(from)
                      .SetEase(Ease::Linear)
                      .SetLoops(repeatTimes, LoopType::Restart);
    if (doWhenEveryRepeatFinish) sweep.OnStepComplete(std::move(doWhenEveryRepeatFinish));
    // The caller's action runs first, while the ring is still active; the reset follows it. The
    // lambda shares ownership of the material but holds the object by Ref, checked before use.
    sweep.OnComplete([doWhenAllFinish = std::move(doWhenAllFinish), material, self] {
        if (doWhenAllFinish) doWhenAllFinish();
        // Hidden at once, back at rest.
        material->SetFloat(ARC_PROPERTY, RESTING_ARC);
        if (GameObject* o = self.TryGet()) {
            Tweens::Kill(o->GetTransform());
            o->GetTransform().SetLocalScale(glm::vec3(0.0f));
            o->SetActive(false);
        }
    });
}

void ProgressController::EndProgress() {
    if (!GetGameObject().IsActiveSelf()) return;
    // The sweep is stopped before the arc is reset, or its next step would overwrite the resting
    // value.
    Tweens::Kill(fillMaterial);
    fillMaterial->SetFloat(ARC_PROPERTY, RESTING_ARC);
    Transform& ring = GetTransform();
    Tweens::Kill(ring);
    Ref<GameObject> self(GetGameObject());
    Tweens::Scale(ring, 0.0f, HIDE_SECONDS).OnComplete([self] {
        if (GameObject* o = self.TryGet()) o->SetActive(false);
    });
}
