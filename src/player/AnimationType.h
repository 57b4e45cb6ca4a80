#pragma once
// The thirteen character animations every request names; CharAnimator maps each to a trigger
// of the character's state machine.
enum class AnimationType {
    Idle = 0,
    Run = 1,
    Death = 2,
    Dance = 3,
    RightHand = 4,
    LeftHand = 5,
    Walk = 6,
    Angry = 7,
    IdleBot = 8,
    Stumble = 9,
    Stumble2 = 10,
    SlowWalk = 11,
    Fall = 12,
};
