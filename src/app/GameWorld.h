#pragma once
// The game's world: the systems a run needs, the scene they serve, the saved data's binding and
// the process-wide state a run starts from, made in one declared order and gone in the opposite
// order. The program, every test fixture and every benchmark build their world here; the
// options say what differs (a window or none, which systems, a save file or a store in memory).
//
// Made in this order (each may rely on the ones before it):
//   1. process-wide state: component types registered, the virtual screen, the seven managers'
//      slots emptied, the listener volume at full, no saved data or analytics bound;
//   2. the pointer's input system, then the window (it feeds the input and draws the scene);
//   3. the UI event system and the physics world (the designers' layer settings loaded);
//   4. the scene, then its tweens and its sound;
//   5. the trace file, and last the saved data (a store at the save location, or in memory).
// The scene's systems run in the order they join it: input, UI, physics, the window's drawing.
#include "platform/audio/AudioSystem.h"
#include "platform/window/Screen.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct CommandLine;
class InputSystem;
class MemorySettingsStore;
class PhysicsWorld;
class SavedData;
class Scene;
class TweenEngine;
class UiEventSystem;
class WindowedRun;

class GameWorld {
public:
    struct Options {
        uint64_t seed = 1;
        int width = Screen::DEFAULT_WIDTH;
        int height = Screen::DEFAULT_HEIGHT;
        std::optional<ScreenRect> safeArea;
        bool input = true;
        // Called as soon as the input system is made, before the window opens (the program
        // loads its --input script here, so a script that cannot be played shows no window).
        std::function<void(InputSystem&)> onInput;
        bool uiEvents = true;
        bool physics = true;
        bool tweens = true;
        // No value: the scene has no sound system.
        std::optional<AudioSystem::Output> sound = AudioSystem::Output::Silent;
        std::string waveFile; // with Output::Wave
        // A window with these options (it must outlive the world); none: headless.
        const CommandLine* window = nullptr;
        std::string traceFile;
        // The settings store at this --save location; none: a store in memory.
        std::optional<std::string> saveLocation;
        // False: no saved data is bound (PlayerPreferences refuses to read or write).
        bool bindSavedData = true;

        // The scene alone, with none of the systems and no saved data; callers add the parts
        // they need.
        static Options SceneOnly(uint64_t seed);
        // The scene and the physics world alone.
        static Options PhysicsOnly(uint64_t seed);
    };

    explicit GameWorld(const Options& options);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Registers every component type of the engine and the game, once a process (the world
    // does it when made; tests that build scenes by hand call it).
    static void RegisterComponentTypes();

    Scene& GetScene() { return *scene; }
    // The parts the options left out are null.
    InputSystem* Input() { return input.get(); }
    UiEventSystem* UiEvents() { return uiEvents.get(); }
    PhysicsWorld* Physics() { return physics.get(); }
    TweenEngine* Tweens() { return tweens.get(); }
    AudioSystem* Sound() { return sound.get(); }
    WindowedRun* Window() { return window.get(); }
    // The store in memory, when the options asked for no save location.
    MemorySettingsStore* Store() { return memoryStore.get(); }

    // Ends the sound now (a wave file is finished and closed).
    void EndSound();
    // Ends the scene as the program ends: the saved data unbound, the sound, tweens and scene
    // gone; the systems before the scene stay until the world goes.
    void EndScene();

private:
    // Sets the process-wide state when made and again when it goes, so nothing of a run leaks
    // into the next one.
    struct ProcessState {
        explicit ProcessState(const Options& options);
        ~ProcessState();
        ProcessState(const ProcessState&) = delete;
        ProcessState& operator=(const ProcessState&) = delete;
    };

    ProcessState processState;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<WindowedRun> window;
    std::unique_ptr<UiEventSystem> uiEvents;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<TweenEngine> tweens;
    std::unique_ptr<AudioSystem> sound;
    std::unique_ptr<MemorySettingsStore> memoryStore;
    std::unique_ptr<SavedData> savedData;
};
