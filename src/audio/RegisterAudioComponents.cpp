/*
 * Enters AudioManager in the component registry, so that templates can name it.
 */
#include "audio/AudioManager.h"
#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterAudioComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<AudioManager>("AudioManager");
}
