#pragma once
// Receives the foot-contact events of the running clips and leaves fading foot prints while
// the thief wades through mud. Sits on the object of the character's Animator.
#include "core/MorvikBehaviour.h"
#include "platform/scene/FieldVisitor.h"

class CharMovement;

class AnimationEventController : public MorvikBehaviour {
public:
    static constexpr int LEFT_FOOT = 1;
    static constexpr const char* LEFT_FOOT_BONE = "LeftFoot";
    static constexpr const char* RIGHT_FOOT_BONE = "RightFoot";

    // Designer data.
    Ref<GameObject> leftF;
    Ref<GameObject> rightF;
    bool isPlayer = false; // only the thief leaves prints

    Ref<CharMovement> movement;

    // A foot touched the ground: 1 the left foot, anything else the right.
    void FeetTouch(int foot);

    void VisitFields(FieldVisitor& v) override {
        v("leftF", leftF);
        v("rightF", rightF);
        v("isPlayer", isPlayer);
    }

    // Makes FeetTouch callable from the clips' events.
    static void RegisterEvents();

protected:
    void Start() override;

private:
    static constexpr glm::vec4 PRINT_FADED_COLOR{0, 0, 0, 0.05f};
    static constexpr float PRINT_FADE_SECONDS = 2.9f;
    static constexpr float PRINT_LIFETIME = 3;
};
