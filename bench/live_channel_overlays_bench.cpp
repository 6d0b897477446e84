// The live player's channel overlays over a 5,000-channel category.
// Targets: opening the channel list on a 15-entry list that begins the
// category extends it to all 5,000 (the grouped category read and the guide
// of the new entries from a 25,000-programme guide) in under 150 ms; the
// channel list overlay and the channel row show their first frame over
// 5,000 entries in under 50 ms, building only the entries in view. The
// baselines, in the same run: the category read alone, and each view over
// an empty list.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include "bench_support.h"
#include "core/epg/live_epg_hydrator.h"
#include "core/live/live_category_channels.h"
#include "core/player/live_channel_entries_model.h"
#include "core/player/live_tv_channel_list_state.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_channel_row_state.h"
#include "core/player/player_screen_state.h"
#include "data/local/app_database.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_epg_repository.h"
#include "support/fake_unified_player.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

// Fills a temporary database once, then times reads of it, a live player whose list grows from it,
// and two QML views over a list held in memory. The two coroutines `benchCategory` and
// `benchGuide` are the shared route to the data: the baselines await them directly, while the
// player reaches them through the callbacks placed in its services. Rows are laid down on the
// first call of `database()`, which in registration order is the untimed read ahead of the
// `BM_ExtendListToCategory` loop. The view benchmark leaves the database alone and builds its own
// channels.
constexpr int kCategoryChannels = 5000;
constexpr int kProgrammesPerChannel = 5;
constexpr const char* kCategory = "cat-5k";

void fillCategory(db::Connection& c) {
  // Guide times are bound as whole seconds since the epoch, hence the division of the
  // microseconds.
  const int64_t now = DateTime::systemNow().microsecondsSinceEpoch() / 1000000;
  // `?1` serves as both the id and the source's own reference, and `?2` as the raw, cleaned and,
  // in lower case, search name, so five bound values fill the varying columns.
  db::Statement ch = c.prepare(
      "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, cleaned_name, "
      "search_name, quality, source_order, added_at, tvg_id, stream_url) VALUES (?1, 's1', ?1, "
      "'live', ?2, ?2, lower(?2), 'HD', ?3, 0, ?4, ?5)");
  db::Statement cat = c.prepare(
      "INSERT INTO local_channel_categories (category_id, channel_id, user_order) VALUES (?1, ?2, "
      "?3)");
  db::Statement ep = c.prepare(
      "INSERT INTO local_epg_programs (id, source_id, tvg_id, title, start_time, end_time) "
      "VALUES (?1, 's1', ?2, 'Programme', ?3, ?4)");
  for (int i = 0; i < kCategoryChannels; ++i) {
    const std::string id = "live-" + std::to_string(i);
    const std::string tvg = "tvg-" + std::to_string(i);
    ch.bindText(1, id)
        .bindText(2, "Channel " + std::to_string(i))
        .bindInt(3, i)
        .bindText(4, tvg)
        .bindText(5, "http://127.0.0.1:9/live/" + std::to_string(i) + ".ts");
    ch.run();
    cat.bindText(1, kCategory).bindText(2, id).bindInt(3, i);
    cat.run();
    for (int p = 0; p < kProgrammesPerChannel; ++p) {
      // Half-hour slots, shifted back by up to 1,799 seconds so that channels do not all change
      // programme together. Slot 2 starts at `now - (i % 1800)` and so covers `now` for every
      // channel: from 0 to +1800 s for channel 0, from -1799 to +1 s for channel 1799.
      const int64_t start = now - 3600 + p * 1800 - (i % 1800);
      ep.bindText(1, tvg + "-" + std::to_string(p))
          .bindText(2, tvg)
          .bindInt(3, start)
          .bindInt(4, start + 1800);
      ep.run();
    }
  }
  // Gathers the planner's statistics once the rows are in; run before the inserts, it would have
  // described empty tables.
  c.execute("ANALYZE");
}

