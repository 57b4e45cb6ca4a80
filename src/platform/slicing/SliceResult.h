#pragma once
// What a cut did: whether the object was split and, when it was, the two pieces that replace it.
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include <functional>

struct SliceResult {
    bool isSplit = false;
    Ref<GameObject> negative; // the piece on the plane's negative side
    Ref<GameObject> positive; // the piece on the plane's positive side
};

using SliceCallback = std::function<void(const SliceResult&)>;
