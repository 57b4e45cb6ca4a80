#include "app/GameWorld.h"

#include "app/SavedData.h"
#include "app/WindowedRun.h"
#include "core/GameComponents.h"
#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/PlatformComponents.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioListener.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/UiEventSystem.h"

namespace {

// What no run may inherit from an earlier one in the same process.
void ClearProcessState() {
    RootManager::Clear();
    Analytics::Bind(nullptr);
    PlayerPreferences::Bind(nullptr);
    AudioListener::SetVolume(1);
    Screen::Reset();
}
} // namespace

GameWorld::Options GameWorld::Options::SceneOnly(uint64_t seed) {
    Options o;
    o.seed = seed;
    o.input = false;
    o.uiEvents = false;
    o.physics = false;
    o.tweens = false;
    o.sound.reset();
    o.bindSavedData = false;
    return o;
}

GameWorld::Options GameWorld::Options::PhysicsOnly(uint64_t seed) {
    Options o = SceneOnly(seed);
    o.physics = true;
    return o;
}

void GameWorld::RegisterComponentTypes() {
    static bool registered = false;
    if (registered) return;
    RegisterPlatformComponents();
    RegisterGameComponents();
    registered = true;
}

GameWorld::ProcessState::ProcessState(const Options& options) {
    RegisterComponentTypes();
    ClearProcessState();
    Screen::SetSize(options.width, options.height);
    if (options.safeArea) Screen::SetSafeArea(*options.safeArea);
}

GameWorld::ProcessState::~ProcessState() {
    ClearProcessState();
}

GameWorld::GameWorld(const Options& options) : processState(options) {
    if (options.input) {
        input = std::make_unique<InputSystem>();
        if (options.onInput) options.onInput(*input);
    }
    if (options.window) window = std::make_unique<WindowedRun>(*options.window, *input);
    // The UI: canvas layout, taps on controls and the canvas drawn over the frame.
    if (options.uiEvents) uiEvents = std::make_unique<UiEventSystem>();
    // Rigid bodies, triggers and contacts; the layer matrix comes from the designers' settings.
    if (options.physics) {
        physics = std::make_unique<PhysicsWorld>();
        physics->LoadSettings();
    }
    scene = std::make_unique<Scene>(options.seed);
    if (options.tweens) tweens = std::make_unique<TweenEngine>(*scene);
    if (options.sound) sound = std::make_unique<AudioSystem>(*scene, *options.sound, options.waveFile);
    if (input) scene->AddSystem(*input);
    if (uiEvents) scene->AddSystem(*uiEvents); // after the input, so taps reach the UI in the frame they happen
    if (physics) scene->AddSystem(*physics);
    if (window) window->Attach(*scene);
    scene->GetTrace().Open(options.traceFile);
    // Bound before the managers wake: they read the saved data.
    if (!options.bindSavedData) return;
    if (options.saveLocation) {
        savedData = std::make_unique<SavedData>(*options.saveLocation, *scene);
    } else {
        memoryStore = std::make_unique<MemorySettingsStore>();
        PlayerPreferences::Bind(memoryStore.get());
    }
}

GameWorld::~GameWorld() {
    EndScene();
}

void GameWorld::EndSound() {
    sound.reset();
}

void GameWorld::EndScene() {
    RootManager::Clear();
    savedData.reset();
    PlayerPreferences::Bind(nullptr);
    EndSound();
    tweens.reset();
    scene.reset();
}
