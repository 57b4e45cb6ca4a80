#pragma once
// A scene with one canvas and helpers to hang UI elements below it, for the UI toolkit's tests.
#include "app/GameWorld.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/window/Screen.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : UiFixture(UiEventsOnly()) {}
    explicit UiFixture(const GameWorld::Options& options) : world(options) {}
    static GameWorld::Options UiEventsOnly() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(1);
        o.uiEvents = true;
        return o;
    }

    void SetUp() override {
        events.readInputSystem = false; // the tests feed the pointer by hand
        GameObject& root = scene.CreateObject("Canvas");
        root.AddComponent<RectTransform>();
        canvas = &root.AddComponent<Canvas>();
    }

    // A UI element: anchors, pivot, size and anchored position as a designer would set them.
    RectTransform& Element(const std::string& name, Transform* parent = nullptr, glm::vec2 anchorMin = glm::vec2(0.5f),
                           glm::vec2 anchorMax = glm::vec2(0.5f), glm::vec2 pivot = glm::vec2(0.5f),
                           glm::vec2 size = glm::vec2(100.0f), glm::vec2 position = glm::vec2(0.0f)) {
        GameObject& o = scene.CreateObject(name, parent ? parent : &canvas->GetTransform());
        RectTransform& r = o.AddComponent<RectTransform>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.sizeDelta = size;
        r.SetAnchoredPosition(position);
        return r;
    }
    // A centred element of `size` at `position` (canvas units from the canvas centre).
    RectTransform& Box(const std::string& name, glm::vec2 position, glm::vec2 size, Transform* parent = nullptr) {
        return Element(name, parent, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), size, position);
    }

    void Resize(int width, int height) {
        Screen::SetSize(width, height);
        canvas->Layout();
    }
    // A press and release at screen points, as a finger would.
    void Tap(glm::vec2 at) {
        events.PointerDown(at);
        events.PointerUp(at);
    }

    // A sprite of a plain texture of that size, with a nine-slice border.
    static std::shared_ptr<Sprite> MakeSprite(int width, int height, glm::vec4 border = glm::vec4(0.0f)) {
        auto texture = std::make_shared<Texture>(width, height, 4);
        auto sprite = Sprite::FromTexture(texture);
        sprite->border = border;
        return sprite;
    }

    GameWorld world;
    UiEventSystem& events = *world.UiEvents();
    Scene& scene = world.GetScene();
    Canvas* canvas = nullptr;
};
