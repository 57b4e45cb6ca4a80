#pragma once
// Registers every behaviour of the game with the template loader, by name.
// Each folder of the game registers its own in its Register*Components function.
void RegisterGameComponents();

void RegisterCoreComponents();
void RegisterPlayerComponents();
void RegisterWorldComponents();
void RegisterSlicingComponents(); // world/slicing: blades and the objects they cut
void RegisterPropComponents();    // world/props: hexagon floors and decorative behaviours
void RegisterNameComponents();    // world/names: name tags and their flags
void RegisterEconomyComponents();
void RegisterUiComponents();
void RegisterAudioComponents();
