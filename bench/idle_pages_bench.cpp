// The application at rest: the real root window over the stand-in backend
// and the stand-in demo panel (its media plays), as the full-app walks set it
// up, under a real window system with OpenGL (run it under Xvfb:
// xvfb-run -a -s "-screen 0 1920x1080x24" idle_pages_bench).
//
// Pages: Home, Movies, Series, the Live home, a live category's channel list,
// a live category's guide grid, a film's title page, search with results,
// the settings and the player paused on a film; then the same pages under the
// TV flag. On each, after 5 s without input, a window of 6.5 s in which no
// timed change is due (on Home: from the end of one hero advance to before
// the next) counts the frames swapped, the CPU time of the process and of the
// GUI thread, the builds of the state cells and the lines logged. One JSON
// object per line and page on stdout:
//   {"page": "home", "tv": false, "frames": 0, "cpu_percent": 0.2, ...}
// Home adds the frames of its next hero advance ("advance_frames"), counted
// apart from the idle frames. The process holds the stand-in servers too
// (idle at rest).
// Targets: 0 frames (a clock that changes a text once a second: at most one
// frame a second), under 1 % of a core, no line logged.
//
// Options:
//   --soak=MINUTES  instead of the pages: Home at rest for MINUTES (the
//                   report's run: 30), RSS every minute, one line each, then
//                   the growth after the first minute (target: under 10 MiB).
//   --only=desktop|tv  one of the two runs.
//   --explain       after each window, on stderr: the animations and timers
//                   running in the scene, the items each frame drew again
//                   and the items polished, the animation jobs still
//                   running, the cells built and the lines logged; and a
//                   picture of the page in /tmp/idle-<page>[-tv].png.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/private/qabstractanimation_p.h>
#include <QtQml/private/qabstractanimationjob_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickwindow_p.h>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QQmlContext>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "app/home/hero_slider_controller.h"
#include "app/home/home_hero_model.h"
#include "app/live/live_tab_model.h"
#include "app/live/tv_epg_guide_model.h"
#include "app/search/search_screen_model.h"
#include "core/housekeeping/db_maintenance_service.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_input.h"
#include "core/player/player_screen_state.h"
#include "memory_trace.h"
#include "providers/housekeeping_cells.h"
#include "providers/local_database_cells.h"
#include "runtime/router/router_model.h"
#include "support/app_walk.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

struct BenchOptions {
  int soakMinutes = 0;
  bool desktop = true;
  bool tv = true;
  bool explain = false;
};
BenchOptions& benchOptions() {
  static BenchOptions options;
  return options;
}

constexpr auto kSettle = 5s;
constexpr auto kWindow = 6500ms;

// Runs the event loop for `duration`, as an application at rest does (no
// polling of its own).
void rest(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU time of the calling thread (the GUI thread here).
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The lines of Qt's message handler while it lives, counted (and passed on
// to the handler before it, so they still show).
class LoggedLines {
 public:
  LoggedLines() { previous_ = qInstallMessageHandler(&LoggedLines::record); }
  ~LoggedLines() { qInstallMessageHandler(previous_); }
  LoggedLines(const LoggedLines&) = delete;
  LoggedLines& operator=(const LoggedLines&) = delete;

  static uint64_t count() { return count_.load(); }
  // The texts of the lines logged since `from` (the count then), at most
  // `limit` of them.
  static std::vector<std::string> since(uint64_t from, size_t limit) {
    std::lock_guard lock(mutex());
    std::vector<std::string> out;
    for (size_t i = from; i < recent().size() && out.size() < limit; ++i)
      out.push_back(recent()[i]);
    return out;
  }

 private:
  static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
      std::lock_guard lock(mutex());
      recent().push_back(std::string(context.category ? context.category : "") + ": " +
                         text.left(160).toStdString());
    }
    ++count_;
    if (previous_) previous_(type, context, text);
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& recent() {
    static std::vector<std::string> lines;
    return lines;
  }
  static inline std::atomic<uint64_t> count_{0};
  static inline QtMessageHandler previous_ = nullptr;
};

