#include "core/AnimationManager.h"

#include "core/RootManager.h"
#include "platform/scene/Scene.h"

void AnimationManager::Awake() { RootManager::animManager = this; }

void AnimationManager::Start() { LoadManagers(); }

void AnimationManager::CallAfter(Action callThis, float delayTime, std::optional<int> tag) {
    Behaviour* caller = GetScene().CurrentCaller();
    const bool hadCaller = caller != nullptr && caller != this;
    Ref<Behaviour> callerRef = hadCaller ? Ref<Behaviour>(caller) : Ref<Behaviour>();
    if (!tag) {
        StartRoutine(_CallAfter(std::move(callThis), delayTime, std::nullopt, 0, callerRef, hadCaller));
        return;
    }
    // A newer request under the same tag always wins: the older one never runs.
    StopCall(*tag);
    const uint64_t id = nextCallId++;
    activeCoroutines[*tag] = TaggedCall{RoutineHandle(), id};
    RoutineHandle handle = StartRoutine(_CallAfter(std::move(callThis), delayTime, tag, id, callerRef, hadCaller));
    if (auto it = activeCoroutines.find(*tag); it != activeCoroutines.end() && it->second.id == id)
        it->second.handle = handle;
}

void AnimationManager::StopCall(int tag) {
    auto it = activeCoroutines.find(tag);
    if (it == activeCoroutines.end()) return;
    StopRoutine(it->second.handle);
    activeCoroutines.erase(it);
}

Routine AnimationManager::_CallAfter(Action callThis, float delayTime, std::optional<int> tag, uint64_t id,
                                     Ref<Behaviour> caller, bool hadCaller) {
    if (delayTime > 0) co_await WaitForSeconds{delayTime};

    bool stillWanted = true;
    if (tag) {
        auto it = activeCoroutines.find(*tag);
        stillWanted = it != activeCoroutines.end() && it->second.id == id;
    }
    // A character torn down with its level must not be touched by its old follow-ups.
    const bool callerGone = hadCaller && !caller.IsAlive();
    if (callThis && stillWanted && !callerGone) {
        Scene& scene = GetScene();
        Behaviour* previous = scene.SetCurrentCaller(hadCaller ? caller.TryGet() : scene.CurrentCaller());
        try {
            callThis();
        } catch (...) {
            scene.SetCurrentCaller(previous);
            if (tag) {
                auto it = activeCoroutines.find(*tag);
                if (it != activeCoroutines.end() && it->second.id == id) activeCoroutines.erase(it);
            }
            throw;
        }
        scene.SetCurrentCaller(previous);
    }
    if (tag) {
        auto it = activeCoroutines.find(*tag);
        if (it != activeCoroutines.end() && it->second.id == id) activeCoroutines.erase(it);
    }
}
