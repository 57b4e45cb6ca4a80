#pragma once
// Where analytics events are kept. The settings store's backends keep them in the same place
// as the settings (SqliteStore: a table of the same database).
#include "platform/analytics/AnalyticsEvent.h"
#include <vector>

class AnalyticsLog {
public:
    virtual ~AnalyticsLog() = default;
    // Saves the event at once and sets its sequence number; false (already reported) on failure.
    virtual bool Append(AnalyticsEvent& event) = 0;
    // Every stored event, in sequence order.
    virtual std::vector<AnalyticsEvent> ReadEvents() = 0;
};
