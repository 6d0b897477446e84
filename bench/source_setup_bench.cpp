// Adding a source through the setup form: a generated 300,000-entry
// playlist (about 64 MB) served on loopback by the stand-in panel in a
// process of its own, typed into the form and added with "Add & Sync"
// against the stand-in backend; the first sync then runs to "done" through
// the device's progress map. Reports the time from the press to "done", the
// time to the first progress value, the longest gap between two values, the
// longest stall of the event loop (a 5 ms timer's lateness) and the peak
// RSS. Targets: done under 10 s, first value under 0.2 s, gaps under 2 s,
// stalls under 50 ms, peak RSS under 400 MB.
//
// The sync itself is the M3U road's (m3u_sync_bench measures it alone).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "../tools/m3u_playlist_gen/playlist_generator.h"
#include "app/sources/source_setup_screen_model.h"
#include "backend/routes.h"
#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "data/local/local_db_test_support.h"
#include "panel_process.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "sync_bench_setup.h"

namespace {

using namespace ombrix;
using bench::PanelProcess;

constexpr const char* kProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";
PanelProcess* gPanel = nullptr;

void BM_AddPlaylistThroughTheSetupForm(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    auto server = test::startStandinBackend(test::standinTestOptions("secret"));
    const auto account = test::registerAccount(server->baseUrl(), "bench@example.com");
    standin::insertProfile(server->db(), account.userId, {{"id", kProfile}, {"name", "B"}}, 1);
    test::await(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    test::LocalDbFixture dbFixture;
    BackendClientOptions clientOptions;
    clientOptions.baseUrl = server->baseUrl();
    auto client = std::make_shared<BackendClient>(clientOptions);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
    overrides.push_back(backendClientProvider.overrideWithValue(client));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kProfile, "B"};
        }));
    auto container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    test::await(container->read(currentProfileProvider.future()));

    std::string failure;
    SourceSetupScreenServices services;
    services.container = container.get();
    services.backend = &client->http();
    services.reportSyncFailure = [&](const QString& text) { failure = text.toStdString(); };
    auto screen = std::make_unique<SourceSetupScreenModel>(services);
    screen->start();
    SourceFormModel& form = *screen->createForm()->form();
    form.setXtream(false);
    form.setM3uUrl(QString::fromStdString(gPanel->baseUrl() + "/playlist.m3u"));

    // The values of the sync, as the settings' tile sees them.
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> valueTimes;
    bool done = false;
    bool seen = false;
    // OMBRIX_BENCH_TRACE=1 prints each value with its time from the press.
    static const bool trace = qEnvironmentVariableIsSet("OMBRIX_BENCH_TRACE");
    Clock::time_point pressed;
    auto progress = container->listen(
        activeSyncProgressProvider, [&](const std::map<std::string, SyncProgress>& now) {
          for (const auto& [id, p] : now) {
            valueTimes.push_back(Clock::now());
            seen = true;
            done |= p.phase == "done";
            if (trace) {
              std::fprintf(
                  stderr, "%8.1f ms %s %lld/%lld\n",
                  std::chrono::duration<double, std::milli>(Clock::now() - pressed).count(),
                  p.phase.c_str(), static_cast<long long>(p.current),
                  static_cast<long long>(p.total));
            }
          }
        });
    // The event loop's stalls: the lateness of a 5 ms timer.
    double longestStallMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const double stallMs = sinceTick.nsecsElapsed() / 1e6 - 5;
      longestStallMs = std::max(longestStallMs, stallMs);
      // Traced: each stall the target would count, with when it ended.
      if (trace && stallMs >= 50) {
        std::fprintf(stderr, "%8.1f ms stall of %.1f ms\n",
                     std::chrono::duration<double, std::milli>(Clock::now() - pressed).count(),
                     stallMs);
      }
      sinceTick.restart();
    });
    bench::resetPeakRss();
    state.ResumeTiming();

    pressed = Clock::now();
    sinceTick.start();
    ticker.start();
    detach(screen->createForm()->handleSubmit(), "bench");
    const bool ended = test::processEventsUntil(
        [&] {
          return (seen && container->read(activeSyncProgressProvider).empty()) || !failure.empty();
        },
        std::chrono::seconds(120));
    const auto finished = Clock::now();

    state.PauseTiming();
    ticker.stop();
    if (!ended || !done) {
      state.SkipWithError(("no \"done\": " + failure).c_str());
    }
    double longestGapMs = 0;
    for (size_t i = 1; i < valueTimes.size(); ++i) {
      longestGapMs = std::max(
          longestGapMs,
          std::chrono::duration<double, std::milli>(valueTimes[i] - valueTimes[i - 1]).count());
    }
    state.counters["to_done_s"] = std::chrono::duration<double>(finished - pressed).count();
    state.counters["first_value_ms"] =
        valueTimes.empty()
            ? -1
            : std::chrono::duration<double, std::milli>(valueTimes.front() - pressed).count();
    state.counters["longest_gap_ms"] = longestGapMs;
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["values"] = static_cast<double>(valueTimes.size());
    state.counters["peak_rss_MiB"] = bench::peakRssMiB();
    progress = {};
    screen.reset();
    test::await(container->dispose());
    container.reset();
    server->stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddPlaylistThroughTheSetupForm)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct FileSink {
  std::FILE* file;
  void append(const char* data, size_t size) { std::fwrite(data, 1, size, file); }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  test::TempDir generated;
  const std::string playlist = (generated.path() / "playlist.m3u").string();
  FileSink sink{std::fopen(playlist.c_str(), "wb")};
  if (!sink.file) return 1;
  bench_data::generatePlaylist(sink, 300000, 20240101ULL);
  std::fclose(sink.file);
  PanelProcess panelProcess({"--live", "1", "--movies", "0", "--series", "0", "--playlist",
                             QString::fromStdString(playlist)});
  gPanel = &panelProcess;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
