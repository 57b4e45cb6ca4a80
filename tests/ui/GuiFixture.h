#pragma once
// A scene with the main canvas and the managers it talks to (delayed calls, sound), a main
// camera, tweens, the UI event system fed by hand, and the trace kept line by line.
// The saved data lives in a memory store that a test can set before the canvas wakes.
#include "app/GameWorld.h"
#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/audio/AudioListener.h"
#include "platform/camera/Camera.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"
#include "support/TestGame.h"
#include "ui/GUIManager.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class GuiFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void SetUp() override {
        events.readInputSystem = false;
        scene.GetTrace().SetListener(&GuiFixture::Listen, this);
    }

    // The UI event system is fed by hand; nothing falls or collides.
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o;
        o.input = false;
        o.physics = false;
        return o;
    }

    // The saved level before the canvas wakes.
    void SaveLevel(int level) {
        while (PlayerPreferences::Instance().GetLevel() < level)
            PlayerPreferences::Instance().IncreaseLevel();
    }

    // The managers, a camera and the canvas; the canvas starts (entering the main menu) in the
    // first frame.
    GUIManager& Build() {
        GameObject& camera = scene.CreateObject("Main Camera");
        camera.tag = "MainCamera";
        camera.GetTransform().SetPosition(glm::vec3(0, 6, -8));
        camera.GetTransform().LookAt(glm::vec3(0, 0, 4));
        camera.AddComponent<Camera>();
        scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
        scene.Instantiate(*Template::Load("Audio/AudioManager"));
        gui = scene.Instantiate(*Template::Load("Prefabs/UI/MainCanvas")).GetComponent<GUIManager>();
        return *gui;
    }

    // The game's own main scene: every manager, the street's camera and the level they build.
    GUIManager& BuildMainScene() {
        scene.Instantiate(*Template::Load("Scenes/Main"));
        gui = RootManager::uiManager;
        return *gui;
    }

    void Frame() { scene.Frame(FRAME); }
    // Frames until `seconds` more of game time have passed.
    void Run(double seconds) {
        const double end = scene.Clock().time + seconds - 1e-6;
        while (scene.Clock().time < end)
            Frame();
    }
    // Past the main menu's transition.
    void EnterMainMenu() {
        Run(0.4);
        ASSERT_EQ(gui->guiActiveState, UIState::MainMenu);
        ASSERT_FALSE(gui->_isTransition);
    }

    GameObject& Find(const std::string& name) const {
        Transform* t = Canvas::FindDeep(gui->GetTransform(), name);
        if (!t) throw std::runtime_error("no " + name);
        return t->GetGameObject();
    }
    template <class T> T& Get(const std::string& name) const { return *Find(name).GetComponent<T>(); }

    // Trace lines of one event.
    std::vector<Trace::Fields> Events(const std::string& ev) const {
        std::vector<Trace::Fields> out;
        for (const Trace::Fields& line : lines)
            if (line["ev"] == ev) out.push_back(line);
        return out;
    }
    std::vector<Trace::Fields> Sounds(const std::string& name) const {
        std::vector<Trace::Fields> out;
        for (const Trace::Fields& line : Events("sfx"))
            if (line["name"] == name && line["op"] == "play") out.push_back(line);
        return out;
    }

    static void Listen(void* self, const Trace::Fields& line) {
        auto* f = static_cast<GuiFixture*>(self);
        f->lines.push_back(line);
        if (f->onLine) f->onLine(line);
    }

    // Public: the table-driven cases reach them from outside the fixture.
public:
    GameWorld world{WorldOptions()};
    MemorySettingsStore& store = *world.Store();
    Scene& scene = world.GetScene();
    UiEventSystem& events = *world.UiEvents();
    GUIManager* gui = nullptr;
    std::vector<Trace::Fields> lines;
    std::function<void(const Trace::Fields&)> onLine;
};
