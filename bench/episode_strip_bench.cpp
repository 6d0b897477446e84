// Opening the title page's episode strip on a season of 2,000 episodes whose
// resume pointer names episode 1,500: the list's rows over the cells and the
// strip view at 1280 wide, until it sits at its target card. Beside it, the
// same open on a season of 20 episodes (the baseline of the same run).
// Target: under 50 ms (median), with only the visible cards and the cache
// band built (counter "cards").
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "app/details/episode_strip_model.h"
#include "app/qml_modules.h"
#include "core/preferences/token_storage.h"
#include "providers/series_history_cells.h"
#include "providers/source_status_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/qml_engine.h"

namespace ombrix {
namespace {

// Answers the episode list from memory, so neither network nor database time enters the
// measurement.
class BenchEpisodes : public EpisodesNotifier {
 public:
  BenchEpisodes(std::vector<EpisodeSeason> seasons)
      : EpisodesNotifier("series"), seasons_(std::move(seasons)) {}
  QCoro::Task<std::vector<EpisodeSeason>> build(state::Ref&) override {
    // Returns a copy, since build may run again and must find the seasons intact.
    co_return std::vector<EpisodeSeason>(seasons_);
  }

 private:
  std::vector<EpisodeSeason> seasons_;
};

struct StripBench {
  ombrix::test::QmlEngine qml;
  std::unique_ptr<QQuickWindow> window;
  std::unique_ptr<state::ProviderContainer> container;
  int target = 0;

  explicit StripBench(int episodes) {
    EpisodeSeason season{1, {}};
    for (int e = 1; e <= episodes; ++e) {
      EpisodeDetail d;
      d.id = "ep-" + std::to_string(e);
      d.title = "Episode " + std::to_string(e);
      d.episodeNumber = e;
      d.seasonNumber = 1;
      d.streamUrl = "http://127.0.0.1:9/series/" + d.id + ".mkv";
      d.plot = "What happens in this episode, in a sentence or two.";
      d.durationLabel = "42min 00s";
      season.episodes.push_back(d);
    }
    // 2000 episodes give target 1500, and 20 give 10. The count must be at least 2, because 1 / 2
    // is 0 and episodes are numbered from 1.
    target = episodes >= 1500 ? 1500 : episodes / 2;
    ChannelProgress pointer;
    // 600 of 2400 seconds puts the resume point a quarter of the way into the target episode.
    pointer.progressSeconds = 600;
    pointer.durationSeconds = 2400;
    pointer.lastSeason = 1;
    pointer.lastEpisode = target;
    std::vector<state::ProviderOverride> o;
    // The closure keeps its own copy of the season because the container calls it after this
    // constructor's locals may be gone.
    o.push_back(episodesProvider("series").overrideWith(
        [season] { return std::make_shared<BenchEpisodes>(std::vector<EpisodeSeason>{season}); }));
    // Gives data that is already loaded, so the strip never waits for watched state; two episodes
    // of the season count as watched.
    o.push_back(watchedEpisodesStateProvider.overrideWith(
        state::Provider<state::AsyncValue<WatchedEpisodeKeys>>::family<std::string>(
            [](state::Ref&, const std::string&) {
              return state::AsyncValue<WatchedEpisodeKeys>::data(
                  WatchedEpisodeKeys(std::nullopt, {"1:1", "1:2"}));
            })));
    o.push_back(seriesProgressStateProvider.overrideWith(
        state::Provider<state::AsyncValue<ChannelProgress>>::family<std::string>(
            [pointer](state::Ref&, const std::string&) {
              return state::AsyncValue<ChannelProgress>::data(pointer);
            })));
    o.push_back(hasActiveIptvSourceProvider.overrideWithValue(true));
    // The id is taken by value, so it lives in the coroutine frame and does not depend on the
    // caller's string.
    o.push_back(channelDetailProvider.overrideWith(
        state::FutureProvider<ChannelDetailRef>::family<std::string>(
            [](state::Ref&, std::string id) -> QCoro::Task<ChannelDetailRef> {
              Channel c;
              c.id = id;
              c.sourceId = "src";
              c.type = "series";
              co_return std::make_shared<const ChannelDetail>(ChannelDetail{c, std::nullopt});
            })));
    // Fixes spoiler protection to off, so the result does not depend on a stored preference.
    o.push_back(episodeSpoilerProtectionProvider.overrideWith([] {
      struct Off : EpisodeSpoilerProtectionNotifier {
        QCoro::Task<bool> build(state::Ref&) override { co_return false; }
      };
      return std::make_shared<Off>();
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    // The seasons load once; every open reads the loaded cell, as a page
    // opened again does.
    auto keep = container->listen(episodesProvider("series"), [](const auto&) {});
    // The cell loads through the event loop, so events must be processed here for the value to
    // arrive. Doing it in the constructor keeps the load out of the timed opens.
    while (!container->read(episodesProvider("series")).hasValue())
      QCoreApplication::processEvents();
    // Moved into a member so that the subscription lasts as long as the fixture, not just this
    // constructor.
    keepAlive = std::move(keep);
    window = std::make_unique<QQuickWindow>();
    window->resize(1280, 400);
    window->show();
    qml.addImportPath(QStringLiteral(OMBRIX_SOURCE_DIR "/src"));
  }

  // One open: the rows, the view, the jump to the target; the cards built.
  int openOnce() {
    // A new model for each open, so deriving its rows is part of the time. It lives on the stack
    // and the view points to it, so the view has to be deleted before this function returns.
    EpisodeStripModel strip(
        EpisodeStripServices{.container = container.get()},
        EpisodeStripInputs{.episodesChannelId = "series", .seriesId = "series"});
    while (strip.status() != EpisodeStripModel::Status::ready) QCoreApplication::processEvents();
    QQmlComponent component(&qml);
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Details
        EpisodesStrip { width: 1280 })"),
                      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/bench/bench.qml")));
    auto* view = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"strip", QVariant::fromValue(&strip)}}));
    if (!view) qFatal("%s", qPrintable(component.errorString()));
    view->setParentItem(window->contentItem());
    QQuickItem* list = named(view, QStringLiteral("episodeStrip"));
    if (!list) qFatal("no strip");
    // Cards are taken to be 340 apart, with 16 left before the target. Target 1500 gives 1499 *
    // 340 - 16 = 509644, and target 10 gives 9 * 340 - 16 = 3044. A change to the card width or
    // spacing in the view has to be followed here.
    const double wanted = (target - 1) * 340.0 - 16;
    // The limit covers a target too close to the end to reach its wanted position; without it the
    // loop would wait for an offset the list cannot take. It is read again on each pass because
    // the list's extent may still change, and the added 1 forgives rounding of less than a pixel.
    while (list->property("contentX").toDouble() + 1 < std::min(wanted, maxX(list)))
      QCoreApplication::processEvents();
    // One more round after the jump lets pending work at the final position run before the cards
    // are counted.
    QCoreApplication::processEvents();
    const int cards = count(view);
    delete view;
    return cards;
  }