// What ran in one window at rest.
struct RestFigures {
  double seconds = 0;
  uint64_t frames = 0;
  double cpuPercent = 0;
  double guiCpuPercent = 0;
  double rssMiB = 0;
  uint64_t cellBuilds = 0;
  uint64_t loggedLines = 0;
  std::map<std::string, uint64_t> builtCells;
  uint64_t linesFrom = 0;
  // With --explain: the items each frame drew again, and the items waiting
  // for their polish when a frame was asked for, by where they are.
  std::map<std::string, uint64_t> dirtyItems;
  std::map<std::string, uint64_t> polishedItems;
  uint64_t updateRequests = 0;
};

// Counts the window's frame requests and the items waiting for their
// polish at each (GUI thread).
class PolishWatch : public QObject {
 public:
  explicit PolishWatch(QQuickWindow* window) : window_(window) { window->installEventFilter(this); }
  ~PolishWatch() override { window_->removeEventFilter(this); }
  PolishWatch(const PolishWatch&) = delete;
  PolishWatch& operator=(const PolishWatch&) = delete;

  std::function<std::string(QQuickItem*)> describe;
  std::map<std::string, uint64_t> polished;
  uint64_t requests = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest) {
      ++requests;
      for (QQuickItem* item : QQuickWindowPrivate::get(window_)->itemsToPolish)
        ++polished[describe(item)];
    }
    return false;
  }

 private:
  QQuickWindow* window_;
};

class IdlePagesBench : public test::AppWalk {
 protected:
  IdlePagesBench() : AppWalk(demoPanel()) {}

  static tools::XtreamPanelOptions demoPanel() {
    tools::XtreamPanelOptions o = tools::XtreamPanelOptions::demo();
    o.mediaDir = test::quickDemoMedia();
    return o;
  }

  void SetUp() override {
    AppWalk::SetUp();
    // The application as most users run it: with motion.
    KitStyle::instance().setReducedMotion(false);
  }
  void TearDown() override {
    AppWalk::TearDown();
    KitStyle::instance().setReducedMotion(true);
  }

  // A new account onboarded with the panel, on Home once the first import
  // has ended and nothing covers the shell.
  void signUpWithThePanel() {
    knowThePanelsTitles();
    launchedAt_ = std::chrono::steady_clock::now();
    launch();
    signUpAndOnboard("idle.viewer@example.com", panel);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(uncovered(120s));
    ASSERT_TRUE(film()) << "the panel's films were imported";
  }

  // The first film of the synced catalogue.
  std::optional<LocalChannel> film() {
    if (film_) return film_;
    (void)processEventsUntil(
        [&] {
          auto db = content()->container().read(appDatabaseProvider);
          for (LocalChannel& row : await(db->localChannels().select())) {
            if (row.type == "movie") {
              film_ = std::move(row);
              return true;
            }
          }
          return false;
        },
        60s);
    return film_;
  }

  // Counts what runs over `span` from now.
  RestFigures measure(std::chrono::milliseconds span) {
    std::atomic<uint64_t> frames{0};
    const auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
    std::mutex dirtyMutex;
    std::map<std::string, uint64_t> dirty;
    QMetaObject::Connection syncing;
    if (benchOptions().explain) {
      // The GUI thread waits while the scene synchronises: the items are
      // read safely here.
      syncing = QObject::connect(
          window, &QQuickWindow::beforeSynchronizing, window,
          [this, &dirty, &dirtyMutex] {
            std::lock_guard lock(dirtyMutex);
            for (QQuickItem* item = QQuickWindowPrivate::get(window)->dirtyItemList; item;
                 item = QQuickItemPrivate::get(item)->nextDirtyItem) {
              ++dirty[where(item) + " " + item->metaObject()->className() + " [" +
                      QQuickItemPrivate::get(item)->dirtyToString().toStdString() + "]"];
            }
          },
          Qt::DirectConnection);
    }
    std::optional<PolishWatch> polish;
    if (benchOptions().explain) {
      polish.emplace(window);
      polish->describe = [](QQuickItem* item) {
        return where(item) + " " + item->metaObject()->className();
      };
    }
    const auto buildsBefore = content()->container().buildCounts();
    const uint64_t linesBefore = LoggedLines::count();
    const double cpu0 = processCpuSeconds();
    const double gui0 = threadCpuSeconds();
    const double wall0 = wallSeconds();
    rest(span);
    const double wall = wallSeconds() - wall0;
    const double gui = threadCpuSeconds() - gui0;
    const double cpu = processCpuSeconds() - cpu0;
    QObject::disconnect(swapped);
    QObject::disconnect(syncing);

    RestFigures f;
    f.seconds = wall;
    f.frames = frames.load();
    f.cpuPercent = 100.0 * cpu / wall;
    f.guiCpuPercent = 100.0 * gui / wall;
    f.rssMiB = bench::sampleMemory().rssMiB;
    f.loggedLines = LoggedLines::count() - linesBefore;
    f.linesFrom = linesBefore;
    {
      std::lock_guard lock(dirtyMutex);
      f.dirtyItems = dirty;
    }
    if (polish) {
      f.polishedItems = polish->polished;
      f.updateRequests = polish->requests;
    }
    for (const auto& [name, count] : content()->container().buildCounts()) {
      const auto before = buildsBefore.find(name);
      const uint64_t added = count - (before == buildsBefore.end() ? 0 : before->second);
      if (added == 0) continue;
      f.cellBuilds += added;
      f.builtCells[name.empty() ? std::string("(unnamed)") : name] = added;
    }
    return f;
  }

