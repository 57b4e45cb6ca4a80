#include "player/CharInteractor.h"

#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/GameplayManager.h"
#include "core/TransformExtensions.h"
#include "platform/core/NumberFormat.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "player/CharAnimator.h"
#include "player/CharMovement.h"
#include "player/ProgressController.h"
#include "world/Bot.h"
#include "world/PeopleController.h"
#include "world/props/Knockdown.h"
#include <nlohmann/json.hpp>

namespace {
// Plays an effect unless it is gone by then.
void PlayLater(AnimationManager& manager, Ref<ParticleSystem> effect, float delay) {
    manager.CallAfter(
        [effect] {
            if (ParticleSystem* p = effect.TryGet()) p->Play();
        },
        delay);
}
} // namespace

void CharInteractor::VisitFields(FieldVisitor& v) {
    v("progressCircle", progressCircle);
    v("backpack", backpack);
    v("area", area);
    v("handVfxR", handVfxR);
    v("handVfxL", handVfxL);
    v("hitVfx", hitVfx);
}

void CharInteractor::Start() {
    animator = Ref<CharAnimator>(GetGameObject().GetComponent<CharAnimator>());
    movement = Ref<CharMovement>(GetGameObject().GetComponent<CharMovement>());
    // The character kit builds the thief's backpack when he wakes up, after the template's
    // references were bound, so a template without one means the kit's part of that name.
    if (!backpack) backpack = Ref<GameObject>(TransformExtensions::FindObjectWithName(GetGameObject(), BACKPACK_PART));
    backpackRenderer = Ref<SkinnedMeshRenderer>(backpack->GetComponentInChildren<SkinnedMeshRenderer>(true));
    LoadManagers();
}

void CharInteractor::OnTriggerEnter(Collider& other) {
    GameObject& object = other.GetGameObject();
    if (activeTriggerObject == &object) return;
    // Before the start, during the win run and once dead he touches nothing that counts; the
    // finish line keeps its own check.
    if (!gameplayManager->InPlay() && !object.CompareTag("FinishLine")) return;
    if (object.CompareTag("Oil"))
        movement->StartSlow();
    else if (object.CompareTag("FinishLine"))
        gameplayManager->RunWinStage();
    else if (object.CompareTag("Bot"))
        StealFrom(object);
    activeTriggerObject = Ref<GameObject>(object);
}

void CharInteractor::OnTriggerExit(Collider& other) {
    GameObject& object = other.GetGameObject();
    if (activeTriggerObject == &object) activeTriggerObject.Reset();
    if (object.CompareTag("Oil")) {
        Ref<CharMovement> mover = movement;
        animManager->CallAfter(
            [mover] {
                if (CharMovement* m = mover.TryGet()) m->StopSlow();
            },
            MUD_LINGER_SECONDS);
    }
}

void CharInteractor::OnCollisionEnter(const Collision& collision) {
    GameObject& object = collision.gameObject;
    if (activeCollisionObject == &object) return;
    if (!gameplayManager->InPlay()) return;
    if (object.CompareTag("Trap")) {
        gameplayManager->Die(DeathCause::Trap);
    } else if (object.CompareTag("Barrier")) {
        // A barrier trips him once.
        object.tag = "Untagged";
        // and falls over, so that it cannot hold him once the stumble is over.
        if (Knockdown* prop = object.GetComponentInParent<Knockdown>()) prop->KnockOver(GetTransform().GetPosition());
        hitVfx->Play();
        audioManager->PlaySfx("Hit", 1, false, 0.5f);
        movement->Stumble();
    } else if (object.CompareTag("Bot")) {
        Bot* bot = object.GetComponentInParent<Bot>();
        if (!bot) throw NullReferenceError("\"" + object.name + "\" is tagged Bot but has no Bot");
        // A pedestrian is bumped once; later contacts with it are not even remembered.
        if (bot->gotHit) return;
        Bump(object);
    }
    activeCollisionObject = Ref<GameObject>(object);
}

void CharInteractor::OnCollisionExit(const Collision& collision) {
    if (activeCollisionObject == &collision.gameObject) activeCollisionObject.Reset();
}

void CharInteractor::Bump(GameObject& botObject) {
    Bot* bot = botObject.GetComponentInParent<Bot>();
    bot->gotHit = true;
    bot->animator->SetAnimation(AnimationType::Stumble, -1, true, false, false, 0);
    hitVfx->Play();
    audioManager->PlaySfx("Hit", 1, false, 0.5f);
    AudioManager* audio = audioManager;
    animManager->CallAfter([audio] { audio->PlaySfx("Ouch", 1, false, 0.5f); }, OUCH_DELAY);
    movement->Stumble();
}

