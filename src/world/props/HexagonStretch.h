#pragma once
// A hexagon field laid into a level's street. The field builds its grid around the world
// origin, wherever it stands; on the same object after it, this carries the new tiles to where
// the field stands, so the grid is centred on the field's position and the tiles rest (and rise
// back) there.
#include "platform/scene/Behaviour.h"

class HexagonStretch : public Behaviour {
protected:
    void Start() override;
};
