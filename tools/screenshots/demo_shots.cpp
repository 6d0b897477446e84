// The demo's pages: the application as `scripts/run` starts it, in its real
// window over the stand-ins, page by page, language by language.
#include "demo_shots.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/app_content.h"
#include "app/kit/kit_style.h"
#include "app/live/live_tab_model.h"
#include "app/qml_modules.h"
#include "app/routes/app_router.h"
#include "app/shell/main_shell_model.h"
#include "app/startup_gate.h"
#include "app/startup_sequence.h"
#include "app/sync/boot_sync_gate_model.h"
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "base/async/async.h"
#include "core/api/api_config.h"
#include "core/api/api_health.h"
#include "core/api/auth_state.h"
#include "core/api/mutation_queue.h"
#include "core/api/token_refresh.h"
#include "core/home/showcase_posters.h"
#include "core/preferences/token_storage.h"
#include "core/profiles/avatar_values.h"
#include "core/startup/startup_cache.h"
#include "providers/app_locale_cells.h"
#include "providers/browse_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/favorites_cells.h"
#include "providers/popular_cells.h"
#include "runtime/http/http_client.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/file_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/route_extra.h"
#include "runtime/router/router.h"
#include "shot_waits.h"
#include "support/app_database_override.h"
#include "xtream_panel.h"

namespace ombrix {

namespace {

using namespace std::chrono_literals;

// One turn of the event loop. What the views handed to deleteLater (the
// Live tab of an earlier visit, a page popped) goes too: a loop run from
// outside any exec() never carries such deletes out, and the views left
// would be drawn under the new ones.
void turn() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // A null receiver means the deferred deletes of all objects, not those of a single one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until `done` holds or `within` passed.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds within) {
  QElapsedTimer timer;
  timer.start();
  // The condition comes before the clock, so a condition that already holds returns true without
  // running any event, and one met during the last turn still counts. The limit is checked only
  // between turns: a `done` that itself waits can run past it.
  while (!done()) {
    if (timer.elapsed() > within.count()) return false;
    turn();
  }
  return true;
}

// A result of a task, the events running meanwhile.
template <typename T>
T awaited(QCoro::Task<T>&& task) {
  // The outcome is kept in these locals, which the coroutine below fills through references while
  // this function stays on the stack and runs the event loop.
  std::optional<T> value;
  std::exception_ptr failure;
  bool finished = false;
  // The task and the references are passed as parameters and not captured. The lambda is a
  // temporary and its captures would be gone when the coroutine resumes, whereas parameters live
  // in the coroutine's own frame.
  detach(
      [](QCoro::Task<T> t, std::optional<T>& v, std::exception_ptr& f,
         bool& done) -> QCoro::Task<void> {
        try {
          v = co_await std::move(t);
        } catch (...) {
          // The exception is kept here so that it is thrown again to the caller of awaited() and
          // not lost in the detached coroutine.
          f = std::current_exception();
        }
        done = true;
      }(std::move(task), value, failure, finished),
      "screenshots");
  // This is a nested event loop: timers, replies and views go on working during the wait, so state
  // read before the call may have changed after it.
  runUntil([&] { return finished; }, 60s);
  if (failure) std::rethrow_exception(failure);
  // Neither a value nor a failure means that the sixty seconds ran out.
  if (!value) throw std::runtime_error("the task did not finish");
  return std::move(*value);
}

// awaited() keeps its result in an optional, which cannot hold void, so the task is wrapped in one
// that returns true.
void awaitedVoid(QCoro::Task<void>&& task) {
  awaited([](QCoro::Task<void> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  }(std::move(task)));
}

// The first shown item named `name` under `item` (popups included).
QQuickItem* shown(QQuickItem* item, const QString& name) {
  // An item in Qt Quick counts as visible only if its parents are, so a hidden item rules out its
  // whole subtree. The search goes depth first, a parent before its children.
  if (!item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = shown(child, name)) return found;
  return nullptr;
}

// The demo account with one profile and the demo panel as its source, the
// application started over them; `tv` as `--tv` starts it.
class DemoStage {
 public:
  // Only notes the mode. The work is done in start(), which can report a failure; the destructor
  // copes with a stage that stopped half way.
  explicit DemoStage(bool tv) : tv_(tv) {}
  DemoStage(const DemoStage&) = delete;
  DemoStage& operator=(const DemoStage&) = delete;
  // Takes the application down from the outside in: window, engine, gate, then the process-wide
  // settings. The backend, the panel and the directory are members and go after this body, so the
  // servers are still there while the views and the content are being removed.
  ~DemoStage() {
    if (window_) window_->close();
    // The engine owns the window, so the pointer is dropped before the engine is destroyed.
    window_ = nullptr;
    for (int i = 0; i < 5; ++i) turn();
    engine_.reset();
    // The global pointer is cleared before the gate goes, so that nothing can reach a destroyed
    // one through it.
    StartupGate::setInstance(nullptr);
    gate_.reset();
    // Lets deletes posted by the gate and its content run before the state they may still use is
    // reset below.
    for (int i = 0; i < 5; ++i) turn();
    PlatformUtils::setTVOverride(std::nullopt);
    ApiConfig::setBaseUrl("");
    ApiConfig::setWebHost("");
    // The process-wide parts of the backend client, as a new start finds
    // them (the next stage signs in afresh).
    MutationReplayService::resetForTesting();
    MutationQueue::resetForTesting();
    ApiHealthTracker::resetForTesting();
    AuthSession::resetForTesting();
    HealthService::resetForTesting();
    AuthSessionHooks::instance() = {};
    // The cached answers about tokens and profile are cleared as well, or the next start would
    // take itself for signed in before its own account exists.
    StartupCache::setHasTokens(false);
    StartupCache::setProfileId(std::nullopt);
    TokenStorage::resetForTesting();
  }

