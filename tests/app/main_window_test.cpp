// Runs the root window headless through the start-up gate, saves screenshots
// of the main views into build/screenshots/ and checks what a user sees.
#include <cstdlib>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/app_content.h"
#include "app/qml_modules.h"
#include "app/startup_gate.h"
#include "core/preferences/token_storage.h"
#include "providers/bootstrap_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/qml_engine.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// The graphics API has to be chosen before the first QQuickWindow is constructed, so both callers
// run this ahead of loading any QML. On any other platform plugin the default API stays in place.
void useSoftwareRenderer() {
  // Without a display (offscreen) Qt Quick renders in software.
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// An ASSERT returns from this helper only: a failed grab marks the test as failed, but the caller
// still goes on with its next line.
void saveShot(QQuickWindow* window, const QString& name) {
  const QImage shot = window->grabWindow();
  ASSERT_FALSE(shot.isNull());
  // The path starts from the test binary's folder, not the working directory, so the pictures land
  // in the same place however the test is started. mkpath also succeeds when the folder is already
  // there.
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(dir);
  const QString file = dir + '/' + name + QStringLiteral(".png");
  ASSERT_TRUE(shot.save(file));
  EXPECT_GT(QFileInfo(file).size(), 0);
}

// True while a page transition of the window's stack runs.
bool transitionRunning(QObject* root) {
  // The item is matched by the class name of Qt's stack view, and "busy" is read by name, so no
  // private Qt header is needed. inherits() also accepts types derived from it.
  for (auto* item : root->findChildren<QQuickItem*>())
    if (item->inherits("QQuickStackView") && item->property("busy").toBool()) return true;
  return false;
}

// Two items can carry the same objectName, and a page can stay in the tree while hidden.
// isVisible() takes the ancestors into account, so an item on a hidden page is passed over. Null
// means that nothing of that name is on show, and the tests poll for both outcomes: for an item to
// appear and for it to go away.
QQuickItem* findVisible(QObject* root, const QString& objectName) {
  for (auto* item : root->findChildren<QQuickItem*>(objectName))
    if (item->isVisible()) return item;
  return nullptr;
}

// A key pressed and released, delivered through the window.
void pressKey(QQuickWindow* window, int key) {
  // sendEvent delivers at once and leaves ownership with the caller, so the events can live on the
  // stack. Both handlers have run by the time processEvents lets the work they queued follow.
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &up);
  QCoreApplication::processEvents();
}

// A signed-in user with a profile who accepted the disclaimer.
AppContentOptions signedInWithProfile() {
  AppContentOptions options;
  // The callback ignores its container and answers with fixed inputs. The signed-in state
  // therefore does not depend on the token stores, which SetUp leaves empty.
  options.redirectInputs = [](state::ProviderContainer&) {
    RedirectInputs in;
    in.disclaimerAccepted = true;
    in.signedIn = true;
    in.userId = "u1";
    in.startup.hasTokens = true;
    in.startup.profileId = "p1";
    in.profilesEmpty = false;
    return in;
  };
  return options;
}

