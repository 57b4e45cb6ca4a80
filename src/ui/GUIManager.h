#pragma once
// The UI manager: UI states, the main menu, the HUD sections, the coin counter and feedback texts.
#include "core/MorvikBehaviour.h"

class GUIManager : public MorvikBehaviour {
protected:
    void Awake() override;
    void Start() override;
};
