#pragma once
// Registers the character kit's component and its preset asset kind.
void RegisterKitComponents();
