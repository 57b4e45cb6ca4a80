/*
 * Turns the contact manifolds of a physics step into enter and exit callbacks on behaviours.
 * Collect lists the touching collider pairs in key order, and Diff merges that list with the
 * previous step's to queue events. Dispatch then runs the callbacks, exits before enters. Events
 * refer to ranges in the shared contact arrays, which the next Collect empties, so Dispatch has to
 * come between two Collects.
 */
#include "platform/physics/ContactTracker.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include <algorithm>
#include <limits>

namespace {
// Stands for the key of a list that has run out in Diff: it compares above the real keys, so what
// is left of the other list is still handled.
constexpr uint64_t NO_KEY = std::numeric_limits<uint64_t>::max();
// More points than this add nothing a callback could use.
constexpr uint32_t MAX_CONTACTS_PER_PAIR = 16;

// Callers pass the smaller id first, so a pair has one key whichever body Bullet lists first. Ids
// 3 and 7 give 3 * 2^32 + 7 = 12884901895.
uint64_t PairKey(uint32_t low, uint32_t high) {
    return (static_cast<uint64_t>(low) << 32) | high;
}

// Bullet also keeps points whose shapes are still slightly apart. Those count for a solid pair,
// but a trigger needs a distance of zero or less.
bool Touches(const btManifoldPoint& point, bool trigger) {
    return !trigger || point.getDistance() <= 0;
}

bool InWorld(const Collider* c) {
    return c->IsAlive() && c->IsActiveAndEnabled() && c->GetGameObject().IsAlive();
}

glm::vec3 VelocityOf(const ColliderRecord* r) {
    return r->body ? r->body->stepStartVelocity : glm::vec3(0.0f);
}
Rigidbody* BodyOf(const ColliderRecord* r) {
    return r->body ? r->body->rigidbody : nullptr;
}
} // namespace

// Pairs that were touching are forgotten without an exit event, and a pair still touching at the
// next Collect enters again.
void ContactTracker::Clear() {
    touches.clear();
    previous.clear();
    current.clear();
    events.clear();
    dropped.clear();
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
    touches.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const size_t first = touches.size();
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ColliderRecord* c0 = ColliderOf(o0, point.m_index0);
            ColliderRecord* c1 = ColliderOf(o1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (!Touches(point, c0->trigger || c1->trigger)) continue;
            const bool zeroFirst = c0->id < c1->id;
            ColliderRecord* a = zeroFirst ? c0 : c1;
            ColliderRecord* b = zeroFirst ? c1 : c0;
            // The points of one manifold nearly always join the same two colliders: list them once.
            const uint64_t key = PairKey(a->id, b->id);
            // This looks at the last entry alone, so points alternating between pairs of a
            // compound can list a pair twice for one manifold. Sorting puts such duplicates side
            // by side, and GatherContacts skips them.
            if (touches.size() > first && touches.back().key == key) continue;
            touches.push_back({key, a, b, m, zeroFirst});
        }
    }
    // Diff needs equal keys together and in rising order; GatherContacts needs equal manifolds
    // together within a key.
    std::sort(touches.begin(), touches.end(),
              [](const Touch& x, const Touch& y) { return x.key != y.key ? x.key < y.key : x.manifold < y.manifold; });
    // This must come before Diff, which would otherwise queue exits for the dropped colliders and
    // follow their pointers.
    ForgetDropped();
    Diff(dispatcher);
}

void ContactTracker::ForgetDropped() {
    if (dropped.empty()) return;
    std::sort(dropped.begin(), dropped.end());
    auto isDropped = [&](uint32_t id) { return std::binary_search(dropped.begin(), dropped.end(), id); };
    previous.erase(std::remove_if(previous.begin(), previous.end(),
                                  [&](const Pair& p) {
                                      // The upper half of the key is the smaller id and the lower
                                      // half the larger; a pair goes if either was dropped.
                                      return isDropped(static_cast<uint32_t>(p.key >> 32)) ||
                                             isDropped(static_cast<uint32_t>(p.key));
                                  }),
                   previous.end());
    dropped.clear();
}

