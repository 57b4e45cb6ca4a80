#pragma once
// The session controller: builds a level, starts it, runs the win and death stages, ends the session.
#include "core/MorvikBehaviour.h"

class GameplayManager : public MorvikBehaviour {
protected:
    void Awake() override;
    void Start() override;
};
