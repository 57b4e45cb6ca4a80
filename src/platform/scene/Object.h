#pragma once
// The base of everything in a scene. Its life block lets a Ref tell, at any moment,
// whether the object is still there: a destroyed object counts as absent at once.
#include <memory>

class Object;

struct ObjectLife {
    Object* target = nullptr; // cleared the moment the object is destroyed
};

class Object {
public:
    Object() : life(std::make_shared<ObjectLife>(ObjectLife{this})) {}
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return life->target != nullptr; }
    const std::shared_ptr<ObjectLife>& Life() const { return life; }

protected:
    // Marks the object absent for every Ref that points at it; its memory goes later.
    void MarkDestroyed() { life->target = nullptr; }

private:
    std::shared_ptr<ObjectLife> life;
};
