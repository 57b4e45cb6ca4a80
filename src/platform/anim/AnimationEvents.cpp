/*
 * Keeps one process-wide table from function name to handlers by receiver type, which registration
 * fills and Dispatch reads when an animation event fires, walking the object's components in
 * order.
 */
#include "platform/anim/AnimationEvents.h"

#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

std::map<std::string, std::vector<AnimationEvents::Entry>, std::less<>>& AnimationEvents::Table() {
    static std::map<std::string, std::vector<Entry>, std::less<>> table;
    return table;
}

void AnimationEvents::Add(std::type_index type, const std::string& function, Erased handler, Trampoline call) {
    auto& entries = Table()[function];
    // Registering the same type and name again replaces the handler, so one component gets the
    // event once.
    for (Entry& e : entries)
        if (e.type == type) {
            e.handler = handler;
            e.call = call;
            return;
        }
    entries.push_back({type, handler, call});
}

bool AnimationEvents::IsOffered(const std::string& function) {
    return Table().count(function) > 0;
}

int AnimationEvents::Dispatch(GameObject& target, const std::string& function, int intParameter) {
    const auto found = Table().find(function);
    if (found == Table().end()) return 0;
    int called = 0;
    Scene& scene = target.GetScene();
    // Indexing, not iterators: a handler may add components to the object.
    const auto& components = target.Components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        auto* b = dynamic_cast<Behaviour*>(c);
        if (!b || !b->IsActiveAndEnabled()) continue;
        for (const Entry& e : found->second) {
            // The exact dynamic type must match: a class derived from a registered one needs its
            // own registration.
            if (e.type != std::type_index(typeid(*c))) continue;
            // Counted before the call, so a handler that fails still counts.
            ++called;
            scene.RunGuarded(b, function.c_str(), [&] { e.call(e.handler, *c, intParameter); });
        }
    }
    return called;
}
