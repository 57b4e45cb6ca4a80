#pragma once
// A blade. It sits on an object with a trigger volume that moves through the level; whatever
// sliceable object its trigger meets is asked to be cut along the blade's edge and the way the
// blade is moving.
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>

class Collider;

class Slicer : public Behaviour {
public:
    // Run-time state (none of it comes from the templates).
    glm::vec3 origin{0.0f, -1.0f, 0.0f};   // a point on the blade's edge, in the blade's own space
    glm::vec3 direction{0.0f, 1.0f, 0.0f}; // along the blade's edge, in the blade's own space
    int curSliceId = 0;                    // the last cut id handed out
    glm::vec3 prevPos{0.0f};               // where the blade was in the previous frame
    glm::vec3 pos{0.0f};                   // where the blade is in this frame

    // A cut id never handed out before, by any blade.
    int GetNextSliceId();
    // The point `origin` in the world.
    glm::vec3 GetOrigin() const;
    // The edge's direction in the world: turned with the blade, never scaled.
    glm::vec3 GetDirection() const;
    // The way the blade moved in the last frame, as a unit vector; zero when it stood still.
    glm::vec3 GetMoveDirection() const;

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
};
