#pragma once
// Registers the engine's own components (colliders, renderers, cameras, UI elements, audio
// sources …) with the template loader, and the engine's asset kinds with the resource folder.
// Each module of the engine registers its own in its Register*Components function.
void RegisterPlatformComponents();