// The function static keeps one database for the whole process, filled by the first caller.
AppDatabase& database() {
  static std::unique_ptr<AppDatabase> db = [] {
    AppDatabaseOptions o;
    o.documentsDirectory = std::filesystem::temp_directory_path() / "ombrix-bench-live-overlays";
    // The row ids are fixed, so a folder left by an earlier run has to go before the inserts.
    std::filesystem::remove_all(o.documentsDirectory);
    auto made = std::make_unique<AppDatabase>(o);
    runToEnd(made->batch([](db::Connection& c) {
      fillCategory(c);
      return 0;
    }));
    return made;
  }();
  return *db;
}

// `ids` comes by value and the repository is a local, so both live in the coroutine frame for as
// long as the read is suspended.
QCoro::Task<std::vector<Channel>> benchCategory(std::vector<std::string> ids) {
  LocalLiveChannelRepository repository(database());
  auto reading =
      readLiveCategoryChannels(repository, std::move(ids), {}, -1, false, SourcePriority{}, 0);
  LiveCategoryChannels page = co_await std::move(reading);
  // `page.channels` is a member, not a local variable, so without the explicit move the return
  // would copy the whole vector.
  co_return std::move(page.channels);
}

QCoro::Task<std::vector<Channel>> benchGuide(std::vector<Channel> channels, size_t from = 0) {
  LocalEpgRepository repository(database());
  auto hydrating = hydrateLiveEpgChannels(std::move(channels), repository, Clock::system(), from);
  co_return co_await std::move(hydrating);
}

// Runs the event loop (waiting, not spinning) until `done`.
void processUntil(const std::function<bool()>& done) {
  // A condition that already holds returns at once. Otherwise a 1 ms timer tests it, which can add
  // about a millisecond to a timed wait. There is no time limit, so `done` must become true
  // eventually.
  if (done()) return;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  loop.exec();
}

