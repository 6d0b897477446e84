// Precompiled for the benchmarks: the core set and Google Benchmark.
#pragma once

#include "core_pch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>
