// The download queue over loopback: a 100 MB add-on download through the
// notifier (counting preference writes while its body streams, beside the
// same file through the bare transfer client), and the UI-thread cost of
// one progress report with the downloads screen and the banner listening
// (beside the same report with nothing listening).
#include <benchmark/benchmark.h>

#include <chrono>

#include <QCoreApplication>
#include <QEventLoop>

#include "app/downloads/download_banner_model.h"
#include "app/downloads/downloads_screen_model.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "fixtures/test_http_server.h"
#include "providers/download_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"

namespace ombrix {

// Declared in ombrix itself, ahead of the unnamed namespace, so that its name has external
// linkage. Between calls for the same download just the received count changes.
struct DownloadProgressProbe {
  static void report(DownloadNotifier& notifier, const std::string& id, int64_t received) {
    notifier.updateProgress(
        id, TransferProgress{TransferPhase::downloading, received, int64_t{1} << 30, 1'572'864});
  }
};

namespace {

// 104,857,600 bytes; the served body and both throughput figures use this one constant, so they
// cannot drift apart.
constexpr uint64_t kBytes = uint64_t{100} << 20;

// Counts every preference write.
class CountingStore final : public KeyValueStore {
 public:
  std::optional<std::string> get(const std::string& key) const override { return inner_.get(key); }
  std::vector<std::string> keys() const override { return inner_.keys(); }
  // Counted at the call, before the inner store's task is awaited, so a write shows up even while
  // it is still pending. Reads and reloads pass through uncounted.
  QCoro::Task<void> set(std::string key, std::string value) override {
    ++writes;
    return inner_.set(std::move(key), std::move(value));
  }
  QCoro::Task<void> remove(std::string key) override {
    ++writes;
    return inner_.remove(std::move(key));
  }
  QCoro::Task<void> reload() override { return inner_.reload(); }
  // Grows over the whole benchmark, since one store serves its iterations; readers therefore take
  // differences and not the value itself.
  int writes = 0;

