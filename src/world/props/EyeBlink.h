#pragma once
// Two eyes that blink: the first time a second after the start, then again after a random
// whole number of seconds from 1 to 4, counted from the start of the previous blink. A blink
// squeezes each eye's local y scale to almost nothing and back in 0.4 s. The next blink is a
// delayed call of Blink owned by this behaviour, so blinking ends with the object.
#include "platform/scene/Behaviour.h"
#include "platform/scene/DelayedCalls.h"
#include "platform/scene/FieldVisitor.h"

class EyeBlink : public Behaviour {
public:
    // Designer data.
    Ref<GameObject> eye1;
    Ref<GameObject> eye2;

    static constexpr float FIRST_BLINK_DELAY = 1.0f;
    static constexpr float CLOSED_SCALE_Y = 0.01f;
    static constexpr float CLOSE_SECONDS = 0.2f; // and as long again to open
    static constexpr int MIN_GAP_SECONDS = 1;
    static constexpr int MAX_GAP_SECONDS = 4;

    // Closes and reopens both eyes, and schedules the next blink.
    void Blink();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    DelayedCalls calls{*this};
};
