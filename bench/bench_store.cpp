// Latency of the settings store on a real file (WAL journal, synchronous=NORMAL): one write,
// a purchase's batch, one read and one analytics event. Goal: a single write within 0.1 ms.
// Each write is timed on its own, so the counters give the median and the 99th percentile.
#include "platform/analytics/AnalyticsEvent.h"
#include "platform/store/SqliteStore.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// A fresh store file for one benchmark, removed with its log afterwards.
class BenchStore {
public:
    explicit BenchStore(const char* name)
        : path((std::filesystem::temp_directory_path() /
                ("pickpocket-bench-" + std::to_string(::getpid()) + "-" + name + ".db"))
                   .string()) {
        Remove();
        store = SqliteStore::Open(path);
    }
    ~BenchStore() {
        store.reset();
        Remove();
    }
    SqliteStore& operator*() { return *store; }
    SqliteStore* operator->() { return store.get(); }

private:
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
    }
    std::string path;
    std::unique_ptr<SqliteStore> store;
};

// Times `op` once per iteration and reports the median and 99th percentile in microseconds.
template <class Op> void TimeEach(benchmark::State& state, Op op) {
    std::vector<double> micros;
    micros.reserve(1 << 20);
    long long i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        op(i++);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_StoreSetInt(benchmark::State& state) {
    BenchStore store("set-int");
    TimeEach(state, [&](long long i) { store->SetInt("coin", static_cast<int>(i)); });
}
BENCHMARK(BM_StoreSetInt);

void BM_StoreSetString(benchmark::State& state) {
    BenchStore store("set-string");
    const std::string items = "3-0,7-1,12-0,4-1,9-1,15-0";
    TimeEach(state, [&](long long) { store->SetString("items", items); });
}
BENCHMARK(BM_StoreSetString);

void BM_StorePurchaseBatch(benchmark::State& state) {
    BenchStore store("batch");
    TimeEach(state, [&](long long i) {
        SettingsStore::Transaction purchase(*store);
        store->SetInt("coin", static_cast<int>(i));
        store->SetString("items", "3-0,7-1");
        purchase.Commit();
    });
}
BENCHMARK(BM_StorePurchaseBatch);

void BM_StoreGetInt(benchmark::State& state) {
    BenchStore store("get-int");
    store->SetInt("level", 12);
    TimeEach(state, [&](long long) { benchmark::DoNotOptimize(store->GetInt("level", 1)); });
}
BENCHMARK(BM_StoreGetInt);

void BM_AnalyticsAppend(benchmark::State& state) {
    BenchStore store("analytics");
    AnalyticsEvent event{
        .sequence = 0, .name = "level_finished", .level = "7", .completed = true, .score = 1, .time = 0};
    TimeEach(state, [&](long long) { store->Append(event); });
}
BENCHMARK(BM_AnalyticsAppend);

} // namespace
