#include "platform/analytics/Analytics.h"

#include "platform/analytics/AnalyticsLog.h"
#include "platform/scene/Scene.h"
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
AnalyticsLog* boundLog = nullptr;

// The event's own fields, without its name and bookkeeping.
nlohmann::ordered_json Fields(const AnalyticsEvent& event) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    fields["level"] = event.level;
    if (event.completed) fields["completed"] = *event.completed;
    if (event.score) fields["score"] = *event.score;
    return fields;
}
} // namespace

void Analytics::Bind(AnalyticsLog* log) {
    boundLog = log;
}

void Analytics::LevelStarted(const std::string& level) {
    AnalyticsEvent event;
    event.name = LEVEL_STARTED;
    event.level = level;
    Send(std::move(event));
}

void Analytics::LevelFinished(bool completed, int score, const std::string& level) {
    AnalyticsEvent event;
    event.name = LEVEL_FINISHED;
    event.level = level;
    event.completed = completed;
    event.score = score;
    Send(std::move(event));
}

void Analytics::Send(AnalyticsEvent event) {
    Scene* scene = Scene::HasActive() ? &Scene::Active() : nullptr;
    if (scene) event.time = scene->Clock().time;
    // Saved before the trace tells of it, so a trace line never names an event the log lost.
    // A failed append is reported by the log itself; the game does not wait on analytics.
    if (boundLog) boundLog->Append(event);
    if (scene) scene->GetTrace().Event("analytics", {{"name", event.name}, {"fields", Fields(event)}});
}

std::string Analytics::ToJsonLine(const AnalyticsEvent& event) {
    nlohmann::ordered_json line;
    line["seq"] = event.sequence;
    line["name"] = event.name;
    const nlohmann::ordered_json fields = Fields(event);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        line[it.key()] = it.value();
    // Rounded to microseconds like the trace, so the text is the same on every machine.
    line["time"] = std::round(event.time * 1e6) / 1e6;
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
