#pragma once
// A component with the game's fixed moments as hooks. The scene calls them in the order of a
// frame: wake-up when created, start before the first fixed step, update or callback, then every
// physics step, every frame, and after the frame's updates.
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include <cstdint>

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started; }

    // Stepped routines owned by this behaviour; they end when it is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void Start() {}
    // The frame's three hooks do nothing unless overridden; a behaviour whose hook reaches one
    // of these is not called for that hook again (most behaviours use one hook or none).
    virtual void Update() { unusedHooks |= UPDATE_HOOK; }
    virtual void FixedUpdate() { unusedHooks |= FIXED_UPDATE_HOOK; }
    virtual void LateUpdate() { unusedHooks |= LATE_UPDATE_HOOK; }
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class GameObject;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledNotified = false; // OnEnable has run and OnDisable has not since
    enum : uint8_t { UPDATE_HOOK = 1, FIXED_UPDATE_HOOK = 2, LATE_UPDATE_HOOK = 4 };
    uint8_t unusedHooks = 0; // the frame hooks found empty (the base class's)
};
