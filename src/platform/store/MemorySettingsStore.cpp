/*
 * Keeps settings in a map whose values are either an int or a string, and makes batches by copying
 * the whole map. Writes go straight to the live map, so reads inside a batch see them at once, and
 * a rollback swaps the copy taken at the start back in.
 */
#include "platform/store/MemorySettingsStore.h"

int MemorySettingsStore::GetInt(std::string_view key, int defaultValue) {
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    // Null when the key holds a string: a stored text "7" is not converted, and the caller gets
    // the default.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

std::string MemorySettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
    const auto it = values.find(key);
    if (it == values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

bool MemorySettingsStore::HasKey(std::string_view key) {
    return values.find(key) != values.end();
}

bool MemorySettingsStore::SetInt(std::string_view key, int value) {
    if (BatchDoomed()) return false;
    values.insert_or_assign(std::string(key), Value(value));
    return true;
}

bool MemorySettingsStore::SetString(std::string_view key, std::string_view value) {
    if (BatchDoomed()) return false;
    values.insert_or_assign(std::string(key), Value(std::string(value)));
    return true;
}

bool MemorySettingsStore::DeleteKey(std::string_view key) {
    if (BatchDoomed()) return false;
    const auto it = values.find(key);
    if (it != values.end()) values.erase(it);
    // Deleting an absent key counts as success.
    return true;
}

bool MemorySettingsStore::BeginBatch() {
    batchStart = values;
    return true;
}

bool MemorySettingsStore::CommitBatch() {
    batchStart.clear();
    return true;
}

void MemorySettingsStore::RollbackBatch() {
    values.swap(batchStart);
    batchStart.clear();
}
