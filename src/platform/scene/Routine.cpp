#include "platform/scene/Routine.h"

#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include <algorithm>

struct RoutineHandle::State {
    Routine::Handle handle;
    std::shared_ptr<ObjectLife> ownerLife;
    const Behaviour* owner = nullptr;
    double wakeTime = 0;
    int64_t wakeFrame = 0;
    bool finished = false;
    bool running = false; // inside its own step right now

    ~State() {
        if (handle) handle.destroy();
    }
};

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

bool RoutineHandle::IsRunning() const {
    return state && !state->finished;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : running)
        s->finished = true;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour& owner) {
    auto state = std::make_shared<RoutineHandle::State>();
    state->handle = routine.Release();
    state->ownerLife = owner.Life();
    state->owner = &owner;
    if (!state->handle) {
        state->finished = true;
        return RoutineHandle(state);
    }
    running.push_back(state);
    // The first step runs now, inside the caller, up to the routine's first wait.
    if (!Step(*state)) state->finished = true;
    return RoutineHandle(state);
}

bool RoutineScheduler::Step(RoutineHandle::State& s) {
    auto& promise = s.handle.promise();
    promise.wait = Routine::promise_type::Wait::None;
    s.running = true;
    Behaviour* owner = s.ownerLife->target ? const_cast<Behaviour*>(s.owner) : nullptr;
    scene.RunGuarded(owner, "routine", [&] {
        s.handle.resume();
        if (promise.error) {
            auto error = promise.error;
            promise.error = nullptr;
            std::rethrow_exception(error);
        }
    });
    s.running = false;
    if (s.finished || s.handle.done()) return false;
    const GameClock& clock = scene.Clock();
    if (promise.wait == Routine::promise_type::Wait::Seconds) {
        s.wakeTime = clock.time + promise.waitSeconds;
        s.wakeFrame = clock.frameCount + 1;
    } else {
        s.wakeTime = clock.time;
        s.wakeFrame = clock.frameCount + 1;
    }
    return true;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (handle.state) handle.state->finished = true;
}

void RoutineScheduler::StopOwnedBy(const Behaviour& owner) {
    for (auto& s : running)
        if (s->owner == &owner) s->finished = true;
}

void RoutineScheduler::ResumeDue() {
    const GameClock& clock = scene.Clock();
    // Routines started while resuming wait for the next frame: walk only those present now.
    const size_t count = running.size();
    for (size_t i = 0; i < count; ++i) {
        auto s = running[i];
        if (s->finished) continue;
        if (!s->ownerLife->target) {
            s->finished = true;
            continue;
        }
        // A tiny tolerance so that 30 frames of 1/60 s count as the 0.5 s they are.
        if (clock.frameCount < s->wakeFrame || clock.time + 1e-6 < s->wakeTime) continue;
        if (!Step(*s)) s->finished = true;
    }
    Collect();
}

void RoutineScheduler::Collect() {
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [](const std::shared_ptr<RoutineHandle::State>& s) {
                                     return (s->finished || !s->ownerLife->target) && !s->running;
                                 }),
                  running.end());
}
