/*
 * Stores the four registry values as given; the name is moved in to save a string copy.
 */
#include "player/AnimationModel.h"

AnimationModel::AnimationModel(std::string animName, bool isState, bool isNoninterruptable,
                               bool shouldResetWhenTriggeredAgain)
    : isNoninterruptable(isNoninterruptable), shouldResetWhenTriggeredAgain(shouldResetWhenTriggeredAgain),
      animName(std::move(animName)), isState(isState) {}
