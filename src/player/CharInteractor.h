#pragma once
// The thief's reaction to the world, by the tag of what he meets: oil slows him, the finish
// line wins, a pedestrian's trigger volume is robbed, a trap kills, and barriers and the
// bodies of pedestrians he runs into make him stumble. A robbery is instant: the clothes fly
// into his backpack, the backpack swells, coins are paid and the victim gives chase.
#include "core/MorvikBehaviour.h"
#include "platform/scene/FieldVisitor.h"

class CharAnimator;
class CharMovement;
class ParticleSystem;
class ProgressController;
class SkinnedMeshRenderer;
class SpriteRenderer;

class CharInteractor : public MorvikBehaviour {
public:
    // Designer data and run-time state, as the template and the callbacks set them.
    Ref<ProgressController> progressCircle; // template
    Ref<GameObject> activeCollisionObject;  // the last contact handled, until it ends
    Ref<GameObject> activeTriggerObject;    // the last trigger entered, until it is left
    Ref<CharAnimator> animator;
    Ref<CharMovement> movement;
    Ref<GameObject> backpack;                  // template: where the stolen clothes fly
    Ref<SpriteRenderer> area;                  // template: the marker under him
    Ref<SkinnedMeshRenderer> backpackRenderer; // blend shape 0 is the backpack's fullness
    bool sizeDelay = false;                    // a growth of the backpack is running
    Ref<ParticleSystem> handVfxR;              // template
    Ref<ParticleSystem> handVfxL;              // template
    Ref<ParticleSystem> hitVfx;                // template

    // Robs the pedestrian of `botObject`: once per pedestrian, and never one he bumped.
    void StealFrom(GameObject& botObject);
    void ShowProgress(float duration);
    void EndProgress();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

private:
    static constexpr const char* BACKPACK_PART = "Backpack";
    static constexpr int LOOT_MIN = 10;
    static constexpr int LOOT_MAX = 350; // excluded
    static constexpr float BACKPACK_GROWTH = 10;
    static constexpr float BACKPACK_GROWTH_SECONDS = 0.5f;
    static constexpr float HOVER_TEXT_SECONDS = 1;
    static constexpr glm::vec4 AREA_FLASH_COLOR{0, 1, 0, 1};
    static constexpr glm::vec4 AREA_REST_COLOR{1, 1, 1, 0.35f};
    static constexpr float AREA_FADE_SECONDS = 0.5f;
    static constexpr float HAND_VFX_DELAY = 0.35f;
    static constexpr float STOLEN_VOICE_CHANCE = 0.65f; // a voice plays above this draw
    static constexpr float OUCH_DELAY = 0.1f;
    static constexpr float CHASE_DELAY_MIN = 0.5f;
    static constexpr float CHASE_DELAY_MAX = 0.7f;
    static constexpr float MUD_LINGER_SECONDS = 3;

    void Bump(GameObject& botObject);
    void GrowBackpack();
};
