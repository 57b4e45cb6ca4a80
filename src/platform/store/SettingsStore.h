#pragma once
// The device's settings store: integers and texts under text keys, kept across launches.
// Reads give the caller's default when a key is absent (or holds the other kind of value).
// Every write is saved at once as its own transaction unless a Transaction groups it with
// others; a write that could not be saved is reported and returns false, never throws.
//
// Backends: SqliteStore (desktop and phones), MemorySettingsStore (nothing outlives the run).
#include <functional>
#include <string>
#include <string_view>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) = 0;
    virtual bool HasKey(std::string_view key) = 0;

    virtual bool SetInt(std::string_view key, int value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;

    // False when writes last only for this run (a store that could not be opened for saving).
    virtual bool IsPersistent() const = 0;

    // Writes that belong together (a purchase's coins and items): all of them are saved or none.
    // Nested transactions join the outermost one. Destroyed without Commit, it rolls back.
    class Transaction {
    public:
        explicit Transaction(SettingsStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // True when every write of the batch is saved (for an inner one: nothing failed so far).
        bool Commit();

    private:
        SettingsStore& store;
        bool done = false;
    };

    // Where failures go; by default one line on standard error.
    using ErrorHandler = std::function<void(const std::string& what)>;
    void SetErrorHandler(ErrorHandler handler) { errorHandler = std::move(handler); }

protected:
    virtual bool BeginBatch() = 0;
    virtual bool CommitBatch() = 0;
    virtual void RollbackBatch() = 0;

    bool InBatch() const { return batchDepth > 0; }
    // A batch in which something already failed: its later writes are refused, since the
    // backend may have dropped the batch and would otherwise save them one by one.
    bool BatchDoomed() const { return batchDepth > 0 && batchFailed; }
    // Backends call this for every failed read or write; a failure inside a batch dooms it.
    void ReportFailure(const std::string& what);

private:
    ErrorHandler errorHandler;
    int batchDepth = 0;
    bool batchFailed = false;
};