// The token storage and the StartupGate instance are shared by the whole process, so each test
// sets up its own and clears them at the end. The tests call load() after setInstance().
struct MainWindow : ::testing::Test {
  // Runs once, before the first window of the suite: the renderer must be settled and the QML
  // modules registered by the time Main.qml is loaded.
  static void SetUpTestSuite() {
    useSoftwareRenderer();
    ombrix::registerQmlModules();
  }
  // The account state reads the stored tokens: an empty store.
  void SetUp() override {
    // Whatever an earlier test stored is dropped before the new in-memory stores go in. The
    // disclaimer test relies on this, because an acceptance left in the preferences would change
    // its first page.
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  void TearDown() override { TokenStorage::resetForTesting(); }
  // Returns null when the QML fails to load or its root is not a window. A window that is never
  // exposed fails the expectation but is still returned. The engine owns the window, so the
  // pointer must not outlive it.
  QQuickWindow* load(QQmlApplicationEngine& engine) {
    engine.load(ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Main"), QStringLiteral("Main.qml")));
    if (engine.rootObjects().size() != 1) return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (window) {
      EXPECT_TRUE(test::processEventsUntil([&] { return window->isExposed(); }));
    }
    return window;
  }
};

TEST_F(MainWindow, SplashGivesWayToTheRoutedContent) {
  // Any colour would do as long as the routed page does not paint it at the sampled pixel: the
  // test first expects this value there and later expects a different one.
  const QColor splash(QStringLiteral("#123456"));
  // The start-up work is a coroutine that finishes at once, so only the gate's own steps lie
  // between start() and the content.
  StartupGate gate([]() -> QCoro::Task<void> { co_return; }, nullptr, splash, std::nullopt);
  gate.setContentBuilder([](StartupGate&) {
    return new AppContent(DateTime::systemNow(), std::nullopt, signedInWithProfile());
  });
  // The instance is a plain pointer to a local object. The gate is declared before the engine, so
  // the engine and its window are destroyed first, and the pointer is cleared at the end of the
  // test while the gate still exists.
  StartupGate::setInstance(&gate);
  test::QmlApplicationEngine engine;
  QQuickWindow* window = load(engine);
  ASSERT_NE(window, nullptr);
  // start() has not been called yet, so the splash colour must fill the corner of the window.
  EXPECT_EQ(window->grabWindow().pixelColor(4, 4).rgb(), splash.rgb());

  gate.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return !gate.showSplash(); }));
  EXPECT_TRUE(gate.firstFrameDone());
  saveShot(window, QStringLiteral("main"));
  EXPECT_NE(window->grabWindow().pixelColor(4, 4).rgb(), splash.rgb());

  // The debug-log screen with a few lines.
  AppLogger::instance().info("app", "Ombrix starting");
  AppLogger::instance().warning("http", "GET /sources \u2192 503");
  auto* content = qobject_cast<AppContent*>(gate.content());
  ASSERT_NE(content, nullptr);
  // push() keeps the current page underneath, which gives Escape something to return to below;
  // go() is used later for the unknown location.
  content->router()->push(QStringLiteral("/debug"));
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return findVisible(window, QStringLiteral("debugTitle")) != nullptr; }));
  // The push transition ends before the picture is taken.
  ASSERT_TRUE(test::processEventsUntil([&] { return !transitionRunning(window); }));
  auto* title = findVisible(window, QStringLiteral("debugTitle"));
  EXPECT_EQ(title->property("text").toString(), "Debug Logs");
  auto* send = findVisible(window, QStringLiteral("debugSendButton"));
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(send->property("text").toString(), "Send Logs");
  EXPECT_TRUE(send->isEnabled());
  saveShot(window, QStringLiteral("debug_logs"));

  // Escape goes back from a page pushed above Home.
  const int depth = content->router()->depth();
  // The router's depth drops while the key is being handled, so it can be checked straight away.
  // The page itself may stay visible a little longer, so its title is waited for.
  pressKey(window, Qt::Key_Escape);
  EXPECT_EQ(content->router()->depth(), depth - 1);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return findVisible(window, QStringLiteral("debugTitle")) == nullptr; }));

  // A location that matches no page shows what failed.
  content->router()->go(QStringLiteral("/no/such/page"));
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return findVisible(window, QStringLiteral("routeErrorLocation")) != nullptr; }));
  EXPECT_EQ(findVisible(window, QStringLiteral("routeErrorLocation"))->property("text").toString(),
            "/no/such/page");
  saveShot(window, QStringLiteral("route_error"));

  // Arabic mirrors every view from the window's root down (the popups'
  // layer included); English turns it back.
  QQuickItem* location = findVisible(window, QStringLiteral("routeErrorLocation"));
  // Arabic comes first and English last, so the shared localizations object is left in English for
  // whatever runs next.
  for (const bool arabic : {true, false}) {
    AppLocalizations::instance().setLocale({arabic ? "ar" : "en", ""});
    QCoreApplication::processEvents();
    for (QQuickItem* item : {window->contentItem(), location}) {
      // An attached property can be looked up by name only in a context whose imports know its
      // type. The label's context is therefore used for both items, including the content item
      // that the window creates itself.
      EXPECT_EQ(QQmlProperty(item, QStringLiteral("LayoutMirroring.enabled"), qmlContext(location))
                    .read()
                    .toBool(),
                arabic);
    }
  }
  window->close();
  StartupGate::setInstance(nullptr);
}

