/*
 * Plays tweens: timed changes of values, rotations, paths and shakes, plus sequences that place
 * other tweens and callbacks on one timeline. Records sit in reusable slots, and a handle names
 * its record by index and generation, so it stops matching once the tween is killed or its slot is
 * freed. Each frame Advance moves the top-level tweens through Goto, which captures start values
 * on first play, finds the loop and position, writes the value and then runs callbacks. A sequence
 * moves its children through the same Goto, in its own time. Killing only marks a record; Compact
 * frees it after the pass, so callbacks may kill or create tweens while the list is being walked.
 */
#include "platform/tween/TweenCore.h"

#include "platform/core/GameError.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include <algorithm>
#include <cmath>

namespace {
// Float game time adds up in steps of 1/60 s: a tween due "now" may be a hair short of its end.
constexpr double TIME_EPSILON = 1e-6;
// A frame that skips many loops of a very short tween calls its loop callback at most this often.
constexpr int MAX_STEP_CALLS_PER_UPDATE = 64;
// Start and end points of a path closer together than this count as one point, which makes the
// path a closed loop.
constexpr float CLOSED_PATH_EPSILON = 1e-4f;
// Two segments are the least that leave a point between the resting first and last ones, so even a
// very short shake moves.
constexpr int MIN_SHAKE_POINTS = 2;
// One bit per component, x lowest; w stays out because Euler angles are carried in a vec4.
constexpr uint8_t XYZ = 0b0111;

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape how it leaves and
// arrives. A t outside 0..1 carries the same cubic on, which overshooting eases rely on.
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// A finished tween lands exactly on its end value, which a + (b - a) * 1 need not be in floats.
glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t) {
    // Only t of exactly 1 is special; an ease that overshoots to 1.1 still runs past the end
    // value.
    return t == 1.0f ? b : a + (b - a) * t;
}

// A direction turned by `degrees` about an axis square to it, picked at random.
glm::vec3 TurnAtRandom(const glm::vec3& dir, float degrees, Random& random) {
    // The cross product with dir drops the part of the random vector that lies along dir, leaving
    // an axis square to it.
    glm::vec3 axis(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
    axis = glm::cross(dir, axis);
    // A random vector that is near zero or parallel to dir gives no usable axis, and normalizing
    // it would divide by almost zero. The z axis stands in, and x when dir itself lies along z:
    // (0, 0, 1) crossed with x gives (0, 1, 0).
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(dir, glm::vec3(0, 0, 1));
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(dir, glm::vec3(1, 0, 0));
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) * dir;
}
} // namespace

TweenCore::TweenCore(Scene& scene) : scene(scene) {}

// --- making ---------------------------------------------------------------------------------

uint32_t TweenCore::Allocate(TweenKind kind, float duration) {
    // Records live in fixed chunks that never move when another is added, so a TweenRecord
    // reference held across a callback stays valid even if that callback makes new tweens. A
    // reused slot keeps the generation Free left in it.
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = recordCount++;
        if (index / CHUNK_RECORDS >= chunks.size()) chunks.push_back(std::make_unique<TweenRecord[]>(CHUNK_RECORDS));
    }
    TweenRecord& r = Record(index);
    r.inUse = true;
    r.parent = NO_PARENT;
    r.kind = kind;
    r.duration = std::max(0.0f, duration);
    // Shakes and sequences keep their own timing unless told otherwise.
    r.ease = (kind == TweenKind::Sequence || kind == TweenKind::Shake || kind == TweenKind::Interval)
                 ? Ease::Linear
                 : Easing::DEFAULT_EASE;
    // Counting starts from the present clock time, so the first Advance adds only the time since
    // the tween was made.
    r.lastTime = scene.Clock().time;
    active.push_back(index);
    return index;
}

Tween TweenCore::NewValue(const TweenTarget& target, std::function<glm::vec4()> getter,
                          std::function<void(const glm::vec4&)> setter, const glm::vec4& end, uint8_t mask,
                          bool partial, float duration) {
    // The getter is not called here; Startup reads the start value when the tween first plays. A
    // set bit in mask marks a component that is animated, and partial makes Apply merge those
    // components into a freshly read value.
    const uint32_t i = Allocate(TweenKind::Value, duration);
    TweenRecord& r = Record(i);
    r.target = target;
    r.getter = std::move(getter);
    r.setter = std::move(setter);
    r.endInput = end;
    r.mask = mask;
    r.partial = partial;
    return HandleOf(i);
}

Tween TweenCore::NewRotation(Transform& transform, bool local, const glm::vec3& endEuler, float duration,
                             RotateMode mode) {
    const uint32_t i = Allocate(TweenKind::Rotation, duration);
    TweenRecord& r = Record(i);
    r.target = TweenTarget(transform);
    r.transform = &transform;
    r.local = local;
    r.rotateMode = mode;
    // The end is kept as Euler angles because a relative end can only be worked out once the start
    // rotation is known.
    r.endInput = glm::vec4(endEuler, 0);
    r.mask = XYZ;
    return HandleOf(i);
}

