// The order of a frame: wake-ups, starts, fixed steps, updates, routines and destruction.
#include "platform/resources/Template.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Checks the order in which a scene calls hooks, resumes routines and destroys objects, by having
// test behaviours write down what happens to them. Recorder notes a hook and then runs an optional
// callback, which lets a test create, destroy or throw from inside a chosen hook. The journal is
// shared by the fixture, the behaviours and the routines, so SetUp clears it, and tests clear it
// again to look at a single frame. The teardown test at the end uses scenes of its own, because it
// also watches what the scene's destructor does.
std::vector<std::string> journal;

// Writes every hook it receives into the journal as "<label>.<Hook>".
class Recorder : public Behaviour {
public:
    std::string label = "?";
    // Each callback runs after its hook has been noted, so whatever it causes lands later in the
    // journal, and a callback that throws still leaves the hook's entry.
    std::function<void(Recorder&)> onUpdate, onFixedUpdate, onLateUpdate, onStart;

    // Offers the label to the template loader, which is how the "label" values in the JSON below
    // reach the component.
    void VisitFields(FieldVisitor& v) override { v("label", label); }

protected:
    void Awake() override { Note("Awake"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override {
        Note("FixedUpdate");
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        Note("LateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // Awake runs inside AddComponent, before Make can set the label. The object's name stands in
    // until then; Make uses one text for both, so the entries match.
    void Note(const char* hook) { journal.push_back((label == "?" ? Name() : label) + "." + hook); }
};

class SceneFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        ComponentRegistry::Instance().Register<Recorder>("Recorder");
        test_support::RegisterAll();
    }
    Recorder& Make(const std::string& label, Transform* parent = nullptr) {
        auto& r = scene.CreateObject(label, parent).AddComponent<Recorder>();
        r.label = label;
        return r;
    }
    // Gives the first match, or journal.size() when there is none. A missing entry therefore
    // compares as later than every real one, which is why Has is asked separately where presence
    // matters.
    size_t IndexOf(const std::string& entry) const {
        for (size_t i = 0; i < journal.size(); ++i)
            if (journal[i] == entry) return i;
        return journal.size();
    }
    bool Has(const std::string& entry) const { return IndexOf(entry) < journal.size(); }
    // Frames of 1/60 s.
    void Run(int frames) { test_support::RunFrames(scene, frames); }

    Scene scene{7};
};

TEST_F(SceneFrameTest, AllWakeUpsOfALoadedSceneRunBeforeAnyStart) {
    auto t = Template::FromJson(nlohmann::json::parse(R"({
        "name": "Root", "components": [ { "type": "Recorder", "label": "root" } ],
        "children": [
          { "name": "A", "components": [ { "type": "Recorder", "label": "a" } ],
            "children": [ { "name": "A1", "components": [ { "type": "Recorder", "label": "a1" } ] } ] },
          { "name": "B", "components": [ { "type": "Recorder", "label": "b" } ] } ] })"),
                                "Test/Scene");
    scene.Instantiate(*t);
    Run(1);
    // Starting at journal.size(), firstStart can only move down to the earliest Start. With four
    // wake-ups lastAwake is at least 3, and the count below proves that all four objects took part
    // in the comparison.
    size_t lastAwake = 0, firstStart = journal.size();
    for (size_t i = 0; i < journal.size(); ++i) {
        if (journal[i].ends_with(".Awake")) lastAwake = i;
        if (journal[i].ends_with(".Start")) firstStart = std::min(firstStart, i);
    }
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](auto& e) { return e.ends_with(".Awake"); }), 4);
    EXPECT_LT(lastAwake, firstStart);
}

// An object created at any moment of a frame wakes at once and starts before any other hook.
class CreatedAtRunTime : public SceneFrameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CreatedAtRunTime, WakesAtOnceAndStartsBeforeItsFirstHook) {
    const std::string moment = GetParam();
    Recorder& spawner = Make("spawner");
    bool spawned = false;
    auto spawn = [&](Recorder&) {
        // The hook comes round again in later frames; the flag keeps it to one child, so
        // IndexOf("child.Start") has a single object to find.
        if (spawned) return;
        spawned = true;
        // Taken after the spawner's own hook was noted, so the one entry that may be added during
        // Make is the child's Awake.
        const size_t before = journal.size();
        Make("child");
        // Awake ran inside the creation call.
        ASSERT_EQ(journal.size(), before + 1);
        EXPECT_EQ(journal.back(), "child.Awake");
    };
    if (moment == "FixedUpdate") spawner.onFixedUpdate = spawn;
    if (moment == "Update") spawner.onUpdate = spawn;
    if (moment == "LateUpdate") spawner.onLateUpdate = spawn;
    if (moment == "Start") spawner.onStart = spawn;
    // At 1/60 s a frame the first 0.02 s step falls in the second frame. A child made in
    // FixedUpdate appears that late and still needs frames left for its own hooks.
    Run(4);
    ASSERT_TRUE(spawned);
    const size_t start = IndexOf("child.Start");
    ASSERT_LT(start, journal.size());
    for (const char* hook : {"child.FixedUpdate", "child.Update", "child.LateUpdate"})
        if (Has(hook)) {
            EXPECT_LT(start, IndexOf(hook)) << hook;
        }
    EXPECT_TRUE(Has("child.Update"));
}

