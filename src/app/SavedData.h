#pragma once
// The run's saved data: opens the settings store (which also keeps the analytics events) at the
// save location and binds it to PlayerPreferences and Analytics for as long as it lives. Store
// failures are reported as errors of the scene (standard error and the trace).
#include <memory>
#include <string>

class Scene;
class SqliteStore;

class SavedData {
public:
    SavedData(const std::string& saveOption, Scene& scene);
    ~SavedData();
    SavedData(const SavedData&) = delete;
    SavedData& operator=(const SavedData&) = delete;

    // `pickpocket --analytics`: prints the stored events as JSON lines. The exit status.
    static int PrintAnalytics(const std::string& saveOption);

private:
    std::unique_ptr<SqliteStore> store;
};
