#pragma once
// A sliceable object that takes cut requests with an id, so that it can carry out each request
// once however many times it arrives.
#include "platform/slicing/Plane.h"
#include "platform/slicing/SliceResult.h"

class SliceableWithId {
public:
    virtual ~SliceableWithId() = default;
    // `callBack` receives the cut's result and may be empty.
    virtual void Slice(const Plane& plane, int sliceId, SliceCallback callBack) = 0;
};
