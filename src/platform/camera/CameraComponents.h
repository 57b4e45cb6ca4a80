#pragma once
// Registers Camera, VirtualCamera and CameraBrain with the template loader.
void RegisterCameraComponents();
