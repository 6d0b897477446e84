// Catalogue reads on a 200,000-item catalogue and a 1,000,000-row guide:
// recently-added pages, a three-letter name search and now-and-next for 1,000
// channels. The data is written once per run, in one transaction with the
// full-text triggers dropped, the way bulk writers do.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include <QCoreApplication>
#include <QEventLoop>

#include "bench_support.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_catalogue_search_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/schema_migrations.h"

namespace {

using ombrix::bench::runToEnd;

using namespace ombrix;

constexpr int kItems = 200000;
constexpr int kChannels = 1000;
constexpr int kProgrammesPerChannel = 1000;
constexpr int64_t kGuideStart = 1'700'000'000;
constexpr int64_t kSlot = 1800;
constexpr int64_t kNow = kGuideStart + 500 * kSlot + 60;

// Names from a fixed syllable set: two or three words of two or three syllables.
std::string nameOf(std::mt19937& rng) {
  static const char* syl[] = {"ka",  "lo", "mar", "ti",  "ben", "sa",  "ro", "vel", "do", "na",
                              "gri", "fe", "lu",  "pan", "zo",  "ter", "mi", "cor", "ha", "ste",
                              "vi",  "ra", "bel", "no",  "qua", "den", "si", "tor", "le", "mun"};
  std::uniform_int_distribution<int> s(0, 29), len(2, 3);
  std::string out;
  const int words = len(rng);
  for (int w = 0; w < words; ++w) {
    if (w) out += ' ';
    const int n = len(rng);
    for (int i = 0; i < n; ++i) out += syl[s(rng)];
  }
  out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

int64_t fill(db::Connection& c) {
  SchemaMigrations::dropFts5Triggers(c);
  std::mt19937 rng(7);
  const char* qualities[] = {"HD", "FHD", "4K", "SD", ""};
  db::Statement st = c.prepare(
      "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, cleaned_name, "
      "search_name, year, quality, tmdb_id, source_order, added_at, tvg_id, source_rating) "
      "VALUES (?1, ?2, ?1, ?3, ?4, ?4, lower(?4), ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  // 150k films and 45k series (a third of the films in several copies), 5k live channels.
  for (int i = 0; i < kItems; ++i) {
    const bool live = i >= kItems - 5000;
    const bool series = !live && i % 4 == 3;
    const std::string id = "i" + std::to_string(i);
    const int title = i % 4 == 0 ? i / 3 : i;  // every fourth row shares a title with others
    std::mt19937 nameRng(static_cast<unsigned>(title));
    st.bindText(1, id)
        .bindText(2, i % 2 ? "s1" : "s2")
        .bindText(3, live ? "live" : (series ? "series" : "movie"))
        .bindText(4, nameOf(nameRng))
        .bindInt(5, 1960 + title % 60)
        .bindText(6, qualities[i % 5]);
    if (title % 5 == 0) {
      st.bindNull(7);
    } else {
      st.bindInt(7, 100000 + title);
    }
    st.bindInt(8, i)
        .bindInt(9, kGuideStart - (i * 37LL) % 5000000)
        .bindText(10, live ? "tvg" + std::to_string(i - (kItems - 5000)) : "");
    st.bindDouble(11, (title % 100) / 10.0);
    st.run();
  }
  c.execute(
      "INSERT INTO local_channels_fts(rowid, channel_id, search_name) SELECT rowid, id, "
      "search_name FROM local_channels WHERE search_name IS NOT NULL");
  SchemaMigrations::createFts5Triggers(c);

  db::Statement ep = c.prepare(
      "INSERT INTO local_epg_programs (id, source_id, tvg_id, title, start_time, end_time) "
      "VALUES (?1, 's1', ?2, ?3, ?4, ?5)");
  for (int ch = 0; ch < kChannels; ++ch) {
    const std::string tvg = "tvg" + std::to_string(ch);
    for (int p = 0; p < kProgrammesPerChannel; ++p) {
      const int64_t start = kGuideStart + p * kSlot;
      ep.bindText(1, tvg + "-" + std::to_string(p))
          .bindText(2, tvg)
          .bindText(3, "Programme")
          .bindInt(4, start)
          .bindInt(5, start + kSlot);
      ep.run();
    }
  }
  c.execute("ANALYZE");
  return kItems;
}

struct Catalogue {
  Catalogue() {
    AppDatabaseOptions o;
    o.documentsDirectory = std::filesystem::temp_directory_path() / "ombrix-bench-catalogue-read";
    std::filesystem::remove_all(o.documentsDirectory);
    db = std::make_unique<AppDatabase>(o);
    runToEnd(db->batch([](db::Connection& c) { return fill(c); }));
  }
  std::unique_ptr<AppDatabase> db;
  const std::vector<std::string> sources{"s1", "s2"};
};

Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

void BM_RecentlyAddedPage(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueBrowseRepository repo(*cat.db);
  const int64_t offset = (state.range(0) - 1) * LocalCatalogueBrowseRepository::kRecentlyAddedPage;
  for (auto _ : state) {
    auto rows = runToEnd(repo.browseRecentlyAdded(std::nullopt, offset, cat.sources, "movie"));
    if (rows.size() != 60) state.SkipWithError("short page");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_RecentlyAddedPage)
    ->Arg(1)
    ->Arg(20)
    ->ArgName("page")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SearchThreeLetters(benchmark::State& state) {
  auto& cat = catalogue();
  LocalCatalogueSearchRepository repo(*cat.db);
  for (auto _ : state) {
    auto rows = runToEnd(repo.searchByName(std::nullopt, 0, "mar", cat.sources, std::nullopt));
    if (rows.size() != 50) state.SkipWithError("short page");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SearchThreeLetters)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_NowAndNextThousandChannels(benchmark::State& state) {
  auto& cat = catalogue();
  LocalEpgRepository repo(*cat.db);
  std::vector<EpgChannelRef> channels;
  for (int i = 0; i < kChannels; ++i) channels.push_back({"s1", "tvg" + std::to_string(i)});
  for (auto _ : state) {
    auto result =
        runToEnd(repo.getNowAndNextBatch(channels, DateTime::fromSecondsSinceEpoch(kNow)));
    if (result.size() != kChannels || !result.begin()->second.now) state.SkipWithError("missing");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_NowAndNextThousandChannels)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
