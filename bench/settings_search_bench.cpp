// One rebuild of the settings search page in French: the availability read
// from the cells, the 65-entry catalogue, and the ranking of a three-word
// query; beside the baseline of the same run, the catalogue alone. Target:
// under 1 ms (median) for the whole rebuild.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "app/settings/settings_catalogue.h"
#include "app/settings/settings_search_model.h"
#include "core/api/email_preferences.h"
#include "providers/account_cells.h"
#include "providers/download_cells.h"
#include "providers/source_status_cells.h"
#include "providers/update_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/state/container.h"

namespace {

using namespace ombrix;

struct FrenchCells {
  state::ProviderContainer container{{
      hasActiveIptvSourceProvider.overrideWithValue(true),
      downloadsAvailableProvider.overrideWithValue(true),
      updaterEnabledProvider.overrideWithData(true),
      emailPreferencesProvider.overrideWithData(
          std::optional<EmailPreferences>(EmailPreferences{true, false, true})),
  }};
  FrenchCells() {
    AppLocalizations::instance().setLocale({"fr", ""});
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
};

FrenchCells& cells() {
  static FrenchCells c;
  return c;
}

void BM_SettingsSearchRebuild(benchmark::State& state) {
  FrenchCells& c = cells();
  size_t hits = 0;
  for (auto _ : state) {
    const SettingsAvailability availability = settingsAvailability(c.container, true);
    const auto entries = settingsEntries(AppLocalizations::instance(), availability);
    const auto found = rankSettings(entries, "sous-titres langue défaut");
    hits = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hits"] = double(hits);
}
BENCHMARK(BM_SettingsSearchRebuild)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Baseline: the catalogue alone, built from the same flags.
void BM_SettingsCatalogueBaseline(benchmark::State& state) {
  cells();
  const SettingsAvailability availability{true, true, true, true, true};
  for (auto _ : state) {
    const auto entries = settingsEntries(AppLocalizations::instance(), availability);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_SettingsCatalogueBaseline)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
