#include "ui/TimedCalls.h"

#include "platform/core/GameError.h"
#include "platform/scene/Behaviour.h"
#include <algorithm>

void TimedCalls::Register(const std::string& name, std::function<void()> operation) {
    operations[name] = std::move(operation);
}

void TimedCalls::Invoke(const std::string& name, float delay) {
    if (!operations.count(name)) throw KeyNotFoundError("no operation \"" + name + "\" to call later");
    const uint64_t id = nextId++;
    pending.push_back(Pending{id, name, RoutineHandle()});
    RoutineHandle handle = owner.StartRoutine(Wait(id, delay));
    // A routine that already ran to its end has forgotten its entry.
    for (Pending& p : pending)
        if (p.id == id) p.handle = handle;
}

void TimedCalls::CancelInvoke(const std::string& name) {
    for (Pending& p : pending)
        if (p.name == name) owner.StopRoutine(p.handle);
    std::erase_if(pending, [&](const Pending& p) { return p.name == name; });
}

bool TimedCalls::IsInvoking(const std::string& name) const {
    return std::any_of(pending.begin(), pending.end(), [&](const Pending& p) { return p.name == name; });
}

Routine TimedCalls::Wait(uint64_t id, float delay) {
    // Never at once: a scheduled call runs at the earliest with the frame's routines.
    co_await WaitForSeconds{delay > 0 ? delay : 0.0f};
    auto it = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.id == id; });
    if (it == pending.end()) co_return;
    const std::string name = it->name;
    Forget(id);
    // Found again by name: an operation registered anew since scheduling is the one that runs.
    operations.at(name)();
}

void TimedCalls::Forget(uint64_t id) {
    std::erase_if(pending, [&](const Pending& p) { return p.id == id; });
}
