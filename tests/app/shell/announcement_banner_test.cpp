// Announcements against the stand-in backend: the cells, what each banner
// shows, dismissals that outlive a restart, the call to action, failures.
#include <gtest/gtest.h>

#include "app/shell/announcement_banner_model.h"
#include "backend/routes.h"
#include "providers/announcement_cells.h"
#include "runtime/platform/url_launcher.h"
#include "runtime/router/router.h"
#include "runtime/theme/lucide_icons.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using test::await;

// The given path is where the router starts, so a test can put the banner on a page without
// navigating first.
RouterConfig signInPages(const std::string& initial) {
  RouterConfig c;
  c.routes = {{.path = "/login", .page = "Login.qml"},
              {.path = "/tv-login", .page = "TvLogin.qml"},
              {.path = "/forgot-password", .page = "Forgot.qml"},
              {.path = "/home", .page = "Home.qml"}};
  c.initialLocation = initial;
  c.errorPage = "Error.qml";
  return c;
}

// Each test works on one backend and on a state container that restart() may replace halfway.
// Banners keep a raw pointer to that container, and some to a router, so the order in which these
// objects go away matters throughout the fixture.
class Announcements : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    restart();
  }
  void TearDown() override {
    banners.clear();
    container.reset();
    BackendTest::TearDown();
  }
  // A fresh state container over the same device preferences (a restart).
  void restart() {
    // Replacing the container destroys the old one, so the banners pointing at it have to be gone
    // by then. A pointer returned by banner() before a restart is therefore dangling afterwards.
    // Device preferences and `opened` are left as they are.
    banners.clear();
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{standinClientOverride()});
  }
  void serve(const nlohmann::json& body) { standin::setAnnouncement(backend->db(), body); }
  // A banner on `router` (the Home banner without one), settled.
  AnnouncementBannerModel* banner(bool loginOnly, Router* router = nullptr, bool wait = true) {
    AnnouncementBannerServices services;
    services.container = container.get();
    services.router = router;
    // The address is recorded before the throw, so a launch that fails still counts as an attempt
    // in `opened`.
    services.openUrl = [this](const QUrl& url) {
      opened.push_back(url.toString());
      if (url.host() == "broken.test") throw UrlLaunchError("no handler");
    };
    banners.push_back(std::make_unique<AnnouncementBannerModel>(services, loginOnly));
    AnnouncementBannerModel* made = banners.back().get();
    // With `wait` false no cell is read here, which a test needs when it checks that the banner
    // itself requests nothing.
    if (wait) settle(made);
    return made;
  }
  // Waits until both cells answered.
  void settle(AnnouncementBannerModel*) {
    (void)test::processEventsUntil([&] {
      const auto a = container->read(announcementProvider);
      const auto d = container->read(dismissedAnnouncementHashProvider);
      return !a.isLoading() && !d.isLoading();
    });
    // One more pass of the event loop lets work queued by the answers reach the model before the
    // test looks at it.
    QCoreApplication::processEvents();
  }
  // A refresh; the first use of the cell loads it instead.
  void refresh() {
    await(container->read(announcementProvider.notifier()).refresh());
    (void)test::processEventsUntil(
        [&] { return !container->read(announcementProvider).isLoading(); });
    QCoreApplication::processEvents();
  }
  // The fixture keeps these routers until it is destroyed, so the pointer stays valid across
  // restart().
  Router* routerAt(const std::string& path) {
    routers.push_back(std::make_unique<Router>(signInPages(path)));
    return routers.back().get();
  }

  // Routers outlive the banners that follow them.
  std::vector<std::unique_ptr<Router>> routers;
  std::unique_ptr<state::ProviderContainer> container;
  // Members are destroyed in reverse order of declaration, so banners left in this list would
  // still go before the container and the routers.
  std::vector<std::unique_ptr<AnnouncementBannerModel>> banners;
  // Tests that count launches per case clear this list themselves, because restart() does not.
  std::vector<QString> opened;
};

