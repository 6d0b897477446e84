// A channel's replayable programmes: 14 days of half-hour guide programmes
// merged with an equal archive listing asked from the stand-in panel on
// loopback, and each turned into its replay record.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "bench_timing.h"
#include "core/epg/catchup_programs.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "support/memory_app_meta.h"
#include "xtream_panel.h"

namespace {

using namespace ombrix;
using nlohmann::json;
using ombrix::bench::runToEnd;

// 14 days of 48 half-hour slots make 672 programmes, in the guide and in the panel's listing
// alike.
constexpr int kProgrammes = 14 * 48;

// Answers at once with fixed credentials, whatever it is asked for, so that no credential store
// comes into the timing; the host is the panel's own base URL.
class BenchPanelCredentials : public XtreamCredentialsProvider {
 public:
  explicit BenchPanelCredentials(std::string host) : host_(std::move(host)) {}
  QCoro::Task<json> fetchCredentials(std::string, std::string) override {
    co_return json{
        {"xtream_host", host_}, {"xtream_username", "demo"}, {"xtream_password", "demo"}};
  }

 private:
  std::string host_;
};

void BM_CatchupListOf14DaysMergedWithThePanelListing(benchmark::State& state) {
  tools::XtreamPanelOptions options;
  options.liveCount = 1;
  options.movieCount = 1;
  options.seriesCount = 1;
  tools::XtreamPanel panel(options);
  BenchPanelCredentials credentials(panel.baseUrl());
  test::MemoryAppMeta meta;
  XtreamUrlBuilder urls({.credentials = credentials,
                         .appMeta = meta,
                         .supportsHls = [](std::string) -> QCoro::Task<bool> { co_return false; },
                         .preferredLiveFormat = []() -> QCoro::Task<std::optional<std::string>> {
                           co_return std::nullopt;
                         }});
  const DateTime now = DateTime::local(2026, 3, 10, 12, 0);
  const DateTime from = now.subtract(std::chrono::days(14));
  std::vector<EpgProgram> guide;
  json listings = json::array();
  for (int i = 0; i < kProgrammes; ++i) {
    EpgProgram p;
    // Starts lie one minute past the slot: the first is 1 minute after `from`, the last (i = 671)
    // 20,131 minutes after it. That one ends at minute 20,161, one minute past `now` at minute
    // 20,160, so a single programme is still running when the list is built.
    p.startTime = from.add(std::chrono::minutes(30 * i + 1));
    p.endTime = p.startTime.add(std::chrono::minutes(30));
    p.id = "g" + std::to_string(i);
    p.title = "Programme " + std::to_string(i);
    p.description = "What happens in programme " + std::to_string(i) + ".";
    p.tvgId = "g1";
    p.sourceId = "s1";
    guide.push_back(p);
    // Milliseconds to whole seconds, with a stop 1,800 seconds later below, so the listing covers
    // the very same half hours as the guide and the merge meets a counterpart for each programme.
    const int64_t start = p.startTime.millisecondsSinceEpoch() / 1000;
    listings.push_back(
        {{"id", std::to_string(i)},
         {"title", QByteArray::fromStdString(p.title).toBase64().toStdString()},
         {"description", QByteArray::fromStdString(*p.description).toBase64().toStdString()},
         {"start_timestamp", std::to_string(start)},
         {"stop_timestamp", std::to_string(start + 1800)}});
  }
  // Serialised once, before the loop: a round only hands the finished text over.
  const std::string body = json{{"epg_listings", listings}}.dump();
  LocalChannel row;
  row.id = "c1";
  row.sourceId = "s1";
  row.type = "live";
  row.xtreamId = 101;
  row.tvgId = "g1";
  row.tvArchive = true;
  row.tvArchiveDuration = 14;
  for (auto _ : state) {
    state.PauseTiming();
    // Despite the method's name this scripts a good answer, status 200 with the listings. It is
    // set anew for each round, with the clock stopped.
    panel.fail("get_simple_data_table", test::Reply::text(body, 200, "application/json"));
    state.ResumeTiming();
    const std::vector<PastProgram> local = pastProgramsOfGuide(guide, now);
    auto server = runToEnd(fetchArchiveListings(urls, {std::nullopt, row, from, now, "p1"}));
    auto merged = mergePastPrograms(local, server);
    auto list =
        runToEnd(buildCatchupPrograms(urls, row, std::move(merged), std::nullopt, "p1", from, now));
    // One below the full count leaves room for the programme still running at `now`.
    if (list.size() < static_cast<size_t>(kProgrammes - 1)) state.SkipWithError("short list");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_CatchupListOf14DaysMergedWithThePanelListing)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
