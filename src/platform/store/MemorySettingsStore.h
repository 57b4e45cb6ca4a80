#pragma once
// A settings store that lives in memory for the run: what a game gets when nothing is bound to
// a lasting store (tests, tools), and the model of what every backend must behave like.
#include "platform/store/SettingsStore.h"
#include <map>
#include <variant>

class MemorySettingsStore : public SettingsStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    bool HasKey(std::string_view key) override;
    bool SetInt(std::string_view key, int value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool IsPersistent() const override { return false; }

protected:
    bool BeginBatch() override;
    bool CommitBatch() override;
    void RollbackBatch() override;

private:
    using Value = std::variant<int, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    Values values;
    Values batchStart; // the values as they were when the batch began
};
