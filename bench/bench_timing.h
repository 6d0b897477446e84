#pragma once

// The timing loop and registration the catalogue benchmarks share: each
// iteration runs one task to its end and checks its answer; each benchmark
// reports the median (and mean, spread) of five repetitions in milliseconds of
// wall time; `main` gives the tasks a Qt application to run on.

#include <benchmark/benchmark.h>

#include <utility>

#include <QCoreApplication>

#include "bench_support.h"

namespace ombrix::bench {

// Times `start()` (a function returning a task) once per iteration. `check`
// gets the answer and names what is wrong with it, or returns nullptr.
template <typename Start, typename Check>
void timeEachRun(benchmark::State& state, Start start, Check check) {
  for (auto _ : state) {
    auto answer = runToEnd(start());
    if (const char* wrong = check(answer)) state.SkipWithError(wrong);
    benchmark::DoNotOptimize(answer);
  }
}

// Milliseconds of wall time, five repetitions, aggregates only.
inline void fiveRunsInMilliseconds(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

// The body of a benchmark program's `main`.
inline int runBenchmarks(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace ombrix::bench
