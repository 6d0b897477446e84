#pragma once

// The whole application in its real root window (the start-up gate, the
// routed content of Main.qml) against the stand-in backend and a small
// stand-in Xtream panel, as the walk tests drive it: with the preference
// file and database in a temporary folder, keys sent to the window, and the
// mouse where a person would reach for it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include "support/qml_engine.h"

#include <algorithm>
#include <string>

#include "app/app_content.h"
#include "app/home/home_tab_model.h"
#include "app/kit/kit_style.h"
#include "app/kit/live_channel_tiles_model.h"
#include "app/live/live_tab_feed_model.h"
#include "app/live/live_tab_model.h"
#include "app/qml_modules.h"
#include "app/startup_gate.h"
#include "app/startup_sequence.h"
#include "app/sync/boot_sync_gate_model.h"
#include "backend/routes.h"
#include "backend/standin_titles.h"
#include "core/player/mpv_video_item.h"
#include "core/player/player_controls.h"
#include "core/player/player_screen_state.h"
#include "core/player/unified_player.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "core/startup/startup_cache.h"
#include "providers/local_database_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/file_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/quick_scene.h"
#include "support/xtream_panels.h"
#include "xtream_panel.h"

namespace ombrix::test {

class AppWalk : public BackendTest {
 protected:
  AppWalk() = default;
  // A walk over a panel of its own (the demo media, say).
  explicit AppWalk(tools::XtreamPanelOptions options) : panel(std::move(options)) {}

  void SetUp() override {
    BackendTest::SetUp();
    QuickScene::prepare();
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
    SourceShareAccess::instance().reset();
    StartupCache::setProfileId(std::nullopt);
    openPreferences();
  }
  void TearDown() override {
    quit();
    BackendTest::TearDown();
  }

  // The preference file and the keyring as a start of the application finds
  // them.
  void openPreferences() {
    TokenStorage::resetForTesting();
    prefs = FileKeyValueStore::open(dir.path() / "preferences.json");
    TokenStorage::configure({prefs, secure, nullptr});
  }

