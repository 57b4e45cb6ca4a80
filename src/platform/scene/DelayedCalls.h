#pragma once
// Delayed calls: a piece of work run once, a number of seconds of game time from now.
//
//   DelayedCalls calls{*this};                      // a field of the owning behaviour
//   calls.After(0.5f, [this] { Hide(); });           // untagged: runs, cannot be cancelled
//   calls.Replace("hide", 1.75f, [this] { Hide(); }); // keyed: a newer call takes the key
//   calls.Cancel("hide");
//
// Every call belongs to the behaviour named at construction, whoever asked for it: it runs as
// one of that owner's stepped routines, so it comes due with the frame's routines, in the first
// frame at or after its deadline and in the order the calls were made, and it ends with the
// owner. Otherwise a call is dropped only when it is cancelled by its key or a newer call takes
// that key. An action that reaches another object which may go meanwhile holds it through a
// Ref and checks it.
#include "platform/scene/Routine.h"
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Behaviour;

class DelayedCalls {
public:
    using Action = std::function<void()>;

    // A call whose delay is zero or less runs before the request returns (Now), or waits for
    // the next frame's routines (NextFrame).
    enum class Soonest { Now, NextFrame };

    explicit DelayedCalls(Behaviour& owner) : owner(owner) {}
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;

    // Runs `action` once, `delay` seconds from now. Under a key (not empty) the call waits beside
    // the owner's other calls under that key until it runs or the key is cancelled; without one
    // it cannot be cancelled. An empty action is skipped.
    void After(float delay, Action action, std::string key = {}, Soonest soonest = Soonest::Now);
    // Cancel(key), then After: at most one call waits under the key, and the newer always wins.
    void Replace(std::string key, float delay, Action action, Soonest soonest = Soonest::Now);
    // Drops every waiting call under `key`; nothing happens for a key with none.
    void Cancel(std::string_view key);
    bool IsPending(std::string_view key) const;

private:
    struct Keyed {
        uint64_t id;
        std::string key;
        RoutineHandle handle;
    };
    Routine Wait(Action action, float delay, bool wait, uint64_t id);

    Behaviour& owner;
    std::vector<Keyed> keyed; // waiting keyed calls, in the order they were made
    uint64_t nextId = 1;
};
