#pragma once
// A scene for the slicing tests: a physics world stepped one fixed step per frame, the tween
// engine, every component registered, and builders for sliceable crates and moving blades made
// from templates as the level designers write them.
#include "app/GameWorld.h"
#include "platform/core/GameClock.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Mesh.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenEngine.h"
#include "support/TestGame.h"
#include <array>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class SliceTestScene {
public:
    static GameWorld::Options PhysicsAndTweens() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(7);
        o.physics = true;
        o.tweens = true;
        return o;
    }

    GameWorld game{PhysicsAndTweens()};
    PhysicsWorld& world = *game.Physics();
    Scene& scene = game.GetScene();

    SliceTestScene() {
        test_support::UseTestResources();
        world.SetGravity({0, 0, 0}); // pieces stay where the push sends them unless told otherwise
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            scene.Frame(GameClock::FIXED_STEP);
    }

    GameObject& Spawn(const nlohmann::json& json, const std::string& path) {
        templates.push_back(Template::FromJson(json, path));
        return scene.Instantiate(*templates.back());
    }

    // A unit crate with a solid box collider. `extra` components come first: a body listed
    // after a collider of its own object is registered twice by the physics world.
    GameObject& MakeCrate(const glm::vec3& position, nlohmann::json extra = nlohmann::json::array()) {
        nlohmann::json components = extra;
        components.push_back({{"type", "MeshRenderer"}, {"mesh", "Meshes/Cube"}, {"materials", {"Materials/Default"}}});
        components.push_back({{"type", "BoxCollider"}});
        components.push_back({{"type", "Sliceable"}});
        return Spawn({{"name", "Crate"},
                      {"tag", "Crate"},
                      {"position", {position.x, position.y, position.z}},
                      {"components", components}},
                     "Tests/Crate");
    }

    // A blade standing upright (its edge along its up axis), with a kinematic body and a thin
    // trigger, facing `yaw` degrees.
    GameObject& MakeBlade(const glm::vec3& position, float yaw = 0) {
        return Spawn({{"name", "Blade"},
                      {"position", {position.x, position.y, position.z}},
                      {"rotation", {0, yaw, 0}},
                      {"components",
                       {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                        {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {0.05, 3, 0.05}}},
                        {{"type", "Slicer"}}}}},
                     "Tests/Blade");
    }

    // Every live object of that name, in creation order.
    std::vector<GameObject*> Named(const std::string& name) const {
        std::vector<GameObject*> found;
        for (GameObject* o : scene.FindObjectsWithTag("Crate"))
            if (o->name == name) found.push_back(o);
        for (GameObject* o : scene.FindObjectsWithTag("Untagged"))
            if (o->name == name) found.push_back(o);
        return found;
    }

private:
    std::vector<std::shared_ptr<Template>> templates;
};

// Geometry checks shared by the tests.
namespace slice_geometry {

// Volume enclosed by a mesh whose triangles face out (cross(b - a, c - a) points outward).
inline double Volume(const Mesh& m) {
    double v = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::dvec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                         c = m.positions[m.indices[t + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Closed: every edge, by position, is used once in each direction.
inline bool IsClosed(const Mesh& m, std::string* why = nullptr) {
    auto key = [](const glm::vec3& p) {
        auto q = [](float x) { return static_cast<long long>(std::llround(x * 1e4)); };
        return std::array<long long, 3>{q(p.x), q(p.y), q(p.z)};
    };
    std::map<std::pair<std::array<long long, 3>, std::array<long long, 3>>, int> edges;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const auto a = key(m.positions[m.indices[t + k]]);
            const auto b = key(m.positions[m.indices[t + (k + 1) % 3]]);
            if (a == b) continue;
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    for (const auto& [edge, count] : edges)
        if (count != 0) {
            if (why) *why = "an edge is used " + std::to_string(count) + " more times one way than the other";
            return false;
        }
    return !m.indices.empty();
}

} // namespace slice_geometry
