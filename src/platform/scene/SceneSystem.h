#pragma once
// An engine facility that takes part in the frame: input, physics, tweens, audio, drawing.
// The scene calls each registered system at its moments, in registration order.
#include <vector>

class Scene;
class Component;

// A system and the scenes it serves forget each other whichever of them goes first.
class SceneSystem {
public:
    SceneSystem() = default;
    SceneSystem(const SceneSystem&) = delete;
    SceneSystem& operator=(const SceneSystem&) = delete;
    virtual ~SceneSystem();
    // Before anything else in the frame (the pointer is sampled here).
    virtual void BeginFrame(Scene&) {}
    // After the frame's first pending Starts: input reaches its handlers here.
    virtual void DeliverInput(Scene&) {}
    // After every FixedUpdate of a physics step: simulate, then raise the callbacks.
    virtual void FixedStep(Scene&, float /*dt*/) {}
    // After the updates and the routines of the frame (tweens advance here).
    virtual void AfterUpdate(Scene&, float /*dt*/) {}
    // After LateUpdate and the frame's destructions (the frame is drawn here).
    virtual void EndFrame(Scene&) {}
    // A component is about to be freed; drop every pointer to it.
    virtual void ComponentDestroyed(Component&) {}
    // The system joined a scene or left it.
    virtual void Joined(Scene&) {}
    virtual void Left(Scene&) {}

protected:
    // Leaves every scene now; a system that overrides Left calls it in its own destructor
    // (by the base destructor, Left is no longer its own).
    void LeaveScenes();

private:
    friend class Scene;
    std::vector<Scene*> scenes; // the scenes this system is added to
};
