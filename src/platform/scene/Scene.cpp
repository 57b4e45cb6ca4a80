/*
 * Runs a scene's objects through their life and through each frame. A new behaviour is awoken at
 * once, or when the outermost build ends, then waits in a list for its Start, and from then on is
 * reached by the per-frame walks over the behaviour list. Hooks run inside a guard that turns an
 * exception into a report, so one failing callback does not stop the frame. Destroying only marks
 * and queues; memory is released near the end of the frame, which lets raw pointers stay usable
 * while hooks run. Systems are called at fixed points between these walks.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/Behaviour.h"
#include "platform/scene/Instantiable.h"
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {
// Written only by the constructor and destructor below; null while no scene exists.
Scene* activeScene = nullptr;
// A frame longer than this is cut short, so a stalled machine does not run a burst of steps.
constexpr float MAX_FRAME_SECONDS = 1.0f / 3.0f;
} // namespace

// Remembers the scene that was active before, so that a scene created on top of another can hand
// the role back when it ends.
Scene::Scene(uint64_t seed) : random(seed), trace(clock), routines(*this), previousActive(activeScene) {
    activeScene = this;
}

Scene::~Scene() {
    // Free everything while the scene is still whole: behaviours may look at the scene as they go.
    for (auto& o : objects)
        if (o->IsAlive()) MarkSubtreeDestroyed(*o);
    // Everything was marked first, so an OnDestroy that searches the scene finds none of the
    // objects being torn down.
    for (Behaviour* b : behaviours)
        if (b) CallOnDestroy(*b);
    // Systems may hold pointers to components, so they are told while the components still exist,
    // before the objects are cleared.
    for (auto& o : objects)
        for (auto& c : o->components)
            for (SceneSystem* s : systems)
                s->ComponentDestroyed(*c);
    behaviours.clear();
    objects.clear();
    // RemoveSystem takes the entry out of the list, which is what ends this loop. Systems leave
    // last added first, and each gets its Left call when the scene holds no objects any more.
    while (!systems.empty())
        RemoveSystem(*systems.back());
    if (activeScene == this) activeScene = previousActive;
}

size_t Scene::NextLiveSlot() {
    // The counter is shared by all scenes and each kind asks for a number once, so a kind has the
    // same index in every scene. A scene that uses only the kind numbered 1 gets a list of two
    // entries with entry 0 left null.
    static size_t next = 0;
    return next++;
}

Scene& Scene::Active() {
    if (!activeScene) throw InvalidOperationError("no scene is running");
    return *activeScene;
}

bool Scene::HasActive() {
    return activeScene != nullptr;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    // Objects are held by pointer, so references handed out here stay valid when the vector grows.
    objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects.back();
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
}

GameObject& Scene::Instantiate(const Instantiable& t, Transform* parent) {
    return t.Instantiate(*this, parent);
}

GameObject& Scene::Instantiate(const Instantiable& t, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    return t.Instantiate(*this, parent, &position, &rotation);
}

// Only sets marks and frees nothing: the tree stays linked so that CallOnDestroy can still walk it
// later in the frame.
void Scene::MarkSubtreeDestroyed(GameObject& object) {
    if (object.GetTransform().LayoutWatched()) CountLayoutChange();
    for (auto& c : object.components)
        c->MarkDestroyed();
    object.MarkDestroyed();
    for (Transform* child : object.GetTransform().Children())
        MarkSubtreeDestroyed(child->GetGameObject());
}

void Scene::Destroy(GameObject& object, float delay) {
    if (!object.IsAlive()) return;
    if (delay > 0) {
        // The deadline is in game time: a delay of 0.5 asked for at time 2.0 falls due in the
        // first frame whose time reaches 2.5. The object stays fully alive until then.
        delayedDestroys.push_back({Ref<GameObject>(object), clock.time + delay});
        return;
    }
    MarkSubtreeDestroyed(object);
    // Only the root is queued; its descendants are recognised later by their mark.
    destroyQueue.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (!component.IsAlive()) return;
    component.MarkDestroyed();
    componentDestroyQueue.push_back(&component);
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
    // Destroyed objects stay in the list until DestroyPending frees them, hence the check here and
    // in the other searches.
    for (const auto& o : objects)
        if (o->IsAlive() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> found;
    for (const auto& o : objects)
        if (o->IsAlive() && o->tag == tag) found.push_back(o.get());
    return found;
}

GameObject* Scene::Find(const std::string& name) const {
    for (const auto& o : objects)
        if (o->IsAlive() && o->name == name) return o.get();
    return nullptr;
}

void Scene::AddSystem(SceneSystem& system) {
    if (std::find(systems.begin(), systems.end(), &system) != systems.end()) return;
    systems.push_back(&system);
    // Both sides record the link before Joined runs, so the system can already be found through
    // the scene from inside it. Adding a system twice has no effect.
    system.scenes.push_back(this);
    system.Joined(*this);
}

void Scene::RemoveSystem(SceneSystem& system) {
    // Leaving a scene the system is not in does nothing. Left runs while the system is still
    // registered.
    if (std::find(systems.begin(), systems.end(), &system) == systems.end()) return;
    system.Left(*this);
    systems.erase(std::remove(systems.begin(), systems.end(), &system), systems.end());
    system.scenes.erase(std::remove(system.scenes.begin(), system.scenes.end(), this), system.scenes.end());
}

SceneSystem::~SceneSystem() {
    LeaveScenes();
}

void SceneSystem::LeaveScenes() {
    // Copy: RemoveSystem edits the list.
    const std::vector<Scene*> attached = scenes;
    for (Scene* s : attached)
        s->RemoveSystem(*this);
}

void Scene::ReportError(const Behaviour* caller, const char* hook, const std::string& what) {
    ++errorCount;
    // Builds a text such as: Update of Mover on "Enemy". Without a caller, the hook name stands
    // alone.
    std::string where = hook;
    // A behaviour in its OnDestroy already reads as destroyed, but is still there to be named.
    if (caller) {
        if (!caller->TypeName().empty()) where += " of " + caller->TypeName();
        where += " on \"" + caller->Name() + "\"";
    }
    std::fprintf(stderr, "error in %s: %s\n", where.c_str(), what.c_str());
    trace.Event("error", {{"what", what}, {"where", where}});
}

// --- wake-up, start and enable bookkeeping -------------------------------------------------

void Scene::ComponentAdded(Component& component) {
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (!b) return;
    behaviours.push_back(b);
    // While a tree is being built, its behaviours are only queued, so no Awake sees a half-built
    // tree. Outside a build, Awake runs before this call returns, unless the object is inactive;
    // then RefreshActiveState awakens it later.
    if (building > 0) {
        awakeQueue.push_back(b);
        return;
    }
    if (b->GetGameObject().IsActiveInHierarchy()) Awaken(*b);
}

void Scene::EndBuild() {
    // Builds can nest: with two open, the first call takes the count from 2 to 1 and returns, and
    // the second reaches 0 and wakes the behaviours of both.
    if (--building > 0) return;
    std::vector<Behaviour*> queue;
    queue.swap(awakeQueue);
    // Each is checked again because an Awake earlier in this loop may have destroyed, deactivated
    // or already awoken it.
    for (Behaviour* b : queue)
        if (b->IsAlive() && !b->awoken && b->GetGameObject().IsActiveInHierarchy()) Awaken(*b);
}

void Scene::Awaken(Behaviour& b) {
    // Set before the hook runs, so an Awake that changes its object's active state does not awaken
    // the behaviour a second time. If Awake throws, the behaviour still gets its place among the
    // pending starts.
    b.awoken = true;
    RunGuarded(&b, "Awake", [&] { b.Awake(); });
    pendingStarts.push_back(&b);
    UpdateEnabledNotification(b);
}

void Scene::UpdateEnabledNotification(Behaviour& b) {
    if (!b.awoken || !b.IsAlive()) return;
    // Compares the present state with the one last announced, so repeated refreshes without a
    // change call nothing. The flag changes before the hook, so a nested refresh from inside it
    // sees the new state.
    const bool on = b.IsActiveAndEnabled();
    if (on && !b.enabledNotified) {
        b.enabledNotified = true;
        RunGuarded(&b, "OnEnable", [&] { b.OnEnable(); });
    } else if (!on && b.enabledNotified) {
        b.enabledNotified = false;
        RunGuarded(&b, "OnDisable", [&] { b.OnDisable(); });
    }
}

void Scene::RefreshActiveState(GameObject& object) {
    if (building > 0) return; // the build wakes the tree when it ends
    const bool active = object.IsActiveInHierarchy();
    for (auto& c : object.components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->IsAlive()) {
            if (active && !b->awoken)
                Awaken(*b);
            else
                UpdateEnabledNotification(*b);
        }
    // A child that is itself switched off stays inactive whatever its parent does, so its subtree
    // needs no visit.
    for (Transform* child : object.GetTransform().Children())
        if (child->GetGameObject().IsActiveSelf()) RefreshActiveState(child->GetGameObject());
}

void Scene::RefreshEnabledState(Behaviour& b) {
    UpdateEnabledNotification(b);
}

void Scene::EnsureStarted(Behaviour& b) {
    if (b.started || !b.awoken) return;
    // Set first, so a Start that leads back here does not run again; a Start that throws is not
    // retried either.
    b.started = true;
    RunGuarded(&b, "Start", [&] { b.Start(); });
}

void Scene::RunPendingStarts() {
    // Starts may create objects whose behaviours join the list: loop until it is settled.
    while (!pendingStarts.empty()) {
        // The two buffers trade places, each keeping its capacity; a Start that runs this walk
        // again from within finds the kept buffer taken and uses a fresh one.
        std::vector<Behaviour*> batch = std::move(startBatch);
        batch.clear();
        batch.swap(pendingStarts);
        bool anyStarted = false;
        for (Behaviour* b : batch) {
            // Dispatch may have started it already through EnsureStarted, leaving its entry
            // behind.
            if (!b->IsAlive() || b->started) continue;
            if (!b->IsActiveAndEnabled()) {
                pendingStarts.push_back(b); // starts when it is first enabled
                continue;
            }
            anyStarted = true;
            EnsureStarted(*b);
        }
        batch.clear();
        startBatch = std::move(batch);
        // Behaviours that are not enabled go back on the list, so it may never empty. With one
        // enabled and two hidden, the first pass starts one and requeues two; the second starts
        // none and stops here.
        if (!anyStarted) break;
    }
}

template <class Hook> void Scene::Dispatch(const char* name, uint8_t hookBit, Hook hook) {
    // Behaviours added during the walk get their first call next time.
    const size_t count = behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        // Indexing is needed because a hook may add behaviours and make the vector reallocate. The
        // conditions are tested at each behaviour's turn, so one disabled by an earlier hook in
        // this walk is skipped.
        Behaviour* b = behaviours[i];
        if (!b || (b->unusedHooks & hookBit) || !b->enabled || !b->IsAlive() || !b->awoken) continue;
        if (!b->GetGameObject().IsActiveInHierarchy()) continue;
        // Catches a behaviour awoken or enabled during this walk, after the last pass over the
        // pending starts.
        if (!b->started) EnsureStarted(*b);
        RunGuarded(b, name, [&] { hook(*b); });
    }
}

// --- the frame ------------------------------------------------------------------------------

void Scene::Frame(float frameSeconds) {
    frameSeconds = std::clamp(frameSeconds, 0.0f, MAX_FRAME_SECONDS);
    // The first frame leaves the game time where it is; later frames advance it by the clamped
    // length.
    if (clock.frameCount > 0) clock.time += frameSeconds;
    clock.frameDeltaTime = frameSeconds;
    clock.deltaTime = frameSeconds;

    // 1. Input, then starts of everything created since the last frame, then the input's
    //    handlers: a tap in the very first frame finds every manager started.
    for (SceneSystem* s : systems)
        s->BeginFrame(*this);
    RunPendingStarts();
    for (SceneSystem* s : systems)
        s->DeliverInput(*this);

    // 2. As many fixed steps as the accumulated time holds.
    fixedAccumulator += frameSeconds;
    const double step = clock.fixedDeltaTime;
    // What is left over carries to the next frame. With steps of 0.02 s and frames of 1/60 s, the
    // first frame runs none, the second reaches 0.0333, runs one and keeps 0.0133. The small
    // tolerance keeps rounding from delaying a step that is due.
    while (fixedAccumulator + 1e-9 >= step) {
        fixedAccumulator -= step;
        clock.fixedTime += step;
        clock.inFixedStep = true;
        clock.deltaTime = clock.fixedDeltaTime;
        // Objects created by one step are started before the next step's FixedUpdate.
        RunPendingStarts();
        Dispatch("FixedUpdate", Behaviour::FIXED_UPDATE_HOOK, [](Behaviour& b) { b.FixedUpdate(); });
        for (SceneSystem* s : systems)
            s->FixedStep(*this, clock.fixedDeltaTime);
        clock.inFixedStep = false;
    }
    // The steps replaced deltaTime with the fixed length; Update needs the frame's own again.
    clock.deltaTime = frameSeconds;

    // 3. The frame's updates, routines and tweens.
    RunPendingStarts();
    Dispatch("Update", Behaviour::UPDATE_HOOK, [](Behaviour& b) { b.Update(); });
    routines.ResumeDue();
    for (SceneSystem* s : systems)
        s->AfterUpdate(*this, frameSeconds);

    // 4. Late updates, destruction, drawing.
    Dispatch("LateUpdate", Behaviour::LATE_UPDATE_HOOK, [](Behaviour& b) { b.LateUpdate(); });
    // Runs before DestroyPending so that objects falling due now are released in this same frame.
    ProcessDelayedDestroys();
    DestroyPending();
    for (SceneSystem* s : systems)
        s->EndFrame(*this);
    // Advanced last: a routine that waits during this frame gets a wake frame of the count plus
    // one, so this frame's ResumeDue cannot resume it again.
    ++clock.frameCount;
}

void Scene::ProcessDelayedDestroys() {
    if (delayedDestroys.empty()) return;
    for (size_t i = 0; i < delayedDestroys.size();) {
        DelayedDestroy& d = delayedDestroys[i];
        // Something else destroyed the object before its time came, so the entry is just dropped.
        if (!d.object.IsAlive()) {
            delayedDestroys.erase(delayedDestroys.begin() + i);
        } else if (clock.time + 1e-6 >= d.time) {
            // The pointer is taken out first because erasing the entry invalidates d. The index
            // stays put, as the next entry has moved into this place.
            GameObject* o = d.object.TryGet();
            delayedDestroys.erase(delayedDestroys.begin() + i);
            Destroy(*o);
        } else {
            ++i;
        }
    }
}

void Scene::CallOnDestroy(Behaviour& b) {
    // OnDestroy runs even though the behaviour already reads as destroyed.
    if (b.awoken) RunGuarded(&b, "OnDestroy", [&] { b.OnDestroy(); });
}

void Scene::CallOnDestroy(GameObject& object) {
    // A parent's behaviours hear of it before its children's, while the tree is still linked.
    for (auto& c : object.components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) CallOnDestroy(*b);
    for (Transform* child : object.GetTransform().Children())
        CallOnDestroy(child->GetGameObject());
}

void Scene::DestroyPending() {
    if (destroyQueue.empty() && componentDestroyQueue.empty()) return;
    // OnDestroy may destroy more: take the queues until they stay empty.
    while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        std::vector<GameObject*> roots;
        roots.swap(destroyQueue);
        std::vector<Component*> lone;
        lone.swap(componentDestroyQueue);

        for (Component* c : lone)
            if (auto* b = dynamic_cast<Behaviour*>(c)) CallOnDestroy(*b);
        for (GameObject* root : roots)
            CallOnDestroy(*root);

        // Entries are nulled here and squeezed out after the loop, which keeps the registration
        // order of the survivors.
        for (Behaviour*& b : behaviours)
            if (b && !b->IsAlive()) b = nullptr;
        // Forget the dead before their memory goes.
        auto dead = [](Behaviour* b) { return !b->IsAlive(); };
        pendingStarts.erase(std::remove_if(pendingStarts.begin(), pendingStarts.end(), dead), pendingStarts.end());
        awakeQueue.erase(std::remove_if(awakeQueue.begin(), awakeQueue.end(), dead), awakeQueue.end());
        for (Component* c : lone) {
            for (SceneSystem* s : systems)
                s->ComponentDestroyed(*c);
            c->GetGameObject().RemoveDestroyedComponents();
        }
        // Takes each root out of its parent's children, since the parent may live on after the
        // root is freed.
        for (GameObject* root : roots)
            root->GetTransform().DetachFromParent();
        for (auto& o : objects)
            if (!o->IsAlive())
                for (auto& c : o->components)
                    for (SceneSystem* s : systems)
                        s->ComponentDestroyed(*c);
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); }),
                      objects.end());
    }
    behaviours.erase(std::remove(behaviours.begin(), behaviours.end(), nullptr), behaviours.end());
}
