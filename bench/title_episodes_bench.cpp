// The episode lists of a title: a 2,000-episode series asked from the
// stand-in panel and built, the merge of four such versions, and the M3U
// episodes of a 3,000-row series on the shared large catalogue.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "core/details/episode_variants.h"
#include "core/details/m3u_series_episodes.h"
#include "core/details/series_episodes.h"
#include "core/details/xtream_series_info.h"
#include "data/local/repositories/local_channel_repository.h"
#include "xtream_panel.h"

namespace {

using namespace ombrix;
using nlohmann::json;
using ombrix::bench::runToEnd;

constexpr int kSeasons = 20;
constexpr int kEpisodesPerSeason = 100;

// A "get_series_info" answer of 2,000 episodes with the fields panels send.
json seriesInfo() {
  // Seasons are keyed by their number as text, and this JSON type sorts its keys, so the dumped
  // body lists "1", "10", "11" before "2".
  json episodes = json::object();
  for (int s = 1; s <= kSeasons; ++s) {
    json list = json::array();
    for (int e = 1; e <= kEpisodesPerSeason; ++e) {
      // Ids stay unique because an episode number is at most 100: season 3, episode 7 gets 3007,
      // and the range runs from 1001 to 20100.
      const int id = s * 1000 + e;
      list.push_back({{"id", std::to_string(id)},
                      {"episode_num", e},
                      {"title", "Coast Road S" + std::to_string(s) + "E" + std::to_string(e)},
                      {"container_extension", "mkv"},
                      {"season", s},
                      {"added", "1535126376"},
                      {"info",
                       {{"duration_secs", std::to_string(2400 + e)},
                        {"plot", "An episode of Coast Road."},
                        {"release_date", "2020-01-01"},
                        {"movie_image", "http://panel.test/still/" + std::to_string(id) + ".jpg"},
                        {"rating", "7.5"}}}});
    }
    episodes[std::to_string(s)] = list;
  }
  return {{"info", {{"name", "Coast Road"}}}, {"episodes", episodes}};
}

// Times the request over loopback HTTP together with the parsing and building of the seasons. The
// body is made and dumped once, outside the loop.
void BM_XtreamSeriesOf2000EpisodesAskedAndBuilt(benchmark::State& state) {
  tools::XtreamPanelOptions options;
  options.liveCount = 1;
  options.movieCount = 1;
  options.seriesCount = 1;
  tools::XtreamPanel panel(options);
  const std::string body = seriesInfo().dump();
  const XtreamCredentials credentials{
      .host = panel.baseUrl(), .username = "demo", .password = "demo", .url = ""};
  for (auto _ : state) {
    state.PauseTiming();
    // Despite the name of the call, the answer set here has status 200 and the full episode body.
    // It is set again before each request, with the timer paused.
    panel.fail("get_series_info", test::Reply::text(body, 200, "application/json"));
    state.ResumeTiming();
    auto seasons = runToEnd(fetchXtreamSeriesEpisodes(credentials, 1, Clock::system()));
    // Guards the figure: an empty or partial result would otherwise pass for a fast run.
    if (seasons.size() != kSeasons) state.SkipWithError("wrong season count");
    benchmark::DoNotOptimize(seasons);
  }
}
// Real time is reported because the CPU time of the waiting thread would leave out time spent
// waiting for the answer.
BENCHMARK(BM_XtreamSeriesOf2000EpisodesAskedAndBuilt)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_AllVersionsMergeOf4x2000Episodes(benchmark::State& state) {
  // Parsed once before the loop, so only the merge is timed.
  const std::vector<EpisodeSeason> seasons =
      parseXtreamSeriesEpisodes(seriesInfo(), "http://panel.test", "demo", "demo");
  const char* qualities[] = {"720p", "1080p", "SD", "4K"};
  std::vector<EpisodeVariantCatalog> catalogs;
  catalogs.reserve(4);
  for (int v = 0; v < 4; ++v) {
    // The four versions carry identical copies of the seasons, so every episode has a counterpart
    // in each version. Odd versions are VF, even ones VOSTFR: version 1 is 1080p VF, version 2 SD
    // VOSTFR.
    catalogs.push_back({"version-" + std::to_string(v), qualities[v],
                        std::string("Coast Road ") + (v % 2 ? "VF" : "VOSTFR"), seasons});
  }
  for (auto _ : state) {
    auto merged = mergeSeriesEpisodeCatalogs(catalogs, std::string("1080p"));
    // 8,000 episodes go in, yet 20 seasons must come out: equal seasons are joined, not listed
    // once per version.
    if (merged.size() != kSeasons) state.SkipWithError("wrong season count");
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(BM_AllVersionsMergeOf4x2000Episodes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The shared catalogue with a playlist series of 3,000 episode rows in "s1":
// 30 seasons of 50 episodes in two qualities.
bench::CatalogueBenchFixture& catalogue() {
  // Built on the first call and kept for the whole process, so the repetitions share one database
  // and the rows are inserted only once.
  static bench::CatalogueBenchFixture fixture = [] {
    bench::CatalogueBenchFixture f;
    runToEnd(f.db->batch([](db::Connection& c) {
      // The statement is prepared once and bound anew for each row. Parameter 1 fills both the id
      // and source_local_ref.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, stream_url) VALUES (?1, 's1', ?1, "
          "'series', ?2, 'Coast Road', 'coast road', ?3, ?4, ?5)");
      int order = 1'000'000;
      for (const char* quality : {"FHD", "HD"}) {
        for (int s = 1; s <= 30; ++s) {
          for (int e = 1; e <= 50; ++e) {
            // Quality, season and episode together make the id unique, from ep-FHD-1-1 to
            // ep-HD-30-50: 2 × 30 × 50 = 3,000 rows.
            const std::string id =
                std::string("ep-") + quality + "-" + std::to_string(s) + "-" + std::to_string(e);
            ch.bindText(1, id)
                .bindText(
                    2, "Coast Road S" + std::to_string(s) + "E" + std::to_string(e) + " " + quality)
                .bindText(3, quality)
                .bindInt(4, order++)
                .bindText(5, "http://playlist.test/" + id);
            ch.run();
          }
        }
      }
      return 0;
    }));
    return f;
  }();
  return fixture;
}

void BM_M3uEpisodesOf3000RowSeriesOnTheLargeCatalogue(benchmark::State& state) {
  auto& cat = catalogue();
  LocalChannelRepository repo(*cat.db);
  // The result is dereferenced unchecked, so the row must exist: catalogue() has to run first, as
  // it inserts this id.
  const LocalChannel row = *runToEnd(repo.findById("ep-HD-1-1"));
  const std::set<std::string> hidden;
  // As the episodes cell does: the rows read and grouped on the reader.
  for (auto _ : state) {
    // Both results start afresh in each iteration, so a read that delivers nothing fails the
    // checks instead of passing on old values.
    size_t rowCount = 0;
    EpisodesBySeason episodes;
    // The callback writes to locals by reference, which holds because runToEnd waits for the read
    // to end before they are used or leave scope.
    runToEnd(repo.readM3uSeriesEpisodes(
        row, true, std::string("s1"), [&](std::vector<M3uSeriesEpisodeRow> rows) {
          // The count is taken before the rows are moved into the grouping.
          rowCount = rows.size();
          episodes = groupM3uSeriesEpisodes(std::move(rows), hidden, true, std::string("1080p"));
        }));
    // The starting row is an HD one, but the read must return the FHD rows as well: 1,500 of each.
    if (rowCount != 3000) state.SkipWithError("wrong row count");
    if (episodes.size() != 30) state.SkipWithError("wrong season count");
    benchmark::DoNotOptimize(episodes);
  }
}
// Rows are read and grouped on the reader, work that the CPU time of the benchmark's own thread
// would miss, hence real time.
BENCHMARK(BM_M3uEpisodesOf3000RowSeriesOnTheLargeCatalogue)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