// Walks two lists sorted by key side by side. With previous keys 5 and 9 and touches 9 and 12, 5
// exits, 9 continues without an event and 12 enters.
void ContactTracker::Diff(btDispatcher& dispatcher) {
    events.clear();
    contactsA.clear();
    contactsB.clear();
    current.clear();
    size_t i = 0, t = 0;
    while (i < previous.size() || t < touches.size()) {
        // One pair can have several touches, one or more for each manifold; t to tEnd spans them
        // all, so they make a single event.
        size_t tEnd = t;
        while (tEnd < touches.size() && touches[tEnd].key == touches[t].key)
            ++tEnd;
        const uint64_t nowKey = t < touches.size() ? touches[t].key : NO_KEY;
        const uint64_t beforeKey = i < previous.size() ? previous[i].key : NO_KEY;
        if (beforeKey < nowKey) {
            AddEvent(previous[i++], false, dispatcher, 0, 0);
            continue;
        }
        const Touch& touch = touches[t];
        const Pair now{touch.key, touch.a->collider, touch.b->collider, touch.a->trigger || touch.b->trigger};
        current.push_back(now);
        if (beforeKey == nowKey) {
            // A pair that changed its kind ends as the old kind and begins as the new one.
            if (previous[i].trigger != now.trigger) {
                AddEvent(previous[i], false, dispatcher, 0, 0);
                AddEvent(now, true, dispatcher, t, tEnd);
            }
            ++i;
        } else {
            AddEvent(now, true, dispatcher, t, tEnd);
        }
        t = tEnd;
    }
    // The pairs of this step become the next step's comparison; the old list's storage is reused
    // after Diff clears it.
    previous.swap(current);
}

// An empty touch range marks an exit. There is no touch to read then, so the bodies are looked up
// through the colliders' parents and no velocities or contacts are filled in.
void ContactTracker::AddEvent(const Pair& pair, bool enter, btDispatcher& dispatcher, size_t touchBegin,
                              size_t touchEnd) {
    Event e;
    e.pair = pair;
    e.enter = enter;
    if (touchBegin < touchEnd) {
        const Touch& touch = touches[touchBegin];
        e.bodyA = BodyOf(touch.a);
        e.bodyB = BodyOf(touch.b);
        e.velocityA = VelocityOf(touch.a);
        e.velocityB = VelocityOf(touch.b);
        if (!pair.trigger) GatherContacts(e, dispatcher, touchBegin, touchEnd);
    } else {
        e.bodyA = pair.a->AttachedRigidbody();
        e.bodyB = pair.b->AttachedRigidbody();
    }
    events.push_back(e);
}

// Appends each contact to both arrays at the same index, once as seen from each side, so one begin
// and count serves both. The limit holds for the pair across all its manifolds.
void ContactTracker::GatherContacts(Event& e, btDispatcher& dispatcher, size_t touchBegin, size_t touchEnd) {
    e.contactsBegin = static_cast<uint32_t>(contactsA.size());
    for (size_t t = touchBegin; t < touchEnd && e.contactsCount < MAX_CONTACTS_PER_PAIR; ++t) {
        const Touch& touch = touches[t];
        if (t > touchBegin && touches[t - 1].manifold == touch.manifold) continue; // manifold already read
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(touch.manifold);
        for (int p = 0; p < manifold->getNumContacts() && e.contactsCount < MAX_CONTACTS_PER_PAIR; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ColliderRecord* c0 = ColliderOf(manifold->getBody0(), point.m_index0);
            ColliderRecord* c1 = ColliderOf(manifold->getBody1(), point.m_index1);
            ColliderRecord* a = touch.aIsBody0 ? c0 : c1;
            ColliderRecord* b = touch.aIsBody0 ? c1 : c0;
            // A compound body's manifold can mix points of several colliders; those of other pairs
            // are left out.
            if (a != touch.a || b != touch.b) continue;
            // Bullet's normal points from body 1 toward body 0.
            const glm::vec3 normalOnA = ToGlm(point.m_normalWorldOnB) * (touch.aIsBody0 ? 1.0f : -1.0f);
            // The reported point lies halfway between the two surfaces' points.
            const glm::vec3 where = (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f;
            const float separation = point.getDistance();
            contactsA.push_back({where, normalOnA, separation, a->collider, b->collider});
            contactsB.push_back({where, -normalOnA, separation, b->collider, a->collider});
            ++e.contactsCount;
        }
    }
}

void ContactTracker::Dispatch(Scene& scene) {
    // Exits first, so that a behaviour leaving one volume and entering the next in the same
    // step ends up inside the new one.
    for (int pass = 0; pass < 2; ++pass) {
        const bool enters = pass == 1;
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].enter == enters) DispatchEvent(scene, events[i]);
    }
    // Counts queued events, including those whose callbacks were skipped because a side had left
    // the world.
    changes += static_cast<int64_t>(events.size());
    events.clear();
}

