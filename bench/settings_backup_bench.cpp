// One settings backup round trip with every one of the 42 listed
// preferences set (the structured ones as long JSON texts): the backup file
// encoded, then read back and checked as an import does; beside the baseline
// of the same run, a plain JSON dump and parse of the same pairs. Target: the
// round trip stays within twice the baseline (it runs once per user action).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "app/settings/profile_data_section.h"
#include "core/preferences/preference_keys.h"
#include "runtime/l10n/app_localizations.h"

namespace {

using namespace ombrix;

PreferenceMap fullBackup() {
  PreferenceMap settings;
  for (auto key : preference_keys::kExported) {
    std::string value = "value-of-" + std::string(key);
    // The home layout and track preferences are JSON texts of some length.
    if (key.find("home") != std::string_view::npos || key.find("_v") != std::string_view::npos) {
      nlohmann::json list = nlohmann::json::array();
      for (int i = 0; i < 40; ++i)
        list.push_back({{"id", "section-" + std::to_string(i)}, {"on", i % 2 == 0}});
      value = list.dump();
    }
    settings[std::string(key)] = value;
  }
  return settings;
}

void BM_SettingsBackupRoundTrip(benchmark::State& state) {
  const PreferenceMap settings = fullBackup();
  const DateTime now = DateTime::utc(2026, 3, 2, 22, 30, 5);
  size_t pairs = 0;
  for (auto _ : state) {
    const QByteArray bytes = encodeSettingsBackup(settings, now);
    const SettingsBackupRead read = readSettingsBackup(bytes);
    pairs = read.settings ? read.settings->size() : 0;
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["pairs"] = double(pairs);
}
BENCHMARK(BM_SettingsBackupRoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Baseline: the same pairs dumped and parsed as a bare JSON object.
void BM_SettingsBackupJsonBaseline(benchmark::State& state) {
  const PreferenceMap settings = fullBackup();
  for (auto _ : state) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : settings) object[key] = value;
    const std::string text = object.dump(2);
    const auto parsed = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(parsed.size());
  }
}
BENCHMARK(BM_SettingsBackupJsonBaseline)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  AppLocalizations::instance().setLocale({"en", ""});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
