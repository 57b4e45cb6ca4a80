#pragma once
// Registers every behaviour of the game with the template loader, by name.
// Each folder of the game registers its own in its Register*Components function.
void RegisterGameComponents();

void RegisterCoreComponents();
void RegisterPlayerComponents();
void RegisterWorldComponents();
void RegisterEconomyComponents();
void RegisterUiComponents();
void RegisterAudioComponents();
