#pragma once
// A UI event (a click, a new slider value, the end of an edit): the call bound in the
// template runs first, then the listeners added by code, in the order they were added. Each one
// is its own callback: an error in one is reported and the others still run. Listeners added
// while the event runs wait for the next time; removed ones do not run.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiCall.h"
#include <deque>
#include <functional>
#include <vector>

template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // `owner` and `name` say where an error came from ("onClick of Button on \"Play\"").
    explicit UiEvent(Behaviour* owner = nullptr, const char* name = "event") : owner(owner), name(name) {}
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    // Designer data: the template's bound call (none while its component is empty).
    UiCall call;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        if (!listener) return 0;
        listeners.push_back({nextId, std::move(listener), false});
        return nextId++;
    }
    void RemoveListener(int id) {
        for (Entry& e : listeners)
            if (e.id == id) e.removed = true;
        Compact();
    }
    void RemoveAllListeners() {
        for (Entry& e : listeners)
            e.removed = true;
        Compact();
    }
    int ListenerCount() const {
        int n = 0;
        for (const Entry& e : listeners)
            n += e.removed ? 0 : 1;
        return n;
    }

    void Invoke(Args... args) {
        Scene* scene = Scene::HasActive() ? &Scene::Active() : nullptr;
        if (call.IsSet()) Guard(scene, [&] { call.Run(scene ? *scene : Scene::Active()); });
        ++depth;
        const size_t count = listeners.size();
        for (size_t i = 0; i < count; ++i) {
            // Entries stay where they are while the event runs (a deque keeps them in place when
            // a listener adds one, and removed ones are only marked), so calling in place is safe.
            Entry& e = listeners[i];
            if (!e.removed) Guard(scene, [&] { e.fn(args...); });
        }
        --depth;
        Compact();
    }

private:
    struct Entry {
        int id;
        Listener fn;
        bool removed;
    };
    template <class F> void Guard(Scene* scene, F&& f) {
        if (scene)
            scene->RunGuarded(owner, name, f);
        else
            f();
    }
    void Compact() {
        if (depth > 0) return;
        std::erase_if(listeners, [](const Entry& e) { return e.removed; });
    }

    Behaviour* owner;
    const char* name;
    std::deque<Entry> listeners;
    int nextId = 1;
    int depth = 0;
};
