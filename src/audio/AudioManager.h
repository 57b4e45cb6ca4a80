#pragma once
// Plays the game's named sound effects and music tracks.
#include "core/MorvikBehaviour.h"

class AudioManager : public MorvikBehaviour {
protected:
    void Awake() override;
    void Start() override;
};
