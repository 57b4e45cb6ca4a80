#pragma once
// The settings store and the analytics log in one SQLite database file (WAL journal,
// synchronous=NORMAL): a write that returned is in the file and survives a killed process.
//
// Opening never stops the game:
// - a file that is not a database or is corrupt is moved aside (with its -wal and -shm files,
//   renamed with a time stamp), a fresh store is started, and one line on standard error says so;
// - a store that is busy or locked (a second running copy) or that permissions keep from being
//   opened for writing is left where it is: the failure is reported and the run keeps a copy in
//   memory (what could be read of the file), so reads work and nothing is saved.
#include "platform/analytics/AnalyticsLog.h"
#include "platform/store/SettingsStore.h"
#include <memory>
#include <string>

class SqliteStore : public SettingsStore, public AnalyticsLog {
public:
    // Waiting for another connection's write lock before giving up.
    static constexpr int BUSY_TIMEOUT_MS = 300;

    // Opens or creates the store at `path`; failures go to `onError` (standard error when empty).
    static std::unique_ptr<SqliteStore> Open(const std::string& path, ErrorHandler onError = {});
    // Opens an existing store to read it, changing nothing on disk; nullptr with `error` set
    // when it cannot be read.
    static std::unique_ptr<SqliteStore> OpenForReading(const std::string& path, std::string& error);
    // A store in memory alone.
    static std::unique_ptr<SqliteStore> OpenInMemory();

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    bool HasKey(std::string_view key) override;
    bool SetInt(std::string_view key, int value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool IsPersistent() const override;

    bool Append(AnalyticsEvent& event) override;
    std::vector<AnalyticsEvent> ReadEvents() override;

    // The file this store was opened from (empty for a store in memory).
    const std::string& Path() const;
    // Where a corrupt file was moved at opening (empty when nothing was moved).
    const std::string& MovedAsidePath() const;

protected:
    bool BeginBatch() override;
    bool CommitBatch() override;
    void RollbackBatch() override;

private:
    struct Impl;
    SqliteStore();
    bool FinishWrite(int rc, std::string_view key);

    std::unique_ptr<Impl> impl;
};
