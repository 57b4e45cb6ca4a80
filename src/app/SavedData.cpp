/*
 * Opens the settings store and lends it to PlayerPreferences and Analytics for the object's
 * lifetime, while the analytics printout opens a separate reader and needs no scene or binding.
 */
#include "app/SavedData.h"

#include "app/SaveLocation.h"
#include "economy/PlayerPreferences.h"
#include "platform/analytics/Analytics.h"
#include "platform/scene/Scene.h"
#include "platform/store/SqliteStore.h"
#include <cstdio>

namespace {
constexpr const char* STORE_HOOK = "settings store";
} // namespace

SavedData::SavedData(const std::string& saveOption, Scene& scene) {
    // The handler keeps a reference to the scene, so the scene must outlive this object;
    // GameWorld::EndScene resets the saved data first.
    store = SqliteStore::Open(SaveLocation::Resolve(saveOption),
                              [&scene](const std::string& what) { scene.ReportError(nullptr, STORE_HOOK, what); });
    PlayerPreferences::Bind(store.get());
    Analytics::Bind(store.get());
}

SavedData::~SavedData() {
    // Both are unbound here because the store member is destroyed after this body.
    Analytics::Bind(nullptr);
    PlayerPreferences::Bind(nullptr);
}

int SavedData::PrintAnalytics(const std::string& saveOption) {
    std::string error;
    const std::unique_ptr<SqliteStore> reader = SqliteStore::OpenForReading(SaveLocation::Resolve(saveOption), error);
    if (!reader) {
        std::fprintf(stderr, "pickpocket: %s\n", error.c_str());
        return 1;
    }
    bool failed = false;
    reader->SetErrorHandler([&failed](const std::string& what) {
        std::fprintf(stderr, "pickpocket: %s\n", what.c_str());
        failed = true;
    });
    // Events print even if a read error is reported; the status then becomes 1.
    for (const AnalyticsEvent& event : reader->ReadEvents())
        std::printf("%s\n", Analytics::ToJsonLine(event).c_str());
    return failed ? 1 : 0;
}
