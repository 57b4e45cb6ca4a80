#include "core/AnimationManager.h"

#include "core/RootManager.h"
#include <string>

void AnimationManager::Awake() {
    RootManager::animManager = this;
}

void AnimationManager::Start() {
    LoadManagers();
}

void AnimationManager::CallAfter(Action callThis, float delayTime, std::optional<int> tag) {
    // A newer request under the same tag always wins: the older one never runs.
    if (tag)
        activeCoroutines.Replace(std::to_string(*tag), delayTime, std::move(callThis));
    else
        activeCoroutines.After(delayTime, std::move(callThis));
}

void AnimationManager::StopCall(int tag) {
    activeCoroutines.Cancel(std::to_string(tag));
}

bool AnimationManager::HasPendingCall(int tag) const {
    return activeCoroutines.IsPending(std::to_string(tag));
}
