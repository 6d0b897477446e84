// The category picker over 3 sources and 3,000 categories (1,000 each:
// live, films with playlist groups, series; every fifth hidden). Target:
// opening the picker and switching through its type tabs builds the rows
// shown in under 16 ms median. The baseline sorts the same categories
// into their sections without the model.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "app/sources/category_picker_model.h"
#include "app/sources/category_picker_rules.h"
#include "bench_timing.h"
#include "providers/category_picker_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace {

using namespace ombrix;

constexpr int kSources = 3;
constexpr int kCategories = 3000;
constexpr const char* kTypes[] = {"live", "movie", "m3u_group", "series"};

std::vector<CategorySummary> pickerCategories() {
  std::vector<CategorySummary> out;
  out.reserve(kCategories);
  for (int i = 0; i < kCategories; ++i) {
    const std::string source = "source-" + std::to_string(i % kSources);
    out.push_back({"cat-" + std::to_string(i), source, "Category " + std::to_string(i),
                   kTypes[(i / kSources) % 4]});
  }
  return out;
}

std::set<std::string> pickerHidden() {
  std::set<std::string> out;
  for (int i = 0; i < kCategories; i += 5) out.insert("cat-" + std::to_string(i));
  return out;
}

std::vector<Source> pickerSources() {
  std::vector<Source> out;
  for (int i = 0; i < kSources; ++i) {
    Source s;
    s.id = "source-" + std::to_string(i);
    s.name = "Source " + std::to_string(i);
    s.isActive = true;
    out.push_back(s);
  }
  return out;
}

void BM_OpenPickerAndSwitchTabs(benchmark::State& state) {
  AppLocalizations::instance().setLocale({"en", ""});
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(allCategoriesProvider.overrideWithData(pickerCategories()));
  overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWithData(pickerHidden()));
  overrides.push_back(
      sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, pickerSources())));
  // Nothing runs after a closing here: the cells stay as they are.
  overrides.push_back(categoryPickerClosingProvider.overrideWithValue(
      std::make_shared<CategoryPickerClosing>(state::ContainerHandle{})));
  state::ProviderContainer container(std::move(overrides));
  // The cells' values are there before the first opening, as once the
  // sources page has shown its row.
  bench::runToEnd(container.read(allCategoriesProvider.future()));
  bench::runToEnd(container.read(hiddenCategoryLocalIdsProvider.future()));
  bench::runToEnd(container.read(sourcesProvider.future()));
  int rows = 0;
  for (auto _ : state) {
    CategoryPickerModel picker({&container, [](const QString&) {}});
    rows = picker.rows()->count();
    for (int tab : {1, 2, 0}) {
      picker.selectType(tab);
      rows += picker.rows()->count();
    }
    benchmark::DoNotOptimize(rows);
  }
  // The first source's live, films (with the groups), series and live again.
  if (rows != 250 + 500 + 250 + 250) state.SkipWithError("unexpected rows");
}
BENCHMARK(BM_OpenPickerAndSwitchTabs)->Apply(bench::fiveRunsInMilliseconds);

// Baseline: the sections of one source, four times, from the bare rule.
void BM_BareSections(benchmark::State& state) {
  const std::vector<CategorySummary> categories = pickerCategories();
  const std::set<std::string> hidden = pickerHidden();
  const std::optional<std::string> source = "source-0";
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      auto sections = pickerSections(categories, source, hidden);
      benchmark::DoNotOptimize(sections);
    }
  }
}
BENCHMARK(BM_BareSections)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