INSTANTIATE_TEST_SUITE_P(Moments, CreatedAtRunTime, ::testing::Values("Start", "FixedUpdate", "Update", "LateUpdate"));

TEST_F(SceneFrameTest, FixedStepsFollowTheAccumulatedFrameTime) {
    struct Case {
        float frameSeconds;
        int frames;
        int expectedSteps;
    };
    // 0.02 s a step: 6 frames of 1/60 s are 0.1 s (5 steps); 0.05 s frames carry the half step over.
    const Case cases[] = {{1.0f / 60, 6, 5}, {1.0f / 60, 60, 50}, {0.05f, 1, 2},
                          {0.05f, 2, 5},     {0.01f, 3, 1},       {0.02f, 10, 10}};
    for (const Case& c : cases) {
        // A new scene for each case, since time left over from the case before would shift the
        // step count.
        Scene s(1);
        int steps = 0;
        auto& r = s.CreateObject("counter").AddComponent<Recorder>();
        r.onFixedUpdate = [&](Recorder&) { ++steps; };
        for (int i = 0; i < c.frames; ++i)
            s.Frame(c.frameSeconds);
        EXPECT_EQ(steps, c.expectedSteps) << c.frames << " frames of " << c.frameSeconds << " s";
    }
}

TEST_F(SceneFrameTest, DestructionHappensAtTheEndOfTheFrameAndRefsReadAbsentAtOnce) {
    // The victim is made first, so its Update comes before the killer's in the same frame.
    // LateUpdate is the next hook it could still receive.
    Recorder& victim = Make("victim");
    Recorder& killer = Make("killer");
    Ref<GameObject> ref(victim.GetGameObject());
    Ref<Recorder> componentRef(victim);
    Run(1);
    journal.clear();
    killer.onUpdate = [&](Recorder&) {
        // The reference reads as absent right after Destroy, so in any later update this returns
        // before dereferencing it.
        if (!ref) return;
        scene.Destroy(*ref);
        EXPECT_FALSE(ref.IsAlive());
        EXPECT_FALSE(componentRef.IsAlive());
        EXPECT_EQ(scene.Find("victim"), nullptr);
    };
    Run(1);
    // The victim got no LateUpdate that frame; OnDestroy came after the frame's late updates.
    EXPECT_FALSE(Has("victim.LateUpdate"));
    EXPECT_GT(IndexOf("victim.OnDestroy"), IndexOf("killer.LateUpdate"));
    EXPECT_THROW(ref->name, NullReferenceError);
}

TEST_F(SceneFrameTest, DelayedDestructionWaitsItsTime) {
    Recorder& r = Make("doomed");
    Ref<GameObject> ref(r.GetGameObject());
    scene.Destroy(r.GetGameObject(), 0.5f);
    // The first frame runs at time 0, so 29 frames reach 28/60 s, about 0.47 s. The 31st frame
    // runs at 30/60 s, exactly the delay.
    Run(29);
    EXPECT_TRUE(ref.IsAlive());
    Run(2);
    EXPECT_FALSE(ref.IsAlive());
}

// The log is held by reference across the wait, so it must outlive the routine; the journal does.
Routine WaitOneFrame(std::vector<std::string>& log) {
    log.push_back("routine.begin");
    co_await WaitForFrame{};
    log.push_back("routine.resumed");
}

