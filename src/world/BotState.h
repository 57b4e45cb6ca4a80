#pragma once
// What a pedestrian or cop is doing. The session controller sets the first state and the ends
// of a level; the character's own steering and its fall on oil do the rest.
enum class BotState { Idle = 0, Patrol = 1, Chase = 2, Win = 3, Fall = 4, Lose = 5 };

inline const char* BotStateName(BotState state) {
    switch (state) {
    case BotState::Idle: return "Idle";
    case BotState::Patrol: return "Patrol";
    case BotState::Chase: return "Chase";
    case BotState::Win: return "Win";
    case BotState::Fall: return "Fall";
    case BotState::Lose: return "Lose";
    }
    return "Idle";
}
