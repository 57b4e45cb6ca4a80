#include "ui/TimedCalls.h"

#include "platform/core/GameError.h"

void TimedCalls::Register(const std::string& name, std::function<void()> operation) {
    operations[name] = std::move(operation);
}

void TimedCalls::Invoke(const std::string& name, float delay) {
    if (!operations.count(name)) throw KeyNotFoundError("no operation \"" + name + "\" to call later");
    // Found again by name when it comes due: an operation registered anew since is the one that runs.
    calls.After(
        delay, [this, name] { operations.at(name)(); }, name, DelayedCalls::Soonest::NextFrame);
}
