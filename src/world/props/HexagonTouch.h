#pragma once
// What counts as a touch of a hexagon tile in a level: the thief's body entering this trigger
// volume, which sits just above the tile's top on a child of the tile. Other bodies (pedestrians,
// cops, cut props) leave the floor alone.
#include "platform/scene/Behaviour.h"

class HexagonTouch : public Behaviour {
public:
    static constexpr const char* PLAYER_TAG = "Player";

protected:
    void OnTriggerEnter(Collider& other) override;
};
