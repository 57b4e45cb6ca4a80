/*
 * Gives a test its own game world and turns collision callbacks into lines of text that can be
 * counted. Objects are built first, then Step runs whole frames, in which the driver behaviours
 * move their bodies and the listeners append to one log. A listener has to be attached before the
 * step whose events it should catch. The references returned by the builders point into the scene
 * held here, so they must not be used after it is gone.
 */
#pragma once
// A scene with a physics world, stepped one fixed step per frame, and small builders for the
// objects the physics tests need.
#include "app/GameWorld.h"
#include "platform/core/GameClock.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Writes every trigger and contact callback it hears as "<own object> <event> <other object>".
class ContactLog : public Behaviour {
public:
    // Not owned. While it is null nothing is written, but the hooks and the last-contact fields
    // still work.
    std::vector<std::string>* sink = nullptr;
    // Optional hooks that let a test act from inside a callback. They run after the line is logged
    // and, for a contact, after the fields below are updated.
    std::function<void(Collider&)> onTriggerEnter;
    std::function<void(const Collision&)> onCollisionEnter;
    std::vector<ContactPoint> lastContacts;
    glm::vec3 lastRelativeVelocity{0.0f};
    Rigidbody* lastOtherBody = nullptr;

    void OnTriggerEnter(Collider& other) override {
        Write("trigger+", other.GetGameObject().name);
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit(Collider& other) override { Write("trigger-", other.GetGameObject().name); }
    void OnCollisionEnter(const Collision& c) override {
        Write("contact+", c.gameObject.name);
        // Copied so that a test can read the points after the callback has returned; each new
        // contact overwrites the previous one.
        lastContacts.assign(c.contacts.begin(), c.contacts.end());
        lastRelativeVelocity = c.relativeVelocity;
        lastOtherBody = c.rigidbody;
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionExit(const Collision& c) override { Write("contact-", c.gameObject.name); }

private:
    void Write(const char* what, const std::string& other) {
        if (sink) sink->push_back(GetGameObject().name + " " + what + " " + other);
    }
};

// Sets its body's velocity every physics step, as the thief and the pedestrians do.
class VelocityDriver : public Behaviour {
public:
    glm::vec3 velocity{0.0f};
    // The body is looked up at every step and used unchecked, so the object must have a Rigidbody
    // before the first step.
    void FixedUpdate() override { GetGameObject().GetComponent<Rigidbody>()->SetVelocity(velocity); }
};

// Carries a kinematic body along by MovePosition every physics step.
class KinematicDriver : public Behaviour {
public:
    glm::vec3 velocity{0.0f};
    void FixedUpdate() override {
        auto* body = GetGameObject().GetComponent<Rigidbody>();
        // Adds one step's share of the velocity to the body's current position, so the movement
        // adds up from step to step.
        body->MovePosition(body->GetPosition() + velocity * GameClock::FIXED_STEP);
    }
};

class PhysicsTestScene {
public:
    // Must stay declared before the two references below, because members are initialised in order
    // of declaration and both are taken from it.
    GameWorld game{GameWorld::Options::PhysicsOnly(7)};
    PhysicsWorld& world = *game.Physics();
    Scene& scene = game.GetScene();
    std::vector<std::string> log;

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            scene.Frame(GameClock::FIXED_STEP);
    }

    // Makes a bare object with no collider or body; Box and Ball add theirs to it.
    GameObject& Object(const std::string& name, const glm::vec3& position, int layer = 0) {
        GameObject& o = scene.CreateObject(name);
        o.layer = layer;
        o.GetTransform().SetPosition(position);
        return o;
    }

    // A static box, solid or a trigger.
    GameObject& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size, int layer = 0,
                    bool trigger = false) {
        GameObject& o = Object(name, position, layer);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return o;
    }

    // A dynamic sphere.
    GameObject& Ball(const std::string& name, const glm::vec3& position, float radius = 0.5f, bool gravity = true,
                     int layer = 0) {
        GameObject& o = Object(name, position, layer);
        o.AddComponent<SphereCollider>().SetRadius(radius);
        o.AddComponent<Rigidbody>().SetUseGravity(gravity);
        return o;
    }

    // Every listener gets the same log, so events of different objects keep their relative order.
    ContactLog& Listen(GameObject& o) {
        auto& l = o.AddComponent<ContactLog>();
        l.sink = &log;
        return l;
    }

    // Compares whole lines: "Oil trigger+ Runner" counts neither the matching "trigger-" line nor
    // the same event heard from the runner's side.
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log)
            n += l == line;
        return n;
    }
};
