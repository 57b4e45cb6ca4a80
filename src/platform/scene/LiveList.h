#pragma once
// The live members of one kind in one scene, in the order they joined: the cameras, lights,
// renderers, canvases, screen overlays and input systems, each list read by the system that
// draws, lays out or samples them. A scene keeps one list per kind (Scene::Live).
#include <algorithm>
#include <vector>

class LiveListBase {
public:
    virtual ~LiveListBase() = default;
};

template <class T> class LiveList : public LiveListBase {
public:
    // Joining twice keeps the first place.
    void Add(T* item) {
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    void Remove(T* item) { items.erase(std::remove(items.begin(), items.end(), item), items.end()); }
    const std::vector<T*>& Items() const { return items; }

private:
    std::vector<T*> items;
};