  // Starts the application: the start-up preparations, then the routed
  // content in the real root window.
  void launch(QSize size = {1280, 800}) {
    gate = std::make_unique<StartupGate>([] { return initializeApp(desktopStartupPreparations()); },
                                         nullptr, QColor(Qt::black), std::nullopt);
    gate->setContentBuilder([this](StartupGate&) -> QObject* {
      AppContentOptions options;
      options.overrides.push_back(appDatabaseIn(dir.path()));
      options.overrides.push_back(standinClientOverride());
      for (const state::ProviderOverride& o : contentOverrides) options.overrides.push_back(o);
      return new AppContent(DateTime::systemNow(), std::nullopt, std::move(options));
    });
    StartupGate::setInstance(gate.get());
    engine = std::make_unique<QmlApplicationEngine>();
    engine->load(ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Main"), QStringLiteral("Main.qml")));
    ASSERT_EQ(engine->rootObjects().size(), 1);
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    ASSERT_TRUE(window);
    window->resize(size);
    window->requestActivate();
    ASSERT_TRUE(processEventsUntil([&] { return window->isExposed(); }));
    gate->start();
    ASSERT_TRUE(processEventsUntil([&] { return !gate->showSplash(); }));
  }

  // Ends the application as closing its window does.
  void quit() {
    if (window) {
      // The routed pages go before the window does, as they do at exit.
      if (QQuickItem* focused = window->activeFocusItem()) focused->setFocus(false);
      window->close();
    }
    window = nullptr;
    engine.reset();
    StartupGate::setInstance(nullptr);
    gate.reset();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    resetProcessState();
    StartupCache::setProfileId(std::nullopt);
  }

  AppContent* content() const { return qobject_cast<AppContent*>(gate->content()); }
  QString location() const { return content()->router()->current().value("location").toString(); }
  // The walks' deadlines are processEventsUntil's own, generous for a loaded
  // machine: a step that holds returns as soon as it holds.
  bool at(const QString& where, std::chrono::milliseconds within = std::chrono::seconds(60)) {
    const bool reached = processEventsUntil([&] { return location() == where; }, within);
    if (!reached) ADD_FAILURE() << "at " << location().toStdString();
    return reached;
  }
  // The first visible item named `name` in the visual tree (popups
  // included: they live under the window's overlay).
  QQuickItem* visible(const QString& name) const {
    return visibleUnder(window->contentItem(), name);
  }
  static QQuickItem* visibleUnder(QQuickItem* item, const QString& name) {
    if (!item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = visibleUnder(child, name)) return found;
    return nullptr;
  }
  static bool inTransition(const QQuickItem* item) {
    for (const QQuickItem* above = item; above; above = above->parentItem()) {
      if (above->filtersChildMouseEvents() && above->property("busy").toBool()) return true;
    }
    return false;
  }
  QString focusedName() const {
    return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
  }
  bool focusOn(const QString& name, std::chrono::milliseconds within = std::chrono::seconds(60)) {
    const bool reached = processEventsUntil([&] { return focusedName() == name; }, within);
    if (!reached) ADD_FAILURE() << "focus on " << focusedName().toStdString();
    return reached;
  }
  // Tab until `name` has the focus (at most 20 steps).
  bool tabTo(const QString& name) {
    for (int i = 0; i < 20 && focusedName() != name; ++i) tap(Qt::Key_Tab);
    return focusOn(name);
  }
  void tap(int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &up);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // The shown player holds the keys: its own focus, or its error view's.
  // Its route comes a turn or two before it; a Back meanwhile is the page's
  // or the player layer's.
  bool playerHasKeys() const {
    QQuickItem* entry = visible("persistentPlayerEntry");
    QQuickItem* focused = window->activeFocusItem();
    return entry && focused && entry->isAncestorOf(focused);
  }
  // Back, each while the player holds the keys, until the player is gone:
  // the controls (which a live start, a zap or a stream that does not play
  // bring up and keep) go first, then the player.
  void closePlayer() {
    bool closeSent = false;
    ASSERT_TRUE(processEventsUntil([&] {
      if (location() != "/player") return true;
      if (!playerHasKeys()) return false;
      QQuickItem* root = visible("playerRootFocus");
      auto* controls = root && root->parentItem()
                           ? root->parentItem()->property("controls").value<PlayerControls*>()
                           : nullptr;
      if (controls && controls->visible()) {
        tap(Qt::Key_Escape);
      } else if (!closeSent) {
        tap(Qt::Key_Escape);
        closeSent = true;
      }
      return location() != "/player";
    })) << "close sent "
        << closeSent << ", focus " << focusedName().toStdString();
  }
  // Draws a frame (layouts placed).
  void frame() { drawFrame(window); }
  void type(const QString& text) {
    for (const QChar c : text) {
      const int key = c.toUpper().unicode();
      QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(window, &down);
      QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(window, &up);
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // A click at the middle of `item` as a person makes it: on what is drawn
  // (a frame places pending layouts first), once no stack view above it is
  // in a transition (one takes no clicks while its pages move).
  void click(QQuickItem* item) {
    QPointer<QQuickItem> target(item);
    (void)processEventsUntil([&] { return !target || !inTransition(target); },
                             std::chrono::seconds(5));
    if (!target) return;
    frame();
    if (!target) return;
    const QPoint point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // A new user's way in: the disclaimer, sign-up with `email`, onboarding
  // with `xtream` as the first source (its own user and password), and the
  // first profile, "Ada"; ends on home with the shell shown.
  void signUpAndOnboard(const std::string& email, const tools::XtreamPanel& xtream) {
    using namespace std::chrono_literals;
    // The disclaimer opens with its one action focused; Space accepts.
    ASSERT_TRUE(focusOn("disclaimerAccept"));
    tap(Qt::Key_Space);
    ASSERT_TRUE(at("/login?mode=signup"));

    // Sign-up: the e-mail, Enter, the password, Enter.
    ASSERT_TRUE(focusOn("login-email-field-input"));
    type(QString::fromStdString(email));
    tap(Qt::Key_Return);
    ASSERT_TRUE(focusOn("login-password-field-input"));
    type("correct horse battery");
    tap(Qt::Key_Return);
    ASSERT_TRUE(at("/onboarding"));

    // Onboarding, page 1: the new source's form, Xtream Codes chosen; the
    // panel's address, user and password.
    ASSERT_TRUE(
        processEventsUntil([&] { return visible("wizardOnboardingSourceForm") != nullptr; }, 20s))
        << location().toStdString() << ", focus on " << focusedName().toStdString();
    ASSERT_TRUE(visible("serverUrlField"));
    click(visible("serverUrlField"));
    ASSERT_TRUE(focusOn("serverUrlField-input"));
    type(QString::fromStdString(xtream.baseUrl()));
    ASSERT_TRUE(tabTo("usernameField-input"));
    type(QString::fromStdString(xtream.options().username));
    ASSERT_TRUE(tabTo("passwordField-input"));
    type(QString::fromStdString(xtream.options().password));
    ASSERT_TRUE(tabTo("onboarding-continue"));
    tap(Qt::Key_Return);

    // Page 2: the first profile's name (on the desktop it takes no focus by
    // itself); Enter creates it.
    ASSERT_TRUE(
        processEventsUntil([&] { return visible("onboardingProfileName") != nullptr; }, 30s))
        << location().toStdString();
    click(visible("onboardingProfileName"));
    ASSERT_TRUE(focusOn("onboardingProfileName-input"));
    type("Ada");
    tap(Qt::Key_Return);
    ASSERT_TRUE(at("/home", 30s));
    ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; }, 20s))
        << homeShown();
  }

  // The backend's title table knows the panel's films and series, as the
  // demo backend's does: the sync resolves their TMDB ids, and the
  // backend's title answers (popular, recommendations, a title's page) name
  // the profile's own.
  void knowThePanelsTitles() {
    const tools::XtreamPanelOptions& o = panel.options();
    standin::fillTitleTable(
        backend->db(),
        {.panels = {{o.seed, o.liveCount, o.movieCount, o.seriesCount, o.categoryCount}}});
  }

  // Waits until the start-up sync no longer covers the shell: until then the
  // shell takes no focus, so keys reach no page.
  bool uncovered(std::chrono::milliseconds within = std::chrono::seconds(30)) {
    const bool reached =
        processEventsUntil([&] { return !content()->bootSyncGate()->covered(); }, within);
    if (!reached) ADD_FAILURE() << "the start-up sync still covers the shell";
    return reached;
  }

  // The first row of the local catalogue `wanted` accepts, once the first
  // import has written one; none after 30 s.
  std::optional<LocalChannel> firstLocal(const std::function<bool(const LocalChannel&)>& wanted) {
    std::optional<LocalChannel> found;
    (void)processEventsUntil(
        [&] {
          auto db = content()->container().read(appDatabaseProvider);
          for (LocalChannel& row : await(db->localChannels().select())) {
            if (!wanted(row)) continue;
            found = std::move(row);
            return true;
          }
          return false;
        },
        std::chrono::seconds(30));
    return found;
  }

  // The home tab's model while it shows.
  HomeTabModel* homeTab() const {
    QQuickItem* view = visible("homeTab");
    return view ? view->property("model").value<HomeTabModel*>() : nullptr;
  }
  // The section of the home feed shows its row of cards.
  bool homeRowShows(const std::string& section) const {
    HomeTabModel* tab = homeTab();
    HomeSectionModel* model = tab ? tab->sectionModel(section) : nullptr;
    return model && model->view() == HomeSectionModel::View::row && model->row() &&
           model->row()->cards()->count() > 0;
  }
  // What the feed shows, for a failure's message.
  std::string homeState() const {
    HomeTabModel* tab = homeTab();
    if (!tab) return "no home tab";
    std::string out = "state " + std::to_string(static_cast<int>(tab->state())) + ", hero " +
                      std::to_string(static_cast<int>(tab->hero()->view())) + ":";
    for (const HomeFeedEntry& e : tab->plan().entries) {
      HomeSectionModel* m = tab->sectionModel(e.key);
      out += " " + e.key + (m ? "=" + std::to_string(static_cast<int>(m->view())) : "");
    }
    return out;
  }
  // Card `card` (an object name, "contentCard-0") of the home section
  // `section` once it lies whole in the window; until then each call scrolls
  // the feed towards it (half a page down while the feed has not made the
  // section yet) and answers null. The feed makes and places its rows as it
  // scrolls: find the card again before each click.
  QQuickItem* homeCardInView(const QString& section, const QString& card) {
    QQuickItem* feed = visible("homeFeed");
    if (!feed) return nullptr;
    QQuickItem* row = visible("homeSection-" + section);
    QQuickItem* found = row ? visibleUnder(row, card) : nullptr;
    qreal by = feed->height() / 2;
    if (found) {
      const qreal top = found->mapToScene(QPointF(0, 0)).y();
      if (top >= 0 && top + found->height() <= window->height()) return found;
      by = top + found->height() / 2 - window->height() / 2.0;
    }
    const qreal origin = feed->property("originY").toReal();
    const qreal end = origin + feed->property("contentHeight").toReal() - feed->height();
    const qreal y = feed->property("contentY").toReal() + by;
    feed->setProperty("contentY", std::clamp(y, origin, std::max(origin, end)));
    frame();
    return nullptr;
  }

  // The stand-in backend's history record of `channelId` (the title the
  // application wrote it for) of the only profile; null when there is none.
  nlohmann::json historyRecord(const std::string& channelId) {
    const auto profiles = backend->db().query("SELECT id, user_id FROM profiles", {});
    if (profiles.size() != 1) return nullptr;
    return standin::standinHistoryRecord(*backend, profiles[0][1].text, profiles[0][0].text,
                                         channelId);
  }

  // The player's screen while the player shows.
  PlayerScreenState* shownPlayer() const {
    QQuickItem* root = visible("playerRootFocus");
    if (!root || !root->parentItem()) return nullptr;
    return root->parentItem()->property("screen").value<PlayerScreenState*>();
  }
  // Waits until the shown player's engine plays an address holding `path`
  // and its video view draws a frame more (with a display that has OpenGL).
  bool framesDrawnOf(const std::string& path,
                     std::chrono::milliseconds within = std::chrono::seconds(20)) {
    std::optional<int> before;
    std::string playing;
    MpvVideoItem* video = nullptr;
    const bool drawn = processEventsUntil(
        [&] {
          if (!before) {
            PlayerScreenState* screen = shownPlayer();
            if (!screen || !screen->player()) return false;
            playing = await(screen->player()->getProperty("path")).value_or("");
            if (playing.find(path) == std::string::npos) return false;
            video = qobject_cast<MpvVideoItem*>(
                visibleUnder(visible("playerRootFocus")->parentItem(), "playerVideo"));
            if (!video) return false;
            before = video->framesRendered();
          }
          return video->framesRendered() > *before;
        },
        within);
    if (!drawn)
      ADD_FAILURE() << "playing \"" << playing << "\", frames "
                    << (video ? video->framesRendered() : -1) << ", at "
                    << location().toStdString();
    return drawn;
  }

  // The id of the live channel the shown player plays now (empty when none).
  std::string playingChannel() const {
    PlayerScreenState* screen = shownPlayer();
    if (!screen) return {};
    const auto& channels = screen->liveChannels();
    return screen->liveChannelIndex() < channels.size() ? channels[screen->liveChannelIndex()].id
                                                        : std::string();
  }
  // Waits until the shown player plays the live channel `channelId` from
  // the address it resolved for it, and its video view draws a frame more.
  bool liveFramesDrawnOf(const std::string& channelId,
                         std::chrono::milliseconds within = std::chrono::seconds(60)) {
    std::string url;
    const bool resolved = processEventsUntil(
        [&] {
          PlayerScreenState* screen = shownPlayer();
          if (!screen || playingChannel() != channelId || !screen->resolvedLiveUrl()) return false;
          url = *screen->resolvedLiveUrl();
          return true;
        },
        within);
    if (!resolved) {
      ADD_FAILURE() << "playing \"" << playingChannel() << "\", not " << channelId << ", at "
                    << location().toStdString() << ", focus " << focusedName().toStdString();
      return false;
    }
    return framesDrawnOf(url, within);
  }

  // The Live tab's model while the tab shows.
  LiveTabModel* liveTab() const {
    QQuickItem* view = visible("liveTabView");
    return view ? view->property("model").value<LiveTabModel*>() : nullptr;
  }
  // The channel list of the Live tab's feed of `entryId`, and its model.
  QQuickItem* liveFeedList(const QString& entryId) const {
    QQuickItem* feed = visible("liveTabFeed-" + entryId);
    return feed ? visibleUnder(feed, "liveTabList") : nullptr;
  }
  LiveTabFeedModel* liveFeedModel(const QString& entryId) const {
    QQuickItem* feed = visible("liveTabFeed-" + entryId);
    return feed ? feed->property("feed").value<LiveTabFeedModel*>() : nullptr;
  }
  // The first tile of that feed, once it shows tiles.
  QQuickItem* firstLiveTile(const QString& entryId) const {
    QQuickItem* list = liveFeedList(entryId);
    if (!list || list->property("count").toInt() == 0) return nullptr;
    QQuickItem* tile = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, 0));
    return tile;
  }

  // Where the application is and which of home's states shows (a failure's
  // explanation).
  std::string homeShown() const {
    std::string shown;
    for (const char* part : {"homeSkeleton", "homeLoading", "homeError", "homeNoSource"}) {
      if (visible(part)) shown += std::string(" ") + part;
    }
    return location().toStdString() + ", shown:" + shown;
  }

  // Cells a walk replaces in the application it launches (a clock, say).
  std::vector<state::ProviderOverride> contentOverrides;
  TempDir dir;
  std::shared_ptr<InMemorySecureStorage> secure = std::make_shared<InMemorySecureStorage>();
  tools::XtreamPanel panel{tinyPanel()};
  std::unique_ptr<StartupGate> gate;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
};

}  // namespace ombrix::test