Tween TweenCore::NewPath(Transform& transform, bool local, std::vector<glm::vec3> waypoints, float duration,
                         PathType type, int resolution) {
    const uint32_t i = Allocate(TweenKind::Path, duration);
    TweenRecord& r = Record(i);
    r.target = TweenTarget(transform);
    r.transform = &transform;
    r.local = local;
    r.pathType = type;
    // BuildPath and PathPoint divide by the resolution, so it must be at least 1.
    r.resolution = std::max(1, resolution);
    r.points = std::move(waypoints);
    r.points.reserve(r.points.size() + 1); // the start point joins when the tween starts
    return HandleOf(i);
}

Tween TweenCore::NewShake(Transform& transform, float duration, const glm::vec3& strength, int vibrato,
                          float randomness, bool fadeOut, Random* source) {
    const uint32_t i = Allocate(TweenKind::Shake, duration);
    TweenRecord& r = Record(i);
    r.target = TweenTarget(transform);
    r.transform = &transform;
    r.local = true;

    // The offsets are drawn now, from the scene's random source unless the caller brings its own,
    // so a seed replays the same shake.
    // The shake leaves and returns to the start rotation; each swing turns back from the last one
    // by up to `randomness` degrees off the straight reversal.
    const int count = std::max(MIN_SHAKE_POINTS, static_cast<int>(std::lround(vibrato * duration)));
    Random& random = source ? *source : scene.GetRandom();
    const glm::vec3 axes(strength.x != 0 ? 1.0f : 0.0f, strength.y != 0 ? 1.0f : 0.0f, strength.z != 0 ? 1.0f : 0.0f);
    // Points 0 and count stay zero, so the shake starts and ends at rest. With vibrato 10 over 0.5
    // s, count is 5: six points, of which 1 to 4 get an offset.
    r.points.assign(static_cast<size_t>(count) + 1, glm::vec3(0.0f));
    glm::vec3 dir = glm::vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)) * axes;
    // A draw too short to normalize, or a strength of zero on every axis, falls back to z. The
    // strength factor below still keeps unused axes at zero.
    dir = glm::dot(dir, dir) > 1e-8f ? glm::normalize(dir) : glm::vec3(0, 0, 1);
    for (int k = 1; k < count; ++k) {
        // The first swing uses the drawn direction as it is; only later ones have a previous swing
        // to turn back from.
        if (k > 1) dir = TurnAtRandom(-dir, random.Range(-randomness, randomness), random);
        glm::vec3 onAxes = dir * axes;
        // Only the axes that shake count: a shake about z alone swings back and forth about z.
        if (glm::dot(onAxes, onAxes) > 1e-8f) dir = glm::normalize(onAxes);
        // With a count of 5 the fade runs 0.8, 0.6, 0.4, 0.2 over points 1 to 4, leading evenly to
        // the zero at point 5.
        const float fade = fadeOut ? static_cast<float>(count - k) / static_cast<float>(count) : 1.0f;
        r.points[k] = dir * strength * fade;
    }
    return HandleOf(i);
}

Tween TweenCore::NewInterval(float duration) {
    return HandleOf(Allocate(TweenKind::Interval, duration));
}

Sequence TweenCore::NewSequence() {
    // The duration starts at zero and grows as tweens, callbacks and gaps are added.
    const uint32_t i = Allocate(TweenKind::Sequence, 0);
    return Sequence(weakSelf, i, Record(i).generation);
}

TweenRecord* TweenCore::Find(uint32_t index, uint32_t generation) {
    // The index is checked first because Record must not be asked for a slot that was never handed
    // out. A stale handle yields null rather than the tween now in its slot.
    if (index >= recordCount) return nullptr;
    TweenRecord& r = Record(index);
    return (r.inUse && Alive(r, generation)) ? &r : nullptr;
}

const TweenRecord* TweenCore::Find(uint32_t index, uint32_t generation) const {
    return const_cast<TweenCore*>(this)->Find(index, generation);
}

TweenRecord* TweenCore::Resolve(const std::weak_ptr<TweenCore>& store, uint32_t index, uint32_t generation,
                                std::shared_ptr<TweenCore>& hold) {
    // The returned pointer points into the store, so the caller must keep hold for as long as it
    // uses the pointer. A store that is already gone gives null.
    hold = store.lock();
    return hold ? hold->Find(index, generation) : nullptr;
}

// --- sequences ------------------------------------------------------------------------------

