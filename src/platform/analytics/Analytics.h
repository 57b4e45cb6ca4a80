#pragma once
// The publisher's analytics facility: a level-started and a level-finished event. Each event is
// kept in the bound log and written to the trace as `analytics` {name, fields}. Sending never
// fails for the caller and nothing waits for it.
#include "platform/analytics/AnalyticsEvent.h"
#include <string>

class AnalyticsLog;

class Analytics {
public:
    static constexpr const char* LEVEL_STARTED = "level_started";
    static constexpr const char* LEVEL_FINISHED = "level_finished";

    Analytics() = delete;

    // Where events are kept from now on; nullptr keeps them in the trace only.
    static void Bind(AnalyticsLog* log);

    static void LevelStarted(const std::string& level);
    static void LevelFinished(bool completed, int score, const std::string& level);

    // One stored event as a JSON line (no newline), as `pickpocket --analytics` prints it.
    static std::string ToJsonLine(const AnalyticsEvent& event);

private:
    static void Send(AnalyticsEvent event);
};
