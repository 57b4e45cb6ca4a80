#include "core/AnimationManager.h"

#include "core/RootManager.h"
#include "platform/scene/Scene.h"

void AnimationManager::Awake() {
    RootManager::animManager = this;
}

void AnimationManager::Start() {
    LoadManagers();
}

void AnimationManager::CallAfter(Action callThis, float delayTime, std::optional<int> tag) {
    if (!tag) {
        StartRoutine(_CallAfter(std::move(callThis), delayTime, std::nullopt, 0));
        return;
    }
    // A newer request under the same tag always wins: the older one never runs.
    StopCall(*tag);
    const uint64_t id = nextCallId++;
    activeCoroutines[*tag] = TaggedCall{RoutineHandle(), id};
    RoutineHandle handle = StartRoutine(_CallAfter(std::move(callThis), delayTime, tag, id));
    if (auto it = activeCoroutines.find(*tag); it != activeCoroutines.end() && it->second.id == id)
        it->second.handle = handle;
}

void AnimationManager::StopCall(int tag) {
    auto it = activeCoroutines.find(tag);
    if (it == activeCoroutines.end()) return;
    StopRoutine(it->second.handle);
    activeCoroutines.erase(it);
}

Routine AnimationManager::_CallAfter(Action callThis, float delayTime, std::optional<int> tag, uint64_t id) {
    if (delayTime > 0) co_await WaitForSeconds{delayTime};

    // The tag's entry goes before the action runs, so an action that schedules under its own tag
    // keeps the new call, and a failing action leaves the tag free.
    bool stillWanted = true;
    if (tag) {
        auto it = activeCoroutines.find(*tag);
        stillWanted = it != activeCoroutines.end() && it->second.id == id;
        if (stillWanted) activeCoroutines.erase(it);
    }
    if (callThis && stillWanted) callThis();
}