void TweenCore::AddToSequence(TweenRecord& seq, uint32_t seqIndex, double at, const Tween& child, bool join) {
    if (seq.started) throw InvalidOperationError("a sequence cannot change once it has started playing");
    TweenRecord* c = Find(child.index, child.generation);
    if (!c) return; // an ended tween adds nothing
    if (c == &seq) throw InvalidOperationError("a sequence cannot contain itself");
    if (c->parent != NO_PARENT) throw InvalidOperationError("a tween can be in one sequence only");
    // From here on only the sequence moves this tween: Kill, Complete, Restart and Rewind return
    // at once for a record with a parent, and the next Compact drops it from the active list.
    c->parent = seqIndex;
    needsCompacting = true;
    c->paused = false;
    c->elapsed = 0;
    // An endless child would have an infinite length and make the sequence's duration infinite
    // too, so it plays once.
    if (c->loops < 0) c->loops = 1;
    // A joined tween starts together with the child added before it. Callbacks do not change
    // lastItemStart, so one added in between makes no difference.
    if (join) at = seq.lastItemStart;
    seq.items.push_back(SequenceItem{at, child.index, nullptr});
    seq.lastItemStart = at;
    // The child's delay and all its loops count. At 1 s, with a delay of 0.5 s and three loops of
    // 2 s, the sequence must last at least 1 + 0.5 + 6 = 7.5 s.
    seq.duration = std::max(seq.duration, static_cast<float>(at + c->delay + FullDuration(*c)));
}

void TweenCore::AddCallback(TweenRecord& seq, double at, std::function<void()> fn) {
    if (seq.started) throw InvalidOperationError("a sequence cannot change once it has started playing");
    // An empty function must not be stored: an item without a callback is read as a child tween,
    // and the 0 passed below as its child index would then name a real record.
    if (!fn) return;
    seq.items.push_back(SequenceItem{at, 0, std::move(fn)});
    seq.duration = std::max(seq.duration, static_cast<float>(at));
}

void TweenCore::Prepend(TweenRecord& seq, double seconds) {
    if (seq.started) throw InvalidOperationError("a sequence cannot change once it has started playing");
    seconds = std::max(0.0, seconds);
    for (SequenceItem& item : seq.items)
        item.start += seconds;
    // Moved along with the items, so a tween joined after this still starts with the last child.
    // Negative seconds count as zero.
    seq.lastItemStart += seconds;
    seq.duration += static_cast<float>(seconds);
}

void TweenCore::Extend(TweenRecord& seq, double seconds) {
    if (seq.started) throw InvalidOperationError("a sequence cannot change once it has started playing");
    // Only the end moves, which leaves a gap in which no item plays.
    seq.duration += static_cast<float>(std::max(0.0, seconds));
}

// --- timing ---------------------------------------------------------------------------------

int TweenCore::LoopCount(const TweenRecord& r) {
    // A zero-length tween plays once whatever its loop setting, even endless; otherwise it would
    // never finish.
    return r.duration <= 0 ? 1 : r.loops;
}

double TweenCore::FullDuration(const TweenRecord& r) {
    // The delay is not included, so callers add it where they need it. Endless tweens give
    // infinity, which min and clamp handle without a special case.
    const int loops = LoopCount(r);
    return loops < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(r.duration) * loops;
}

TweenCore::LoopPoint TweenCore::Locate(const TweenRecord& r, double position) {
    const int loops = LoopCount(r);
    // Must come before the divisions by duration below.
    if (r.duration <= 0) return {0, 1, true};
    // With a duration of 2 and three loops, position 5 is loop 2 at u = 0.5, while position 6 is
    // reported as loop 2 at u = 1 and complete, not as a loop 3 that does not exist.
    if (loops > 0 && position + TIME_EPSILON >= static_cast<double>(r.duration) * loops) return {loops - 1, 1, true};
    // The epsilon lets a position a hair short of a loop's end count as the next loop. The
    // remainder is then slightly negative, and the clamp brings it back to 0.
    const double k = std::floor(position / r.duration + TIME_EPSILON);
    const double u = std::clamp((position - k * r.duration) / r.duration, 0.0, 1.0);
    return {static_cast<int>(k), u, false};
}

float TweenCore::EasedAt(const TweenRecord& r, const LoopPoint& at) {
    // Odd loops of a yoyo run from 1 back to 0, and the ease is mirrored with them. With two loops
    // the tween therefore finishes on its start value.
    const bool backward = r.loopType == LoopType::Yoyo && (at.index % 2) == 1;
    const double t = backward ? 1.0 - at.u : at.u;
    return Easing::Evaluate(r.ease, static_cast<float>(t));
}

float TweenCore::ElapsedPercentage(const TweenRecord& r, bool includeLoops) {
    const double position = std::max(0.0, r.elapsed - r.delay);
    // There is no length to take a fraction of, so the answer is 0 until the tween has played and
    // 1 after.
    if (r.duration <= 0) return r.started && r.elapsed >= r.delay ? 1.0f : 0.0f;
    const int loops = LoopCount(r);
    // An endless tween has no total to measure against, so it falls through to the fraction of its
    // present loop.
    if (includeLoops && loops > 0) return static_cast<float>(std::min(1.0, position / FullDuration(r)));
    const LoopPoint at = Locate(r, position);
    return at.complete ? 1.0f : static_cast<float>(at.u);
}

