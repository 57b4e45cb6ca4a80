/*
 * Hands a behaviour's enabled switch and its routines to the scene, naming this behaviour as the
 * routines' owner.
 */
#include "platform/scene/Behaviour.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void Behaviour::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // The flag is already changed here, so IsActiveAndEnabled gives the new answer during the
    // refresh.
    GetScene().RefreshEnabledState(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled && IsAlive() && GetGameObject().IsActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return GetScene().Routines().Start(std::move(routine), *this);
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    GetScene().Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    GetScene().Routines().StopOwnedBy(*this);
}
