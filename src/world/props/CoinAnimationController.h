#pragma once
// A coin that does not spin in step with its neighbours: on start its animator plays the state
// "CoinAnimation" from a random point of the cycle.
#include "platform/scene/Behaviour.h"

class CoinAnimationController : public Behaviour {
public:
    static constexpr const char* STATE_NAME = "CoinAnimation";

protected:
    void Start() override;
};
