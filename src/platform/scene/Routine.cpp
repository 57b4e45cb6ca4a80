#include "platform/scene/Routine.h"

#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include <algorithm>

namespace {
// Frame sizes are rounded up to this, so routines of about the same size share their frames.
constexpr std::size_t FRAME_GRAIN = 64;
// Spare frames kept of each size; more than this many finished at once go back to the heap.
constexpr std::size_t SPARE_FRAMES_PER_SIZE = 256;

struct FramePool {
    std::vector<std::pair<std::size_t, std::vector<void*>>> spares; // by rounded size

    std::vector<void*>& Of(std::size_t rounded) {
        for (auto& [size, frames] : spares)
            if (size == rounded) return frames;
        spares.emplace_back(rounded, std::vector<void*>()).second.reserve(SPARE_FRAMES_PER_SIZE);
        return spares.back().second;
    }
};

// Never destroyed: a routine may end after every static of the program is gone.
FramePool& Pool() {
    static thread_local FramePool* pool = new FramePool();
    return *pool;
}

std::size_t Rounded(std::size_t size) {
    return (size + FRAME_GRAIN - 1) / FRAME_GRAIN * FRAME_GRAIN;
}
} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::vector<void*>& frames = Pool().Of(Rounded(size));
    if (frames.empty()) return ::operator new(Rounded(size));
    void* frame = frames.back();
    frames.pop_back();
    return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::vector<void*>& frames = Pool().Of(Rounded(size));
    if (frames.size() < SPARE_FRAMES_PER_SIZE)
        frames.push_back(frame);
    else
        ::operator delete(frame);
}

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
    std::shared_ptr<RoutineHandle::State> state;
    if (spare.empty()) {
        state = std::make_shared<RoutineHandle::State>();
    } else {
        state = std::move(spare.back());
        spare.pop_back();
    }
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
    size_t kept = 0;
    for (size_t i = 0; i < running.size(); ++i) {
        std::shared_ptr<RoutineHandle::State>& s = running[i];
        if ((s->finished || !s->ownerLife->target) && !s->running) {
            // Nobody holds a handle to it: its state serves the next routine.
            if (s.use_count() == 1) Recycle(std::move(s));
            continue;
        }
        if (kept != i) running[kept] = std::move(s);
        ++kept;
    }
    running.resize(kept);
}

void RoutineScheduler::Recycle(std::shared_ptr<RoutineHandle::State> s) {
    if (s->handle) s->handle.destroy();
    *s = RoutineHandle::State();
    spare.push_back(std::move(s));
}
