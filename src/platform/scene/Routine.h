#pragma once
// Stepped routines: a behaviour writes a coroutine that waits one frame or a number of
// seconds of game time between its steps.
//
//   Routine Blink() { for (;;) { Toggle(); co_await WaitForSeconds{0.5f}; } }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait; the scene resumes it after the frame's
// updates, in the first frame at or after its deadline, and never once its owner is gone.
#if __has_include(<coroutine>)
#include <coroutine>
namespace routine_std = std;
#else
// The browser build's C++ library still has the coroutine types under their older name.
#include <experimental/coroutine>
namespace routine_std = std::experimental;
#endif
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

struct WaitForSeconds {
    float seconds;
};
struct WaitForFrame {};

class Routine {
public:
    struct promise_type {
        enum class Wait { None, Frame, Seconds };
        Wait wait = Wait::None;
        float waitSeconds = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(routine_std::coroutine_handle<promise_type>::from_promise(*this));
        }
        routine_std::suspend_always initial_suspend() noexcept { return {}; }
        routine_std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        routine_std::suspend_always await_transform(WaitForSeconds w) {
            wait = Wait::Seconds;
            waitSeconds = w.seconds;
            return {};
        }
        routine_std::suspend_always await_transform(WaitForFrame) {
            wait = Wait::Frame;
            return {};
        }
        // A finished routine's frame is kept for the next routine of about its size, so a
        // routine started every few seconds (a blink, a delayed call) does not touch the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = routine_std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    Handle Release() {
        Handle h = handle;
        handle = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

struct ObjectLife;
class Behaviour;
class Scene;

// What a caller keeps to stop a routine later; empty once the routine has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;

private:
    friend class RoutineScheduler;
    struct State;
    explicit RoutineHandle(std::shared_ptr<State> s) : state(std::move(s)) {}
    std::shared_ptr<State> state;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(Scene& scene) : scene(scene) {}
    ~RoutineScheduler();

    RoutineHandle Start(Routine routine, Behaviour& owner);
    void Stop(const RoutineHandle& handle);
    void StopOwnedBy(const Behaviour& owner);
    // Resumes every routine that is due; called once a frame after the updates.
    void ResumeDue();
    size_t Count() const { return running.size(); }

private:
    // Runs one step; returns false when the routine is finished (or failed).
    bool Step(RoutineHandle::State& s);
    void Collect();
    void Recycle(std::shared_ptr<RoutineHandle::State> s);

    Scene& scene;
    std::vector<std::shared_ptr<RoutineHandle::State>> running;
    std::vector<std::shared_ptr<RoutineHandle::State>> spare; // finished, no handle kept: reused
    bool resuming = false;
};