// A body that cannot be used counts as having no announcement, not as an error. A numeric message
// or a numeric severity therefore gives a cell with a value whose optional is empty.
TEST_F(Announcements, TheCellReadsTheStandIn) {
  struct Case {
    std::optional<nlohmann::json> body;
    bool present;
  };
  const Case cases[] = {
      {std::nullopt, false},
      {nlohmann::json::object(), false},
      {nlohmann::json{{"message", ""}}, false},
      {nlohmann::json{{"message", 5}}, false},
      {nlohmann::json{{"message", "Hi"}, {"severity", 3}}, false},
      {nlohmann::json::array({1, 2}), false},
      {nlohmann::json{{"message", "Hi"}}, true},
  };
  for (const Case& c : cases) {
    standin::setAnnouncement(backend->db(), c.body);
    refresh();
    const auto value = container->read(announcementProvider);
    // This separates the two levels of absence: the cell must hold a value, and the optional
    // inside that value tells whether there is an announcement.
    ASSERT_TRUE(value.hasValue());
    EXPECT_EQ(value.valueOrNull()->has_value(), c.present) << (c.body ? c.body->dump() : "none");
  }
  // The request needs no sign-in.
  EXPECT_GE(backend->count("GET", "/announcement"), 1u);
}

// Two conditions must both hold: the severity is warning or critical, and the route is /login or
// /tv-login. An unknown severity such as "urgent" is hidden like info.
TEST_F(Announcements, SignInBannerShowsOnlyWarningsAndCriticalOnSignInPages) {
  struct Case {
    const char* path;
    const char* severity;
    bool shown;
  };
  const Case cases[] = {
      {"/login", "info", false},
      {"/login", "warning", true},
      {"/tv-login", "critical", true},
      {"/login", "urgent", false},
      {"/forgot-password", "warning", false},
  };
  for (const Case& c : cases) {
    // A fresh container makes each case load its own announcement instead of reusing the cell of
    // the case before.
    restart();
    serve({{"message", "Maintenance tonight"}, {"severity", c.severity}});
    // Settling reads the announcement cell directly, so on /forgot-password the warning is loaded
    // and the route alone keeps the banner hidden.
    AnnouncementBannerModel* model = banner(true, routerAt(c.path));
    EXPECT_EQ(model->shown(), c.shown) << c.path << " " << c.severity;
    if (c.shown) {
      EXPECT_EQ(model->message(), "Maintenance tonight");
      EXPECT_FALSE(model->expandable());
    }
  }
  // Off the sign-in pages the sign-in banner fetches nothing.
  restart();
  backend->clearCalls();
  Router* home = routerAt("/forgot-password");
  // Waiting must be off here: settle() would read the announcement cell and cause the very request
  // that the count below rules out.
  banner(true, home, false);
  QCoreApplication::processEvents();
  EXPECT_EQ(backend->count("GET", "/announcement"), 0u);
  // It follows the route.
  home->go("/login");
  serve({{"message", "Down"}, {"severity", "critical"}});
  EXPECT_TRUE(test::processEventsUntil([&] { return banners.back()->shown(); }));
}

// An unknown severity borrows the colour and glyph of info but not its expandability, so the style
// alone does not tell whether the banner can expand.
TEST_F(Announcements, SeverityStyles) {
  struct Case {
    const char* severity;
    AnnouncementStyle::Accent accent;
    char32_t glyph;
    bool expandableAtHome;
  };
  const Case cases[] = {
      {"critical", AnnouncementStyle::Accent::danger, lucide::circleAlert, false},
      {"warning", AnnouncementStyle::Accent::warning, lucide::triangleAlert, false},
      {"info", AnnouncementStyle::Accent::primary, lucide::info, true},
      {"urgent", AnnouncementStyle::Accent::primary, lucide::info, false},
  };
  for (const Case& c : cases) {
    const AnnouncementStyle style = announcementStyleFor(c.severity);
    EXPECT_EQ(style.accent, c.accent) << c.severity;
    EXPECT_EQ(style.glyph, lucide::glyph(c.glyph)) << c.severity;
    AnnouncementInfo info{.message = "m", .severity = c.severity};
    // No dismissed key is passed and the sign-in form is off, which leaves the severity as the one
    // thing that varies.
    EXPECT_EQ(announcementBannerState(info, std::nullopt, false).expandable, c.expandableAtHome);
  }
}

