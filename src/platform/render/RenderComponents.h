#pragma once
// Registers the renderers and the light with the template loader, and meshes, materials,
// textures and sprites as kinds of the resource folder.
void RegisterRenderComponents();
