#pragma once
// What a tween animates, for look-ups ("kill every tween on this transform") and so that a
// tween ends quietly once its target is gone: a scene object or component (known through its
// life block), a transform (keyed on itself, alive as long as its object), or a shared asset
// such as a material (alive while anyone holds it).
#include <memory>

class Object;
class Transform;
struct ObjectLife;

class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(const Object& object);
    TweenTarget(const Transform& transform);
    template <class T>
    TweenTarget(const std::shared_ptr<T>& asset) : key(asset.get()), asset(asset), watchesAsset(asset != nullptr) {}

    // The identity look-ups compare; null for a tween without a target.
    const void* Key() const { return key; }
    bool IsSet() const { return key != nullptr; }
    // True once the object is destroyed or the asset freed.
    bool IsGone() const;

private:
    const void* key = nullptr;
    std::shared_ptr<ObjectLife> life;
    std::weak_ptr<const void> asset;
    bool watchesAsset = false;
};
