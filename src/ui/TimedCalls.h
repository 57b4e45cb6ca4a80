#pragma once
// Calls of a behaviour's own operations, scheduled by name a number of seconds of game time
// ahead ("hide the floating amount in 1.75 s"). Several calls of one name may wait at once;
// cancelling a name drops all of them, so cancelling and scheduling again moves the call.
// The calls are the engine's delayed calls, keyed by the name and owned by the behaviour.
#include "platform/scene/DelayedCalls.h"
#include <functional>
#include <map>
#include <string>

class TimedCalls {
public:
    explicit TimedCalls(Behaviour& owner) : calls(owner) {}

    // Makes an operation callable by name.
    void Register(const std::string& name, std::function<void()> operation);

    // Runs the operation `delay` seconds from now, in the first frame at or after that time,
    // never before this call returns. KeyNotFoundError for an unknown name.
    void Invoke(const std::string& name, float delay);
    // Drops every waiting call of that name.
    void CancelInvoke(const std::string& name) { calls.Cancel(name); }
    bool IsInvoking(const std::string& name) const { return calls.IsPending(name); }

private:
    std::map<std::string, std::function<void()>> operations;
    DelayedCalls calls;
};
