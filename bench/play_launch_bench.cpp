// Launching a live channel of an M3U source whose 50,000 streams all carry
// playback options, up to the push of the player route (target: under 50 ms
// median). The launch reads the channel's row and the source's options row.
// The baseline is the options read alone (`M3uPlaybackStore::forSource`), the
// largest part of the launch, in the same run.
#include <QObject>

#include "base/async/clock.h"
#include "bench_timing.h"
#include "core/player/play_launcher.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/stores/app_meta_table_storage.h"
#include "data/local/stores/m3u_playback_store.h"

namespace {

using namespace ombrix;
using ombrix::bench::freshDir;
using ombrix::bench::runToEnd;

// Fills a fresh database with one source's live channels and their playback options, then times
// launches of a single channel against it. The launcher gets its services as callbacks onto that
// database, with fixed answers for the profile, the separate-channels setting and the URL
// builder's own questions. Each launch is a coroutine driven to its end inside the loop, and the
// pushes are counted afterwards to prove that the options reached the player request. The baseline
// reads the options of the same source without a launch.
constexpr int kStreams = 50000;
constexpr const char* kSource = "m3u-source";

// The body has no co_await or co_return, so this is a plain function and the exception leaves at
// the call itself, not when the task is awaited.
class NoCredentials : public XtreamCredentialsProvider {
 public:
  QCoro::Task<nlohmann::json> fetchCredentials(std::string, std::string) override {
    throw std::runtime_error("no panel here");
  }
};

// The store is built on the meta storage and that on the database, so the members are declared in
// this order and destroyed in reverse. Filling happens in the constructor, outside any timed loop.
struct Catalogue {
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<AppMetaTableStorage> meta;
  std::unique_ptr<M3uPlaybackStore> store;

  Catalogue() {
    const auto dir = freshDir("ombrix-bench-play-launch");
    AppDatabaseOptions o;
    o.documentsDirectory = dir / "data";
    o.temporaryDirectory = dir / "tmp";
    db = std::make_unique<AppDatabase>(o);
    meta = std::make_unique<AppMetaTableStorage>(*db);
    store = std::make_unique<M3uPlaybackStore>(*meta);
    std::vector<LocalChannelsRowPatch> rows;
    M3uPlaybackOptionsMap options;
    rows.reserve(kStreams);
    for (int i = 0; i < kStreams; ++i) {
      // Ids and refs follow from the index alone, which lets the launch benchmark name a stored
      // channel without a lookup: 7 gives ch7 and ref7.
      const std::string id = "ch" + std::to_string(i);
      const std::string ref = "ref" + std::to_string(i);
      auto row = LocalChannelsRowPatch::insert(id, kSource, ref, "live", "Channel " + id,
                                               "Channel " + id, i);
      row.streamUrl = "http://cdn.example/live/" + std::to_string(i) + ".m3u8";
      rows.push_back(std::move(row));
      M3uPlaybackOptions o;
      // Two headers per stream; the launch benchmark checks for exactly this number.
      o.headers = StreamHeaders{{"User-Agent", "Player/1.0"}, {"Referer", "http://x.example/"}};
      o.catchup = "?utc={utc}";
      o.days = 3;
      options.emplace(m3uPlaybackKey("live", ref), std::move(o));
    }
    runToEnd(db->localChannels().insertAll(std::move(rows)));
    // Runs to its end before the constructor returns, so the benchmarks find the options already
    // saved.
    runToEnd(store->save(kSource, std::move(options)));
  }
  // NOLINTNEXTLINE(bugprone-exception-escape): a failing close ends the benchmark
  ~Catalogue() { runToEnd(db->close()); }
};

void BM_LaunchLiveChannelOf50kOptions(benchmark::State& state) {
  Catalogue catalogue;
  LocalChannelRepository repo(*catalogue.db);
  NoCredentials credentials;
  FakeClock clock;
  // Declared after the credentials, catalogue and clock it is given, so it is destroyed before
  // them.
  XtreamUrlBuilder builder{XtreamUrlBuilder::Dependencies{
      credentials, *catalogue.meta, [](std::string) -> QCoro::Task<bool> { co_return false; },
      []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; }, clock}};

  PlayLauncherServices services;
  // The callbacks capture the repository and catalogue by reference, so both have to outlive the
  // services.
  services.findRowsByIds = [&repo](std::vector<std::string> ids) {
    return repo.findByIds(std::move(ids));
  };
  services.currentProfileId = []() -> QCoro::Task<std::string> { co_return std::string("p"); };
  services.urlBuilder = &builder;
  services.playbackOptions = [&catalogue](std::string sourceId, std::string ref,
                                          std::optional<std::string> type) {
    return catalogue.store->get(std::move(sourceId), std::move(ref), std::move(type));
  };
  services.separateLiveChannels = []() -> QCoro::Task<bool> { co_return false; };

  QObject view;
  int pushes = 0;
  LaunchContext context;
  context.view = &view;
  // A coroutine lambda keeps its captures in the closure, not in the coroutine frame, so the
  // context has to outlast each launch.
  context.pushPlayer = [&pushes](PlaybackRequest request) -> QCoro::Task<void> {
    // The extra map below carries no headers, so a count of two shows that the stored options were
    // merged into the request.
    if (request.streamHeaders().size() == 2) ++pushes;
    co_return;
  };
  // The middle of the catalogue: 50000 / 2 gives ch25000 with ref25000, and the channel below
  // repeats the values stored for that row.
  const int index = kStreams / 2;
  const Channel channel{.id = "ch" + std::to_string(index),
                        .sourceId = kSource,
                        .sourceLocalRef = "ref" + std::to_string(index),
                        .name = "Channel",
                        .streamUrl = "http://cdn.example/live/" + std::to_string(index) + ".m3u8",
                        .type = "live",
                        .createdAt = DateTime()};
  RouteExtraMap extra{{"isLive", true}};
  for (auto _ : state) {
    // Every pass starts from a new request made from the same extra map, so nothing added by one
    // launch reaches the next.
    runToEnd(PlayLauncher::launch(context, services, channel, PlaybackRequest(extra), "Channel"));
  }
  // Both counts start at zero on each call of this function, so a single launch without its push
  // or its two headers makes them differ.
  if (pushes != state.iterations()) state.SkipWithError("a launch did not push the full request");
}
BENCHMARK(BM_LaunchLiveChannelOf50kOptions)->Apply(bench::fiveRunsInMilliseconds);

// Baseline: reading the source's options row alone.
void BM_OptionsRowReadBaseline(benchmark::State& state) {
  Catalogue catalogue;
  bench::timeEachRun(
      state, [&] { return catalogue.store->forSource(kSource); },
      [](const auto& map) {
        // The refs are all distinct, so a complete read holds 50000 entries; a null result means
        // the run is good, a text names the failure.
        return map.size() != static_cast<size_t>(kStreams) ? "options missing" : nullptr;
      });
}
BENCHMARK(BM_OptionsRowReadBaseline)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