  // Everything up to Home with its first import done; false (with a line
  // on stderr) when a step fails.
  bool start() {
    standin::BackendOptions options;
    options.passwordIterations = 1000;
    options.titles.panels.push_back(tools::kDemoPanelSizes);
    options.titles.unsourcedMovies = 300;
    options.titles.unsourcedSeries = 120;
    backend_ = std::make_unique<standin::StandinBackend>(std::move(options));
    backend_->start();
    const std::string api = backend_->baseUrl();
    const std::string origin = api.substr(0, api.size() - 4);
    ApiConfig::setBaseUrl(api);
    ApiConfig::setWebHost(origin.substr(7));
    // Posters and avatars are asked of the same origin as the API.
    TmdbImageService::setBaseUrl(origin);
    setDiceBearBaseUrl(origin);
    tools::XtreamPanelOptions panelOptions = tools::XtreamPanelOptions::demo();
    // The demo's posters, backdrops and logos, made once and kept between
    // runs, as the run command's panel keeps its own.
    panelOptions.artworkDir =
        std::filesystem::path(
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString()) /
        "ombrix-screenshots" / "artwork";
    panel_ = std::make_unique<tools::XtreamPanel>(std::move(panelOptions));

    TokenStorage::resetForTesting();
    // Preferences go into the stage's temporary directory and tokens stay in memory, so the stage
    // keeps both apart from those of a real installation and loses them when it ends.
    TokenStorage::configure(
        {FileKeyValueStore::open(dir_.filePath("preferences.json").toStdString()),
         std::make_shared<InMemorySecureStorage>(), nullptr});
    const std::string email = "demo@ombrix.local";
    const std::string password = "ombrix-demo";
    standin::seedAccount(*backend_, email, password);
    // Signs in with a plain client before the application exists. The tokens it gets are saved
    // below, so the application starts as one that is already signed in.
    http::HttpClient raw({api});
    const nlohmann::json signedIn =
        awaited(raw.post("/auth/login", nlohmann::json{{"email", email}, {"password", password}}))
            .json();
    const std::string userId = signedIn["user"]["id"].get<std::string>();
    awaitedVoid(TokenStorage::saveTokens(signedIn["tokens"]["access_token"],
                                         signedIn["tokens"]["refresh_token"]));
    // The profile and the source are written straight into the backend's database under the
    // signed-in user's id, with no page of the application involved.
    const std::string profileId =
        standin::insertProfile(backend_->db(), userId, {{"name", "Ana"}}, 1000);
    standin::insertSource(backend_->db(), userId,
                          {{"name", "Demo panel"},
                           {"xtream_host", panel_->baseUrl()},
                           {"xtream_username", "demo"},
                           {"xtream_password", "demo"}});
    // With a default profile and the accepted disclaimer stored, the start can go through to Home,
    // which the wait below expects, without anyone having to choose or confirm something.
    awaitedVoid(TokenStorage::saveDefaultProfile(profileId));
    awaitedVoid(TokenStorage::setPref(kDisclaimerAcceptedKey, "true"));

    PlatformUtils::setTVOverride(tv_);
    // Keeps pictures from being taken in the middle of an animation.
    KitStyle::instance().setReducedMotion(true);
    gate_ =
        std::make_unique<StartupGate>([] { return initializeApp(desktopStartupPreparations()); },
                                      nullptr, QColor(Qt::black), std::nullopt);
    // The path is copied into the builder, which runs later, when the gate makes its content. The
    // database then lies in the temporary directory and goes with it.
    const std::filesystem::path data = dir_.path().toStdString();
    gate_->setContentBuilder([data](StartupGate&) -> QObject* {
      AppContentOptions content;
      content.overrides.push_back(test::appDatabaseIn(data));
      return new AppContent(DateTime::systemNow(), std::nullopt, std::move(content));
    });
    // Set before Main.qml is loaded, so that whatever asks for the gate during loading finds this
    // one.
    StartupGate::setInstance(gate_.get());
    engine_ = std::make_unique<QQmlApplicationEngine>();
    registerQmlModules();
    prepareQmlEngine(*engine_);
    engine_->load(moduleQmlUrl(QStringLiteral("Ombrix.Main"), QStringLiteral("Main.qml")));
    // load() returns nothing; a page that could not be made shows only as a missing root object.
    if (engine_->rootObjects().size() != 1) return fail("the window was not made");
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    if (!window_) return fail("the root object is no window");
    window_->resize(tv_ ? QSize(1920, 1080) : QSize(1280, 800));
    window_->show();
    // Qt Quick draws only once the window is exposed. The gate is started after that, so its whole
    // sequence runs in a window that is on screen.
    if (!runUntil([&] { return window_->isExposed(); }, 10s)) return fail("no window shown");
    gate_->start();
    if (!runUntil([&] { return !gate_->showSplash(); }, 30s)) return fail("the splash stayed");
    // The order matters: location() is empty while there is no content, so content() is not
    // followed until it exists. The long limit is for the first import, which covers Home until it
    // is done.
    if (!runUntil([&] { return location() == "/home" && !content()->bootSyncGate()->covered(); },
                  120s))
      return fail("home with its first import was not reached (at " + location() + ")");
    // The lists come first because they also fill in the ids that the page list needs. If they
    // fail, the popular titles are not waited for.
    return seedLists() && popularArrived();
  }