  // The home hero's slider, when Home shows one.
  HeroSliderController* heroSlider() const {
    QQuickItem* hero = visible("homeHero");
    auto* model = hero ? hero->property("model").value<HomeHeroModel*>() : nullptr;
    return model ? model->slider() : nullptr;
  }

  // Until the hero's next automatic advance (at most 10 s) has settled.
  void untilTheNextAdvanceSettles(HeroSliderController* slider) {
    QEventLoop loop;
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    const auto advanced = QObject::connect(slider, &HeroSliderController::currentIndexChanged,
                                           &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(advanced);
    // The crossfade of the advance ends well within this.
    rest(1200ms);
  }

  // On Home a window starts after an automatic advance has settled, so
  // that the next one (8 s after the last) falls after it; elsewhere at once.
  void waitForAQuietStart(const std::string& page) {
    if (page != "home") return;
    HeroSliderController* slider = heroSlider();
    if (slider && slider->armed()) untilTheNextAdvanceSettles(slider);
  }

  // The pointer leaves the window: nothing stays hovered.
  void pointerAway() {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
  }

  // The objects let go while the walk's steps ran go now, as they would in
  // the application's own event loop. (The steps run outside any loop, so
  // a deletion they defer waits for a loop below theirs, which never runs:
  // a view let go would stay, off the scene, with its animations.)
  static void deleteWhatWasLetGo() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The frames from now until the hero's next automatic advance has
  // settled: the advance's own frames when nothing else draws.
  uint64_t framesOfTheNextAdvance(HeroSliderController* slider) {
    std::atomic<uint64_t> frames{0};
    const auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
    untilTheNextAdvanceSettles(slider);
    QObject::disconnect(swapped);
    return frames.load();
  }

  // Rests 5 s on the page shown, then measures and prints its line.
  void report(const std::string& page, bool tv) {
    pointerAway();
    deleteWhatWasLetGo();
    rest(kSettle);
    waitForAQuietStart(page);
    HeroSliderController* slider = page == "home" ? heroSlider() : nullptr;
    const int heroIndex = slider ? slider->currentIndex() : -1;
    const RestFigures f = measure(kWindow);
    nlohmann::ordered_json line{{"page", page},
                                {"tv", tv},
                                {"frames", f.frames},
                                {"cpu_percent", std::round(f.cpuPercent * 100) / 100},
                                {"gui_thread_cpu_percent", std::round(f.guiCpuPercent * 100) / 100},
                                {"rss_mib", std::round(f.rssMiB * 10) / 10},
                                {"cell_builds", f.cellBuilds},
                                {"logged_lines", f.loggedLines},
                                {"window_s", std::round(f.seconds * 10) / 10}};
    if (slider) {
      line["hero_armed"] = slider->armed();
      line["hero_advanced"] = slider->currentIndex() != heroIndex;
      line["advance_frames"] = framesOfTheNextAdvance(slider);
    }
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
    if (benchOptions().explain) explain(page, tv, f);
  }

  // What may be running: animations, timers and busy indicators in the
  // scene, the cells built and the lines logged in the window.
  void explain(const std::string& page, bool tv, const RestFigures& f) {
    std::fprintf(stderr, "--- %s%s: %llu frames\n", page.c_str(), tv ? " (tv)" : "",
                 static_cast<unsigned long long>(f.frames));
    window->grabWindow().save(
        QString::fromStdString("/tmp/idle-" + page + (tv ? "-tv" : "") + ".png"));
    if (HeroSliderController* slider = page == "home" ? heroSlider() : nullptr) {
      std::string inputs;
      for (const char* name :
           {"count", "armed", "windowActive", "tabActive", "routeCurrent", "hovered", "focusWithin",
            "sliderFocused", "pagerScrolling", "feedScrolling", "reducedMotion", "wide"})
        inputs += std::string(" ") + name + "=" + slider->property(name).toString().toStdString();
      std::fprintf(stderr, "  hero:%s\n", inputs.c_str());
    }
    std::vector<QObject*> objects;
    collect(window->contentItem(), objects);
    for (QObject* o : objects) {
      const QMetaObject* meta = o->metaObject();
      const bool animation = meta->inherits(&QObject::staticMetaObject) &&
                             inheritsClass(meta, "QQuickAbstractAnimation");
      const bool timer = inheritsClass(meta, "QQmlTimer");
      const bool busy =
          inheritsClass(meta, "QQuickBusyIndicator") || inheritsClass(meta, "QQuickAnimatedImage");
      if (!animation && !timer && !busy) continue;
      const char* flag =
          busy ? (inheritsClass(meta, "QQuickAnimatedImage") ? "playing" : "running") : "running";
      if (!o->property(flag).toBool()) {
        continue;
      }
      if (timer && !o->property("repeat").toBool()) continue;
      std::fprintf(stderr, "  %s %s in %s\n",
                   timer  ? "timer"
                   : busy ? "busy"
                          : "animation",
                   meta->className(), where(o).c_str());
    }
    for (const auto& [name, count] : f.builtCells)
      std::fprintf(stderr, "  cell %s built %llu times\n", name.c_str(),
                   static_cast<unsigned long long>(count));
    std::vector<std::pair<uint64_t, std::string>> dirty;
    for (const auto& [item, count] : f.dirtyItems) dirty.emplace_back(count, item);
    std::sort(dirty.rbegin(), dirty.rend());
    if (dirty.size() > 8) dirty.resize(8);
    for (const auto& [count, item] : dirty)
      std::fprintf(stderr, "  drawn again %llu times: %s\n", static_cast<unsigned long long>(count),
                   item.c_str());
    QQmlAnimationTimer* qmlAnimations = QQmlAnimationTimer::instance(false);
    QUnifiedTimer* allAnimations = QUnifiedTimer::instance(false);
    std::fprintf(stderr, "  frame requests: %llu; running animation jobs: QML %d, all %d\n",
                 static_cast<unsigned long long>(f.updateRequests),
                 qmlAnimations ? qmlAnimations->runningAnimationCount() : 0,
                 allAnimations ? allAnimations->runningAnimationCount() : 0);
    std::vector<std::pair<uint64_t, std::string>> polished;
    for (const auto& [item, count] : f.polishedItems) polished.emplace_back(count, item);
    std::sort(polished.rbegin(), polished.rend());
    if (polished.size() > 8) polished.resize(8);
    for (const auto& [count, item] : polished)
      std::fprintf(stderr, "  polished %llu times: %s\n", static_cast<unsigned long long>(count),
                   item.c_str());
    for (const std::string& l : LoggedLines::since(f.linesFrom, 10))
      std::fprintf(stderr, "  logged %s\n", l.c_str());
  }
  static bool inheritsClass(const QMetaObject* meta, const char* name) {
    for (; meta; meta = meta->superClass())
      if (std::strcmp(meta->className(), name) == 0) return true;
    return false;
  }
  // Every object under `item`: its QObject children and its child items'.
  static void collect(QQuickItem* item, std::vector<QObject*>& out) {
    out.push_back(item);
    for (QObject* child : item->findChildren<QObject*>(Qt::FindDirectChildrenOnly))
      if (!qobject_cast<QQuickItem*>(child)) collectObjects(child, out);
    for (QQuickItem* child : item->childItems()) collect(child, out);
  }
  static void collectObjects(QObject* object, std::vector<QObject*>& out) {
    out.push_back(object);
    for (QObject* child : object->findChildren<QObject*>(Qt::FindDirectChildrenOnly))
      if (!qobject_cast<QQuickItem*>(child)) collectObjects(child, out);
  }
  // The QML file of `object` and the named items above it.
  static std::string where(QObject* object) {
    std::string out;
    if (QQmlContext* context = qmlContext(object))
      out = context->baseUrl().fileName().toStdString();
    int named = 0;
    for (QObject* at = object; at && named < 3; at = at->parent()) {
      if (at->objectName().isEmpty()) continue;
      out += " < " + at->objectName().toStdString();
      ++named;
    }
    auto* item = qobject_cast<QQuickItem*>(object->parent());
    if (item) out += item->isVisible() ? " (visible)" : " (hidden)";
    return out;
  }

  // Waits for `name` to be shown; a failure otherwise.
  bool shows(const QString& name, std::chrono::milliseconds within = 30s) {
    const bool shown = processEventsUntil([&] { return visible(name) != nullptr; }, within);
    if (!shown) ADD_FAILURE() << "no visible " << name.toStdString() << " at " << homeShown();
    return shown;
  }
  // A tab of the shell, by its rail entry.
  void openTab(const QString& tab) {
    ASSERT_TRUE(shows("side-navigation-" + tab));
    click(visible("side-navigation-" + tab));
    ASSERT_TRUE(processEventsUntil([&] {
      QQuickItem* entry = visible("side-navigation-" + tab);
      return entry && entry->property("selected").toBool();
    }));
  }

  LiveTabModel* liveTab() const {
    QQuickItem* view = visible("liveTabView");
    return view ? view->property("model").value<LiveTabModel*>() : nullptr;
  }
  TvEpgGuideModel* guide() const {
    QQuickItem* view = visible("tvEpgGuide");
    return view ? view->property("model").value<TvEpgGuideModel*>() : nullptr;
  }

  // The desktop Live tab: a category's chip, then its display mode cycled
  // until `shown` is.
  void showLiveCategory(const QString& shown) {
    LiveTabModel* live = liveTab();
    ASSERT_TRUE(live);
    LiveTabEntriesModel* entries = live->entries();
    QString category;
    ASSERT_TRUE(processEventsUntil(
        [&] {
          for (int row = 0; row < entries->rowCount() && category.isEmpty(); ++row) {
            const QModelIndex at = entries->index(row);
            if (entries->data(at, LiveTabEntriesModel::KindRole).toInt() ==
                static_cast<int>(LiveTabEntriesModel::Kind::category))
              category = entries->data(at, LiveTabEntriesModel::EntryIdRole).toString();
          }
          return !category.isEmpty();
        },
        30s));
    if (live->selectedId() != category) {
      ASSERT_TRUE(shows("liveChip-" + category));
      click(visible("liveChip-" + category));
      ASSERT_TRUE(processEventsUntil([&] { return live->selectedId() == category; }));
    }
    for (int i = 0; i < 3 && !processEventsUntil([&] { return visible(shown) != nullptr; }, 3s);
         ++i) {
      ASSERT_TRUE(shows("liveTabModeButton"));
      click(visible("liveTabModeButton"));
    }
    ASSERT_TRUE(shows(shown));
  }

  // The TV guide: a category of its sidebar in `mode`.
  void showTvCategory(LiveDisplayMode mode) {
    TvEpgGuideModel* g = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (g = guide()) != nullptr; }, 30s));
    ASSERT_TRUE(processEventsUntil([&] { return g->sidebar()->itemIds().size() > 3; }, 30s));
    const QString category = QString::fromStdString(g->sidebar()->itemIds()[3]);
    if (QString::fromStdString(g->selection().id) != category) {
      ASSERT_TRUE(shows("live_sidebar_" + category));
      click(visible("live_sidebar_" + category));
      ASSERT_TRUE(processEventsUntil(
          [&] { return QString::fromStdString(g->selection().id) == category; }));
    }
    for (int i = 0; i < 3 && g->displayMode() != mode; ++i) {
      ASSERT_TRUE(shows("live_sidebar___live_display_mode__"));
      click(visible("live_sidebar___live_display_mode__"));
      (void)processEventsUntil([&] { return g->displayMode() == mode; }, 3s);
    }
    ASSERT_EQ(g->displayMode(), mode);
    if (mode == LiveDisplayMode::epg) {
      ASSERT_TRUE(shows("liveEpgGrid"));
    }
  }

  PlayerScreenState* player() const {
    return qobject_cast<PlayerScreenState*>(content()->playerPresentation()->player());
  }

  // The film's page, its play control, the film playing, then paused.
  void playAndPause() {
    const QString link = QString::fromStdString("/channel/" + film()->id);
    content()->router()->go(link);
    ASSERT_TRUE(at(link));
    ASSERT_TRUE(processEventsUntil(
        [&] {
          QQuickItem* play = visible("detailPlayButton");
          return play && play->isEnabled();
        },
        30s));
    click(visible("detailPlayButton"));
    ASSERT_TRUE(at("/player", 10s));
    ASSERT_TRUE(processEventsUntil([&] { return player() && player()->isPlaying(); }, 30s))
        << "the film plays";
    player()->input()->playPausePressed();
    ASSERT_TRUE(processEventsUntil([&] { return !player()->isPlaying(); }, 10s));
  }

  // Until the work a start sets off has ended: the first import's guide,
  // the database maintenance due 30 s after the start, the lines they log.
  // (The pages are measured at rest, not while a start's work runs.)
  void untilTheStartUpWorkEnds() {
    const auto maintenanceDue = launchedAt_ + DbMaintenanceService::kInitialDelay + 1s;
    while (std::chrono::steady_clock::now() < maintenanceDue) rest(250ms);
    auto maintenance = content()->container().read(appDbMaintenanceProvider);
    (void)processEventsUntil([&] { return !maintenance || !maintenance->running(); }, 120s);
    // Then 2 s in which nothing is logged (at most a minute).
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      const uint64_t lines = LoggedLines::count();
      rest(2s);
      if (LoggedLines::count() == lines) return;
    }
  }

  // Every page in turn, each reported.
  void visitPages(bool tv) {
    ASSERT_TRUE(at("/home", 30s));
    ASSERT_TRUE(shows("homeShell"));
    untilTheStartUpWorkEnds();
    report("home", tv);
    openTab("movies");
    report("movies", tv);
    openTab("series");
    report("series", tv);
    openTab("live");
    if (tv) {
      ASSERT_TRUE(processEventsUntil([&] { return guide() != nullptr; }, 30s));
      report("live_home", tv);
      ASSERT_NO_FATAL_FAILURE(showTvCategory(LiveDisplayMode::list));
      report("live_category_list", tv);
      ASSERT_NO_FATAL_FAILURE(showTvCategory(LiveDisplayMode::epg));
      report("live_guide_grid", tv);
    } else {
      ASSERT_TRUE(shows("liveHomeView"));
      report("live_home", tv);
      ASSERT_NO_FATAL_FAILURE(showLiveCategory("liveTabList"));
      report("live_category_list", tv);
      ASSERT_NO_FATAL_FAILURE(showLiveCategory("liveEpgGrid"));
      report("live_guide_grid", tv);
    }

    const QString link = QString::fromStdString("/channel/" + film()->id);
    content()->router()->go(link);
    ASSERT_TRUE(at(link));
    ASSERT_TRUE(shows("detailPlayButton"));
    report("title", tv);

    content()->router()->go("/search");
    ASSERT_TRUE(at("/search"));
    ASSERT_TRUE(shows("searchScreen"));
    auto* search = visible("searchScreen")->property("model").value<SearchScreenModel*>();
    ASSERT_TRUE(search);
    const std::string name = film()->cleanedName;
    const QString word = QString::fromStdString(name.substr(0, name.find(' ')));
    // The TV page's query comes from its own keyboard.
    if (tv) {
      search->setTvQuery(word);
    } else {
      search->edit(word);
    }
    ASSERT_TRUE(shows(tv ? "tv-search-results" : "search-results"));
    ASSERT_TRUE(processEventsUntil([&] { return search->movies()->rowCount() > 0; }, 20s));
    report("search", tv);

    content()->router()->go("/settings");
    ASSERT_TRUE(at("/settings"));
    report("settings", tv);

    ASSERT_NO_FATAL_FAILURE(playAndPause());
    report("player_paused", tv);
    closePlayer();
  }

  std::optional<LocalChannel> film_;
  std::chrono::steady_clock::time_point launchedAt_;
  LoggedLines logged_;
};

