#include "audio/AudioManager.h"

#include "core/RootManager.h"

void AudioManager::Awake() { RootManager::audioManager = this; }

void AudioManager::Start() { LoadManagers(); }