float TweenCore::Elapsed(const TweenRecord& r, bool includeLoops) {
    const double position = std::max(0.0, r.elapsed - r.delay);
    if (includeLoops) return static_cast<float>(std::min(position, FullDuration(r)));
    const LoopPoint at = Locate(r, position);
    return static_cast<float>(at.u * r.duration);
}

// Moves one tween to a time since it began (delay included) and applies its value there.
void TweenCore::Goto(TweenRecord& r, double toElapsed, bool fire) {
    // A callback can kill this very tween, which raises its generation. After each step that may
    // run callbacks Alive compares against this copy, and the rest is skipped if it no longer
    // matches.
    const uint32_t gen = r.generation;
    r.elapsed = toElapsed;
    const double position = toElapsed - r.delay;
    if (position < 0) return; // still waiting out its delay
    if (!r.started) {
        r.started = true;
        Startup(r);
    }
    const int loopsBefore = r.completedLoops;
    const LoopPoint at = Locate(r, position);
    if (r.kind == TweenKind::Sequence) {
        // False means the sequence was killed by one of its own callbacks or children, so nothing
        // more may be done with it.
        if (!DriveSequence(r, at, fire)) return;
    } else {
        Apply(r, EasedAt(r, at));
    }
    if (!Alive(r, gen)) return;
    r.completedLoops = at.complete ? LoopCount(r) : at.index;
    // Moving back from the end, as a yoyo sequence does with its children, lets onComplete run
    // again the next time the end is reached.
    if (!at.complete) r.completed = false;
    // Silent moves run no callbacks but still record whether the end was reached, so a later move
    // does not report it late.
    if (!fire) {
        r.completed = at.complete;
        return;
    }
    Call(r, r.onUpdate);
    if (!Alive(r, gen)) return;
    // Moving backward gives a negative count, so the loop below does not run. A 1 ms tween in a
    // 100 ms frame passes about 100 loops but gets 64 calls.
    const int steps = std::min(r.completedLoops - loopsBefore, MAX_STEP_CALLS_PER_UPDATE);
    for (int k = 0; k < steps; ++k) {
        Call(r, r.onStepComplete);
        if (!Alive(r, gen)) return;
    }
    // The flag still holds the state before this move, so onComplete runs once on reaching the
    // end. It is set before the call so that a callback that restarts the tween can clear it
    // again.
    if (at.complete && !r.completed) {
        r.completed = true;
        Call(r, r.onComplete);
    }
}

// Captures the start values the first time the tween plays (after its delay).
void TweenCore::Startup(TweenRecord& r) {
    switch (r.kind) {
    case TweenKind::Value: {
        if (!r.getter) return;
        r.start = r.getter();
        // Components outside the mask end where they start and so do not change. For the others, a
        // start of 5 and an input of 3 end at 8 when relative and at 3 when not.
        r.end = r.start;
        for (int c = 0; c < 4; ++c)
            if (r.mask & (1u << c)) r.end[c] = r.relative ? r.start[c] + r.endInput[c] : r.endInput[c];
        break;
    }
    case TweenKind::Rotation: {
        r.startQuat = r.local ? r.transform->GetLocalRotation() : r.transform->GetRotation();
        // Both forms are captured because Apply turns between the quaternions in Fast mode and
        // mixes the Euler angles in the other modes.
        const glm::vec3 startEuler = Transform::QuatToEuler(r.startQuat);
        const glm::vec3 endEuler = r.relative ? startEuler + glm::vec3(r.endInput) : glm::vec3(r.endInput);
        r.start = glm::vec4(startEuler, 0);
        r.end = glm::vec4(endEuler, 0);
        r.endQuat = Transform::EulerToQuat(endEuler);
        break;
    }
    case TweenKind::Path: BuildPath(r); break;
    case TweenKind::Shake: r.startQuat = r.transform->GetLocalRotation(); break;
    case TweenKind::Sequence:
    case TweenKind::Interval: break;
    }
}

void TweenCore::Apply(TweenRecord& r, float eased) {
    switch (r.kind) {
    case TweenKind::Value: {
        if (!r.setter) return;
        const glm::vec4 value = Mix(r.start, r.end, eased);
        if (!r.partial) {
            r.setter(value);
            return;
        }
        // The target is read again on each write, so components outside the mask keep whatever
        // other code or another tween has set since the start.
        glm::vec4 current = r.getter();
        for (int c = 0; c < 4; ++c)
            if (r.mask & (1u << c)) current[c] = value[c];
        r.setter(current);
        return;
    }
    case TweenKind::Rotation: {
        // Slerp takes the shorter way round, so going from 0 to 360 degrees would not move at all.
        // Mixing the Euler angles makes the full turn.
        const glm::quat q = r.rotateMode == RotateMode::Fast
                                ? glm::slerp(r.startQuat, r.endQuat, eased)
                                : Transform::EulerToQuat(glm::vec3(Mix(r.start, r.end, eased)));
        if (r.local)
            r.transform->SetLocalRotation(q);
        else
            r.transform->SetRotation(q);
        return;
    }
    case TweenKind::Path: {
        const glm::vec3 p = PathPoint(r, eased);
        if (r.local)
            r.transform->SetLocalPosition(p);
        else
            r.transform->SetPosition(p);
        return;
    }
    case TweenKind::Shake: {
        const size_t segments = r.points.size() - 1;
        // With five segments, eased 0.5 gives x = 2.5, halfway between points 2 and 3. At eased 1,
        // x is 5; the min below picks segment 4 at its far end, so k + 1 stays inside the array.
        const float x = std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(segments);
        const size_t k = std::min(static_cast<size_t>(x), segments - 1);
        const glm::vec3 offset = glm::mix(r.points[k], r.points[k + 1], x - static_cast<float>(k));
        // The offset is applied on top of the captured start rotation, not the present one, so
        // offsets do not add up from frame to frame.
        r.transform->SetLocalRotation(r.startQuat * Transform::EulerToQuat(offset));
        return;
    }
    case TweenKind::Sequence:
    case TweenKind::Interval: return;
    }
}

