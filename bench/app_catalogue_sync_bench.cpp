// A large Xtream panel added through the setup form, as a user adds one: the
// stand-in panel in a process of its own (100,000 live channels, 300,000
// films, 100,000 series by default), typed into the form and added with
// "Add & Sync" against the stand-in backend, while the Live tab's cells are
// open. The first sync runs through the application's road (source actions,
// the device's progress map, the publication) to the refresh of those cells;
// then the panel serves the same catalogue with every row changed and the
// sources page's sync runs the same road again.
//
// Reports for each run the time from the press to the refreshed cells, the
// time of each phase (from the progress values), the longest stall of the
// event loop (a 5 ms timer's lateness), the longest gap between two progress
// values as the UI thread's progress state receives them (an equal value is
// no new one) and when it ended, and the peak
// RSS; for the last run also the RSS before it and
// OMBRIX_BENCH_SETTLE_SECONDS (default 60) after it. Targets: under 15 s for
// the first sync, the changed re-sync within 2x of it, stalls under 50 ms,
// gaps under 500 ms, peak RSS under 400 MiB, the RSS after within 100 MiB of
// the RSS before.
//
// OMBRIX_BENCH_PANEL="LIVE,MOVIES,SERIES" changes the sizes (as in
// catalogue_sync_bench); OMBRIX_BENCH_TRACE=1 prints each progress value and,
// every 250 ms, the resident memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/sources/source_setup_screen_model.h"
#include "backend/routes.h"
#include "base/async/async.h"
#include "base/io/freed_memory.h"
#include "core/api/backend_client.h"
#include "core/sync/source_actions.h"
#include "data/local/local_db_test_support.h"
#include "memory_trace.h"
#include "panel_process.h"
#include "providers/api_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "sync_bench_setup.h"

namespace {

using namespace ombrix;
using bench::PanelProcess;
using Clock = std::chrono::steady_clock;

constexpr const char* kProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// While tracing, a thread that prints every 250 ms the process's resident
// memory, anonymous and file-backed. (SQLite does not count its own
// allocations: the counting would serialise every connection's thread.)
class MemoryTicker {
 public:
  explicit MemoryTicker(Clock::time_point start) {
    if (!qEnvironmentVariableIsSet("OMBRIX_BENCH_TRACE")) return;
    thread_ = std::thread([this, start] {
      while (!stop_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::fprintf(stderr, "%8.1f ms rss %.0f MiB (anon %.0f, file %.0f)\n",
                     msBetween(start, Clock::now()), bench::currentRssMiB(),
                     bench::statusMiB("RssAnon:"), bench::statusMiB("RssFile:"));
      }
    });
  }
  ~MemoryTicker() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  MemoryTicker(const MemoryTicker&) = delete;
  MemoryTicker& operator=(const MemoryTicker&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// What one sync showed: its progress values by phase and the event loop's
// stalls. An empty source id follows the first source that shows progress.
class RoadWatch {
 public:
  RoadWatch(state::ProviderContainer& container, const std::string& sourceId)
      : sourceId_(sourceId) {
    progress_ = container.listen(activeSyncProgressProvider,
                                 [this](const std::map<std::string, SyncProgress>& now) {
                                   if (sourceId_.empty() && !now.empty())
                                     sourceId_ = now.begin()->first;
                                   auto it = now.find(sourceId_);
                                   if (it == now.end()) return;
                                   onValue(it->second);
                                 });
    ticker_.setInterval(5);
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      const double stallMs = static_cast<double>(sinceTick_.nsecsElapsed()) / 1e6 - 5;
      if (stallMs > longestStallMs_) longestStallMs_ = stallMs;
      if (trace() && stallMs >= 50)
        std::fprintf(stderr, "%8.1f ms stall of %.1f ms\n", msBetween(start_, Clock::now()),
                     stallMs);
      sinceTick_.restart();
    });
  }

  void start() {
    start_ = Clock::now();
    sinceTick_.start();
    ticker_.start();
  }
  void stop() { ticker_.stop(); }

  bool done() const { return done_; }
  bool ended() const { return ended_; }
  Clock::time_point started() const { return start_; }

  void report(benchmark::State& state, const std::string& prefix) const {
    double longestGap = 0;
    size_t gapEnd = 0;
    for (size_t i = 1; i < times_.size(); ++i) {
      const double gap = msBetween(times_[i - 1], times_[i]);
      if (gap > longestGap) {
        longestGap = gap;
        gapEnd = i;
      }
    }
    state.counters[prefix + "longest_stall_ms"] = longestStallMs_;
    state.counters[prefix + "longest_gap_ms"] = longestGap;
    // Where it ended: seconds into the run (the trace shows that value).
    if (gapEnd > 0) {
      state.counters[prefix + "longest_gap_end_s"] = msBetween(start_, times_[gapEnd]) / 1000;
    }
    for (size_t i = 0; i + 1 < phases_.size(); ++i) {
      state.counters[prefix + phases_[i].first + "_ms"] =
          msBetween(phases_[i].second, phases_[i + 1].second);
    }
  }

