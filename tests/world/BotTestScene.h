#pragma once
// A small street for the pedestrian and cop tests: a scene with a physics world stepped one
// fixed step per frame, the delayed-call manager, and builders for bots, cops, the thief,
// oil patches and walls.
#include "app/GameWorld.h"
#include "core/AnimationManager.h"
#include "core/GameLayers.h"
#include "core/RootManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameClock.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "player/CharAnimator.h"
#include "world/Bot.h"
#include "world/FieldOfView.h"
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class BotTestScene {
public:
    GameWorld game{GameWorld::Options::PhysicsOnly(11)};
    PhysicsWorld& world = *game.Physics();
    Scene& scene = game.GetScene();
    std::vector<nlohmann::ordered_json> events; // every trace event of the run

    BotTestScene() {
        scene.GetTrace().SetListener(
            [](void* self, const Trace::Fields& line) { static_cast<BotTestScene*>(self)->events.push_back(line); },
            this);
        scene.CreateObject("Managers").AddComponent<AnimationManager>();
    }

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            scene.Frame(GameClock::FIXED_STEP);
    }

    // A pedestrian as the templates build one: body, solid capsule, animation registry.
    Bot& MakeBot(const std::string& name, const glm::vec3& position, BotState state = BotState::Idle) {
        GameObject& o = scene.CreateObject(name);
        o.layer = GameLayers::BOT;
        o.tag = "Bot";
        o.GetTransform().SetPosition(position);
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.8f);
        capsule.SetCenter({0, 0.9f, 0});
        auto& body = o.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        body.SetConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
        o.AddComponent<Animator>();
        o.AddComponent<CharAnimator>();
        Bot& bot = o.AddComponent<Bot>();
        bot.botState = state;
        return bot;
    }

    // A cop with its cone on a child a little above the street, and the fan on the cone's child.
    FieldOfView& MakeCop(const std::string& name, const glm::vec3& position, float yaw = 0) {
        Bot& cop = MakeBot(name, position);
        Transform& root = cop.GetTransform();
        root.SetEulerAngles({0, yaw, 0});
        GameObject& cone = scene.CreateObject("FoV", &root);
        cone.GetTransform().SetLocalPosition({0, CONE_HEIGHT, 0});
        GameObject& view = scene.CreateObject("View", &cone.GetTransform());
        FieldOfView& fov = cone.AddComponent<FieldOfView>();
        fov.isActive = true;
        fov.viewRadius = 8;
        fov.viewAngle = 90;
        fov.meshResolution = 1;
        fov.edgeResolveIterations = 3;
        fov.edgeDstThreshold = 1;
        fov.targetMask = Layers::Mask(GameLayers::PLAYER);
        fov.obstacleMask = Layers::Mask(GameLayers::OBSTACLE);
        fov.viewMeshFilter = Ref<MeshRenderer>(view.AddComponent<MeshRenderer>());
        return fov;
    }

    // The thief: a static sphere at his chest height, tagged and layered as the cones expect.
    GameObject& MakeThief(const glm::vec3& position, int layer = GameLayers::PLAYER) {
        GameObject& o = scene.CreateObject("Thief");
        o.tag = "Player";
        o.layer = layer;
        o.GetTransform().SetPosition(position);
        o.AddComponent<SphereCollider>().SetRadius(0.3f);
        return o;
    }

    GameObject& MakeBox(const std::string& name, const glm::vec3& center, const glm::vec3& size, int layer,
                        const std::string& tag = "Untagged", bool trigger = false) {
        GameObject& o = scene.CreateObject(name);
        o.layer = layer;
        o.tag = tag;
        o.GetTransform().SetPosition(center);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return o;
    }

    GameObject& MakeOil(const std::string& name, float z) {
        return MakeBox(name, {0, 0.5f, z}, {8, 1, 1}, GameLayers::TRIGGER, "Oil", true);
    }

    // How many trace events of that kind name this bot, with an optional field value.
    int CountEvents(const std::string& ev, const std::string& bot, const char* field = nullptr,
                    const std::string& value = "") const {
        int n = 0;
        for (const auto& e : events)
            if (e.value("ev", "") == ev && e.value("bot", "") == bot && (!field || e.value(field, "") == value)) ++n;
        return n;
    }

    static constexpr float CONE_HEIGHT = 0.5f;
};
