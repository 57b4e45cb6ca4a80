#pragma once
// Every character's animation registry: maps each AnimationType to its entry and asks the
// character's state machine for animations through SetAnimation, which decides whether a request
// may interrupt, whether a repeat fires again, and fades the hand layers back out.
#include "core/MorvikBehaviour.h"
#include "player/AnimationModel.h"
#include "player/AnimationType.h"
#include <map>

class Animator;

class CharAnimator : public MorvikBehaviour {
public:
    // Run-time state.
    Ref<Animator> animator;                                   // on this object, else among its children
    AnimationType currentAnimationType = AnimationType::Idle; // the last accepted request, all layers
    std::map<AnimationType, AnimationModel> animations;

    // The delayed-call tag of the hand layers' fade-out: one for the whole game.
    static constexpr int HAND_FADE_TAG = 1;
    static constexpr float HAND_FADE_DELAY = 0.75f;

    void SetAnimation(AnimationType animationType, int level = -1, bool active = true, bool interrupt = false,
                      bool isRandomized = false, int layerIndex = 0);
    void RegisterAnimation(AnimationType type, const AnimationModel& model);

    // The variant numbers drawn on wake-up (walk 1…4, idle 1…7, anger 1…2, dance 1…4).
    int WalkVariant() const { return walkVariant; }
    int IdleVariant() const { return idleVariant; }
    int AngryVariant() const { return angryVariant; }
    int DanceVariant() const { return danceVariant; }

protected:
    void Awake() override;
    void Start() override;

private:
    void SetUp();

    int walkVariant = 1;
    int idleVariant = 1;
    int angryVariant = 1;
    int danceVariant = 1;
};