 private:
  static bool trace() {
    static const bool on = qEnvironmentVariableIsSet("OMBRIX_BENCH_TRACE");
    return on;
  }
  void onValue(const SyncProgress& p) {
    // Only a changed value is an update the UI shows: the map of every
    // source's progress also changes with other sources, and a repeat of
    // the same counts (a heartbeat's) tells nothing new.
    if (last_ && *last_ == p) return;
    last_ = p;
    const auto now = Clock::now();
    times_.push_back(now);
    if (phases_.empty() || phases_.back().first != p.phase) phases_.emplace_back(p.phase, now);
    done_ |= p.phase == "done";
    ended_ |= p.isTerminal();
    if (trace()) {
      std::fprintf(stderr, "%8.1f ms %s %lld/%lld\n", msBetween(start_, now), p.phase.c_str(),
                   static_cast<long long>(p.current), static_cast<long long>(p.total));
    }
  }

  std::string sourceId_;
  state::ProviderSubscription progress_;
  QTimer ticker_;
  QElapsedTimer sinceTick_;
  Clock::time_point start_;
  double longestStallMs_ = 0;
  std::vector<Clock::time_point> times_;
  std::vector<std::pair<std::string, Clock::time_point>> phases_;
  std::optional<SyncProgress> last_;
  bool done_ = false;
  bool ended_ = false;
};

// The application's state over the stand-in backend and a fresh database,
// with the Live tab's cells listened to.
struct Application {
  std::unique_ptr<standin::StandinBackend> server;
  test::LocalDbFixture dbFixture;
  std::shared_ptr<BackendClient> client;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription liveCategories;
  state::ProviderSubscription liveDescriptors;
  int64_t liveChannelsShown = 0;
  int64_t refreshes = 0;
  QTimer forgetCalls;