TEST_F(IdlePagesBench, Pages) {
  const BenchOptions& options = benchOptions();
  if (options.soakMinutes > 0) GTEST_SKIP();
  ASSERT_NO_FATAL_FAILURE(signUpWithThePanel());
  if (options.desktop) {
    ASSERT_NO_FATAL_FAILURE(visitPages(false));
  }
  if (!options.tv) return;
  quit();
  test::TvModeOverride tv;
  openPreferences();
  launchedAt_ = std::chrono::steady_clock::now();
  launch({1920, 1080});
  ASSERT_NO_FATAL_FAILURE(visitPages(true));
}

TEST_F(IdlePagesBench, HomeSoak) {
  const BenchOptions& options = benchOptions();
  if (options.soakMinutes <= 0) GTEST_SKIP();
  ASSERT_NO_FATAL_FAILURE(signUpWithThePanel());
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(shows("homeShell"));
  // The hero advances by itself all along, as for a user who left.
  pointerAway();
  deleteWhatWasLetGo();
  untilTheStartUpWorkEnds();
  double first = 0;
  double last = 0;
  for (int minute = 1; minute <= options.soakMinutes; ++minute) {
    const RestFigures f = measure(60s);
    if (minute == 1) first = f.rssMiB;
    last = f.rssMiB;
    const bench::MemorySample memory = bench::sampleMemory();
    nlohmann::ordered_json line{{"soak_minute", minute},
                                {"rss_mib", std::round(f.rssMiB * 10) / 10},
                                {"heap_mib", std::round(memory.heapMiB * 10) / 10},
                                {"malloc_in_use_mib", std::round(memory.mallocInUseMiB * 10) / 10},
                                {"frames", f.frames},
                                {"cpu_percent", std::round(f.cpuPercent * 100) / 100},
                                {"cell_builds", f.cellBuilds},
                                {"logged_lines", f.loggedLines}};
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
  }
  nlohmann::ordered_json summary{{"soak_minutes", options.soakMinutes},
                                 {"rss_after_1_min_mib", std::round(first * 10) / 10},
                                 {"rss_at_end_mib", std::round(last * 10) / 10},
                                 {"growth_mib", std::round((last - first) * 10) / 10}};
  std::printf("%s\n", summary.dump().c_str());
  std::fflush(stdout);
}

// Failures and skips on stderr; stdout keeps the JSON lines alone.
class FailuresOnStderr : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.type() == ::testing::TestPartResult::kSkip) return;
    std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                 result.line_number(), result.summary());
  }
};

}  // namespace
}  // namespace ombrix

int main(int argc, char** argv) {
  ombrix::BenchOptions& options = ombrix::benchOptions();
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--soak=", 0) == 0) {
      options.soakMinutes = std::stoi(arg.substr(7));
    } else if (arg == "--only=desktop") {
      options.tv = false;
    } else if (arg == "--only=tv") {
      options.desktop = false;
    } else if (arg == "--explain") {
      options.explain = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  QGuiApplication app(count, rest.data());
  QCoreApplication::setApplicationName(QStringLiteral("ombrix-bench"));
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    std::fprintf(stderr, "idle_pages_bench: run it under Xvfb (frames need a window system)\n");
  ::testing::InitGoogleTest(&count, rest.data());
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new ombrix::FailuresOnStderr);
  return RUN_ALL_TESTS();
}
