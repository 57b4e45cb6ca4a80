#include "platform/haptics/Haptics.h"

#include "platform/scene/Scene.h"
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
// A short, soft pulse: what a phone's light impact feels like on a rumble motor.
constexpr Uint32 LIGHT_MILLISECONDS = 20;

#ifdef __EMSCRIPTEN__
// A phone's browser vibrates through the page; SDL finds no haptic device there.
// clang-format off
EM_JS(void, VibrateForMilliseconds, (int ms), {
    if (typeof navigator !== "undefined" && navigator.vibrate) navigator.vibrate(ms);
});
// clang-format on

void Play() {
    VibrateForMilliseconds(static_cast<int>(LIGHT_MILLISECONDS));
}
#else
constexpr float LIGHT_STRENGTH = 0.3f;
SDL_Haptic* device = nullptr;
bool searched = false;

SDL_Haptic* Device() {
    if (searched) return device;
    // Only a run with SDL's video up (a window) looks for a device; tests and headless runs
    // stay off the machine's hardware.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    searched = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    for (int i = 0; i < SDL_NumHaptics() && !device; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            device = h;
        else
            SDL_HapticClose(h);
    }
    return device;
}

void Play() {
    if (SDL_Haptic* h = Device()) SDL_HapticRumblePlay(h, LIGHT_STRENGTH, LIGHT_MILLISECONDS);
}
#endif
} // namespace

void Haptics::LightImpact() {
    if (Scene::HasActive()) Scene::Active().GetTrace().Event("haptic");
    Play();
}
