#pragma once
// The store and the clockwork behind the tween handles. Records live in a pool that is reused,
// so a running tween never allocates; handles point at a record by index and generation and
// hold the store weakly, so a handle that outlives its tween or the engine reads as ended.
// Engine code only: game code uses Tweens.h and the handles.
#include "platform/tween/Sequence.h"
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <vector>

class Scene;
class Random;
class Transform;

enum class TweenKind : uint8_t { Value, Rotation, Path, Shake, Sequence, Interval };

struct SequenceItem {
    double start = 0;
    uint32_t child = 0;             // the tween, unless this is a callback
    std::function<void()> callback; // set for callbacks on the timeline
};

// Laid out for the frame's pass: what every update reads comes first, the rest after.
struct TweenRecord {
    // Pool bookkeeping.
    uint32_t generation = 1;
    bool inUse = false;
    bool killed = false;
    bool started = false; // start values captured
    bool completed = false;
    bool paused = false;
    bool partial = false; // other components are read back each update and left as they are
    bool relative = false;
    uint8_t mask = 0xF; // the components a value tween writes
    TweenKind kind = TweenKind::Value;
    Ease ease = Easing::DEFAULT_EASE;
    LoopType loopType = LoopType::Restart;
    uint32_t parent = 0; // the sequence it plays in, or NO_PARENT

    // Timing.
    int loops = 1; // -1 endless
    float duration = 0;
    float delay = 0;
    int completedLoops = 0;
    double elapsed = 0;  // seconds since the tween began, delay included
    double lastTime = 0; // game time of its last advance

    // Values through a getter and a setter.
    glm::vec4 start{0.0f}, end{0.0f};
    std::function<void(const glm::vec4&)> setter;
    std::function<glm::vec4()> getter;
    // What the tween animates, and so what it belongs to: it ends when that is gone.
    TweenTarget target;
    Transform* transform = nullptr;

    // Callbacks and identity.
    std::function<void()> onUpdate, onStepComplete, onComplete;
    std::string id;
    glm::vec4 endInput{0.0f};

    // Transforms: rotations, paths and shakes.
    bool local = true;
    RotateMode rotateMode = RotateMode::Fast;
    PathType pathType = PathType::CatmullRom;
    bool closed = false;
    int resolution = 10;
    glm::quat startQuat{1, 0, 0, 0}, endQuat{1, 0, 0, 0};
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
    // `random` gives the swings (the scene's random source when null).
    Tween NewShake(Transform& transform, float duration, const glm::vec3& strength, int vibrato, float randomness,
                   bool fadeOut, Random* random = nullptr);
    Tween NewInterval(float duration);
    Sequence NewSequence();

    // The record behind a handle, or nullptr when its tween has ended.
    TweenRecord* Find(uint32_t index, uint32_t generation);
    const TweenRecord* Find(uint32_t index, uint32_t generation) const;
    // The same from a handle's weak hold on its store; `hold` keeps the store alive for the call.
    static TweenRecord* Resolve(const std::weak_ptr<TweenCore>& store, uint32_t index, uint32_t generation,
                                std::shared_ptr<TweenCore>& hold);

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
    Tween HandleOf(uint32_t index) { return Tween(weakSelf, index, Record(index).generation); }
    TweenRecord& Record(uint32_t index) { return chunks[index / CHUNK_RECORDS][index % CHUNK_RECORDS]; }
    const TweenRecord& Record(uint32_t index) const { return chunks[index / CHUNK_RECORDS][index % CHUNK_RECORDS]; }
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
    template <class Match> int ApplyWhere(Match match, Op op);

    // Paths.
    void BuildPath(TweenRecord& r);
    static glm::vec3 PathPoint(const TweenRecord& r, float eased);
    static glm::vec3 SegmentPoint(const TweenRecord& r, size_t segment, float t);

    Scene& scene;
    std::weak_ptr<TweenCore> weakSelf;
    // Records in chunks: side by side for the frame's pass, and never moved, since callbacks may
    // make tweens in the middle of one.
    static constexpr uint32_t CHUNK_RECORDS = 256;
    std::vector<std::unique_ptr<TweenRecord[]>> chunks;
    uint32_t recordCount = 0;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> active; // tweens that run on their own, in the order they were made
    bool needsCompacting = false; // something in `active` ended or joined a sequence
};
