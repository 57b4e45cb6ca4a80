/*
 * Counts nested transactions in batchDepth so that only the outermost one begins, commits or rolls
 * back the backend's batch. All levels share batchFailed, so one failure anywhere undoes the whole
 * batch.
 */
#include "platform/store/SettingsStore.h"

#include <cstdio>

void SettingsStore::ReportFailure(const std::string& what) {
    if (InBatch()) batchFailed = true;
    if (errorHandler)
        errorHandler(what);
    else
        std::fprintf(stderr, "settings store: %s\n", what.c_str());
}

SettingsStore::Transaction::Transaction(SettingsStore& store) : store(store) {
    if (store.batchDepth++ > 0) return;
    store.batchFailed = false;
    if (!store.BeginBatch()) store.batchFailed = true;
}

bool SettingsStore::Transaction::Commit() {
    // A repeated Commit must not lower the depth again; it only reports the batch's state.
    if (done) return !store.batchFailed;
    done = true;
    if (--store.batchDepth > 0) return !store.batchFailed;
    if (store.batchFailed) {
        store.RollbackBatch();
        return false;
    }
    return store.CommitBatch();
}

SettingsStore::Transaction::~Transaction() {
    if (done) return;
    done = true;
    // An inner batch that gives up takes the whole batch with it.
    store.batchFailed = true;
    if (--store.batchDepth == 0) store.RollbackBatch();
}