void CharInteractor::StealFrom(GameObject& botObject) {
    // 1. Once per pedestrian, and never one he bumped.
    Bot* bot = botObject.GetComponentInParent<Bot>();
    if (!bot) throw NullReferenceError("\"" + botObject.name + "\" is tagged Bot but has no Bot");
    if (bot->stolen || bot->gotHit) return;
    // 2. Only pedestrians wear clothes worth taking.
    GameObject& victim = bot->GetGameObject();
    PeopleController* people = victim.GetComponent<PeopleController>();
    if (!people) return;
    // 3.
    bot->stolen = true;
    // 4. The backpack swells, unless it is swelling already.
    if (!sizeDelay) GrowBackpack();
    // 5. The loot.
    Scene& scene = GetScene();
    Random& random = scene.GetRandom();
    const int loot = random.Range(LOOT_MIN, LOOT_MAX);
    gameplayManager->GainCoin(GetTransform().GetPosition(), loot);
    // 6. The amount floats above him.
    gameplayManager->HoverText("+ " + NumberFormat::Plain(loot) + "$", &GetTransform(), HOVER_TEXT_SECONDS);
    // 7. His marker flashes.
    SpriteRenderer* marker = area.Get();
    marker->color = AREA_FLASH_COLOR;
    Tweens::To([marker] { return marker->color; }, [marker](glm::vec4 c) { marker->color = c; }, AREA_REST_COLOR,
               AREA_FADE_SECONDS)
        .SetTarget(*marker);
    // 8. The clothes fly into the backpack.
    Transform& bag = backpack->GetTransform();
    for (CharacterElement kind : {CharacterElement::Shirt, CharacterElement::Hat, CharacterElement::Pants,
                                  CharacterElement::Item, CharacterElement::Shoes, CharacterElement::Accessory})
        people->StealItem(kind, bag);
    // 9. The hand on the victim's side; a victim straight ahead is taken with the left.
    const bool rightHand = GetTransform().GetPosition().x < victim.GetTransform().GetPosition().x;
    if (rightHand) {
        animator->SetAnimation(AnimationType::RightHand, -1, true, false, false, 2);
        PlayLater(*animManager, handVfxR, HAND_VFX_DELAY);
    } else {
        animator->SetAnimation(AnimationType::LeftHand, -1, true, false, false, 1);
        PlayLater(*animManager, handVfxL, HAND_VFX_DELAY);
    }
    // 10. Sounds.
    audioManager->PlaySfx("Swing", 1, false, 0.5f);
    if (random.Range(0.0f, 1.0f) > STOLEN_VOICE_CHANCE)
        audioManager->PlaySfx("Stolen" + NumberFormat::Plain(random.Range(2, 6)), 1, false, 0.5f);
    // 11.
    bot->Angry();
    // 12. The victim gives chase a moment later (not when the level has ended by then).
    Ref<Bot> chaser(bot);
    Ref<GameObject> thief(GetGameObject());
    animManager->CallAfter(
        [chaser, thief] {
            if (chaser && thief) chaser->ChaseTo(*thief);
        },
        random.Range(CHASE_DELAY_MIN, CHASE_DELAY_MAX));

    Trace& trace = scene.GetTrace();
    if (trace.Enabled())
        trace.Event("steal", {{"bot", victim.name}, {"coins", loot}, {"hand", rightHand ? "right" : "left"}});
    gameplayManager->HapticImpact();
}

void CharInteractor::GrowBackpack() {
    SkinnedMeshRenderer* bag = backpackRenderer.Get();
    const float w = bag->GetBlendShapeWeight(0);
    Ref<CharInteractor> self(this);
    // The growth takes effect from its first update, which is when it starts to count as running.
    Tweens::To([bag] { return bag->GetBlendShapeWeight(0); },
               [bag, self](float value) {
                   bag->SetBlendShapeWeight(0, value);
                   if (CharInteractor* c = self.TryGet()) c->sizeDelay = true;
               },
               w + BACKPACK_GROWTH, BACKPACK_GROWTH_SECONDS)
        .From(w - BACKPACK_GROWTH, false)
        .SetEase(Ease::OutBounce)
        .SetTarget(*bag)
        .OnComplete([self] {
            if (CharInteractor* c = self.TryGet()) c->sizeDelay = false;
        });
}

void CharInteractor::ShowProgress(float duration) {
    progressCircle->StartProgress(duration, 360, 0, nullptr, nullptr, 0);
}

void CharInteractor::EndProgress() {
    progressCircle->EndProgress();
}
