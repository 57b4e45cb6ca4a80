#pragma once
// Registers ParticleSystem with the template loader.
void RegisterParticleComponents();