 private:
  InMemoryKeyValueStore inner_;
};

// One loopback server for the whole run, left to the process's end.
test::TestHttpServer& server() {
  static test::TestHttpServer* s = [] {
    auto* made = new test::TestHttpServer();
    // Paced to about 2 s, so that the transfer reports progress several times.
    test::Reply film = test::Reply::bytes(test::BodySource::pattern(kBytes), "video/mp4");
    // 100 chunks of 1 MiB with 20 ms between them come to about 2 s.
    film.chunkSize = size_t{1} << 20;
    film.chunkDelay = std::chrono::milliseconds(20);
    made->on("GET", "/film.mp4", film);
    return made;
  }();
  return *s;
}

// Replaces two providers: the download directory, and the add-on list with a single enabled add-on
// that offers streams for films.
std::vector<state::ProviderOverride> addonOverrides(const std::filesystem::path& documents) {
  std::vector<state::ProviderOverride> o;
  o.push_back(downloadDocumentsDirectoryProvider.overrideWithValue(documents));
  o.push_back(stremioAddonsProvider.overrideWith(
      [](state::Ref&) -> QCoro::Task<std::vector<StremioAddonEntry>> {
        StremioAddonEntry addon;
        // Must match the addonEntryId of the stream entry that the benchmark starts.
        addon.id = "inst-1";
        addon.isEnabled = true;
        addon.manifest.types = {"movie"};
        addon.manifest.resources = {"stream"};
        co_return std::vector<StremioAddonEntry>{addon};
      }));
  return o;
}

void BM_DownloadQueue100MB(benchmark::State& state) {
  auto store = std::make_shared<CountingStore>();
  // TokenStorage is reached through static calls, so its state outlives this function; it is reset
  // before being configured with the counting store.
  TokenStorage::resetForTesting();
  TokenStorage::configure({store, std::make_shared<InMemorySecureStorage>(), nullptr});
  int writesWhileStreaming = 0;
  int reports = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path dir = bench::freshDir("ombrix-download-queue-bench");
    state::ProviderContainer container(addonOverrides(dir));
    // -1 means that no progress has been seen yet, as 0 is a possible write count.
    int firstWrites = -1;
    int lastWrites = 0;
    bool done = false;
    QEventLoop loop;
    reports = 0;
    // Registered before the download starts, so the first progress report cannot be missed. It
    // does two jobs: it samples the write counter and it ends the event loop.
    auto listening =
        container.listen(downloadProvider, [&](const std::vector<DownloadItem>& items) {
          if (items.empty()) return;
          const DownloadItem& item = items.front();
          if (item.status == DownloadStatus::downloading && item.downloadedBytes > 0) {
            // The first report with bytes sets the baseline, which leaves out the writes made
            // while queueing. With 3 writes at the first report and 5 at the last, the result is
            // 2.
            if (firstWrites < 0) firstWrites = store->writes;
            lastWrites = store->writes;
            ++reports;
          }
          // Any status besides pending and downloading ends the wait, failures included, so a
          // broken download does not leave the loop running; success is checked afterwards.
          if (item.status != DownloadStatus::pending &&
              item.status != DownloadStatus::downloading) {
            done = true;
            loop.quit();
          }
        });
    StremioStreamEntry entry;
    entry.addonEntryId = "inst-1";
    entry.stream.url = server().url("/film.mp4");
    state.ResumeTiming();
    const bool started =
        bench::runToEnd(container.read(downloadProvider.notifier())
                            .startStremioDownload("stremio:tt1", entry, "", "Film", "movie"));
    // The download may already have ended while the start call was being awaited. A quit() before
    // exec() has no effect, so entering the loop then would wait for a change that has already
    // passed.
    if (started && !done) loop.exec();
    state.PauseTiming();
    // The order of the test matters: the list is read just when the download started, because
    // front() needs an item.
    if (!started || container.read(downloadProvider).front().status != DownloadStatus::completed) {
      state.SkipWithError("the download did not complete");
    }
    // Overwritten in each iteration, as is the report count, so the two counters describe the last
    // download and not a sum.
    writesWhileStreaming = firstWrites < 0 ? 0 : lastWrites - firstWrites;
    // The container is disposed of before its directory is removed, so the notifier is gone when
    // the files are.
    bench::runToEnd(container.dispose());
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["pref_writes_while_streaming"] = writesWhileStreaming;
  state.counters["progress_reports"] = reports;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
// Wall time, because a paced transfer mostly waits and the CPU time of the main thread would say
// little about it.
BENCHMARK(BM_DownloadQueue100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Baseline: the same file through the bare transfer client.
void BM_TransferClient100MB(benchmark::State& state) {
  TransferClient client;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path dir = bench::freshDir("ombrix-download-queue-bench");
    state.ResumeTiming();
    // Fetches the same paced file with a progress callback that does nothing, so the difference
    // from the queue benchmark is the notifier's share.
    bench::runToEnd(client.download(
        dir / "film.mp4", [](const TransferProgress&) {}, downloadTransferPolicy("browser", {}),
        "stremio-content", server().url("/film.mp4"), std::nullopt, true));
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_TransferClient100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One progress report on a list of 50 downloads; with `views`, the
// downloads screen's rows and the banner follow the list.
void progressReports(benchmark::State& state, bool views) {
  std::vector<DownloadItem> items;
  for (int i = 0; i < 50; ++i) {
    items.push_back(
        DownloadItem{.channelId = "id-" + std::to_string(i),
                     .title = "Title " + std::to_string(i),
                     .streamUrl = "http://p.test/movie/" + std::to_string(i) + ".mkv",
                     .type = "movie",
                     .localPath = "/d/" + std::to_string(i) + ".mkv",
                     .status = i == 0 ? DownloadStatus::downloading : DownloadStatus::pending});
  }
  // A notifier that starts from the given list instead of building its own; the inherited
  // updateProgress is what gets measured.
  struct Held : DownloadNotifier {
    explicit Held(std::vector<DownloadItem> given) : given(std::move(given)) {}
    std::vector<DownloadItem> build(state::Ref&) override { return given; }
    std::vector<DownloadItem> given;
  };
  state::ProviderContainer container(
      {downloadProvider.overrideWith([items] { return std::make_shared<Held>(items); })});
  DownloadNotifier& notifier = container.read(downloadProvider.notifier());
  std::unique_ptr<DownloadsScreenModel> screen;
  std::unique_ptr<DownloadBannerModel> banner;
  if (views) {
    DownloadsScreenServices services;
    services.container = &container;
    screen = std::make_unique<DownloadsScreenModel>(services);
    screen->start();
    banner = std::make_unique<DownloadBannerModel>(&container, nullptr);
    banner->start();
  }
  int64_t received = 0;
  // The received count grows by 64 KiB per report (65,536, then 131,072), so no report repeats the
  // one before it.
  for (auto _ : state) DownloadProgressProbe::report(notifier, "id-0", received += 65536);
  // Guards the measurement: an empty percentage would mean that the reports never reached the
  // banner and the views cost nothing.
  if (views && banner->percent().isEmpty()) state.SkipWithError("the banner did not follow");
  // Both models were given a pointer to the container, so they are destroyed before it is disposed
  // of.
  screen.reset();
  banner.reset();
  bench::runToEnd(container.dispose());
}
void BM_DownloadProgressWithViews(benchmark::State& state) { progressReports(state, true); }
void BM_DownloadProgressAlone(benchmark::State& state) { progressReports(state, false); }
// One report is short, so five repetitions are run and just their aggregates, such as mean and
// median, are printed.
BENCHMARK(BM_DownloadProgressWithViews)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DownloadProgressAlone)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ombrix

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