// Puts a tween that has played back to its start values.
void TweenCore::ApplyStart(TweenRecord& r) {
    // A tween that never played has changed nothing and has no start values. One that has played
    // keeps them: started stays true, so Startup does not capture them again.
    if (!r.started) return;
    if (r.kind == TweenKind::Sequence) {
        if (r.seqTime > 0) MoveChildren(r, r.seqTime, 0, false);
        // A time before zero lets callbacks placed at 0 run again on the next forward move, which
        // only fires items later than its starting time.
        r.seqTime = -1;
        r.seqLoop = 0;
        return;
    }
    Apply(r, Easing::Evaluate(r.ease, 0));
}

void TweenCore::ApplyFrom(TweenRecord& r, const glm::vec4* value, bool setNow) {
    if (r.kind != TweenKind::Value && r.kind != TweenKind::Rotation) return; // paths and shakes have no from
    if (r.kind == TweenKind::Value && !r.getter) return;
    glm::vec4 current;
    if (r.kind == TweenKind::Value) {
        current = r.getter();
    } else {
        // The present rotation is kept as the end quaternion itself, sparing it a round trip
        // through Euler angles; it is replaced below only when an explicit start value was passed.
        r.endQuat = r.local ? r.transform->GetLocalRotation() : r.transform->GetRotation();
        current = glm::vec4(Transform::QuatToEuler(r.endQuat), 0);
    }
    // Without a value the given end becomes the start and the present value the end.
    glm::vec4 from = current, to = current;
    for (int c = 0; c < 4; ++c) {
        if (!(r.mask & (1u << c))) continue;
        // With a present value of 5, an input of 2 and no explicit start, the tween runs from 2 to
        // 5, or from 7 to 5 when relative. With an explicit start of 1 it runs from 1 to 2, or
        // from 1 to 7 when relative.
        const float given = r.relative ? current[c] + r.endInput[c] : r.endInput[c];
        if (value) {
            from[c] = (*value)[c];
            to[c] = given;
        } else {
            from[c] = given;
        }
    }
    r.start = from;
    r.end = to;
    if (r.kind == TweenKind::Rotation) {
        r.startQuat = Transform::EulerToQuat(glm::vec3(from));
        if (value) r.endQuat = Transform::EulerToQuat(glm::vec3(to));
    }
    // Marks the values as captured, so Goto skips Startup and does not overwrite them with the
    // value just applied.
    r.started = true;
    if (setNow) Apply(r, 0);
}

// --- sequences in play ----------------------------------------------------------------------

bool TweenCore::DriveSequence(TweenRecord& r, const LoopPoint& at, bool fire) {
    const uint32_t gen = r.generation;
    // Linear timelines (the usual case) stay in double precision, so callbacks land on their frame.
    const bool backward = r.loopType == LoopType::Yoyo && (at.index % 2) == 1;
    const double t = backward ? 1.0 - at.u : at.u;
    const double eased =
        r.ease == Ease::Linear ? t : static_cast<double>(Easing::Evaluate(r.ease, static_cast<float>(t)));
    const double to = eased * r.duration;
    // In a restarting sequence of 2 s, a frame from 1.9 to 2.1 plays 1.9 to 2, silently puts the
    // children back from 2 to 0, then plays from -1 to 0.1. Without the -1, a callback at time 0
    // would run in the first loop only.
    if (at.index != r.seqLoop) {
        // Finish the loop that was playing, then begin the new one at its own start.
        const bool wasBackward = r.loopType == LoopType::Yoyo && (r.seqLoop % 2) == 1;
        if (!MoveChildren(r, r.seqTime, wasBackward ? 0.0 : r.duration, fire)) return false;
        if (r.loopType == LoopType::Restart) {
            if (!MoveChildren(r, r.duration, 0, false)) return false;
            r.seqTime = -1;
        } else {
            // A yoyo turns round where it stands, so nothing is put back: after a forward loop it
            // goes on from the end, and after a backward one from before zero.
            r.seqTime = wasBackward ? -1 : r.duration;
        }
        r.seqLoop = at.index;
    }
    if (!MoveChildren(r, r.seqTime, to, fire)) return false;
    if (!Alive(r, gen)) return false;
    // Stored only after the children have moved, since the moves need the old time as their
    // starting point.
    r.seqTime = to;
    return true;
}

