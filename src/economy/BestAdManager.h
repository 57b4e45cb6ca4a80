#pragma once
// Offers (granted at once) and the progress toward the next unlockable item.
#include "core/MorvikBehaviour.h"

class BestAdManager : public MorvikBehaviour {
protected:
    void Awake() override;
    void Start() override;
};
