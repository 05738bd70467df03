// The smoke mode of every benchmark program: KX_BENCH_SMOKE=1 in the
// environment runs each case on its smallest inputs, at most twice, with its
// own checks, and the program then ends with a non-zero status when a case
// failed its check or was skipped with an error (an exception that escapes
// ends it as well). The test suite runs every program so (label "bench"),
// so that a benchmark that no longer builds its input or passes its checks
// is seen at once. The mode is read from the environment, not the command
// line, because the sizes are read when the program's statics are made.
//
//   const int kFilas = BenchSize(1000000, 2000);   // full run, smoke run
//   ->Iterations(BenchIterations(6))
//   BenchInitialize(&argc, argv); BenchRunSpecified(); ... return BenchExitCode();
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Whether the program runs in smoke mode (KX_BENCH_SMOKE set and not "0").
inline bool BenchSmoke()
{
    static const bool smoke = [] {
        const char* v = std::getenv("KX_BENCH_SMOKE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return smoke;
}

// An input's size: `full` in a measuring run, `smoke` in smoke mode.
template <typename T>
inline T BenchSize(T full, T smoke)
{
    return BenchSmoke() ? smoke : full;
}

// A case's iterations: `n`, or at most `smoke` in smoke mode (two, so that
// a case that leaves its input unlike the first run's fails its check).
inline int BenchIterations(int n, int smoke = 2) { return BenchSmoke() ? std::min(n, smoke) : n; }

// Whether a case of this run failed (an error reported by the case).
inline bool& BenchFailed()
{
    static bool failed = false;
    return failed;
}

// The console output, noting every case that ended with an error.
class TBenchCheckingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& r : reports)
            if (r.error_occurred) {
                BenchFailed() = true;
                std::fprintf(stderr, "FAILED: %s: %s\n", r.benchmark_name().c_str(), r.error_message.c_str());
            }
        ConsoleReporter::ReportRuns(reports);
    }
};

// benchmark::Initialize; in smoke mode a case registered without its own
// iterations runs one.
inline void BenchInitialize(int* argc, char** argv)
{
    static std::vector<char*> args;
    static std::string minTime = "--benchmark_min_time=0.000001";
    args.assign(argv, argv + *argc);
    if (BenchSmoke()) args.push_back(minTime.data());
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    // What benchmark left unparsed goes back to the caller.
    for (int i = 0; i < n; ++i) argv[i] = args[size_t(i)];
    *argc = n;
}

// benchmark::RunSpecifiedBenchmarks with the checking reporter.
inline size_t BenchRunSpecified()
{
    TBenchCheckingReporter reporter;
    return benchmark::RunSpecifiedBenchmarks(&reporter);
}

// The program's exit status: non-zero when a case failed.
inline int BenchExitCode()
{
    if (BenchFailed()) std::fprintf(stderr, "A benchmark case failed.\n");
    return BenchFailed() ? 1 : 0;
}
