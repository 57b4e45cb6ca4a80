#pragma once
// One entry of a character's animation registry: the state machine's trigger (or parameter)
// name, whether it is a parameter rather than a trigger, whether it refuses interruptions, and
// whether asking for it again fires it again.
#include <string>

class AnimationModel {
public:
    AnimationModel(std::string animName, bool isState, bool isNoninterruptable, bool shouldResetWhenTriggeredAgain);

    const std::string& AnimName() const { return animName; }
    bool IsState() const { return isState; }

    bool isNoninterruptable = false;
    bool shouldResetWhenTriggeredAgain = false;

private:
    std::string animName; // fixed once made
    bool isState = false;
};
