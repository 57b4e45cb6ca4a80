#include "platform/scene/DelayedCalls.h"

#include "platform/scene/Behaviour.h"
#include <algorithm>

void DelayedCalls::After(float delay, Action action, std::string key, Soonest soonest) {
    const bool wait = delay > 0 || soonest == Soonest::NextFrame;
    if (key.empty()) {
        owner.StartRoutine(Wait(std::move(action), delay, wait, 0));
        return;
    }
    const uint64_t id = nextId++;
    keyed.push_back(Keyed{id, std::move(key), RoutineHandle()});
    RoutineHandle handle = owner.StartRoutine(Wait(std::move(action), delay, wait, id));
    // A call that ran at once has already left the list.
    for (Keyed& k : keyed)
        if (k.id == id) k.handle = handle;
}

void DelayedCalls::Replace(std::string key, float delay, Action action, Soonest soonest) {
    Cancel(key);
    After(delay, std::move(action), std::move(key), soonest);
}

void DelayedCalls::Cancel(std::string_view key) {
    for (const Keyed& k : keyed)
        if (k.key == key) owner.StopRoutine(k.handle);
    std::erase_if(keyed, [&](const Keyed& k) { return k.key == key; });
}

bool DelayedCalls::IsPending(std::string_view key) const {
    return std::any_of(keyed.begin(), keyed.end(), [&](const Keyed& k) { return k.key == key; });
}

Routine DelayedCalls::Wait(Action action, float delay, bool wait, uint64_t id) {
    if (wait) co_await WaitForSeconds{delay > 0 ? delay : 0.0f};
    // The key is freed before the action runs, so an action that calls again under its own key
    // keeps the new call, and one that fails leaves the key free.
    if (id != 0) {
        auto it = std::find_if(keyed.begin(), keyed.end(), [&](const Keyed& k) { return k.id == id; });
        if (it == keyed.end()) co_return;
        keyed.erase(it);
    }
    if (action) action();
}