TEST_F(MainWindow, FreshInstallationShowsTheDisclaimerThenSignUp) {
  StartupGate gate([]() -> QCoro::Task<void> { co_return; }, nullptr, QColor(Qt::black),
                   std::nullopt);
  // No options are passed here, unlike in the other content tests, so the start page follows from
  // the empty stores and not from fixed redirect inputs.
  gate.setContentBuilder(
      [](StartupGate&) { return new AppContent(DateTime::systemNow(), std::nullopt); });
  StartupGate::setInstance(&gate);
  test::QmlApplicationEngine engine;
  QQuickWindow* window = load(engine);
  ASSERT_NE(window, nullptr);
  gate.start();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return findVisible(window, QStringLiteral("disclaimerAccept")) != nullptr; }));
  ASSERT_TRUE(test::processEventsUntil([&] { return !gate.showSplash(); }));
  EXPECT_EQ(findVisible(window, QStringLiteral("disclaimerHeading"))->property("text").toString(),
            "Welcome");
  saveShot(window, QStringLiteral("disclaimer"));

  // The page opens with focus on its one action; Space accepts.
  ASSERT_TRUE(test::processEventsUntil([&] {
    // activeFocusItem() is null until something takes focus, so it is tested before its name is
    // read.
    return window->activeFocusItem() &&
           window->activeFocusItem()->objectName() == "disclaimerAccept";
  }));
  pressKey(window, Qt::Key_Space);
  auto* content = qobject_cast<AppContent*>(gate.content());
  ASSERT_TRUE(test::processEventsUntil([&] {
    return content->router()->current().value("location").toString() == "/login?mode=signup";
  }));
  // Reading the preference back shows that the acceptance was stored, and not merely that the page
  // changed.
  EXPECT_EQ(TokenStorage::sharedPrefs().get("disclaimer_accepted"), "true");

  // The sign-up page opens with focus on its first field; Escape on the
  // first page changes nothing.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return window->activeFocusItem() &&
           window->activeFocusItem()->objectName() == "login-email-field-input";
  }));
  // With a depth of 1 there is no page to go back to, so both the location and the depth must stay
  // as they were.
  pressKey(window, Qt::Key_Escape);
  EXPECT_EQ(content->router()->current().value("location").toString(), "/login?mode=signup");
  EXPECT_EQ(content->router()->depth(), 1);

  window->close();
  StartupGate::setInstance(nullptr);
}

// A migration that always fails.
class FailingMigration final : public LegacyCleanupService {
 public:
  FailingMigration() : LegacyCleanupService({}, {}, Clock::system()) {}
  QCoro::Task<bool> runIfNeeded() override {
    // The co_return below is never reached, but it makes this function a coroutine. Without it the
    // exception would leave the call itself; with it the task carries the exception to whoever
    // awaits it.
    throw std::runtime_error("disk full");
    co_return false;
  }
};

