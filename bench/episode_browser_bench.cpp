// Opening the player's episode browser on a series of 2,000 episodes (one
// season): the catalog's rows with their watched state, and the browser
// view in a 360 × 560 panel, until its list shows. Beside it, the same open
// on a series of 20 episodes (the baseline of the same run). Target: under
// 100 ms (median), with only the visible rows built (counter "delegates").
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "app/qml_modules.h"
#include "base/async/async.h"
#include "core/player/episode_playback_navigation.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_input.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "support/fake_unified_player.h"
#include "support/qml_engine.h"

namespace ombrix {
namespace {

// Members are destroyed in reverse order, so the window goes while the QML engine still exists.
// The raw state pointer refers to the screen state handed to the presentation, and is valid only
// until the presentation lets go of it.
struct BrowserBench {
  PersistentPlayerPresentation presentation;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  ombrix::test::QmlEngine qml;
  std::unique_ptr<QQuickWindow> window;
  PlayerScreenState* state = nullptr;

  explicit BrowserBench(int episodes) {
    EpisodeSeason season{1, {}};
    for (int e = 1; e <= episodes; ++e) {
      EpisodeDetail d;
      d.id = "ep-" + std::to_string(e);
      d.title = "Episode " + std::to_string(e);
      d.episodeNumber = e;
      d.seasonNumber = 1;
      d.streamUrl = "http://127.0.0.1:9/series/" + d.id + ".mkv";
      d.plot = "What happens in this episode, in a sentence or two.";
      season.episodes.push_back(d);
    }
    const PlaybackRequest request = buildXtreamEpisodeExtra({season}, 0, 0, "series");
    PlayerScreenServices services;
    services.presentation = &presentation;
    // Hands out the one fake that the bench also holds, so no real playback engine is started.
    services.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    services.series.watchedEpisodeKeys = [](std::string,
                                            bool) -> QCoro::Task<std::set<std::string>> {
      co_return std::set<std::string>{"1:1", "1:2", "1:3"};
    };
    const PlayerScreen screen = PlayerScreen::fromRequest(request);
    bool shown = false;
    // The coroutine lambda captures nothing and takes what it needs as parameters. Parameters live
    // in the coroutine frame, while captures would die with the temporary closure at its first
    // suspension. The two references stay valid because the constructor waits below until shown is
    // set.
    detach(
        [](BrowserBench& b, PlayerScreen screen, PlayerScreenServices services,
           bool& shown) -> QCoro::Task<void> {
          auto opening = b.presentation.open([&b, screen, services]() -> std::unique_ptr<QObject> {
            auto made = std::make_unique<PlayerScreenState>(screen, services);
            // An object without a QObject parent can be claimed by the QML engine once QML sees
            // it; this keeps deletion with the C++ owner.
            QQmlEngine::setObjectOwnership(made.get(), QQmlEngine::CppOwnership);
            // Must be taken before the unique_ptr is returned, since made no longer holds the
            // object after that.
            b.state = made.get();
            made->start();
            return made;
          });
          co_await std::move(opening);
          shown = true;
        }(*this, screen, services, shown),
        "bench");
    // Whatever the opening waits for is delivered by this thread's event loop, so blocking here
    // without processing events would never see shown change.
    while (!shown)  // NOLINT(bugprone-infinite-loop)
      QCoreApplication::processEvents();
    window = std::make_unique<QQuickWindow>();
    window->resize(360, 560);
    window->show();
    qml.addImportPath(QStringLiteral(OMBRIX_SOURCE_DIR "/src"));
  }
  // Runs before any member is destroyed, so the window, the QML engine and the fake player still
  // exist while the screen is discarded.
  ~BrowserBench() { presentation.discard(); }

  // One open: the panel, the catalog rows, the view; the delegates built.
  int openOnce() {
    PlayerEpisodeCatalog& browser = *state->episodeBrowser();
    detach(browser.showEpisodeBrowser(), "bench");
    while (browser.status() != PlayerEpisodeCatalog::Status::Loaded)
      QCoreApplication::processEvents();
    QQmlComponent component(&qml);
    // The source comes from these bytes; the URL only gives relative lookups and error messages a
    // base, so no file has to exist there.
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Domain
        import Ombrix.Player
        PlayerEpisodeBrowser { width: 360; height: 560 })"),
                      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/bench/bench.qml")));
    // Initial properties are set before the component completes, so its bindings never run without
    // a model.
    QVariantMap properties{{"model", QVariant::fromValue(&browser)},
                           {"input", QVariant::fromValue(state->input())}};
    auto* view = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
    if (!view) qFatal("%s", qPrintable(component.errorString()));
    // This sets the visual parent only, not the QObject owner, which is why the view is deleted by
    // hand below.
    view->setParentItem(window->contentItem());
    QCoreApplication::processEvents();
    int delegates = count(view);
    // The view goes before the panel closes, so the closing does not have to update it.
    delete view;
    state->panels()->close();
    QCoreApplication::processEvents();
    return delegates;
  }

  // Walks the visual tree, not the QObject tree. A name such as player-episode-ep-7 counts as one,
  // and its children are still visited.
  static int count(QQuickItem* item) {
    int n = item->objectName().startsWith(QStringLiteral("player-episode-e")) ? 1 : 0;
    for (QQuickItem* child : item->childItems()) n += count(child);
    return n;
  }
};

// The fixture is built before the loop and so is not timed. The counter reports the last open.
void runOpen(benchmark::State& st, int episodes) {
  BrowserBench bench(episodes);
  int delegates = 0;
  for (auto _ : st) delegates = bench.openOnce();
  st.counters["delegates"] = delegates;
  st.counters["episodes"] = episodes;
}

void BM_EpisodeBrowserOpen2000(benchmark::State& st) { runOpen(st, 2000); }
void BM_EpisodeBrowserOpen20Baseline(benchmark::State& st) { runOpen(st, 20); }

BENCHMARK(BM_EpisodeBrowserOpen2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EpisodeBrowserOpen20Baseline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ombrix

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The graphics API has to be chosen before the first QQuickWindow is constructed, so this comes
  // ahead of the benchmarks.
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  ombrix::registerQmlModules();
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
