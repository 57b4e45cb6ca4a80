#pragma once
// Carries a blade back and forth along a straight track across the street. The blade waits at
// the start of its track, spinning in its housing, until the thief comes within `wakeDistance`
// of the track; from then on it shuttles to the far end and back for as long as the level
// lives, `seconds` each way, easing in and out at the ends. Waiting keeps the props at the ends
// of the track whole until a player is close enough to watch them cut.
//
// The blade runs forward: it starts facing the far end and turns about at each end, because
// the halves of what it cuts fly apart to both sides of it only when it moves along its own
// forward axis (backing through a prop would throw the halves into each other).
#include "platform/scene/Behaviour.h"
#include "platform/scene/FieldVisitor.h"
#include <glm/glm.hpp>

class BladeShuttle : public Behaviour {
public:
    // Designer data.
    Ref<GameObject> blade;  // the moving part, a child of this object
    glm::vec3 travel{0.0f}; // from the blade's start to the far end, in this object's space
    float seconds = 1;      // one way
    float wakeDistance = 0; // how far before the track (along the street) the thief wakes it

    // Run-time state.
    bool isRunning = false;

    static constexpr const char* PLAYER_TAG = "Player";
    static constexpr float TURN_DEGREES = 180.0f;

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Start() override;
    void Update() override;

private:
    void Run();
    Ref<GameObject> thief;
    glm::vec3 startPosition{0.0f};
};
