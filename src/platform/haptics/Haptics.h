#pragma once
// The phone's light haptic impact. On a desktop it plays on SDL2's haptic device when one is
// present (a game pad with rumble) and does nothing otherwise; in a phone's browser it vibrates
// the phone where the browser allows it. Headless runs never touch a device. Every impact is
// written to the trace as a `haptic` event, device or not.
class Haptics {
public:
    Haptics() = delete;

    static void LightImpact();
};