  // Null until the gate has built its content, and also if that content is of another type.
  AppContent* content() const { return qobject_cast<AppContent*>(gate_->content()); }
  std::string location() const {
    return content() ? content()->appRouter().router().state().location : std::string();
  }
  QQuickWindow* window() const { return window_; }
  QQuickItem* visible(const QString& name) const { return shown(window_->contentItem(), name); }

  // The interface language, as the appearance settings choose it.
  bool setLanguage(const AppLocale& locale) {
    // Waiting for the setter is not enough: the texts change when AppLocalizations takes up the
    // new locale, so that is waited for separately. Returns false if it has not happened within
    // ten seconds.
    awaitedVoid(content()->container().read(appLocaleProvider.notifier()).setLocale(locale));
    return runUntil(
        [&] { return AppLocalizations::instance().localeName().toStdString() == locale.name(); },
        10s);
  }
  void resize(QSize size) {
    window_->resize(size);
    settle();
  }
  // Back to the shell, then the shell's tab `item` ("home", "movies"…).
  bool showTab(const QString& item) {
    // The shell is looked up among the visible items, so pages lying over it have to be popped
    // first.
    toShell();
    // "homeShell" is the loader; the shell itself is its `item`, and the tabs are chosen through
    // the shell's `model`. If one of the three is missing the result is false and nothing is
    // selected.
    QQuickItem* loader = visible(QStringLiteral("homeShell"));
    QQuickItem* shell = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    auto* model = shell ? shell->property("model").value<MainShellModel*>() : nullptr;
    if (!model) return false;
    model->select(item);
    return true;
  }
  // Back to the shell, then `location` on top of it.
  void push(const std::string& location, const std::any& extra = {}) {
    // The stack was emptied down to the shell just before, so pages opened one after another do
    // not pile up.
    toShell();
    content()->appRouter().router().push(location, extra);
  }
  LiveTabModel* liveTab() const {
    // Null when the Live tab is not the one on screen, so callers have to check.
    QQuickItem* view = visible(QStringLiteral("liveTabView"));
    return view ? view->property("model").value<LiveTabModel*>() : nullptr;
  }
  // Lets the page's rows arrive and its pictures decode.
  void settle() {
    // There is no single signal for a finished page, so a fixed 1.2 seconds of events go by before
    // the wait for the pictures that have been requested by then.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1200) turn();
    waitForImages(window_->contentItem());
  }