TEST_F(MainWindow, FailedMigrationCoversThePageUntilTheUserContinues) {
  StartupGate gate([]() -> QCoro::Task<void> { co_return; }, nullptr, QColor(Qt::black),
                   std::nullopt);
  gate.setContentBuilder([](StartupGate&) {
    AppContentOptions options = signedInWithProfile();
    // The override goes into the options before AppContent is built, so the content's container
    // hands out the failing service from the start.
    options.overrides.push_back(legacyCleanupServiceProvider.overrideWith([](state::Ref&) {
      return std::shared_ptr<LegacyCleanupService>(std::make_shared<FailingMigration>());
    }));
    return new AppContent(DateTime::systemNow(), std::nullopt, std::move(options));
  });
  StartupGate::setInstance(&gate);
  test::QmlApplicationEngine engine;
  QQuickWindow* window = load(engine);
  ASSERT_NE(window, nullptr);
  gate.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return !gate.showSplash(); }));
  auto* content = qobject_cast<AppContent*>(gate.content());
  // The notifier is read from the content's own container, where the override applies, and run()
  // is awaited to its end before the view is looked for.
  test::await(content->container().read(bootstrapStateProvider.notifier()).run());
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return findVisible(window, QStringLiteral("bootstrapContinue")) != nullptr; }));
  EXPECT_EQ(findVisible(window, QStringLiteral("bootstrapTitle"))->property("text").toString(),
            "Sync failed");
  EXPECT_NE(findVisible(window, QStringLiteral("bootstrapRetry")), nullptr);
  saveShot(window, QStringLiteral("bootstrap_error"));

  // The button's signal is raised by name, so the step depends on neither the button's position
  // nor the focus.
  QMetaObject::invokeMethod(findVisible(window, QStringLiteral("bootstrapContinue")), "clicked");
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return findVisible(window, QStringLiteral("bootstrapTitle")) == nullptr; }));
  // The title disappearing shows what the user sees; the model must agree that the page is the
  // current view.
  EXPECT_EQ(content->bootstrap()->view(), BootstrapGateModel::View::page);
  window->close();
  StartupGate::setInstance(nullptr);
}

TEST_F(MainWindow, FailedStartShowsOnlyTheErrorView) {
  // The start-up coroutine throws and no content builder is set, so the error view has to appear
  // without any routed content behind it.
  StartupGate gate(
      []() -> QCoro::Task<void> {
        throw std::runtime_error("no cache");
        co_return;
      },
      nullptr, QColor(Qt::black), std::nullopt);
  StartupGate::setInstance(&gate);
  test::QmlApplicationEngine engine;
  QQuickWindow* window = load(engine);
  ASSERT_NE(window, nullptr);
  gate.start();
  // The gate's state is awaited before the view, so a timeout tells whether the failure went
  // unnoticed or was just not displayed.
  ASSERT_TRUE(test::processEventsUntil([&] { return gate.failed(); }));
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return findVisible(window, QStringLiteral("errorStateMessage")) != nullptr; }));
  EXPECT_EQ(findVisible(window, QStringLiteral("errorStateMessage"))->property("text").toString(),
            "Something went wrong");
  saveShot(window, QStringLiteral("startup_error"));
  window->close();
  StartupGate::setInstance(nullptr);
}

// In a child process: the application's event loop runs only once per process.
TEST(MainWindowDeathTest, ClosingTheWindowEndsTheApplication) {
  // In this style the child starts the test binary afresh and runs only this test, instead of
  // continuing from a fork of a process in which Qt may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells the outcomes apart: 1 when no window was loaded, 2 when the event loop
  // ended with an error, and 5 when it returned 0 after the window closed. The close is queued, so
  // it runs from the event loop and not inside the frame's own signal.
  EXPECT_EXIT(
      {
        useSoftwareRenderer();
        ombrix::registerQmlModules();
        StartupGate gate([]() -> QCoro::Task<void> { co_return; }, nullptr, QColor(Qt::black),
                         std::nullopt);
        StartupGate::setInstance(&gate);
        test::QmlApplicationEngine engine;
        engine.load(
            ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Main"), QStringLiteral("Main.qml")));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        if (!window) std::exit(1);
        // Close as the user would once the first frame is on screen.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, &QWindow::close,
                         Qt::QueuedConnection);
        std::exit(QGuiApplication::exec() == 0 ? 5 : 2);
      },
      ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace ombrix
