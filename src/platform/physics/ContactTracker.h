#pragma once
// Inside the physics module: turns the contact manifolds of a step into trigger and contact
// callbacks. It keeps the pairs of colliders that touched after the previous step, compares
// them with this step's and raises exits, then enters, each in the order of the pairs' ids,
// so that the order never depends on where things sit in memory.
//
// Solid colliders touch from the step in which Bullet keeps a contact point between them (it does
// within its contact margin of 2 cm, and acts on them then); triggers must overlap.
#include "platform/physics/Collision.h"
#include <cstdint>
#include <vector>

class Behaviour;
class Collider;
class GameObject;
class Rigidbody;
class Scene;
class btDispatcher;
struct ColliderRecord;

class ContactTracker {
public:
    // Reads the touching pairs from the dispatcher's manifolds and lists what changed.
    void Collect(btDispatcher& dispatcher);
    // Raises the callbacks listed by the last Collect.
    void Dispatch(Scene& scene);
    // A collider leaves the world: its pairs end without an exit.
    void Drop(uint32_t colliderId) { dropped.push_back(colliderId); }
    int PairCount() const { return static_cast<int>(previous.size()); }
    // Contacts begun or ended so far, their callbacks raised.
    int64_t ChangeCount() const { return changes; }
    void Clear();

private:
    int64_t changes = 0;
    struct Pair {
        uint64_t key = 0; // lower id in the high half
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
    };
    struct Touch {
        uint64_t key;
        ColliderRecord* a;
        ColliderRecord* b;
        int manifold;
        bool aIsBody0; // which side of the manifold `a` is
    };
    struct Event {
        Pair pair;
        bool enter = false;
        Rigidbody* bodyA = nullptr;
        Rigidbody* bodyB = nullptr;
        glm::vec3 velocityA{0.0f}, velocityB{0.0f};
        uint32_t contactsBegin = 0, contactsCount = 0;
    };

    void ForgetDropped();
    void Diff(btDispatcher& dispatcher);
    void AddEvent(const Pair& pair, bool enter, btDispatcher& dispatcher, size_t touchBegin, size_t touchEnd);
    void GatherContacts(Event& e, btDispatcher& dispatcher, size_t touchBegin, size_t touchEnd);
    void DispatchEvent(Scene& scene, const Event& e);
    void CallSide(Scene& scene, const Event& e, bool sideA);
    void CollectReceivers(GameObject& object);

    std::vector<Touch> touches;
    std::vector<Pair> previous, current;
    std::vector<Event> events;
    std::vector<ContactPoint> contactsA, contactsB; // each side's view of the contact points
    std::vector<uint32_t> dropped;
    std::vector<Behaviour*> receivers;
};
