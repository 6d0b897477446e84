#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include <QQmlEngine>

#include "app/qml_modules.h"
#include "app/sources/source_diagnostic_screen_model.h"
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "data/local/local_db_test_support.h"
#include "providers/api_cells.h"
#include "providers/source_cells.h"
#include "providers/source_diagnostic_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/diagnostic_loopback.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix::test {
namespace {

const QUrl kScreen = ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                                          QStringLiteral("SourceDiagnosticScreen.qml"));

// The diagnostic screen of one playlist source of the current profile,
// whose server (a panel's playlist export) and the service answer on
// loopback. The local catalogue is empty.
class SourceDiagnosticScreen : public ::testing::Test {
 protected:
  // Replies and sources are set up here, before startContainer, which copies the sources and the
  // probe addresses into its overrides. One server plays the service, the resolver and the panel.
  // The account reply gives a maximum of "0" and no expiry date, which is why the later tests
  // expect neither of those two rows.
  void SetUp() override {
    server.on("GET", "/api/health", Reply::json({{"ok", true}}));
    server.on("GET", "/dns-query", [](const RecordedRequest& r) { return dohAnswer(r, 0, 1); });
    server.on("GET", "/get.php", Reply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://x/1\n"));
    server.on(
        "GET", "/player_api.php",
        Reply::json({{"user_info",
                      {{"status", "Active"}, {"max_connections", "0"}, {"active_cons", "1"}}}}));
    own = playlist("own", "Living room");
    shared = playlist("shared", "Lent by Bea");
    // Apart from id and name, the lease is the only difference between the two sources, so what
    // the screen hides for this one is due to the share.
    shared.share = SourceShareLease{"lease", DateTime::utc(2099, 1, 1)};
  }
  // A test may end before it has a container, hence the null check. Disposal is awaited here,
  // while the server and the database fixture that the container's work may still use are alive.
  void TearDown() override {
    if (container) await(container->dispose());
  }

  // The address carries the user name and password in its query. These are the values that the
  // share test later looks for in the copied report.
  Source playlist(const char* id, const char* name) {
    Source s;
    s.id = id;
    s.name = name;
    s.isActive = true;
    s.sourceType = SourceKind::m3u;
    s.url = panelUrl(server, "/get.php?username=ada&password=s3cret&type=m3u_plus");
    return s;
  }

  // Must run before screenModel, which passes on the raw container pointer. Changes made to own or
  // shared after this call do not reach the container.
  void startContainer() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{"p1", "Ada"};
        }));
    // Copied into a local that the lambda captures by value, because the provider can be built
    // long after this function has returned.
    const std::vector<Source> sources{own, shared};
    overrides.push_back(sourcesProvider.overrideWith(
        [sources](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(std::nullopt, sources);
        }));
    // The health check and the DNS query both go to the fixture's server, which lets its request
    // count show whether any probe ran.
    const SourceDiagnosticProbeSettings settings =
        names.settings(server.url("/api/health"), server.url("/dns-query"));
    overrides.push_back(sourceDiagnosticProbeSettingsProvider.overrideWithValue(
        std::function<SourceDiagnosticProbeSettings()>([settings] { return settings; })));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }

  // The model receives plain pointers to the container and the clipboard, and its toast callback
  // captures the fixture. It must therefore not outlive the test body; the tests hold it in a
  // local variable.
  std::unique_ptr<SourceDiagnosticScreenModel> screenModel(const char* sourceId) {
    SourceDiagnosticScreenServices services;
    services.container = container.get();
    services.clipboard = &clipboard;
    services.showToast = [this](const QString& message) { toasts.push_back(message); };
    services.appVersion = "1.0.0+1";
    return std::make_unique<SourceDiagnosticScreenModel>(services, sourceId);
  }

  // A missing item yields a readable marker such as "<missing doctorOutcomeTitle>", so a
  // comparison fails with the item's name instead of crashing on a null pointer.
  static QString text(QuickScene& scene, const char* name) {
    QQuickItem* item = scene.find(name);
    return item ? item->property("text").toString() : QString("<missing %1>").arg(name);
  }

  // Members are destroyed in reverse order: the engine and the container go first, then the
  // database fixture, the server and the names that they rely on.
  LoopbackNames names;
  TestHttpServer server;
  Source own, shared;
  LocalDbFixture dbFixture;
  MemoryClipboard clipboard;
  std::vector<QString> toasts;
  std::unique_ptr<state::ProviderContainer> container;
  QmlEngine engine;
};

