#pragma once
// The store and the clockwork behind the tween handles. Records live in a pool that is reused,
// so a running tween never allocates; handles point at a record by index and generation and
// hold the store weakly, so a handle that outlives its tween or the engine reads as ended.
// Engine code only: game code uses Tweens.h and the handles.
#include "platform/tween/Sequence.h"
#include <deque>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <vector>

class Scene;
class Behaviour;
class Transform;
struct ObjectLife;

enum class TweenKind : uint8_t { Value, Rotation, Path, Shake, Sequence, Interval };

struct SequenceItem {
    double start = 0;
    uint32_t child = 0;                // the tween, unless this is a callback
    std::function<void()> callback;    // set for callbacks on the timeline
};

struct TweenRecord {
    // Pool bookkeeping.
    uint32_t generation = 1;
    bool inUse = false;
    bool killed = false;
    bool started = false; // start values captured
    bool completed = false;
    bool paused = false;
    uint32_t parent = 0; // the sequence it plays in, or NO_PARENT
    TweenKind kind = TweenKind::Value;

    // Timing.
    Ease ease = Easing::DEFAULT_EASE;
    LoopType loopType = LoopType::Restart;
    int loops = 1; // -1 endless
    float duration = 0;
    float delay = 0;
    double elapsed = 0;  // seconds since the tween began, delay included
    double lastTime = 0; // game time of its last advance
    int completedLoops = 0;

    // Identity and callbacks.
    std::string id;
    TweenTarget target;
    Behaviour* caller = nullptr;
    std::shared_ptr<ObjectLife> callerLife;
    std::function<void()> onUpdate, onStepComplete, onComplete;

    // Values through a getter and a setter; `mask` selects the components written.
    std::function<glm::vec4()> getter;
    std::function<void(const glm::vec4&)> setter;
    uint8_t mask = 0xF;
    bool partial = false; // other components are read back each update and left as they are
    bool relative = false;
    glm::vec4 endInput{0.0f}, start{0.0f}, end{0.0f};

    // Transforms: rotations, paths and shakes.
    Transform* transform = nullptr;
    bool local = true;
    RotateMode rotateMode = RotateMode::Fast;
    glm::quat startQuat{1, 0, 0, 0}, endQuat{1, 0, 0, 0};
    PathType pathType = PathType::CatmullRom;
    int resolution = 10;
    bool closed = false;
    std::vector<glm::vec3> points; // path waypoints, or the shake's offsets in degrees
    std::vector<float> arc;        // path length at each sample, for an even speed along it

    // Sequences.
    std::vector<SequenceItem> items;
    double seqTime = -1; // where the children were last put; -1 before the first play of a loop
    int seqLoop = 0;
    double lastItemStart = 0;
};

class TweenCore {
public:
    static constexpr uint32_t NO_PARENT = std::numeric_limits<uint32_t>::max();

    explicit TweenCore(Scene& scene);
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    void SetSelf(std::weak_ptr<TweenCore> self) { weakSelf = std::move(self); }
    Scene& GetScene() const { return scene; }

    // Making tweens.
    Tween NewValue(const TweenTarget& target, std::function<glm::vec4()> getter,
                   std::function<void(const glm::vec4&)> setter, const glm::vec4& end, uint8_t mask, bool partial,
                   float duration);
    Tween NewRotation(Transform& transform, bool local, const glm::vec3& endEuler, float duration, RotateMode mode);
    Tween NewPath(Transform& transform, bool local, std::vector<glm::vec3> waypoints, float duration, PathType type,
                  int resolution);
    Tween NewShake(Transform& transform, float duration, const glm::vec3& strength, int vibrato, float randomness,
                   bool fadeOut);
    Tween NewInterval(float duration);
    Sequence NewSequence();

    // The record behind a handle, or nullptr when its tween has ended.
    TweenRecord* Find(uint32_t index, uint32_t generation);
    const TweenRecord* Find(uint32_t index, uint32_t generation) const;

    // Operations on one tween.
    void ApplyFrom(TweenRecord& r, const glm::vec4* value, bool setNow);
    void Kill(TweenRecord& r, bool complete);
    void Complete(TweenRecord& r);
    void Restart(TweenRecord& r, bool includeDelay);
    void Rewind(TweenRecord& r);
    void Play(TweenRecord& r);
    void AddToSequence(TweenRecord& seq, uint32_t seqIndex, double at, const Tween& child, bool join);
    void AddCallback(TweenRecord& seq, double at, std::function<void()> fn);
    void Prepend(TweenRecord& seq, double seconds);
    void Extend(TweenRecord& seq, double seconds);

    // Queries shared by the handles.
    static int LoopCount(const TweenRecord& r);
    static double FullDuration(const TweenRecord& r);
    static float ElapsedPercentage(const TweenRecord& r, bool includeLoops);
    static float Elapsed(const TweenRecord& r, bool includeLoops);

    // Look-ups over the tweens that run on their own (not inside a sequence).
    enum class Op { Kill, KillComplete, Complete, Restart, Rewind, Pause, Play };
    int ApplyToTarget(const void* targetKey, Op op);
    int ApplyToId(const std::string& id, Op op);
    int ApplyToAll(Op op);
    std::vector<Tween> FindByTarget(const void* targetKey);
    std::vector<Tween> FindById(const std::string& id);
    size_t ActiveCount() const;

    // Moves every tween to the present game time; once a frame.
    void Advance();

private:
    struct LoopPoint {
        int index;
        double u; // time fraction within the loop
        bool complete;
    };

    uint32_t Allocate(TweenKind kind, float duration);
    Tween HandleOf(uint32_t index) { return Tween(weakSelf, index, records[index].generation); }
    bool IsTopLevelLive(const TweenRecord& r) const { return r.inUse && !r.killed && r.parent == NO_PARENT; }
    bool IsGone(const TweenRecord& r) const;
    static bool Alive(const TweenRecord& r, uint32_t generation) { return r.generation == generation && !r.killed; }

    void Goto(TweenRecord& r, double toElapsed, bool fire);
    void Startup(TweenRecord& r);
    static LoopPoint Locate(const TweenRecord& r, double position);
    static float EasedAt(const TweenRecord& r, const LoopPoint& at);
    void Apply(TweenRecord& r, float eased);
    void ApplyStart(TweenRecord& r);
    bool DriveSequence(TweenRecord& r, const LoopPoint& at, bool fire);
    bool MoveChildren(TweenRecord& r, double from, double to, bool fire);
    void Call(TweenRecord& r, const std::function<void()>& fn);
    void MarkKilled(TweenRecord& r);
    void Free(uint32_t index);
    void Compact();
    template <class Match>
    int ApplyWhere(Match match, Op op);

    // Paths.
    void BuildPath(TweenRecord& r);
    static glm::vec3 PathPoint(const TweenRecord& r, float eased);
    static glm::vec3 SegmentPoint(const TweenRecord& r, size_t segment, float t);

    Scene& scene;
    std::weak_ptr<TweenCore> weakSelf;
    std::deque<TweenRecord> records; // stable addresses: callbacks may make tweens mid-update
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> active; // tweens that run on their own, in the order they were made
};