  // Filled in by seedLists() and empty before that. The openers in demoPages() build their routes
  // from these ids.
  std::string filmId;
  std::string seriesId;
  std::string listId;

 private:
  // Returns false in all cases, so that a step can report and leave in one statement.
  bool fail(const std::string& why) {
    std::fprintf(stderr, "demo pages%s: %s\n", tv_ ? " (tv)" : "", why.c_str());
    return false;
  }
  void toShell() {
    Router& router = content()->appRouter().router();
    while (router.canPop()) router.pop();
    // A few turns let the popped pages be deleted before the next one opens.
    for (int i = 0; i < 5; ++i) turn();
  }
  // A list of two films and a favourite, as a first evening leaves them;
  // the films are the profile's latest, once TMDB has named them (a list
  // keeps a title by its TMDB id).
  bool seedLists() {
    auto& cells = content()->container();
    std::vector<ChannelRef> films;
    std::vector<ChannelRef> series;
    runUntil(
        [&] {
          // Without the invalidation the cells would hand back their first answer again and the
          // TMDB ids would not be seen arriving.
          cells.invalidate(recentlyAddedRailProvider("movie"));
          cells.invalidate(recentlyAddedRailProvider("series"));
          // Each round waits for both rails in turn, inside the condition of the outer wait. The
          // sixty seconds are therefore checked only between rounds.
          films = awaited(cells.read(recentlyAddedRailProvider("movie").future()));
          series = awaited(cells.read(recentlyAddedRailProvider("series").future()));
          return films.size() >= 2 && films[0]->tmdbId && films[1]->tmdbId && !series.empty();
        },
        60s);
    // Guards the indexing below, which needs two films and one series, in case the wait ran out.
    if (films.size() < 2 || series.empty()) return fail("no recent titles of the profile");
    filmId = films[0]->id;
    seriesId = series[0]->id;
    auto actions = cells.read(customListActionsProvider);
    // The list's id is assigned on creation, and adding items needs it, so the result is awaited
    // before the films go in.
    listId = awaited(actions->create("Friday night", std::nullopt, "movie")).id;
    awaitedVoid(actions->addItemForChannel(listId, *films[0]));
    awaitedVoid(actions->addItemForChannel(listId, *films[1]));
    // The first film is in the list and is also the favourite, which gives the favourites page for
    // movies something to show.
    awaited(favoriteIdsNotifier(cells)->toggleChannel(*films[0]));
    return true;
  }