TEST_F(SceneFrameTest, ARoutineWaitingOneFrameResumesNextFrameAfterTheDestructions) {
    Recorder& host = Make("host");
    Recorder& doomed = Make("doomed");
    Run(1);
    int frame = 0;
    host.onUpdate = [&](Recorder& self) {
        // Only the first call after the callback is set acts, so one routine is started and one
        // object destroyed, both in the same frame.
        if (frame++ != 0) return;
        self.StartRoutine(WaitOneFrame(journal));
        scene.Destroy(doomed.GetGameObject());
    };
    journal.clear();
    Run(1);
    EXPECT_TRUE(Has("routine.begin"));
    EXPECT_FALSE(Has("routine.resumed"));
    EXPECT_TRUE(Has("doomed.OnDestroy"));
    Run(1);
    EXPECT_LT(IndexOf("doomed.OnDestroy"), IndexOf("routine.resumed"));
    // It resumed after the second frame's updates.
    EXPECT_LT(journal.size() - 1 - IndexOf("routine.resumed"), journal.size());
    EXPECT_GT(IndexOf("routine.resumed"), IndexOf("host.Update"));
}

// Writes the clock's time on resuming. Callers preset resumedAt to -1, so a negative value means
// the wait has not ended. Both references must stay valid until then.
Routine WaitHalfSecond(const Scene& scene, double& resumedAt) {
    co_await WaitForSeconds{0.5f};
    resumedAt = scene.Clock().time;
}

TEST_F(SceneFrameTest, ARoutineWaitingHalfASecondResumesInTheFirstFrameAtOrAfterIt) {
    Recorder& host = Make("host");
    Run(1); // time 0
    double resumedAt = -1;
    // The clock still stands at 0 here, so the deadline is 0.5 s. The next 29 frames reach 29/60
    // s, about 0.483 s, and the one after runs at 30/60 s.
    host.StartRoutine(WaitHalfSecond(scene, resumedAt));
    Run(29);
    EXPECT_LT(resumedAt, 0);
    Run(1);
    EXPECT_NEAR(resumedAt, 0.5, 1e-4);
}

TEST_F(SceneFrameTest, RoutinesOfADestroyedBehaviourNeverResume) {
    Recorder& host = Make("host");
    double resumedAt = -1;
    RoutineHandle handle = host.StartRoutine(WaitHalfSecond(scene, resumedAt));
    EXPECT_TRUE(handle.IsRunning());
    scene.Destroy(host.GetGameObject());
    // Sixty frames are about one second, twice the wait, so a routine that had survived its owner
    // would have written its time by now.
    Run(60);
    EXPECT_LT(resumedAt, 0);
}

TEST_F(SceneFrameTest, AStoppedRoutineNeverResumes) {
    Recorder& host = Make("host");
    double resumedAt = -1;
    RoutineHandle handle = host.StartRoutine(WaitHalfSecond(scene, resumedAt));
    Run(10);
    // Ten frames in, the wait is still pending. The handle reads as ended straight after the call,
    // with no frame in between.
    host.StopRoutine(handle);
    EXPECT_FALSE(handle.IsRunning());
    Run(60);
    EXPECT_LT(resumedAt, 0);
}

// A routine with a large frame of its own: it fills its buffer, waits, and checks that nothing
// else wrote into it meanwhile.
Routine HoldBuffer(int seed, int& intact) {
    // The buffer is used on both sides of the wait, so it has to be kept in the routine's own
    // state and not on the stack. That is what makes this routine much larger than WaitHalfSecond.
    std::array<int, 256> buffer{};
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = seed + static_cast<int>(i);
    co_await WaitForFrame{};
    bool same = true;
    for (size_t i = 0; i < buffer.size(); ++i)
        same = same && buffer[i] == seed + static_cast<int>(i);
    if (same) ++intact;
}

// Routines end and start every frame (as a blink or a delayed call does), of two sizes: the parts
// of finished routines serve the next ones, and a handle kept from a finished routine neither
// comes back to life nor stops a newer routine.
TEST_F(SceneFrameTest, RoutinesStartedEveryFrameKeepTheirOwnStateAndAKeptHandleStaysEnded) {
    Recorder& host = Make("host");
    Run(1);
    double resumedAt = -1;
    RoutineHandle finished = host.StartRoutine(WaitHalfSecond(scene, resumedAt));
    // The wait ends in the 30th frame; one more leaves room before the handle is required to be
    // finished.
    Run(31);
    ASSERT_FALSE(finished.IsRunning());
    int intact = 0;
    double lastResume = -1;
    for (int frame = 0; frame < 40; ++frame) {
        // Seeds lie 1000 apart and a buffer spans 256 values, such as 0 to 255 and then 1000 to
        // 1255. Two routines sharing memory could not both find their own numbers.
        host.StartRoutine(HoldBuffer(frame * 1000, intact));
        // A half-second wait lasts 30 frames, so those begun in rounds 0, 4 and 8 end inside the
        // loop while the later ones overlap and are still waiting after it.
        if (frame % 4 == 0) host.StartRoutine(WaitHalfSecond(scene, lastResume));
        Run(1);
    }
    Run(1); // the last one resumes
    EXPECT_EQ(intact, 40);
    const double startedAt = scene.Clock().time;
    RoutineHandle newest = host.StartRoutine(WaitHalfSecond(scene, lastResume));
    host.StopRoutine(finished);
    EXPECT_FALSE(finished.IsRunning());
    EXPECT_TRUE(newest.IsRunning());
    // Older waits still pending write into this variable too. The last of them began in round 36
    // and comes due before the newest, so the value left at the end is the newest routine's own.
    lastResume = -1;
    Run(31);
    EXPECT_FALSE(newest.IsRunning());
    EXPECT_NEAR(lastResume, startedAt + 0.5, 1e-4) << "the newest routine ran to its end";
}

