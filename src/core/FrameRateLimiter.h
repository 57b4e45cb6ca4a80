#pragma once
// Caps the frame rate by sleeping away the rest of each frame's budget. With the class
// default (9999) or any cap of 60 or more it does nothing.
#include "platform/scene/Behaviour.h"
#include "platform/scene/FieldVisitor.h"

class FrameRateLimiter : public Behaviour {
public:
    float MaxFrames = 9999;

    void VisitFields(FieldVisitor& v) override { v("MaxFrames", MaxFrames); }

    // Whole milliseconds to sleep after a frame of `lastFrameSeconds` under a cap (0 for none).
    static int SleepMillis(float maxFrames, double lastFrameSeconds);

protected:
    void Update() override;

private:
    static constexpr float MIN_FRAMES = 4;
    static constexpr float UNCAPPED_FRAMES = 60;
};