  // The backend's popular films and series (which the hero shows), once the
  // TMDB matching that follows the first import has named the panel's own.
  bool popularArrived() {
    auto& cells = content()->container();
    const auto arrived = [&](const state::FutureProvider<PopularTitles>& list) {
      const auto titles = cells.read(list);
      return titles.valueOrNull() && !titles.valueOrNull()->standIn &&
             !titles.valueOrNull()->items.empty() && !titles.isLoading();
    };
    // Reading the cells in every round also starts their loading if nobody has. Both lists must
    // have arrived in the same round.
    if (runUntil([&] { return arrived(popularMoviesProvider) && arrived(popularSeriesProvider); },
                 60s))
      return true;
    return fail("the popular titles did not arrive");
  }

  bool tv_;
  // Declared before the servers and the application parts, so it is destroyed after them, when the
  // preferences and the database in it are no longer in use.
  QTemporaryDir dir_;
  std::unique_ptr<standin::StandinBackend> backend_;
  std::unique_ptr<tools::XtreamPanel> panel_;
  std::unique_ptr<StartupGate> gate_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  // Not owned: the window belongs to the engine and is valid only while engine_ is.
  QQuickWindow* window_ = nullptr;
};

// One page: how to open it from the shell, and the item that shows once it
// is there.
struct DemoPage {
  // Goes into the picture's file name, so it must be unique among the pages or one picture would
  // overwrite another.
  const char* name;
  std::function<void(DemoStage&)> open;
  // Null where no named item is waited for; such a page only gets the time that settle() gives it.
  const char* shownItem;
  // Leaves the page out on TV and also in the narrow desktop window.
  bool desktopOnly = false;
};

// The openers are given the stage when they run, not when the list is made. Ids and translated
// texts are thus read at the moment a page opens, in the language then chosen.
std::vector<DemoPage> demoPages() {
  const auto tab = [](const char* item) {
    // Capturing the pointer is enough, as the tab names are string literals; the routes in `page`
    // are captured as strings of their own.
    return [item](DemoStage& s) { s.showTab(QString::fromLatin1(item)); };
  };
  const auto page = [](const std::string& location) {
    return [location](DemoStage& s) { s.push(location); };
  };
  return {
      {"home", tab("home"), "homeTab"},
      {"movies", tab("movies"), "moviesTab"},
      {"series", tab("series"), "seriesTab"},
      {"live", tab("live"), "liveTabView"},
      {"replay",
       [](DemoStage& s) {
         s.showTab(QStringLiteral("live"));
         // The switch between the live modes may show up later than the tab. The tab is checked
         // once more afterwards, since the wait can also end without it.
         runUntil([&] { return s.liveTab() && s.liveTab()->switchShown(); }, 10s);
         if (s.liveTab()) s.liveTab()->setLiveMode(LiveTabModel::LiveMode::replay);
       },
       "liveTabView", true},
      {"film", [](DemoStage& s) { s.push("/channel/" + s.filmId); }, "detailHeader"},
      {"series-page", [](DemoStage& s) { s.push("/channel/" + s.seriesId); }, "detailHeader"},
      {"search", page("/search"), nullptr},
      {"lists", page("/lists"), "customListsScreen"},
      {"list", [](DemoStage& s) { s.push("/lists/" + s.listId); }, "customListDetailScreen"},
      {"favorites",
       [](DemoStage& s) {
         // The route carries its title as text, so it is taken from the current translation here.
         s.push(
             "/favorites",
             RouteExtraMap{{"title", AppLocalizations::instance().favoriteMovies().toStdString()},
                           {"kind", std::string("movie")}});
       },
       "favoritesPageScreen"},
      {"calendar", page("/series-calendar"), nullptr},
      {"downloads", page("/downloads"), nullptr},
      {"recordings", page("/settings/recordings"), nullptr},
      {"settings", page("/settings"), nullptr},
      {"settings-display", page("/settings/display"), "appLanguageRow"},
      {"settings-sources", page("/settings/sources"), nullptr},
      {"settings-playback", page("/settings/playback"), nullptr},
      {"profiles", page("/profiles?manual=1"), "profileSelectionScreen"},
  };
}

// Starts one application and takes all its pictures from it. `only` is matched as a plain part of
// the picture's name; empty means all. Pages that do not match are not opened.
bool shootStage(bool tv, const QString& out, const QString& only) {
  DemoStage stage(tv);
  if (!stage.start()) return false;
  struct Size {
    int width, height;
  };
  const std::vector<Size> sizes =
      tv ? std::vector<Size>{{1920, 1080}} : std::vector<Size>{{1280, 800}, {500, 900}};
  bool ok = true;
  // The language is the outer loop, so it changes three times in a stage and not for each page.
  // With 19 pages, one of them for the wide desktop only, that makes 111 desktop pictures and 54
  // for TV when nothing is filtered.
  for (const AppLocale& language :
       {AppLocale{"en", ""}, AppLocale{"de", ""}, AppLocale{"ar", ""}}) {
    if (!stage.setLanguage(language)) {
      std::fprintf(stderr, "demo pages: %s was not chosen\n", language.name().c_str());
      ok = false;
      // A language that was not taken up is left out, as its pictures would show the wrong texts
      // under its name. The others are still tried.
      continue;
    }
    for (const Size size : sizes) {
      stage.resize(QSize(size.width, size.height));
      for (const DemoPage& page : demoPages()) {
        // Of the sizes above, the limit of 600 leaves out the 500 wide one.
        if (page.desktopOnly && (tv || size.width < 600)) continue;
        // The three texts are put in by one call, so a percent sign within one of them is not
        // taken for a marker.
        const QString name =
            QStringLiteral("demo-%1%2-%3-%4x%5")
                .arg(tv ? "tv-" : "", page.name, QString::fromStdString(language.name()))
                .arg(size.width)
                .arg(size.height);
        if (!only.isEmpty() && !name.contains(only)) continue;
        page.open(stage);
        if (page.shownItem &&
            !runUntil([&] { return stage.visible(QString::fromLatin1(page.shownItem)); }, 20s)) {
          std::fprintf(stderr, "demo pages: %s did not show %s (at %s)\n", qPrintable(name),
                       page.shownItem, stage.location().c_str());
          // A page that did not show makes the run fail but is still photographed, so the picture
          // tells what was there instead.
          ok = false;
        }
        stage.settle();
        const QString png = out + "/" + name + ".png";
        // grabWindow() draws the window and reads the picture back. save() returns false if the
        // file cannot be written, for instance when the output directory does not exist.
        const bool saved = stage.window()->grabWindow().save(png);
        std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                     qPrintable(png));
        ok &= saved;
      }
    }
  }
  // The loop ends in Arabic, so the language is set back while the container that holds the
  // setting still exists.
  awaitedVoid(stage.content()
                  ->container()
                  .read(appLocaleProvider.notifier())
                  .setLocale(AppLocale{"en", ""}));
  return ok;
}

}  // namespace

bool shootDemoPages(const QString& out, const QString& only) {
  // The first stage is destroyed on return, before the second begins; they cannot overlap, because
  // both set the same process-wide addresses and token storage. The TV stage runs even if the
  // desktop one failed.
  bool ok = shootStage(false, out, only);
  ok &= shootStage(true, out, only);
  // The translations outlive the stages. This also covers a stage that left early and did not get
  // to its own reset.
  AppLocalizations::instance().setLocale({"en", ""});
  return ok;
}

}  // namespace ombrix
