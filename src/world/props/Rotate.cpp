/*
 * Scales the turn by frame time: 90 degrees at speed 2 adds 3 in 1/60 s.
 */
#include "world/props/Rotate.h"

#include "platform/scene/Scene.h"

void Rotate::VisitFields(FieldVisitor& v) {
    v("speed", speed);
    v("eulerAngles", eulerAngles);
}

void Rotate::Update() {
    GetTransform().Rotate(eulerAngles * speed * GetScene().Clock().frameDeltaTime);
}