void ContactTracker::DispatchEvent(Scene& scene, const Event& e) {
    CallSide(scene, e, true);
    CallSide(scene, e, false);
}

// Adds to the shared receivers list without clearing it, so CallSide can join the collider's
// object and its body's object in one list.
void ContactTracker::CollectReceivers(GameObject& object) {
    if (!object.IsAlive() || !object.IsActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
        auto* b = dynamic_cast<Behaviour*>(component.get());
        // The physics components themselves have nothing to hear.
        if (!b || dynamic_cast<Collider*>(b) || dynamic_cast<Rigidbody*>(b)) continue;
        receivers.push_back(b);
    }
}

void ContactTracker::CallSide(Scene& scene, const Event& e, bool sideA) {
    Collider* self = sideA ? e.pair.a : e.pair.b;
    Collider* other = sideA ? e.pair.b : e.pair.a;
    // A collider that left the world after the event was queued has nothing to report, and the
    // other side is not told either.
    if (!InWorld(self) || !InWorld(other) || !self->record || !other->record) return;
    Rigidbody* body = sideA ? e.bodyA : e.bodyB;
    Rigidbody* otherBody = sideA ? e.bodyB : e.bodyA;
    receivers.clear();
    CollectReceivers(self->GetGameObject());
    // A body on a parent object hears its child colliders' contacts; the comparison keeps a body
    // on the same object from being called twice.
    if (body && body->IsAlive() && &body->GetGameObject() != &self->GetGameObject())
        CollectReceivers(body->GetGameObject());

    const std::vector<ContactPoint>& contacts = sideA ? contactsA : contactsB;
    const glm::vec3 selfVelocity = sideA ? e.velocityA : e.velocityB;
    const glm::vec3 otherVelocity = sideA ? e.velocityB : e.velocityA;
    for (size_t i = 0; i < receivers.size(); ++i) {
        Behaviour* b = receivers[i];
        // An earlier callback may have destroyed or switched off either side.
        if (!InWorld(self) || !InWorld(other) || !self->record || !other->record) return;
        if (!b->IsAlive() || !b->IsActiveAndEnabled()) continue;
        scene.EnsureStarted(*b);
        // Starting the behaviour may itself have destroyed it or switched it off, so the check is
        // repeated.
        if (!b->IsAlive() || !b->IsActiveAndEnabled()) continue;
        if (e.pair.trigger) {
            if (e.enter)
                scene.RunGuarded(b, "OnTriggerEnter", [&] { b->OnTriggerEnter(*other); });
            else
                scene.RunGuarded(b, "OnTriggerExit", [&] { b->OnTriggerExit(*other); });
            continue;
        }
        // If the other body is gone by now, the collision reports no body and falls back to the
        // collider's own transform.
        Rigidbody* otherAlive = otherBody && otherBody->IsAlive() ? otherBody : nullptr;
        Transform& otherTransform = otherAlive ? otherAlive->GetTransform() : other->GetTransform();
        std::span<const ContactPoint> points;
        // The span points straight into the shared array and copies nothing; exits pass it empty.
        if (e.enter && e.contactsCount > 0) points = {contacts.data() + e.contactsBegin, e.contactsCount};
        const Collision collision{other->GetGameObject(),       other, otherAlive, otherTransform,
                                  selfVelocity - otherVelocity, points};
        if (e.enter)
            scene.RunGuarded(b, "OnCollisionEnter", [&] { b->OnCollisionEnter(collision); });
        else
            scene.RunGuarded(b, "OnCollisionExit", [&] { b->OnCollisionExit(collision); });
    }
}