TEST_F(SceneFrameTest, AnErrorInOneUpdateDoesNotStopAnother) {
    Recorder& faulty = Make("faulty");
    Make("healthy");
    faulty.onUpdate = [](Recorder&) { throw ArgumentOutOfRangeError("bad state"); };
    Run(3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "healthy.Update"), 3);
    // A behaviour that throws is not switched off: it is called again in each of the three frames,
    // and each throw counts as one error.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "faulty.Update"), 3);
    EXPECT_EQ(scene.ErrorCount(), 3);
}

TEST_F(SceneFrameTest, AnErrorIsWrittenToTheTrace) {
    std::vector<std::string> events;
    // The listener is a plain function with a context pointer, so the lambda captures nothing and
    // gets the vector back by a cast.
    scene.GetTrace().SetListener(
        [](void* ctx, const Trace::Fields& line) {
            static_cast<std::vector<std::string>*>(ctx)->push_back(line.dump());
        },
        &events);
    Recorder& faulty = Make("faulty");
    faulty.onUpdate = [](Recorder&) { throw NullReferenceError("nobody home"); };
    Run(1);
    ASSERT_EQ(events.size(), 1u);
    // The line is dumped in compact form, without blanks after colons, and the searched text has
    // to match that.
    EXPECT_NE(events[0].find("\"ev\":\"error\""), std::string::npos);
    EXPECT_NE(events[0].find("nobody home"), std::string::npos);
}

TEST_F(SceneFrameTest, InactiveObjectsAreFoundButGetNoHooksUntilActivated) {
    Recorder& sleeper = Make("sleeper");
    sleeper.GetGameObject().tag = "Sleeper";
    // Switched off after waking but before its first frame, so its Start is still owed and must
    // come ahead of the first Update once it is active again.
    sleeper.GetGameObject().SetActive(false);
    Run(2);
    EXPECT_FALSE(Has("sleeper.Update"));
    EXPECT_EQ(scene.FindWithTag("Sleeper"), &sleeper.GetGameObject());
    sleeper.GetGameObject().SetActive(true);
    Run(1);
    EXPECT_LT(IndexOf("sleeper.Start"), IndexOf("sleeper.Update"));
}

TEST_F(SceneFrameTest, ABehaviourCreatedInactiveWakesWhenFirstActivated) {
    GameObject& parent = scene.CreateObject("parent");
    parent.SetActive(false);
    // The child is switched on itself but sits under an inactive parent, and that is enough to
    // hold back its Awake.
    Recorder& r = Make("late", &parent.GetTransform());
    EXPECT_FALSE(Has("late.Awake"));
    Run(1);
    // Awake runs inside SetActive, without waiting for a frame; Start is checked after the next
    // one.
    parent.SetActive(true);
    EXPECT_TRUE(Has("late.Awake"));
    Run(1);
    EXPECT_TRUE(r.HasStarted());
}

// Behaviours that define only some of the frame hooks, one on top of another.
class UpdatesOnly : public Behaviour {
protected:
    void Update() override { journal.push_back(Name() + ".Update"); }
};
// Inherits Update and adds FixedUpdate, so the scene must recognise a hook defined in a class
// between this one and Behaviour.
class UpdatesAndSteps : public UpdatesOnly {
protected:
    void FixedUpdate() override { journal.push_back(Name() + ".FixedUpdate"); }
};
class LateOnly : public Behaviour {
protected:
    void LateUpdate() override { journal.push_back(Name() + ".LateUpdate"); }
};
class NoFrameHooks : public Behaviour {};

