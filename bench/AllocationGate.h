#pragma once
// The main of a benchmark program whose steady frames must not allocate. Each benchmark reports
// its figure through allocation_gate::Check; once they have all run, the program exits with
// status 1 and names every figure above zero. `--gate` asks for a short run (seconds, for the
// test suite); the program registers its benchmarks in RegisterBenchmarks(quick).
// Include it in exactly one file of the program, after AllocationCounter.h.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

void RegisterBenchmarks(bool quick);

namespace allocation_gate {
inline std::vector<std::string> failures;

// Records a figure of allocations per steady frame; above zero fails the program.
inline void Check(const std::string& benchmark, double allocationsPerFrame) {
    if (allocationsPerFrame > 0)
        failures.push_back(benchmark + ": " + std::to_string(allocationsPerFrame) + " allocations per steady frame");
}
} // namespace allocation_gate

int main(int argc, char** argv) {
    bool quick = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--gate")
            quick = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    RegisterBenchmarks(quick);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& failure : allocation_gate::failures)
        std::fprintf(stderr, "allocation gate failed: %s (a steady frame must not allocate)\n", failure.c_str());
    return allocation_gate::failures.empty() ? 0 : 1;
}