TEST_F(SourceDiagnosticScreen, RunRerunAndShareInTheScene) {
  startContainer();
  auto model = screenModel("own");
  model->start();
  QuickScene scene(engine, kScreen, 1280, 800, {{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->view() == SourceDiagnosticScreenModel::View::Content; }));
  scene.settle();

  // Opening runs nothing: the guide and catalogue come from the local counts.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(text(scene, "doctorOutcomeTitle"), "Ready to check this source");
  EXPECT_EQ(text(scene, "doctor-trailing-catalogue"), "Needs attention");
  EXPECT_EQ(text(scene, "doctor-trailing-epg"), "Needs attention");
  EXPECT_EQ(text(scene, "doctor-trailing-tcp"), "Waiting");
  EXPECT_EQ(text(scene, "doctor-value-allContent"), "0");
  EXPECT_EQ(text(scene, "doctor-value-sync"), "Never synced");
  EXPECT_TRUE(text(scene, "doctorSourceSubtitle").contains("Server: panel.test"));
  // The pointer is kept and clicked after the run, so the button has to remain the same item while
  // the report fills in. It is disabled now because there is no finished report to share.
  QQuickItem* share = scene.find("doctor-action-share");
  ASSERT_TRUE(share);
  EXPECT_FALSE(share->isEnabled());

  // Records the course of a run. A title is added only when it differs from the previous one, so
  // repeated change signals leave one entry per phase. Reports are keyed by their share text, so a
  // signal that changes nothing in the report does not raise the count.
  std::vector<QString> titles;
  std::set<std::string> reports;
  QObject::connect(model.get(), &SourceDiagnosticScreenModel::changed, [&] {
    if (titles.empty() || titles.back() != model->outcomeTitle())
      titles.push_back(model->outcomeTitle());
    if (model->report()) reports.insert(model->report()->toShareText("", {}, true));
  });
  // The run button has the focus: Enter starts the run.
  EXPECT_EQ(scene.focusedName(), "doctor-action-run");
  scene.tap(Qt::Key_Return);
  // The test takes canShare turning true as the end of the run; until then the report may still be
  // partial.
  ASSERT_TRUE(processEventsUntil([&] { return model->canShare(); }));
  scene.settle();
  EXPECT_GE(reports.size(), 10u);  // the rows filled in as checks finished
  ASSERT_GE(titles.size(), 2u);
  EXPECT_EQ(titles[1], "Checking the source");
  EXPECT_EQ(model->outcome(), DiagnosticOutcome::localCatalogueIssue);
  EXPECT_EQ(text(scene, "doctorOutcomeTitle"), "Local data is incomplete");
  EXPECT_EQ(model->outcomeSubtitle(),
            "The catalogue or TV guide has not been downloaded on this device yet.");
  EXPECT_TRUE(text(scene, "doctorLastChecked").startsWith("Checked "));
  EXPECT_TRUE(text(scene, "doctor-trailing-tcp").endsWith(" ms"));
  EXPECT_EQ(text(scene, "doctor-action-run"), "Run again");
  // The account of the panel behind the export; no screens row for a maximum of 0.
  EXPECT_EQ(text(scene, "doctor-value-status"), "Active");
  EXPECT_EQ(text(scene, "doctor-value-activeConnections"), "1");
  EXPECT_FALSE(scene.find("doctor-detail-maxConnections"));
  // The panel's reply has no expiry date, so the row is left out instead of being shown empty.
  EXPECT_FALSE(scene.find("doctor-detail-expiration"));

  // Share: the text goes to the clipboard, without the source's values.
  scene.click(share);
  // Comparing the whole list also proves that the click raised one toast, not several.
  EXPECT_EQ(toasts, std::vector<QString>{"Report copied"});
  const QString copied = clipboard.text();
  EXPECT_EQ(copied, model->shareText());
  // The expected header names linux, so this line holds only where the model reports that
  // platform.
  EXPECT_TRUE(copied.startsWith("Ombrix Doctor\nversion=1.0.0+1\nplatform=linux\n"));
  EXPECT_TRUE(copied.contains("account_status=active"));
  // These are plain substring checks. A report containing "unknown" or "download" would fail on
  // "own", so new wording in the shared text can break this loop without revealing anything about
  // the source.
  for (const char* secret : {"panel.test", "s3cret", "ada", "Living room", "own"})
    EXPECT_FALSE(copied.contains(secret)) << secret;

  // Run again: back to the waiting state first, then a new run.
  titles.clear();
  // The titles were cleared, so the indexes below count from this click. It has to reset canShare
  // at once, otherwise the wait would end on the previous run. At least three titles, for waiting,
  // checking and the verdict, show that a second run really took place.
  scene.click(scene.find("doctor-action-run"));
  ASSERT_TRUE(processEventsUntil([&] { return model->canShare(); }));
  ASSERT_GE(titles.size(), 3u);
  EXPECT_EQ(titles[0], "Ready to check this source");
  EXPECT_EQ(titles[1], "Checking the source");
}

