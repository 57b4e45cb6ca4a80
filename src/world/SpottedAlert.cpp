/*
 * Runs the alert as three independent effects from one call: sound, marker and cone flash. Each is
 * skipped when the object it needs is absent, so a partly wired cop still shows the others. Tweens
 * only animate: without a tween engine the marker simply stays up, and the flash is steady until
 * its timed destruction.
 */
#include "world/SpottedAlert.h"

#include "audio/AudioManager.h"
#include "core/RootManager.h"
#include "platform/core/GameError.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"

void SpottedAlert::VisitFields(FieldVisitor& v) {
    v("marker", marker);
    v("cone", cone);
    v("flashMaterial", flashMaterial);
    v("flashSeconds", flashSeconds);
    v("flashBlinks", flashBlinks);
    v("markerSeconds", markerSeconds);
}

void SpottedAlert::Validate() const {
    // Negating the comparison rejects NaN as well as zero and negative values.
    if (!(flashSeconds > 0)) throw InvalidDataError("flashSeconds must be above 0");
    if (flashBlinks < 1) throw InvalidDataError("flashBlinks must be at least 1");
    if (!(markerSeconds > 0)) throw InvalidDataError("markerSeconds must be above 0");
}

void SpottedAlert::Start() {
    if (GameObject* m = marker.TryGet()) m->SetActive(false);
}

void SpottedAlert::Spot() {
    if (AudioManager* audio = RootManager::audioManager) audio->PlaySfx(WHISTLE, 1, false, 0.5f);
    PopMarker();
    FlashCone();
}

void SpottedAlert::PopMarker() {
    GameObject* m = marker.TryGet();
    if (!m) return;
    m->SetActive(true);
    if (!TweenEngine::Of(GetScene())) return; // a scene without tweens shows it still
    Transform& t = m->GetTransform();
    Tweens::Kill(t);
    const glm::vec3 size = t.GetLocalScale().x > 0 ? t.GetLocalScale() : glm::vec3(1.0f);
    Ref<GameObject> shown(*m);
    // With the defaults the marker is up for 0.25 + 1.2 + 0.15 = 1.6 s.
    const float hold = markerSeconds;
    // It pops up, stays a moment, and shrinks away.
    Tweens::Scale(t, size, MARKER_POP_SECONDS)
        .From(glm::vec3(0.0f))
        .SetEase(Ease::OutBack)
        .OnComplete([shown, size, hold] {
            // The marker may be destroyed during the pop, so the reference is resolved again in
            // each callback.
            GameObject* o = shown.TryGet();
            if (!o) return;
            Tweens::Scale(o->GetTransform(), 0.0f, MARKER_HIDE_SECONDS)
                .SetDelay(hold)
                .SetEase(Ease::InBack)
                .OnComplete([shown, size] {
                    if (GameObject* g = shown.TryGet()) {
                        g->SetActive(false);
                        // The hiding tween ends at scale 0; the next PopMarker reads its target
                        // size from here.
                        g->GetTransform().SetLocalScale(size);
                    }
                });
        });
}

void SpottedAlert::FlashCone() {
    MeshRenderer* fan = cone.TryGet();
    // The fan must still be displayed, so Spot has to run before the cone is switched off.
    if (!fan || !fan->mesh || !flashMaterial || !fan->GetGameObject().IsActiveInHierarchy()) return;
    // A copy of the fan as it was last drawn, beside the cone's display so that it moves with the cop.
    GameObject& flash = GetScene().CreateObject("SpotFlash", fan->GetTransform().GetParent());
    flash.GetTransform().SetLocalPosition(fan->GetTransform().GetLocalPosition());
    flash.GetTransform().SetLocalRotation(fan->GetTransform().GetLocalRotation());
    flash.GetTransform().SetLocalScale(fan->GetTransform().GetLocalScale());
    MeshRenderer& copy = flash.AddComponent<MeshRenderer>();
    copy.mesh = fan->mesh;
    copy.castShadows = false;
    copy.receiveShadows = false;
    copy.SetSharedMaterial(flashMaterial);
    GetScene().Destroy(flash, flashSeconds);
    if (!TweenEngine::Of(GetScene())) return; // a scene without tweens shows it steady
    const std::shared_ptr<Material> own = copy.GetMaterial();
    // Each blink is a fade out and back, hence two loops: 0.5 s with 3 blinks gives 6 loops of
    // about 0.083 s, ending with the object's destruction.
    const float blink = flashSeconds / static_cast<float>(flashBlinks * 2);
    Tweens::Fade(own, 0.0f, blink).SetEase(Ease::Linear).SetLoops(flashBlinks * 2, LoopType::Yoyo);
}
