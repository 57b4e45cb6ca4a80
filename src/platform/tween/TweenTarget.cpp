#include "platform/tween/TweenTarget.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

TweenTarget::TweenTarget(const Object& object) : key(&object), life(object.Life()) {}

// A transform is part of its object: it lives exactly as long as the object does.
TweenTarget::TweenTarget(const Transform& transform) : key(&transform), life(transform.GetGameObject().Life()) {}

bool TweenTarget::IsGone() const {
    if (life) return life->target == nullptr;
    return watchesAsset && asset.expired();
}