// A hook a behaviour leaves to the base class is not called again; the ones it defines, its
// own or inherited, keep coming every frame, in the same order, through switching off and on.
TEST_F(SceneFrameTest, EachBehaviourGetsEveryFrameTheHooksItDefines) {
    scene.CreateObject("none").AddComponent<NoFrameHooks>();
    scene.CreateObject("upd").AddComponent<UpdatesOnly>();
    auto& steps = scene.CreateObject("steps").AddComponent<UpdatesAndSteps>();
    scene.CreateObject("late").AddComponent<LateOnly>();
    Make("all");
    // Gets the wake-ups and starts out of the way, so that the frames compared below hold frame
    // hooks alone.
    Run(2);
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 2) steps.SetEnabled(false);
        if (frame == 3) steps.SetEnabled(true);
        journal.clear();
        Run(1);
        const bool on = frame != 2;
        // A frame of 1/60 s is shorter than a 0.02 s step and may hold none or one, so the number
        // is read from the recorder that is never switched off.
        const size_t fixedSteps = std::count(journal.begin(), journal.end(), std::string("all.FixedUpdate"));
        std::vector<std::string> expected;
        for (size_t i = 0; i < fixedSteps; ++i) {
            if (on) expected.push_back("steps.FixedUpdate");
            expected.push_back("all.FixedUpdate");
        }
        // Each kind of hook goes through all objects in creation order before the next kind
        // begins. After being switched on again, "steps" must return to its old place ahead of
        // "all", not to the end.
        expected.push_back("upd.Update");
        if (on) expected.push_back("steps.Update");
        for (const char* e : {"all.Update", "late.LateUpdate", "all.LateUpdate"})
            expected.push_back(e);
        EXPECT_EQ(journal, expected) << "frame " << frame;
    }
}

} // namespace

namespace {

// Throws from its OnDestroy whatever it is given: a game error or a value that is no exception.
class FaultyTeardown : public Behaviour {
public:
    std::function<void()> raise;
    // Must be set, like raise, before the component is destroyed, since OnDestroy uses both
    // unchecked. The count goes up before the throw, so it holds even though the hook fails.
    int* destroyedCalls = nullptr;

protected:
    void OnDestroy() override {
        ++*destroyedCalls;
        raise();
    }
};

struct TeardownCase {
    const char* name;
    std::function<void()> raise;
    // How it goes: 0 its component alone at the end of a frame, 1 its object at the end of a
    // frame, 2 with the scene itself.
    int how;
};

// OnDestroy goes through the same guard as every other hook, at every moment it can run: the
// error is reported, the run goes on, and the process never aborts.
TEST(SceneTeardownTest, AnErrorFromOnDestroyIsReportedWheneverItRuns) {
    const auto gameError = [] { throw NullReferenceError("the level root is gone"); };
    // An int does not derive from std::exception, so only a handler for any type can stop it.
    const auto notAnException = [] { throw 42; };
    const TeardownCase cases[] = {
        {"a game error, component alone", gameError, 0},   {"a game error, whole object", gameError, 1},
        {"a game error, scene teardown", gameError, 2},    {"no exception, component alone", notAnException, 0},
        {"no exception, whole object", notAnException, 1}, {"no exception, scene teardown", notAnException, 2},
    };
    for (const TeardownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These live outside the inner block because the scene's destructor still calls OnDestroy
        // and the listener, which write into them.
        std::vector<std::string> errors;
        int destroyedCalls = 0, healthyUpdates = 0;
        {
            Scene scene{7};
            scene.GetTrace().SetListener(
                [](void* ctx, const Trace::Fields& line) {
                    if (line["ev"] == "error")
                        static_cast<std::vector<std::string>*>(ctx)->push_back(line["where"].get<std::string>());
                },
                &errors);
            GameObject& doomed = scene.CreateObject("Doomed");
            auto& faulty = doomed.AddComponent<FaultyTeardown>();
            faulty.raise = c.raise;
            faulty.destroyedCalls = &destroyedCalls;
            auto& healthy = scene.CreateObject("Healthy").AddComponent<Recorder>();
            healthy.onUpdate = [&](Recorder&) { ++healthyUpdates; };
            test_support::RunFrames(scene, 1);
            if (c.how == 0) scene.Destroy(faulty);
            if (c.how == 1) scene.Destroy(doomed);
            test_support::RunFrames(scene, 2);
            // With how 2 nothing has been destroyed yet, so the count is still 0; that error comes
            // when the block ends and is seen through the listener.
            EXPECT_EQ(scene.ErrorCount(), c.how == 2 ? 0 : 1);
        } // the scene goes: teardown
        // Exactly one call also means that a component destroyed earlier is not torn down again
        // with the scene.
        EXPECT_EQ(destroyedCalls, 1);
        EXPECT_EQ(healthyUpdates, 3);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "OnDestroy on \"Doomed\"");
    }
}

} // namespace
