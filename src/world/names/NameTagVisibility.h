#pragma once
// Shows the thief's name tag where it helps and hides it where it would clutter the street:
// its children are shown in the main menu and in the win run, and hidden while he runs, dies
// or waits in a dialog.
#include "core/MorvikBehaviour.h"

class NameTagVisibility : public MorvikBehaviour {
protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Show(bool shown);
    bool shown = true;
};
