#pragma once
// The scene: owns every object, runs the frame in the game's fixed order, and applies the
// error policy (an error in one callback is reported and abandons that callback alone).
//
// Order of a frame:
//   1. systems' BeginFrame (input is sampled); pending Starts; systems' DeliverInput (taps and
//      clicks reach their handlers, which may rely on every Start so far);
//   2. each fixed step of 0.02 s that fits the accumulated time: pending Starts, FixedUpdate,
//      systems' FixedStep (physics and its callbacks);
//   3. pending Starts; Update; routines that are due; systems' AfterUpdate (tweens);
//   4. LateUpdate; due delayed destructions; end-of-frame destruction; systems' EndFrame (drawing).
#include "platform/core/GameClock.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/LiveList.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneSystem.h"
#include <exception>
#include <functional>
#include <string>
#include <vector>

class Behaviour;
class Instantiable;

class Scene {
public:
    explicit Scene(uint64_t seed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that is running; the newest scene created becomes it.
    static Scene& Active();
    static bool HasActive();

    GameClock& Clock() { return clock; }
    const GameClock& Clock() const { return clock; }
    Random& GetRandom() { return random; }
    Trace& GetTrace() { return trace; }
    RoutineScheduler& Routines() { return routines; }

    // Objects.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    GameObject& Instantiate(const Instantiable& t, Transform* parent = nullptr);
    // Placed at a world position and rotation, under `parent` when given.
    GameObject& Instantiate(const Instantiable& t, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    // Marks the object and its subtree destroyed at once; memory goes at the end of the frame.
    void Destroy(GameObject& object, float delay = 0);
    void Destroy(Component& component);

    // Searches over every object that is not destroyed, inactive ones included, in creation order.
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindObjectsWithTag(const std::string& tag) const;
    GameObject* Find(const std::string& name) const;
    template <class T> T* FindObjectOfType() const {
        for (const auto& o : objects)
            if (o->IsAlive())
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    size_t ObjectCount() const { return objects.size(); }

    // The frame.
    void Frame(float frameSeconds);

    // The live members of one kind in this scene (see LiveList.h); made on first use.
    template <class T> LiveList<T>& Live() {
        const size_t slot = LiveSlot<T>();
        if (slot >= liveLists.size()) liveLists.resize(slot + 1);
        if (!liveLists[slot]) liveLists[slot] = std::make_unique<LiveList<T>>();
        return static_cast<LiveList<T>&>(*liveLists[slot]);
    }

    // Systems; the scene does not own them.
    void AddSystem(SceneSystem& system);
    void RemoveSystem(SceneSystem& system);
    template <class T> T* GetSystem() const {
        for (SceneSystem* s : systems)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Runs `fn` as a callback of `caller` (named in the report): errors are reported, never
    // passed on. Every hook, handler and callback the engine raises goes through here.
    template <class F> void RunGuarded(const Behaviour* caller, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportError(caller, hook, e.what());
        } catch (...) {
            ReportError(caller, hook, "unknown error");
        }
    }
    void ReportError(const Behaviour* caller, const char* hook, const std::string& what);
    int ErrorCount() const { return errorCount; }
    // Values that were not finite numbers and that a transform of this scene refused (each is
    // also reported as an error); a run that meets one stops.
    int RefusedValueCount() const { return refusedValues; }
    void CountRefusedValue() { ++refusedValues; }
    // Changes to what this scene's canvases lay out (see Transform::WatchLayout): a canvas
    // lays out again when the count has moved since its last pass. Each scene counts its
    // own, so a menu in one scene never makes another scene's canvas lay out.
    uint64_t LayoutChanges() const { return layoutChanges; }
    void CountLayoutChange() { ++layoutChanges; }

    // Runs the behaviour's Start now if it has not run yet (before its first hook of any kind).
    void EnsureStarted(Behaviour& behaviour);

    // Engine bookkeeping, called by GameObject, Behaviour and the template loader.
    void ComponentAdded(Component& component);
    void RefreshActiveState(GameObject& object);
    void RefreshEnabledState(Behaviour& behaviour);
    // Template instantiation builds the whole tree, then wakes it: all wake-ups before any start.
    void BeginBuild() { ++building; }
    void EndBuild();

private:
    static size_t NextLiveSlot();
    template <class T> static size_t LiveSlot() {
        static const size_t slot = NextLiveSlot();
        return slot;
    }
    void RunPendingStarts();
    template <class Hook> void Dispatch(const char* name, uint8_t hookBit, Hook hook);
    void Awaken(Behaviour& b);
    void UpdateEnabledNotification(Behaviour& b);
    void ProcessDelayedDestroys();
    void DestroyPending();
    void MarkSubtreeDestroyed(GameObject& object);
    void CallOnDestroy(GameObject& object);
    void CallOnDestroy(Behaviour& b);

    GameClock clock;
    Random random;
    Trace trace;
    RoutineScheduler routines;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Behaviour*> behaviours;    // registration order; null once destroyed
    std::vector<Behaviour*> pendingStarts; // awoken, not yet started
    // The buffer RunPendingStarts walks, kept so that behaviours waiting to be enabled (a hidden
    // marker, a screen not shown yet) are carried from frame to frame without allocating.
    std::vector<Behaviour*> startBatch;
    std::vector<Behaviour*> awakeQueue;    // behaviours added while a template is being built
    std::vector<GameObject*> destroyQueue; // roots marked this frame
    std::vector<Component*> componentDestroyQueue;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double time;
    };
    std::vector<DelayedDestroy> delayedDestroys;
    std::vector<SceneSystem*> systems;
    std::vector<std::unique_ptr<LiveListBase>> liveLists; // by kind
    double fixedAccumulator = 0;
    int building = 0;
    int errorCount = 0;
    int refusedValues = 0;
    uint64_t layoutChanges = 0;
    bool behavioursDirty = false;
    Scene* previousActive = nullptr;
};