// Puts every child where the sequence's time `to` says, coming from time `from`: forward in
// timeline order, backward in reverse order, so the last writer of a value wins either way.
bool TweenCore::MoveChildren(TweenRecord& r, double from, double to, bool fire) {
    const uint32_t gen = r.generation;
    // The list cannot grow during the loop: adding to a sequence throws once it has started, so
    // item references stay valid across callbacks.
    const size_t count = r.items.size();
    if (to >= from) {
        for (size_t k = 0; k < count; ++k) {
            const SequenceItem& item = r.items[k];
            if (item.callback) {
                // (from, to] shifted by the same hair: consecutive moves still share no moment.
                if (fire && from + TIME_EPSILON < item.start && item.start <= to + TIME_EPSILON) Call(r, item.callback);
            } else {
                TweenRecord& c = Record(item.child);
                if (!c.inUse || c.killed || IsGone(c)) continue;
                const double span = c.delay + FullDuration(c);
                // Sequence time is turned into the child's own time and held within its length.
                // For a child at 2 s lasting 3 s, a move from 1.5 to 2.5 becomes 0 to 0.5.
                const double a = std::clamp(from - item.start, 0.0, span);
                const double b = std::clamp(to - item.start, 0.0, span);
                // A child whose time does not change is left alone, so a finished one stops
                // writing its value. The second test is for children that have no time to move
                // through, such as a zero-length one, which must still play once.
                if (b != a || (!c.started && to >= item.start)) Goto(c, b, fire);
            }
            if (!Alive(r, gen)) return false;
        }
    } else {
        for (size_t k = count; k-- > 0;) {
            const SequenceItem& item = r.items[k];
            // Callbacks run only on the way forward.
            if (item.callback) continue;
            TweenRecord& c = Record(item.child);
            // A child that never started has no captured start values and nothing to undo.
            if (!c.inUse || c.killed || !c.started || IsGone(c)) continue;
            const double span = c.delay + FullDuration(c);
            const double a = std::clamp(from - item.start, 0.0, span);
            const double b = std::clamp(to - item.start, 0.0, span);
            if (b != a) {
                Goto(c, b, fire);
                // Goto writes nothing while a child is inside its delay, so the start values have
                // to be applied here.
                if (b <= c.delay) ApplyStart(c); // back before it began: its start values
            }
            if (!Alive(r, gen)) return false;
        }
    }
    return true;
}

// --- paths ----------------------------------------------------------------------------------

void TweenCore::BuildPath(TweenRecord& r) {
    const glm::vec3 origin = r.local ? r.transform->GetLocalPosition() : r.transform->GetPosition();
    r.points.insert(r.points.begin(), origin);
    const size_t n = r.points.size();
    // Needs at least three different points plus the repeated first one; with fewer, going out and
    // back along a line would count as a loop.
    r.closed = n > 3 && glm::distance(r.points.front(), r.points.back()) < CLOSED_PATH_EPSILON;
    // The arc table holds the length travelled up to each sample, with a leading 0. Four points at
    // resolution 10 give 3 * 10 + 1 = 31 entries.
    r.arc.assign((n > 1 ? (n - 1) * r.resolution : 0) + 1, 0.0f);
    float length = 0;
    glm::vec3 previous = origin;
    for (size_t s = 0; s + 1 < n; ++s)
        for (int j = 1; j <= r.resolution; ++j) {
            // Length is added up along straight lines between samples, so a higher resolution
            // follows a curve more closely.
            const glm::vec3 p = SegmentPoint(r, s, static_cast<float>(j) / r.resolution);
            length += glm::distance(previous, p);
            r.arc[s * r.resolution + j] = length;
            previous = p;
        }
}

glm::vec3 TweenCore::SegmentPoint(const TweenRecord& r, size_t s, float t) {
    const std::vector<glm::vec3>& p = r.points;
    const size_t n = p.size();
    if (r.pathType == PathType::Linear) return glm::mix(p[s], p[s + 1], t);
    // The points beyond the ends: a closed path wraps around, an open one mirrors its end points.
    glm::vec3 before, after;
    // On a closed path the last point repeats the first, so the neighbour before the start is the
    // one before last. On an open path from 0 to 3 the mirrored point is -3.
    if (s > 0)
        before = p[s - 1];
    else
        before = r.closed ? p[n - 2] : 2.0f * p[0] - p[1];
    if (s + 2 < n)
        after = p[s + 2];
    else
        after = r.closed ? p[1] : 2.0f * p[n - 1] - p[n - 2];
    return CatmullRom(before, p[s], p[s + 1], after, t);
}

