#pragma once
// Registers TextMesh with the template loader and fonts (.ttf) as a kind of the resource folder.
void RegisterTextComponents();
