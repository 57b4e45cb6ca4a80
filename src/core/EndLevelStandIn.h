#pragma once
// Leaves the fail or success state on a tap while the canvas has no end-of-level screen to
// show: the session ends, the UI returns to the main menu and the level manager records the
// result, as the end screen's plain exit does. It steps aside by itself as soon as an end
// screen is shown, so it only keeps the loop start → play → end → next level running until then.
#include "core/MorvikBehaviour.h"

class EndLevelStandIn : public MorvikBehaviour {
protected:
    void Start() override { LoadManagers(); }
    void Update() override;

private:
    // A tap counts once the state has shown this long, so a finger still down from play does not.
    static constexpr float MIN_SHOWN_SECONDS = 0.5f;

    double shownSince = -1;
};
