#pragma once
// The real main scene with everything a level needs around it (physics, tweens, silent sound,
// the pointer queue), the saved data in a memory store, and the trace kept line by line.
// Tests pick the level template the first build uses, script the pointer, and read the trace.
#include "app/GameWorld.h"
#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "core/RootManager.h"
#include "economy/BestAdManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/audio/AudioListener.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include "player/CharMovement.h"
#include "support/TestGame.h"
#include "ui/GUIManager.h"
#include "world/Bot.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class GameplayFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;
    GameplayFixture() : GameplayFixture(WorldOptions()) {}
    explicit GameplayFixture(const GameWorld::Options& options) : world(options) {}
    // Test streets (tests/data): straight, with the finish line at z 16 (no people) or just past it.
    static constexpr int EMPTY_STREET = 6;
    static constexpr int ONE_ROW_STREET = 7;

    void SetUp() override {
        test_support::UseTestResources();
        scene.GetTrace().SetListener(&GameplayFixture::Listen, this);
    }

    // The program's world without the UI event system: tests call the controls' methods.
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o;
        o.seed = 7;
        o.uiEvents = false;
        return o;
    }

    // Loads the main scene with `savedLevel` stored; the first level is built from `prefab`
    // (the saved level's own template when 0) one frame after launch.
    void Launch(int prefab = 0, int savedLevel = 1) {
        while (PlayerPreferences::Instance().GetLevel() < savedLevel)
            PlayerPreferences::Instance().IncreaseLevel();
        scene.Instantiate(*Template::Load("Scenes/Main"));
        gameplay = RootManager::gameplayManager;
        levels = RootManager::levelManager;
        gui = RootManager::uiManager;
        ASSERT_TRUE(gameplay && levels && gui);
        if (prefab) levels->prefabLevel = prefab;
        Frame();
        Frame();
        ASSERT_TRUE(gameplay->isLevelReady);
    }
    // Past the main menu's appearance, then the start control's call.
    void Play() {
        Run(0.4);
        ASSERT_EQ(gui->guiActiveState, UIState::MainMenu);
        gameplay->StartGame();
        ASSERT_EQ(gameplay->gameState, GameState::InGame);
    }

    // The empty test street with its finish line out of the way (for runs longer than the
    // street to it), played.
    void PlayOnEmptyStreet() {
        Launch(EMPTY_STREET);
        gameplay->finishLine->GetTransform().SetPosition({0, 0, 390});
        Play();
    }

    void Frame() { scene.Frame(FRAME); }
    void Run(double seconds) {
        const double end = scene.Clock().time + seconds - 1e-6;
        while (scene.Clock().time < end)
            Frame();
    }
    // Frames until the next physics step has run (at most two frames of 1/60 s).
    void UntilStep() {
        const double before = scene.Clock().fixedTime;
        while (scene.Clock().fixedTime == before)
            Frame();
    }

    // Scripted pointer events, applied at the start of the next frame.
    void Pointer(PointerEventType type, float x, float y) { input.Queue().Push(scene.Clock().frameCount, type, x, y); }
    // The finger goes down at `x0` and then moves by `dx` pixels every frame for `frames` frames,
    // one frame each; returns where it is.
    float DragFrames(float x0, float dx, int frames, float y = 400) {
        float x = x0;
        Pointer(PointerEventType::Down, x, y);
        Frame();
        for (int i = 0; i < frames; ++i) {
            x += dx;
            Pointer(PointerEventType::Move, x, y);
            Frame();
        }
        return x;
    }

    CharMovement& Movement() const { return *gameplay->movement; }
    Transform& Thief() const { return gameplay->player->GetTransform(); }
    // Puts the thief somewhere at once (the body follows before the next step).
    void PlaceThief(const glm::vec3& at) const { Thief().SetPosition(at); }
    int SavedCoins() const { return PlayerPreferences::Instance().GetCoins(); }

    std::vector<Trace::Fields> Events(const std::string& ev) const {
        std::vector<Trace::Fields> out;
        for (const Trace::Fields& line : lines)
            if (line["ev"] == ev) out.push_back(line);
        return out;
    }
    static void Listen(void* self, const Trace::Fields& line) {
        static_cast<GameplayFixture*>(self)->lines.push_back(line);
    }

    GameWorld world;
    MemorySettingsStore& store = *world.Store();
    PhysicsWorld& physics = *world.Physics();
    Scene& scene = world.GetScene();
    InputSystem& input = *world.Input();
    GameplayManager* gameplay = nullptr;
    LevelManager* levels = nullptr;
    GUIManager* gui = nullptr;
    std::vector<Trace::Fields> lines;
};