TEST_F(SourceDiagnosticScreen, AReceivedShareShowsNoHostAndNoAccount) {
  startContainer();
  auto model = screenModel("shared");
  model->start();
  QuickScene scene(engine, kScreen, 500, 900, {{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->view() == SourceDiagnosticScreenModel::View::Content; }));
  // The whole subtitle is compared, so the type stands alone; the own source's subtitle also
  // contains the server.
  EXPECT_EQ(text(scene, "doctorSourceSubtitle"), "M3U");
  // Run and share are called on the model here, not through the buttons, as the first scene test
  // already covers that path.
  model->run();
  ASSERT_TRUE(processEventsUntil([&] { return model->canShare(); }));
  scene.settle();
  ASSERT_TRUE(model->report()->account);             // the run saw the account …
  EXPECT_FALSE(scene.find("doctor-detail-status"));  // … the screen does not show it
  model->share();
  EXPECT_FALSE(clipboard.text().contains("account_status"));
  EXPECT_FALSE(clipboard.text().contains("connections="));
  // Needed beside the two checks above, which would also pass if nothing had been copied.
  EXPECT_FALSE(clipboard.text().isEmpty());
}

TEST_F(SourceDiagnosticScreen, SectionsStandSideBySideFrom760Pixels) {
  startContainer();
  // The two widths sit on either side of the breakpoint: 760 is the first that gives two columns,
  // 759 the last that gives one. Each gets a new model and scene over the same container, so no
  // layout state carries over.
  for (const int width : {760, 759}) {
    auto model = screenModel("own");
    model->start();
    QuickScene scene(engine, kScreen, width, 900, {{"model", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    ASSERT_TRUE(processEventsUntil(
        [&] { return model->view() == SourceDiagnosticScreenModel::View::Content; }));
    scene.settle();
    QQuickItem* connection = scene.find("doctorConnectionSection");
    QQuickItem* provider = scene.find("doctorServerSection");
    ASSERT_TRUE(connection && provider);
    // Both corners are mapped to scene coordinates, because positions relative to different
    // parents could not be compared.
    const QPointF a = connection->mapToScene({0, 0});
    const QPointF b = provider->mapToScene({0, 0});
    // Side by side means equal tops with the server section to the right; stacked means equal left
    // edges with it below.
    if (width == 760) {
      EXPECT_EQ(a.y(), b.y());
      EXPECT_GT(b.x(), a.x());
    } else {
      EXPECT_EQ(a.x(), b.x());
      EXPECT_GT(b.y(), a.y());
    }
  }
}

// Under the TV flag Down walks the report row by row from the top to the
// action bar, each row scrolled into view in a window too low for it.
TEST_F(SourceDiagnosticScreen, OnTvDownWalksTheWholeReportRowByRow) {
  // The override is process-wide state, so it is set before the model and the scene are created.
  PlatformUtils::setTVOverride(true);
  // The destructor also runs when an ASSERT leaves the test early, so the flag cannot leak into
  // later tests. Being declared before the model and the scene, it is destroyed after them, and
  // they see the same flag for their whole life.
  struct Restore {
    ~Restore() { PlatformUtils::setTVOverride(std::nullopt); }
  } restore;
  startContainer();
  auto model = screenModel("own");
  model->start();
  QuickScene scene(engine, kScreen, 1280, 420, {{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->view() == SourceDiagnosticScreenModel::View::Content; }));
  scene.settle();
  ASSERT_EQ(scene.focusedName(), "doctor-action-run");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return model->canShare(); }));
  scene.frame();

  // Every report row, in reading order.
  QQuickItem* scroller = scene.find("doctorContent");
  ASSERT_TRUE(scroller);
  std::vector<QQuickItem*> rows;
  // Held in a std::function so that the lambda can call itself. It walks the item tree depth
  // first. In Qt Quick isVisible is the effective visibility, so rows under a hidden parent are
  // left out too.
  std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    const QString name = item->objectName();
    if (item->isVisible() &&
        (name.startsWith("doctor-row-") || name.startsWith("doctor-detail-"))) {
      rows.push_back(item);
    }
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  collect(scroller);
  // The position is relative to the scroller itself, not to its content, so it changes as the
  // report scrolls: 0 is the upper edge of the visible area, and a negative value lies above it.
  auto top = [&](QQuickItem* item) { return item->mapToItem(scroller, QPointF(0, 0)); };
  const double contentHeight = scroller->property("contentHeight").toDouble();
  ASSERT_GT(contentHeight, scroller->height()) << "the report must be taller than the window";
  ASSERT_GE(rows.size(), 10u);
  // The first row in reading order: the topmost.
  QQuickItem* first =
      *std::min_element(rows.begin(), rows.end(),
                        [&](QQuickItem* a, QQuickItem* b) { return top(a).y() < top(b).y(); });

  // From the first row, each Down lands on a row not seen yet, scrolled into
  // view, until every row was seen.
  first->forceActiveFocus(Qt::TabFocusReason);
  scene.settle();
  std::set<QQuickItem*> seen;
  // The first pass checks the starting row without pressing a key, so ten rows take nine presses
  // of Down. As many passes as rows, each landing on a new member of rows, means that no row is
  // skipped.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) scene.tap(Qt::Key_Down);
    QQuickItem* focused = scene.focused();
    ASSERT_TRUE(focused && std::find(rows.begin(), rows.end(), focused) != rows.end())
        << i << ": " << scene.focusedName().toStdString();
    // insert reports false for a row that is already in the set, which catches focus that moves
    // back or stays where it was.
    EXPECT_TRUE(seen.insert(focused).second) << focused->objectName().toStdString();
    // The toolkit's reveal runs after the next frame, then animates.
    EXPECT_TRUE(processEventsUntil(
        [&] {
          // Frames are rendered inside the condition because the scroll animation needs them to
          // advance. The half pixel on both edges absorbs rounding: in a scroller 300 high, a row
          // 40 high passes with its top between -0.5 and 260.5.
          scene.frame();
          const QPointF at = top(focused);
          return at.y() >= -0.5 && at.y() + focused->height() <= scroller->height() + 0.5;
        },
        std::chrono::seconds(3)))
        << focused->objectName().toStdString() << " at " << top(focused).y();
  }
  EXPECT_EQ(seen.size(), rows.size());
  // Past the last row the action bar comes.
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(scene.focusedName(), "doctor-action-run");
}

