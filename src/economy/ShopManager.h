#pragma once
// The shop catalogue: hats and skins, their prices and purchases.
#include "core/MorvikBehaviour.h"

class ShopManager : public MorvikBehaviour {
protected:
    void Awake() override;
    void Start() override;
};
