#pragma once
// Level progression: the saved level number, its template, and what a success or failure records.
#include "core/MorvikBehaviour.h"

class LevelManager : public MorvikBehaviour {
public:
    // Levels ended (won or lost) since launch; headless runs stop after a number of them.
    int FinishedLevelCount() const { return finishedLevels; }

protected:
    void Awake() override;
    void Start() override;

private:
    int finishedLevels = 0;
};
