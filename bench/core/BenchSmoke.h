#pragma once
// The smoke mode of the benchmarks: with QV_BENCH_SMOKE set, each benchmark runs
// once on small data, so that `make test` fails when one no longer runs. The full
// sizes and runs are for `make bench` only; a smoke run measures nothing.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace qvbench {

inline bool smoke()
{
    static const bool on = [] {
        const char *v = std::getenv("QV_BENCH_SMOKE");
        return v && *v && *v != '0';
    }();
    return on;
}

// The size of a benchmark's data: `full` in `make bench`, `small` in the smoke run.
inline int sized(int full, int small) { return smoke() ? small : full; }

// The number of timed runs: `full` in `make bench`, one in the smoke run.
inline int runs(int full) { return smoke() ? 1 : full; }

// The arguments a benchmark main passes on to benchmark::Initialize: in the smoke
// run, the benchmarks that choose their own number of runs stop after the first.
inline void smokeArguments(int &argc, char **&argv)
{
    if (!smoke())
        return;
    static char minTime[] = "--benchmark_min_time=0.000000001";
    static char *args[64];
    int n = 0;
    for (; n < argc && n < 62; ++n)
        args[n] = argv[n];
    args[n++] = minTime;
    args[n] = nullptr;
    argc = n;
    argv = args;
}

// Whether a benchmark reported an error (a skipped run included).
inline bool &anyError()
{
    static bool failed = false;
    return failed;
}

// The console's report, noting a run that ended in an error.
class ErrorNotingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.error_occurred)
                anyError() = true;
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the benchmarks the command line asks for; the application the benchmarks
// need is the caller's.
inline void runAll(int argc, char **argv)
{
    smokeArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    ErrorNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// What main returns: 1 when a benchmark reported an error.
inline int exitCode() { return anyError() ? 1 : 0; }

} // namespace qvbench