// The point at a fraction of the path's length, so the tween moves at an even speed along it.
glm::vec3 TweenCore::PathPoint(const TweenRecord& r, float eased) {
    const size_t n = r.points.size();
    if (n == 0) return glm::vec3(0.0f);
    // When all the points coincide the path has no length, and the divisions below would have
    // nothing to work with.
    if (n == 1 || r.arc.back() <= 0) return r.points.front();
    const float target = eased * r.arc.back();
    if (target <= 0) // eases that undershoot run on along the first segment, backward
        return SegmentPoint(r, 0, target / std::max(r.arc[1], 1e-6f) / static_cast<float>(r.resolution));
    const size_t last = r.arc.size() - 1;
    // With arc lengths 0, 1, 3 at resolution 1 and a target of 2, the search gives k = 1, halfway
    // through its span. The sample is then 1.5: segment 1 at t = 0.5.
    size_t k = static_cast<size_t>(std::upper_bound(r.arc.begin(), r.arc.end(), target) - r.arc.begin());
    // For a target at or past the full length the search returns the end of the table. The clamp
    // picks the last span, and an overshooting ease then runs on beyond the last point.
    k = std::clamp<size_t>(k, 1, last) - 1; // arc[k] <= target < arc[k + 1]
    const float span = r.arc[k + 1] - r.arc[k];
    const float within = span > 0 ? (target - r.arc[k]) / span : 0.0f;
    const float sample = (static_cast<float>(k) + within) / r.resolution;
    const size_t segment = std::min(static_cast<size_t>(sample), n - 2);
    return SegmentPoint(r, segment, sample - static_cast<float>(segment));
}

// --- control --------------------------------------------------------------------------------

// A tween belongs to what it animates, never to whoever happened to be running when it was
// made. A sequence without a target of its own animates its tweens: it is gone once all of
// theirs are.
bool TweenCore::IsGone(const TweenRecord& r) const {
    if (r.target.IsSet() || r.kind != TweenKind::Sequence) return r.target.IsGone();
    bool anyChild = false;
    for (const SequenceItem& item : r.items) {
        if (item.callback) continue;
        anyChild = true;
        const TweenRecord& c = Record(item.child);
        if (c.inUse && !IsGone(c)) return false;
    }
    // A sequence that holds only callbacks, or nothing, has no target to lose and plays to its
    // end.
    return anyChild;
}

void TweenCore::Call(TweenRecord&, const std::function<void()>& fn) {
    // Callers may pass callbacks that were never set. One that does run can kill or restart the
    // tween, so callers must check it again afterwards.
    if (!fn) return;
    scene.RunGuarded(nullptr, "tween callback", fn);
}

void TweenCore::MarkKilled(TweenRecord& r) {
    if (r.killed) return;
    r.killed = true;
    needsCompacting = true;
    // Handles and copies of the old generation stop matching at once, while the record itself
    // stays in place until Compact frees it.
    ++r.generation;
    for (const SequenceItem& item : r.items)
        if (!item.callback) MarkKilled(Record(item.child));
}

void TweenCore::Kill(TweenRecord& r, bool complete) {
    if (r.parent != NO_PARENT) return; // the sequence owns it
    if (complete) Complete(r);
    MarkKilled(r);
}

void TweenCore::Complete(TweenRecord& r) {
    if (r.parent != NO_PARENT || r.killed) return;
    if (LoopCount(r) < 0) return; // an endless tween has no end to jump to
    const uint32_t gen = r.generation;
    Goto(r, r.delay + FullDuration(r), true);
    // An onComplete callback may have restarted the tween, which clears completed; it must then
    // live on.
    if (Alive(r, gen) && r.completed) MarkKilled(r);
}

void TweenCore::Restart(TweenRecord& r, bool includeDelay) {
    if (r.parent != NO_PARENT) return;
    ApplyStart(r);
    // Without the delay, the elapsed time begins right where the delay ends, so the next frame
    // already plays.
    r.elapsed = includeDelay ? 0.0 : r.delay;
    r.completedLoops = 0;
    r.completed = false;
    r.paused = false;
    r.lastTime = scene.Clock().time;
}

void TweenCore::Rewind(TweenRecord& r) {
    if (r.parent != NO_PARENT) return;
    ApplyStart(r);
    r.elapsed = 0;
    r.completedLoops = 0;
    r.completed = false;
    r.paused = true;
}

void TweenCore::Play(TweenRecord& r) {
    // A running tween must keep its lastTime, or the time since its last frame would be lost.
    if (!r.paused) return;
    r.paused = false;
    r.lastTime = scene.Clock().time; // time spent paused does not count
}

// --- look-ups -------------------------------------------------------------------------------

template <class Match> int TweenCore::ApplyWhere(Match match, Op op) {
    int count = 0;
    // Tweens made by callbacks of these operations are not touched by them.
    const size_t n = active.size();
    for (size_t k = 0; k < n; ++k) {
        TweenRecord& r = Record(active[k]);
        if (!IsTopLevelLive(r) || !match(r)) continue;
        // Counts the tweens that matched, including those the operation leaves as they were, such
        // as Play on one already running.
        ++count;
        switch (op) {
        case Op::Kill: Kill(r, false); break;
        case Op::KillComplete: Kill(r, true); break;
        case Op::Complete: Complete(r); break;
        case Op::Restart: Restart(r, true); break;
        case Op::Rewind: Rewind(r); break;
        case Op::Pause: r.paused = true; break;
        case Op::Play: Play(r); break;
        }
    }
    return count;
}