TEST_F(SourceDiagnosticScreen, AnUnknownSourceShowsTheLoadError) {
  startContainer();
  auto model = screenModel("gone");
  model->start();
  // Waits for any view other than loading, so a wrong result fails in the comparison below, which
  // prints it, and not as a timeout.
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->view() != SourceDiagnosticScreenModel::View::Loading; }));
  EXPECT_EQ(model->view(), SourceDiagnosticScreenModel::View::SourceError);
}

// End to end: the stand-in backend holds an Xtream source of the stand-in
// panel's demo account; the diagnostic reads its credentials and reaches a
// verdict before its time limit.
TEST(SourceDiagnosticStandIn, DemoPanelReachesAVerdict) {
  // Token storage and share access are process-wide, so leftovers of earlier tests are cleared
  // first. In-memory stores then replace the platform's, and the tokens have to be saved before
  // the client makes its first request.
  TokenStorage::resetForTesting();
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  SourceShareAccess::instance().reset();
  auto backend = startStandinBackend(standinTestOptions("secret"));
  // The profile, the source and the saved tokens must all belong to this account, as its tokens
  // are what the client presents when the source's credentials are read.
  const RegisteredAccount account = registerAccount(backend->baseUrl(), "dora@example.com");
  await(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
  const std::string profileId =
      standin::insertProfile(backend->db(), account.userId, {{"name", "Dora"}}, 1000);
  tools::XtreamPanel panel(tools::XtreamPanelOptions::demo());
  const std::string sourceId = standin::insertSource(backend->db(), account.userId,
                                                     {{"name", "Demo"},
                                                      {"xtream_host", panel.baseUrl()},
                                                      {"xtream_username", "demo"},
                                                      {"xtream_password", "demo"}});
  // All three public resolvers are pointed at this server below, so the name lookups of the run
  // stay on loopback.
  TestHttpServer resolver;
  resolver.on("GET", "/dns-query", [](const RecordedRequest& r) { return dohAnswer(r, 0, 1); });

  LocalDbFixture dbFixture;
  BackendClientOptions clientOptions;
  clientOptions.baseUrl = backend->baseUrl();
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
  overrides.push_back(
      backendClientProvider.overrideWithValue(std::make_shared<BackendClient>(clientOptions)));
  overrides.push_back(currentProfileProvider.overrideWith(
      [profileId](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{profileId}; }));
  // Starts from the default settings and replaces only the outside addresses and the connection
  // kind. A fixed "wifi" keeps the result independent of the network of the machine that runs the
  // test.
  SourceDiagnosticProbeSettings settings = SourceDiagnosticProbeSettings::defaults();
  settings.healthUrl = backend->baseUrl() + "/health";
  settings.publicResolvers.cloudflare = resolver.url("/dns-query");
  settings.publicResolvers.google = resolver.url("/dns-query");
  settings.publicResolvers.adguard = resolver.url("/dns-query");
  settings.connectionKinds = [] { return std::set<std::string>{"wifi"}; };
  overrides.push_back(sourceDiagnosticProbeSettingsProvider.overrideWithValue(
      std::function<SourceDiagnosticProbeSettings()>([settings] { return settings; })));
  state::ProviderContainer container(std::move(overrides));

  // Resolving the target comes first and is checked on its own: it turns the stored host, user
  // name and password into the address to probe. A failure here thus points at the credentials and
  // not at the probes.
  const SourceDiagnosticTarget target =
      await(container.read(sourceDiagnosticTargetProvider(sourceId).future()));
  EXPECT_TRUE(target.isXtream());
  EXPECT_NE(target.uri.find("/player_api.php?username=demo&password=demo"), std::string::npos);
  const SourceDiagnosticRun run = container.read(sourceDiagnosticStarterProvider)(target);
  // Each event replaces the previous report, so only the state at the end of the stream is judged.
  // done is set by the stream's end and not by a particular verdict.
  std::optional<SourceDiagnosticReport> last;
  bool done = false;
  auto subscription = run.stream.listen(state::StreamObserver<SourceDiagnosticReport>{
      [&](const SourceDiagnosticReport& r) { last = r; }, {}, [&] { done = true; }});
  ASSERT_TRUE(processEventsUntil([&] { return done; }, std::chrono::seconds(16)));
  ASSERT_TRUE(last);
  // Nothing synced yet on this device: the local data is the only issue.
  EXPECT_EQ(last->outcome, DiagnosticOutcome::localCatalogueIssue);
  EXPECT_EQ(last->check(DiagnosticCheckId::providerService)->code, "ok");
  EXPECT_EQ(last->check(DiagnosticCheckId::account)->code, "ok");
  EXPECT_EQ(last->check(DiagnosticCheckId::ombrixService)->code, "ok");
  ASSERT_TRUE(last->account);
  // The number comes from the panel's demo account, so it shows that the account was really read
  // and not just marked as reachable.
  EXPECT_EQ(last->account->maxConnections, 2);
  // Goes from consumer to supplier: the subscription, whose callbacks write to locals, then the
  // container, then the servers it talks to, and last the global token storage.
  subscription.cancel();
  await(container.dispose());
  panel.server().stop();
  backend->stop();
  TokenStorage::resetForTesting();
}

// Incomplete local data names what is missing, as the rows of "On this
// device" do: a synced catalogue without its guide is told about the guide.
TEST(SourceDiagnosticVerdict, IncompleteLocalDataNamesTheMissingPart) {
  using Status = DiagnosticCheckStatus;
  // name appears only in failure messages; the two statuses are the input and subtitle is the
  // sentence they must lead to.
  struct Case {
    const char* name;
    Status catalogue;
    Status epg;
    const char* subtitle;
  };
  const Case cases[] = {
      {"guide only", Status::passed, Status::warning,
       "The TV guide has not been downloaded on this device yet."},
      {"catalogue only", Status::warning, Status::passed,
       "The catalogue has not been downloaded on this device yet."},
      {"both", Status::warning, Status::warning,
       "The catalogue or TV guide has not been downloaded on this device yet."},
  };
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (const Case& c : cases) {
    // The report is put together by hand without a container. Its outcome is the same in all
    // cases, so only the statuses of the catalogue and guide checks can change the sentence.
    SourceDiagnosticReport report;
    report.outcome = DiagnosticOutcome::localCatalogueIssue;
    report.checks = {{DiagnosticCheckId::internet, Status::passed, "ok", std::nullopt},
                     {DiagnosticCheckId::catalogue, c.catalogue, "local", std::nullopt},
                     {DiagnosticCheckId::epg, c.epg, "local", std::nullopt}};
    const DiagnosticOutcomePresentation shown = outcomePresentation(l10n, report);
    EXPECT_EQ(shown.title.toStdString(), "Local data is incomplete") << c.name;
    EXPECT_EQ(shown.subtitle.toStdString(), c.subtitle) << c.name;
  }
  // Other verdicts keep their own sentence.
  SourceDiagnosticReport healthy;
  healthy.outcome = DiagnosticOutcome::healthy;
  EXPECT_EQ(outcomePresentation(l10n, healthy).subtitle,
            outcomePresentation(l10n, DiagnosticOutcome::healthy).subtitle);
}

}  // namespace
}  // namespace ombrix::test