TEST_F(Announcements, ADismissalOutlivesARestartUntilTheMessageChanges) {
  serve({{"message", "Scheduled maintenance"}, {"severity", "warning"}});
  AnnouncementBannerModel* home = banner(false);
  ASSERT_TRUE(home->shown());
  await(home->dismissShown());
  EXPECT_FALSE(home->shown());
  // The expected key comes from a separately built announcement with the same text and severity,
  // so the stored key has to follow from the content and not from the object that was shown.
  EXPECT_EQ(
      prefs->get(kAnnouncementDismissedKey),
      AnnouncementInfo({.message = "Scheduled maintenance", .severity = "warning"}).dismissalKey());

  // The new container has no memory of the dismissal, so a hidden banner can only come from the
  // key in the preferences.
  restart();
  EXPECT_FALSE(banner(false)->shown());
  refresh();
  EXPECT_FALSE(banners.back()->shown());

  // One character more: shown again.
  serve({{"message", "Scheduled maintenance."}, {"severity", "warning"}});
  refresh();
  EXPECT_TRUE(banners.back()->shown());

  // Dismiss A, then B: A served again shows (only the last key is kept).
  await(banners.back()->dismissShown());
  serve({{"message", "B"}});
  refresh();
  await(banners.back()->dismissShown());
  serve({{"message", "Scheduled maintenance."}, {"severity", "warning"}});
  refresh();
  EXPECT_TRUE(banners.back()->shown());
}

// The link is checked when it is opened, not when the button is offered: each of these cases has a
// call to action, and each ends with the banner dismissed, whether or not something was launched.
TEST_F(Announcements, CallToActionOpensWebLinksOnlyAndThenDismisses) {
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://status.example.test/today", true},
      {"http://broken.test/", true},  // the opener fails: still dismissed
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:///no-host", false},
      {"::not a link::", false},
  };
  for (const Case& c : cases) {
    restart();
    opened.clear();
    // The URL doubles as the message to give each case its own dismissal key. Dismissals survive
    // restart(), so with one shared message the second case would start with a hidden banner.
    serve({{"message", c.url}, {"cta_label", "Details"}, {"cta_url", c.url}});
    AnnouncementBannerModel* home = banner(false);
    ASSERT_TRUE(home->hasCta()) << c.url;
    await(home->openCtaAndDismiss());
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    EXPECT_FALSE(home->shown()) << c.url;
  }
  // A label without a link is no call to action.
  restart();
  serve({{"message", "m"}, {"cta_label", "Details"}, {"cta_url", ""}});
  EXPECT_FALSE(banner(false)->hasCta());
}

// A failed answer drops the announcement instead of keeping the last good one. Nothing is recorded
// as dismissed, so the same message returns with the next successful refresh.
TEST_F(Announcements, AFailedRefreshRemovesTheBanner) {
  serve({{"message", "Hello"}});
  AnnouncementBannerModel* home = banner(false);
  ASSERT_TRUE(home->shown());
  backend->script("GET", "/announcement", standin::Fault{.status = 503});
  refresh();
  EXPECT_FALSE(home->shown());
  backend->clearScripts();
  refresh();
  EXPECT_TRUE(home->shown());
}

TEST_F(Announcements, TheBannerViewShowsTheCardAndItsControlsWork) {
  serve({{"message", "New guide data"},
         {"severity", "critical"},
         {"cta_label", "Details"},
         {"cta_url", "https://status.example.test"}});
  AnnouncementBannerModel* home = banner(false);
  ASSERT_TRUE(home->shown());
  test::QmlEngine engine;
  // The scene runs the real QML component on a settled model, so the visibility checks below need
  // no further loading.
  test::QuickScene scene(
      engine, R"(
      import QtQuick
      import Ombrix.Shell
      AnnouncementBanner { width: 600; reducedMotion: true })",
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/announcements/Banner.qml")),
      600, 300, {{"model", QVariant::fromValue(home)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  QQuickItem* card = scene.find("announcementCard");
  ASSERT_TRUE(card && card->isVisible());
  EXPECT_EQ(scene.find("announcementMessage")->property("text").toString(), "New guide data");
  EXPECT_TRUE(scene.find("announcementCta")->isVisible());
  EXPECT_TRUE(scene.find("announcementTextDismiss")->isVisible());
  EXPECT_GT(scene.root()->height(), 0);

  // The call to action by keyboard: opens the link, then the card goes.
  scene.find("announcementCta")->forceActiveFocus();
  // The key press goes to the item with focus, which is why the button takes focus first.
  scene.tap(Qt::Key_Space);
  // Opening and dismissing run as a task, so the card disappears some time after the key press and
  // the test has to wait for it.
  EXPECT_TRUE(test::processEventsUntil([&] { return !card->isVisible(); }));
  EXPECT_EQ(opened, std::vector<QString>{"https://status.example.test"});
  // A dismissed banner gives its space back to the page: the root shrinks from a positive height
  // to zero.
  EXPECT_DOUBLE_EQ(scene.root()->height(), 0);
}

}  // namespace
}  // namespace ombrix