int TweenCore::ApplyToTarget(const void* key, Op op) {
    if (!key) return 0;
    return ApplyWhere([key](const TweenRecord& r) { return r.target.Key() == key; }, op);
}

int TweenCore::ApplyToId(const std::string& id, Op op) {
    // A tween that was given no id has an empty one, so an empty search would match all of those.
    if (id.empty()) return 0;
    return ApplyWhere([&id](const TweenRecord& r) { return r.id == id; }, op);
}

int TweenCore::ApplyToAll(Op op) {
    return ApplyWhere([](const TweenRecord&) { return true; }, op);
}

std::vector<Tween> TweenCore::FindByTarget(const void* key) {
    std::vector<Tween> found;
    if (!key) return found;
    for (uint32_t i : active)
        if (IsTopLevelLive(Record(i)) && Record(i).target.Key() == key) found.push_back(HandleOf(i));
    return found;
}

std::vector<Tween> TweenCore::FindById(const std::string& id) {
    std::vector<Tween> found;
    if (id.empty()) return found;
    for (uint32_t i : active)
        if (IsTopLevelLive(Record(i)) && Record(i).id == id) found.push_back(HandleOf(i));
    return found;
}

size_t TweenCore::ActiveCount() const {
    size_t n = 0;
    // The list's size would be too high, as killed tweens and those taken into a sequence stay in
    // it until Compact.
    for (uint32_t i : active)
        if (IsTopLevelLive(Record(i))) ++n;
    return n;
}

// --- the frame ------------------------------------------------------------------------------

void TweenCore::Advance() {
    const double now = scene.Clock().time;
    // Tweens made during the pass join it at once: a zero-length one set in a completion
    // callback still lands before the frame is drawn.
    for (size_t k = 0; k < active.size(); ++k) {
        // The reference points into a chunk, not into the active list, so it survives the list
        // growing during this step.
        TweenRecord& r = Record(active[k]);
        if (!IsTopLevelLive(r)) continue;
        if (IsGone(r)) {
            MarkKilled(r); // what it animates is gone: end quietly
            continue;
        }
        // The time is not updated while paused; Play sets it afresh, so the tween goes on without
        // a jump.
        if (r.paused) continue;
        const double delta = now - r.lastTime;
        r.lastTime = now;
        const uint32_t gen = r.generation;
        try {
            Goto(r, r.elapsed + delta, true);
        } catch (const std::exception& e) {
            // A getter or setter that fails would fail every frame: report it once and end the tween.
            scene.ReportError(nullptr, "tween", e.what());
            MarkKilled(r);
            continue;
        } catch (...) {
            scene.ReportError(nullptr, "tween", "unknown error");
            MarkKilled(r);
            continue;
        }
        // Tested after the callbacks, so a tween restarted by its own onComplete is kept.
        if (Alive(r, gen) && r.completed) MarkKilled(r);
    }
    // Only after the pass, because removing entries earlier would shift the positions the loop is
    // walking.
    Compact();
}

void TweenCore::Free(uint32_t index) {
    TweenRecord& r = Record(index);
    // Children are no longer listed as active on their own, so they are freed together with their
    // sequence.
    for (const SequenceItem& item : r.items)
        if (!item.callback) Free(item.child);
    // Keep the buffers' capacity for the next tween in this slot.
    std::vector<glm::vec3> points = std::move(r.points);
    std::vector<float> arc = std::move(r.arc);
    std::vector<SequenceItem> items = std::move(r.items);
    std::string id = std::move(r.id);
    // Carried across the reset below; if it began again from its default, an old handle could
    // match the next tween in this slot.
    const uint32_t generation = r.generation + 1;
    points.clear();
    arc.clear();
    items.clear();
    id.clear();
    r = TweenRecord();
    r.generation = generation;
    r.points = std::move(points);
    r.arc = std::move(arc);
    r.items = std::move(items);
    r.id = std::move(id);
    freeSlots.push_back(index);
}

void TweenCore::Compact() {
    if (!needsCompacting) return;
    needsCompacting = false;
    size_t kept = 0;
    for (size_t k = 0; k < active.size(); ++k) {
        const uint32_t i = active[k];
        TweenRecord& r = Record(i);
        // Freeing a sequence also frees its children, which may still come later in this list if
        // they joined it since the last pass. Skipping them here keeps a slot from being freed
        // twice.
        if (!r.inUse || r.parent != NO_PARENT) continue; // freed, or now played by a sequence
        if (r.killed) {
            Free(i);
            continue;
        }
        // Entries move toward the front in place, so the tweens that remain keep the order in
        // which they play.
        active[kept++] = i;
    }
    active.resize(kept);
}
