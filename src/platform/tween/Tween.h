#pragma once
// A handle to one running tween. Tweens are made through Tweens (Tweens.h) and configured by
// chaining on the handle the moment they are made:
//
//   Tweens::Scale(ring, 0.25f, 0.25f).SetEase(Ease::OutBounce).OnComplete([this] { Ready(); });
//
// A handle is a small value that may be kept as long as one likes: once its tween has ended
// (completed, killed, its target destroyed, or the engine gone) every call on it does nothing
// and every query reads as "not active". Timing is game time; the tween advances once a frame
// after the updates, starting from the moment it was made.
#include "platform/tween/Easing.h"
#include "platform/tween/TweenTarget.h"
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

class TweenCore;

enum class LoopType : uint8_t {
    Restart, // each loop starts again from the start value
    Yoyo,    // every second loop runs backward
};

enum class RotateMode : uint8_t {
    Fast,          // the shortest way to the end rotation
    FastBeyond360, // Euler angles run to the end values as given: -360 on z is one whole turn
};

enum class PathType : uint8_t {
    Linear,     // straight lines between the points
    CatmullRom, // a smooth curve through every point
};

class Tween {
public:
    Tween() = default;

    // --- settings (chain them right after making the tween) -------------------------------
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // Number of loops: 0 or 1 plays once, -1 loops without end.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetId(const std::string& id);
    // What the tween animates and belongs to: it ends quietly once that is destroyed.
    Tween& SetTarget(const TweenTarget& target);
    // The end value is an offset from the start value captured when the tween starts.
    Tween& SetRelative(bool relative = true);
    // Runs from the end value to the current value instead; the end value is set at once.
    Tween& From();
    // Runs from `value` to the end value; with `setNow` the target jumps to it at once.
    Tween& From(float value, bool setNow = true);
    Tween& From(const glm::vec2& value, bool setNow = true);
    Tween& From(const glm::vec3& value, bool setNow = true);
    Tween& From(const glm::vec4& value, bool setNow = true);
    // After every update while the tween plays, after each finished loop, and once at the end.
    // Callbacks run under the scene's error policy. They live as long as the tween, which lives
    // as long as its target: a callback that reaches another object checks it through a Ref.
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);

    // --- control -----------------------------------------------------------------------------
    // Ends the tween where it is; with `complete` it first jumps to its end (callbacks run).
    void Kill(bool complete = false);
    // Jumps to the end, runs the update, loop and completion callbacks, and ends the tween.
    // Endless loops cannot complete: nothing happens to them.
    void Complete();
    // Back to the start values and plays again, its delay included unless told otherwise.
    void Restart(bool includeDelay = true);
    // Back to the start values and paused there.
    void Rewind();
    void Pause();
    void Play();

    // --- queries -----------------------------------------------------------------------------
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    bool IsPlaying() const;
    // Fraction of the time played, 0 … 1: of the whole tween, or of the current loop only
    // (0 at the start of each loop and 1 at its end, whichever way a yoyo loop runs).
    float ElapsedPercentage(bool includeLoops = true) const;
    // Seconds played after the delay (of all loops, or of the current loop).
    float Elapsed(bool includeLoops = true) const;
    // One loop, or all of them (infinity for endless loops).
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const;
    float Delay() const;
    std::string Id() const;

    bool operator==(const Tween& other) const {
        return index == other.index && generation == other.generation && !core.owner_before(other.core) &&
               !other.core.owner_before(core);
    }

protected:
    friend class TweenCore;
    Tween(std::weak_ptr<TweenCore> core, uint32_t index, uint32_t generation)
        : core(std::move(core)), index(index), generation(generation) {}

    std::weak_ptr<TweenCore> core;
    uint32_t index = 0;
    uint32_t generation = 0;
};