  Application() {
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    server = test::startStandinBackend(test::standinTestOptions("secret"));
    // The stand-in serves from this process and keeps every request, body
    // and all, for its `calls()`, which the benchmark never reads: the TMDB
    // resolve after a sync (a request per thousand films, 25 MiB at these
    // sizes) would count as the application's memory.
    forgetCalls.setInterval(250);
    QObject::connect(&forgetCalls, &QTimer::timeout, [this] { server->clearCalls(); });
    forgetCalls.start();
    const auto account = test::registerAccount(server->baseUrl(), "bench@example.com");
    standin::insertProfile(server->db(), account.userId, {{"id", kProfile}, {"name", "B"}}, 1);
    test::await(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    BackendClientOptions clientOptions;
    clientOptions.baseUrl = server->baseUrl();
    client = std::make_shared<BackendClient>(clientOptions);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
    overrides.push_back(backendClientProvider.overrideWithValue(client));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kProfile, "B"};
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    test::await(container->read(currentProfileProvider.future()));
    // The Live tab: its category list and the categories' descriptors.
    liveCategories = container->listen(
        liveCatalogueProvider,
        [this](const state::AsyncValue<LiveCategoryListRef>& value) {
          const auto& list = value.valueOrNull();
          if (!list || !*list) return;
          int64_t channels = 0;
          for (const auto& category : **list) channels += category.channelCount.value_or(0);
          liveChannelsShown = channels;
          ++refreshes;
        },
        true);
    liveDescriptors = container->listen(
        liveCategoryDescriptorsProvider, [](const state::AsyncValue<CategoryDescriptorList>&) {},
        true);
  }
  ~Application() {
    forgetCalls.stop();
    liveCategories = {};
    liveDescriptors = {};
    test::await(container->dispose());
    container.reset();
    server->stop();
  }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Waits until the Live tab shows a catalogue built after `since` refreshes.
  bool awaitRefresh(int64_t since) {
    return test::processEventsUntil([&] { return refreshes > since && liveChannelsShown > 0; },
                                    std::chrono::seconds(60));
  }
};

// Runs the event loop for `duration`.
void idle(std::chrono::milliseconds duration) {
  static_cast<void>(test::processEventsUntil([] { return false; }, duration));
}

QStringList panelArguments(uint64_t seed, const QString& port) {
  const QStringList sizes = bench::panelSizes({"100000", "300000", "100000"});
  QStringList arguments{"--live", sizes[0],       "--movies", sizes[1], "--series",
                        sizes[2], "--categories", "40",       "--seed", QString::number(seed)};
  if (!port.isEmpty()) arguments << "--port" << port;
  return arguments;
}

QString portOf(const std::string& baseUrl) {
  return QString::fromStdString(baseUrl.substr(baseUrl.rfind(':') + 1));
}

// One sync through the application's road, timed from `start` to the Live
// tab's refresh; false when it did not end in "done".
template <typename Start>
bool runRoad(benchmark::State& state, Application& app, RoadWatch& watch, Start start,
             const std::string& prefix, std::string& failure) {
  const int64_t refreshesBefore = app.refreshes;
  bench::resetPeakRss();
  watch.start();
  const MemoryTicker memory(watch.started());
  start();
  const bool ended = test::processEventsUntil(
      [&] {
        return (watch.ended() && app.container->read(activeSyncProgressProvider).empty()) ||
               !failure.empty();
      },
      std::chrono::minutes(5));
  const auto synced = Clock::now();
  const bool refreshed = ended && watch.done() && app.awaitRefresh(refreshesBefore);
  const auto shown = Clock::now();
  watch.stop();
  watch.report(state, prefix);
  state.counters[prefix + "to_done_s"] = msBetween(watch.started(), synced) / 1000;
  state.counters[prefix + "to_refreshed_s"] = msBetween(watch.started(), shown) / 1000;
  state.counters[prefix + "cell_refresh_ms"] = msBetween(synced, shown);
  state.counters[prefix + "peak_rss_MiB"] = bench::peakRssMiB();
  return refreshed;
}

void BM_AddLargePanelThenChangedResync(benchmark::State& state) {
  for (auto _ : state) {
    auto panel = std::make_unique<PanelProcess>(panelArguments(1, {}));
    const std::string baseUrl = panel->baseUrl();
    auto app = std::make_unique<Application>();
    std::string failure;
    SourceSetupScreenServices services;
    services.container = app->container.get();
    services.backend = &app->client->http();
    services.reportSyncFailure = [&](const QString& text) { failure = text.toStdString(); };
    auto screen = std::make_unique<SourceSetupScreenModel>(services);
    screen->start();
    SourceFormModel& form = *screen->createForm()->form();
    form.setXtream(true);
    form.setName(QStringLiteral("Big panel"));
    form.setHost(QString::fromStdString(baseUrl));
    form.setUsername(QStringLiteral("demo"));
    form.setPassword(QStringLiteral("demo"));
    // The Live tab shows its (empty) first build before the press.
    if (!test::processEventsUntil([&] { return app->refreshes > 0; }, std::chrono::seconds(10))) {
      state.SkipWithError("the Live tab did not load");
      break;
    }

    bool ok = false;
    {
      RoadWatch watch(*app->container, "");
      ok = runRoad(
          state, *app, watch, [&] { detach(screen->createForm()->handleSubmit(), "bench"); },
          "first_", failure);
    }
    if (!ok) {
      state.SkipWithError(("the first sync did not refresh the Live tab: " + failure).c_str());
      break;
    }
    screen.reset();
    state.counters["first_live_channels_shown"] = static_cast<double>(app->liveChannelsShown);

    // The same panel with every row changed, on the same address.
    panel.reset();
    panel = std::make_unique<PanelProcess>(panelArguments(2, portOf(baseUrl)));
    giveBackFreedMemory();
    idle(std::chrono::seconds(2));
    const bench::MemorySample before = bench::sampleMemory();
    const double rssBeforeMiB = before.rssMiB;
    std::fprintf(stderr, "before: %s\n", bench::describe(before).c_str());
    std::fprintf(stderr, "%s", bench::describeLargeFileMappings(8).c_str());

    auto actions = test::await(app->container->read(sourceActionsProvider.future()));
    const auto sources = test::await(app->container->read(sourcesProvider.future()));
    if (sources.empty()) {
      state.SkipWithError("the press added no source");
      break;
    }
    const Source source = *sources.begin();
    // The sources page's sync: the same controller the page starts.
    SourceSyncController controller(*app->container, [](const std::string&) {});
    RoadWatch watch(*app->container, source.id);
    state::ProviderSubscription invalidateOnDone;
    bool invalidated = false;
    invalidateOnDone = app->container->listen(
        activeSyncProgressProvider, [&](const std::map<std::string, SyncProgress>& now) {
          auto it = now.find(source.id);
          if (invalidated || it == now.end() || it->second.phase != "done") return;
          invalidated = true;
          app->container->invalidateGroup(catalogueRefreshGroup);
        });
    ok = runRoad(
        state, *app, watch, [&] { detach(controller.start(source), "bench"); }, "changed_",
        failure);
    invalidateOnDone = {};
    if (!ok) {
      state.SkipWithError(("the changed re-sync did not refresh the Live tab: " + failure).c_str());
      break;
    }
    {
      const MemoryTicker settling(Clock::now());
      idle(std::chrono::seconds(qEnvironmentVariableIsSet("OMBRIX_BENCH_SETTLE_SECONDS")
                                    ? qEnvironmentVariableIntValue("OMBRIX_BENCH_SETTLE_SECONDS")
                                    : 60));
    }
    const double rssAfterMiB = bench::sampleMemory().rssMiB;
    state.counters["rss_before_MiB"] = rssBeforeMiB;
    state.counters["rss_after_MiB"] = rssAfterMiB;
    state.counters["changed_live_channels_shown"] = static_cast<double>(app->liveChannelsShown);
    std::fprintf(stderr, "after: %s\n", bench::describe(bench::sampleMemory()).c_str());
    std::fprintf(stderr, "%s", bench::describeLargeFileMappings(8).c_str());
    app.reset();
  }
}
BENCHMARK(BM_AddLargePanelThenChangedResync)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
