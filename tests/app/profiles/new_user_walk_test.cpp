// The application as a new user meets it, in its real window against the
// stand-in backend and the stand-in Xtream panel: the disclaimer, sign-up,
// onboarding with the panel as a new Xtream source, the first profile and
// home; then a restart (the same preference file and database) enters the
// default profile and opens home again. Driven with keys, and the mouse
// where a person would reach for it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/app_content.h"
#include "app/kit/kit_style.h"
#include "app/startup_gate.h"
#include "app/startup_sequence.h"
#include "core/platform/file_key_value_store.h"
#include "core/platform/in_memory_secure_storage.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "core/startup/startup_cache.h"
#include "l10n/app_localizations.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/quick_scene.h"
#include "support/xtream_panels.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

class NewUserWalk : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    test::QuickScene::prepare();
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
  void launch() {
    gate = std::make_unique<StartupGate>([] { return initializeApp(desktopStartupPreparations()); },
                                         nullptr, QColor(Qt::black), std::nullopt);
    gate->setContentBuilder([this](StartupGate&) -> QObject* {
      AppContentOptions options;
      options.overrides.push_back(test::appDatabaseIn(dir.path()));
      options.overrides.push_back(standinClientOverride());
      return new AppContent(DateTime::systemNow(), std::nullopt, std::move(options));
    });
    StartupGate::setInstance(gate.get());
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->load(QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/Main.qml")));
    ASSERT_EQ(engine->rootObjects().size(), 1);
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    window->requestActivate();
    ASSERT_TRUE(processEventsUntil([&] { return window->isExposed(); }));
    gate->start();
    ASSERT_TRUE(processEventsUntil([&] { return !gate->showSplash(); }, 20s));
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
  bool at(const QString& where, std::chrono::milliseconds within = 20s) {
    const bool reached = processEventsUntil([&] { return location() == where; }, within);
    if (!reached) ADD_FAILURE() << "at " << location().toStdString();
    return reached;
  }
  // The first visible item named `name` in the visual tree.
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
  QString focusedName() const {
    return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
  }
  bool focusOn(const QString& name, std::chrono::milliseconds within = 10s) {
    const bool reached = processEventsUntil([&] { return focusedName() == name; }, within);
    if (!reached) ADD_FAILURE() << "focus on " << focusedName().toStdString();
    return reached;
  }
  // Tab until `name` has the focus (at most 20 steps).
  bool tabTo(const QString& name) {
    for (int i = 0; i < 20 && focusedName() != name; ++i) tap(Qt::Key_Tab);
    return focusOn(name, 2s);
  }
  void tap(int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &up);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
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
  void click(QQuickItem* item) {
    const QPoint point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  test::TempDir dir;
  std::shared_ptr<InMemorySecureStorage> secure = std::make_shared<InMemorySecureStorage>();
  tools::XtreamPanel panel{test::tinyPanel()};
  std::unique_ptr<StartupGate> gate;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
};

TEST_F(NewUserWalk, SignUpOnboardWithAPanelReachHomeAndComeBackAfterARestart) {
  launch();
  // The disclaimer opens with its one action focused; Space accepts.
  ASSERT_TRUE(focusOn("disclaimerAccept"));
  tap(Qt::Key_Space);
  ASSERT_TRUE(at("/login?mode=signup"));

  // Sign-up: the e-mail, Enter, the password, Enter.
  ASSERT_TRUE(focusOn("login-email-field-input"));
  type("new.viewer@example.com");
  tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn("login-password-field-input"));
  type("correct horse battery");
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/onboarding"));
  EXPECT_EQ(backend->db().query("SELECT id FROM users", {}).size(), 1u);

  // Onboarding, page 1: the new source's form, Xtream Codes chosen; the
  // panel's address, user and password.
  ASSERT_TRUE(
      processEventsUntil([&] { return visible("wizardOnboardingSourceForm") != nullptr; }, 20s))
      << location().toStdString() << ", focus on " << focusedName().toStdString();
  ASSERT_TRUE(visible("serverUrlField"));
  click(visible("serverUrlField"));
  ASSERT_TRUE(focusOn("serverUrlField-input"));
  type(QString::fromStdString(panel.baseUrl()));
  ASSERT_TRUE(tabTo("usernameField-input"));
  type("demo");
  ASSERT_TRUE(tabTo("passwordField-input"));
  type("demo");
  ASSERT_TRUE(tabTo("onboarding-continue"));
  tap(Qt::Key_Return);

  // Page 2: the first profile's name; Enter creates it.
  ASSERT_TRUE(focusOn("onboardingProfileName-input", 30s)) << location().toStdString();
  type("Ada");
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; }, 20s));

  const auto profiles = backend->db().query("SELECT id, name FROM profiles", {});
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0][1].text, "Ada");
  const std::string profileId = profiles[0][0].text;
  const auto sources = backend->db().query("SELECT xtream_host, id FROM sources", {});
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0][0].text, panel.baseUrl());
  // The first import finishes and is recorded (a restart in the middle of
  // it would be a new process, not this one's leftovers).
  const auto syncStates = content()->container().read(localSourceSyncStateRepositoryProvider);
  const std::string sourceId = sources[0][1].text;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const auto state = await(syncStates->byId(sourceId));
        return state && state->lastSyncAt.has_value();
      },
      30s));
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));

  // A restart: the same preference file and database, nothing else kept.
  quit();
  openPreferences();
  launch();
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; }, 20s));
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));
  EXPECT_EQ(visible("profileSelectionScreen"), nullptr);
}

}  // namespace
}  // namespace ombrix
