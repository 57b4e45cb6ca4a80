#pragma once
// Calls of a behaviour's own operations, scheduled by name a number of seconds of game time
// ahead ("hide the floating amount in 1.75 s"). Several calls of one name may wait at once;
// cancelling a name drops all of them, so cancelling and scheduling again moves the call.
// The calls run as routines of the owner and end with it.
#include "platform/scene/Routine.h"
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Behaviour;

class TimedCalls {
public:
    explicit TimedCalls(Behaviour& owner) : owner(owner) {}
    TimedCalls(const TimedCalls&) = delete;
    TimedCalls& operator=(const TimedCalls&) = delete;

    // Makes an operation callable by name.
    void Register(const std::string& name, std::function<void()> operation);

    // Runs the operation `delay` seconds from now, in the first frame at or after that time,
    // never before this call returns. KeyNotFoundError for an unknown name.
    void Invoke(const std::string& name, float delay);
    // Drops every waiting call of that name.
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

private:
    struct Pending {
        uint64_t id;
        std::string name;
        RoutineHandle handle;
    };
    Routine Wait(uint64_t id, float delay);
    void Forget(uint64_t id);

    Behaviour& owner;
    std::map<std::string, std::function<void()>> operations;
    std::vector<Pending> pending;
    uint64_t nextId = 1;
};
