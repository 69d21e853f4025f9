#pragma once
// What the benchmarks share: a statement that must run, and each benchmark's mean
// time per operation kept by name for the ratios they print at the end.

#include "BenchSmoke.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qvbench {

// Prepares, binds and runs; stops the run when the statement fails.
inline void mustRun(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Mean time per operation of each benchmark, in microseconds.
inline std::map<std::string, double> &means()
{
    static std::map<std::string, double> m;
    return m;
}

// Runs `op` once per iteration and keeps its mean time under `name`.
template <typename Op>
void timed(benchmark::State &state, const char *name, Op op)
{
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        op();
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    if (n > 0)
        means()[name] = total / double(n);
}

// Runs `opA` and `opB` in turns once per iteration, each timed on its own, and keeps
// the median of each under its name: a load that comes and goes on the machine weighs
// on both alike, and a run stalled by another process does not move a median.
template <typename OpA, typename OpB>
void inTurns(benchmark::State &state, const char *nameA, OpA opA, const char *nameB, OpB opB)
{
    std::vector<double> a, b;
    const auto time = [](auto &op) {
        const auto t0 = std::chrono::steady_clock::now();
        op();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        a.push_back(time(opA));
        b.push_back(time(opB));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    means()[nameA] = median(a);
    means()[nameB] = median(b);
}

// Prints "<what>: <a> / <b> = ratio  (ms / ms)" from the means kept under `a` and `b`,
// when both ran.
inline void printRatio(const std::string &what, const char *a, const char *b, const char *shownA = nullptr,
                       const char *shownB = nullptr)
{
    const auto &m = means();
    const auto x = m.find(a);
    const auto y = m.find(b);
    if (x != m.end() && y != m.end() && y->second > 0)
        std::printf("%s: %s / %s = %.2f  (%.1f ms / %.1f ms)\n", what.c_str(), shownA ? shownA : a,
                    shownB ? shownB : b, x->second / y->second, x->second / 1000, y->second / 1000);
}

// Runs the benchmarks the command line asks for under an offscreen application.
inline void runBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    runAll(argc, argv);
}

// Prints "what = a / b" of two kept means, with both times in milliseconds.
inline void printRatio(const char *what, const char *a, const char *b)
{
    const auto &m = means();
    const auto x = m.find(a);
    const auto y = m.find(b);
    if (x != m.end() && y != m.end() && y->second > 0)
        std::printf("%s = %.2f  (%.1f ms / %.1f ms)\n", what, x->second / y->second, x->second / 1000,
                    y->second / 1000);
}

} // namespace qvbench
