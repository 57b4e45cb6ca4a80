/*
 * Re-aims the object every frame; the half turn must follow LookAt, which sets the rotation anew.
 */
#include "world/props/FaceCamera.h"

#include "platform/camera/Camera.h"
#include "platform/scene/GameObject.h"

void FaceCamera::Update() {
    const Ref<Camera> camera(Camera::Main());
    Transform& self = GetTransform();
    self.LookAt(camera->GetTransform().GetPosition());
    self.Rotate({0, HALF_TURN_DEGREES, 0});
}
