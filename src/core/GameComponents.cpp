/*
 * Calls the registration functions of core, player, world, economy, UI and audio in turn.
 */
#include "core/GameComponents.h"

void RegisterGameComponents() {
    RegisterCoreComponents();
    RegisterPlayerComponents();
    RegisterWorldComponents();
    RegisterEconomyComponents();
    RegisterUiComponents();
    RegisterAudioComponents();
}
