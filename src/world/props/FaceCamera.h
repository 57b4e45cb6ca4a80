#pragma once
// Keeps an object's front toward the main camera every frame: it looks at the camera, then
// turns half a turn about its own up axis, so that a label in the scene (read from its front,
// along +z) faces the camera unmirrored.
#include "platform/scene/Behaviour.h"

class FaceCamera : public Behaviour {
public:
    static constexpr float HALF_TURN_DEGREES = 180.0f;

protected:
    void Update() override;
};