  // Depth first, testing the item itself before its children; the first match wins, and nullptr
  // means no item has the name. It follows visual children because items made by a view need not
  // be QObject children of it.
  static QQuickItem* named(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = named(child, name)) return found;
    }
    return nullptr;
  }
  // Takes off the same 16 as the wanted position, so that the two can be compared.
  static double maxX(QQuickItem* list) { return list->property("offsetMax").toDouble() - 16; }
  static int count(QQuickItem* item) {
    int n = item->objectName() == QLatin1String("episodeCard") ? 1 : 0;
    for (QQuickItem* child : item->childItems()) n += count(child);
    return n;
  }
  // Declared last and so destroyed first, which ends the subscription while the container still
  // exists.
  state::ProviderSubscription keepAlive;
};

// Loading the seasons and making the window happen in the fixture, before the timed loop.
void runOpen(benchmark::State& st, int episodes) {
  StripBench bench(episodes);
  int cards = 0;
  for (auto _ : st) cards = bench.openOnce();
  st.counters["cards"] = cards;
  st.counters["episodes"] = episodes;
}

void BM_EpisodeStripOpen2000(benchmark::State& st) { runOpen(st, 2000); }
void BM_EpisodeStripOpen20Baseline(benchmark::State& st) { runOpen(st, 20); }

// Wall time is reported because an open includes waiting on the event loop, which CPU time would
// not fully show.
BENCHMARK(BM_EpisodeStripOpen2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EpisodeStripOpen20Baseline)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ombrix

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Has to run before the first QQuickWindow is constructed, or the choice of renderer comes too
  // late.
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  ombrix::registerQmlModules();
  // Both stores are in memory, so the run neither reads nor changes settings saved on the machine.
  // Set before any benchmark builds its container.
  ombrix::TokenStorage::configure({std::make_shared<ombrix::InMemoryKeyValueStore>(),
                                   std::make_shared<ombrix::InMemorySecureStorage>(), nullptr});
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
