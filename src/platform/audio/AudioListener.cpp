/*
 * Keeps one volume for the whole program, clamped to 0 to 1 when set.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

namespace {
float listenerVolume = 1.0f;
}

void AudioListener::SetVolume(float volume) {
    listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioListener::GetVolume() {
    return listenerVolume;
}
