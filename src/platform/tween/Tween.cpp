/*
 * Implements the tween handle as a thin layer over TweenCore. Each call resolves the weak core
 * reference, index and generation to a record; when there is none, setters return the handle
 * unchanged and queries give a neutral value. Simple settings are written straight into the
 * record, while jumps in time and changes of the start value go through the core.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/TweenCore.h"
#include <limits>

// Declares hold and r in the calling method, so use it once, at the top. hold keeps the core alive
// while r is used. An empty argument leaves a plain return, as the void methods need.
#define PP_TWEEN_RECORD_OR(fallback)                                                                                   \
    std::shared_ptr<TweenCore> hold;                                                                                   \
    TweenRecord* r = TweenCore::Resolve(core, index, generation, hold);                                                \
    if (!r) return fallback

Tween& Tween::SetEase(Ease ease) {
    PP_TWEEN_RECORD_OR(*this);
    r->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    PP_TWEEN_RECORD_OR(*this);
    r->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    PP_TWEEN_RECORD_OR(*this);
    // Any negative count is stored as -1 for endless, and 0 becomes 1: -3 gives -1, 0 gives 1, 4
    // stays 4.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
    return *this;
}

Tween& Tween::SetId(const std::string& id) {
    PP_TWEEN_RECORD_OR(*this);
    r->id = id;
    return *this;
}

Tween& Tween::SetTarget(const TweenTarget& target) {
    PP_TWEEN_RECORD_OR(*this);
    r->target = target;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    PP_TWEEN_RECORD_OR(*this);
    r->relative = relative;
    return *this;
}

Tween& Tween::From() {
    PP_TWEEN_RECORD_OR(*this);
    // Null stands for no given start value, unlike the overloads below, which pass a pointer to
    // one.
    hold->ApplyFrom(*r, nullptr, true);
    return *this;
}

// The number fills all four components, so a tween of several components starts with the same
// value in each. The vec2 and vec3 forms pad with zeros.
Tween& Tween::From(float value, bool setNow) {
    return From(glm::vec4(value), setNow);
}
Tween& Tween::From(const glm::vec2& value, bool setNow) {
    return From(glm::vec4(value, 0, 0), setNow);
}
Tween& Tween::From(const glm::vec3& value, bool setNow) {
    return From(glm::vec4(value, 0), setNow);
}

Tween& Tween::From(const glm::vec4& value, bool setNow) {
    PP_TWEEN_RECORD_OR(*this);
    hold->ApplyFrom(*r, &value, setNow);
    return *this;
}

// Setting a callback again replaces the earlier one; the same holds for the two setters below.
Tween& Tween::OnUpdate(std::function<void()> fn) {
    PP_TWEEN_RECORD_OR(*this);
    r->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
    PP_TWEEN_RECORD_OR(*this);
    r->onStepComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    PP_TWEEN_RECORD_OR(*this);
    r->onComplete = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    PP_TWEEN_RECORD_OR();
    hold->Kill(*r, complete);
}

void Tween::Complete() {
    PP_TWEEN_RECORD_OR();
    hold->Complete(*r);
}

void Tween::Restart(bool includeDelay) {
    PP_TWEEN_RECORD_OR();
    hold->Restart(*r, includeDelay);
}

void Tween::Rewind() {
    PP_TWEEN_RECORD_OR();
    hold->Rewind(*r);
}

void Tween::Pause() {
    PP_TWEEN_RECORD_OR();
    // A tween inside a sequence is not paused by itself, so the call is ignored when there is a
    // parent.
    if (r->parent == TweenCore::NO_PARENT) r->paused = true;
}

void Tween::Play() {
    PP_TWEEN_RECORD_OR();
    hold->Play(*r);
}

bool Tween::IsActive() const {
    PP_TWEEN_RECORD_OR(false);
    return true;
}

bool Tween::IsPlaying() const {
    PP_TWEEN_RECORD_OR(false);
    // Only these two flags count, so a tween can be active without playing.
    return !r->paused && !r->completed;
}

float Tween::ElapsedPercentage(bool includeLoops) const {
    PP_TWEEN_RECORD_OR(0.0f);
    return TweenCore::ElapsedPercentage(*r, includeLoops);
}

float Tween::Elapsed(bool includeLoops) const {
    PP_TWEEN_RECORD_OR(0.0f);
    return TweenCore::Elapsed(*r, includeLoops);
}

float Tween::Duration(bool includeLoops) const {
    PP_TWEEN_RECORD_OR(0.0f);
    return includeLoops ? static_cast<float>(TweenCore::FullDuration(*r)) : r->duration;
}

int Tween::CompletedLoops() const {
    PP_TWEEN_RECORD_OR(0);
    return r->completedLoops;
}

int Tween::Loops() const {
    PP_TWEEN_RECORD_OR(0);
    // SetLoops stores either -1 or a count of at least 1.
    return r->loops;
}

float Tween::Delay() const {
    PP_TWEEN_RECORD_OR(0.0f);
    return r->delay;
}

std::string Tween::Id() const {
    PP_TWEEN_RECORD_OR(std::string());
    // Returns a copy, so the string stays valid after the tween has ended.
    return r->id;
}