// Opening the channel list on a 15-entry list that begins the category,
// until the list holds the whole category.
void BM_ExtendListToCategory(benchmark::State& state) {
  std::vector<Channel> first = runToEnd(benchCategory({kCategory}));
  first.resize(15);
  int64_t size = 0;
  for (auto _ : state) {
    // Each pass needs a new player, because the previous one already holds the full category.
    // Building and opening it stays out of the timing.
    state.PauseTiming();
    PersistentPlayerPresentation presentation;
    auto engine = std::make_shared<test::FakeUnifiedPlayer>();
    PlayerScreenServices services;
    services.presentation = &presentation;
    // The factory holds its own share of the fake engine and hands out that same object on each
    // call.
    services.createPlayer = [engine] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    services.live.overlays.categoryChannels = [](std::string key) {
      return benchCategory({std::move(key)});
    };
    services.live.overlays.attachGuide = [](std::vector<Channel> c, size_t from) {
      return benchGuide(std::move(c), from);
    };
    PlayerScreen screen;
    screen.isLive = true;
    screen.liveChannels = first;
    screen.liveInitialIndex = 0;
    screen.liveCategoryId = kCategory;
    screen.streamUrl = first[0].streamUrl;
    runToEnd(presentation.open([&]() -> std::unique_ptr<QObject> {
      auto made = std::make_unique<PlayerScreenState>(screen, services);
      made->start();
      return made;
    }));
    auto* player = qobject_cast<PlayerScreenState*>(presentation.player());
    state.ResumeTiming();
    // The toggle only sets the extension going; the wait below runs the event loop until the list
    // has exactly 5,000 entries.
    player->channelOverlays()->toggleChannelList();
    processUntil([&] { return player->liveChannels().size() == kCategoryChannels; });
    state.PauseTiming();
    // Read before `discard()`, after which `player` is no longer used.
    size = static_cast<int64_t>(player->liveChannels().size());
    presentation.discard();
    // The library stops a running timer when the loop ends, and the next pass pauses it again, so
    // it must be running here.
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(size);
}
// Wall time is reported because the work is waited for in an event loop, and CPU time would leave
// that waiting out.
BENCHMARK(BM_ExtendListToCategory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The baseline: the grouped read of the whole category alone.
void BM_CategoryReadAlone(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(runToEnd(benchCategory({kCategory})));
}
BENCHMARK(BM_CategoryReadAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

constexpr const char* kListScene = R"(
import QtQuick
import Ombrix.Domain
import Ombrix.Player
Item {
    id: root
    required property LiveTvChannelListState list
    LiveTvChannelList { objectName: "benchList"; height: root.height; list: root.list }
}
)";
constexpr const char* kRowScene = R"(
import QtQuick
import Ombrix.Domain
import Ombrix.Player
Item {
    id: root
    required property PlayerChannelRowState row
    PlayerChannelRow { objectName: "benchRow"; width: root.width; row: root.row; anchors.bottom: parent.bottom }
}
)";

// Items named `prefix` followed by a row number.
int delegatesUnder(QQuickItem* item, const QString& prefix) {
  // Walks the visual tree depth first. With the prefix "liveChannelListRow", an item named
  // "liveChannelListRow12" counts, while the bare prefix does not, since an empty remainder fails
  // to parse as a number.
  const QString name = item->objectName();
  bool numbered = false;
  if (name.startsWith(prefix)) name.mid(prefix.size()).toInt(&numbered);
  int n = numbered ? 1 : 0;
  for (QQuickItem* child : item->childItems()) n += delegatesUnder(child, prefix);
  return n;
}

// The guide of 5,000 channels alone.
void BM_GuideAlone(benchmark::State& state) {
  const std::vector<Channel> channels = runToEnd(benchCategory({kCategory}));
  // `benchGuide` takes its channels by value, so each pass hydrates a new copy of the same
  // unhydrated list, and that copy is part of the time.
  for (auto _ : state) benchmark::DoNotOptimize(runToEnd(benchGuide(channels)));
}
BENCHMARK(BM_GuideAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The first frame of the channel list overlay (range 0) or the channel row
// (range 1) over `range(1)` entries, the playing one in the middle.
void BM_OverlayFirstFrame(benchmark::State& state) {
  const bool row = state.range(0) == 1;
  const int count = static_cast<int>(state.range(1));
  std::vector<Channel> channels;
  for (int i = 0; i < count; ++i) {
    Channel c;
    c.id = "e" + std::to_string(i);
    c.name = "Channel " + std::to_string(i);
    c.type = "live";
    channels.push_back(std::move(c));
  }
  FakeClock clock;
  // The explicit return type makes the callback hand back a reference; a deduced one would copy
  // the vector at each call. The playing index is 2,500 for 5,000 entries and 0 for the empty
  // list.
  LiveChannelEntriesModel entries([&]() -> const std::vector<Channel>& { return channels; },
                                  [count] { return static_cast<size_t>(count / 2); }, clock);
  ombrix::test::QmlEngine engine;
  const QUrl url =
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/bench/BenchUnderTest.qml"));
  int built = 0;
  for (auto _ : state) {
    // Both states are made whichever view is measured, so the two carry the same set-up cost.
    // Being declared before the scene, they are destroyed after it, and the QML never outlives the
    // objects it points to.
    LiveTvChannelListState list(&entries, {}, {});
    PlayerChannelRowState strip(&entries, clock, {}, {});
    QVariantMap properties;
    // Each scene declares one required property, so only the matching state is passed.
    if (row) {
      properties["row"] = QVariant::fromValue(&strip);
    } else {
      properties["list"] = QVariant::fromValue(&list);
    }
    test::QuickScene scene(engine, QByteArray(row ? kRowScene : kListScene), url, 1280, 720,
                           properties);
    scene.frame();
    state.PauseTiming();
    if (!scene.root()) {
      // `SkipWithError` does not leave a range-based loop by itself, hence the `break`.
      state.SkipWithError(scene.error().toStdString().c_str());
      break;
    }
    // Counted while paused, so that walking the tree does not weigh on the frame time.
    built = delegatesUnder(scene.root(), row ? "playerChannelCard" : "liveChannelListRow");
    state.ResumeTiming();
  }
  state.counters["delegates"] = built;
}
BENCHMARK(BM_OverlayFirstFrame)
    ->ArgsProduct({{0, 1}, {0, kCategoryChannels}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen when `QGuiApplication` is constructed, so the default must be
  // set first. A value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
