#pragma once
// One event of the publisher's analytics: a level started or finished.
#include <optional>
#include <string>

struct AnalyticsEvent {
    long long sequence = 0;        // given by the log: 1, 2, 3 … across launches
    std::string name;              // "level_started" or "level_finished"
    std::string level;             // the player's level number, as text
    std::optional<bool> completed; // finished events only
    std::optional<int> score;      // finished events only
    double time = 0;               // game time of the run that sent it, in seconds
};
