#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/qml_modules.h"
#include "app/sources/source_setup_form_model.h"
#include "app/sources/source_setup_screen_model.h"
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "core/api/backend_client.h"
#include "core/api/profile_sync_tracker.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sync/source_actions.h"
#include "data/local/local_db_test_support.h"
#include "fixtures/test_http_server.h"
#include "providers/api_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/local_database_cells.h"
#include "providers/pairing_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/xtream_panels.h"
#include "xtream_panel.h"

namespace ombrix::test {
namespace {

constexpr const char* kProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The setup screen of one signed-in account with one profile, against the
// stand-in backend and a small stand-in panel.
class SourceSetup : public ::testing::Test {
 protected:
  // The order matters: the token store is set up before tokens are saved, the server runs before
  // the account and profile are made on it, and the client needs the server's address.
  void SetUp() override {
    // The token store and the share access below are shared by the whole process, so whatever an
    // earlier test left in them is cleared first.
    TokenStorage::resetForTesting();
    // `prefs` stays in the fixture's hands, so a test can read what the application wrote to its
    // preferences.
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
    SourceShareAccess::instance().reset();
    server = startStandinBackend(standinTestOptions("secret"));
    const RegisteredAccount account = registerAccount(server->baseUrl(), "ada@example.com");
    userId = account.userId;
    standin::insertProfile(server->db(), userId, {{"id", kProfile}, {"name", "Ada"}}, 1);
    await(TokenStorage::saveTokens(account.accessToken, account.refreshToken));

    BackendClientOptions clientOptions;
    clientOptions.baseUrl = server->baseUrl();
    client = std::make_shared<BackendClient>(clientOptions);
    std::vector<state::ProviderOverride> overrides;
    // The database lives in the fixture's own folder, so tests do not see each other's synced
    // sources.
    overrides.push_back(test::appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
    overrides.push_back(backendClientProvider.overrideWithValue(client));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kProfile, "Ada"};
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // Resolves the profile now, so that a screen made later finds a value and not a provider that
    // is still loading.
    await(container->read(currentProfileProvider.future()));
  }
  // Goes from user to used: the screen reads the container, and work in the container may still
  // talk to the server, so the server stops only after the container is disposed of.
  void TearDown() override {
    screen.reset();
    await(container->dispose());
    container.reset();
    server->stop();
    TokenStorage::resetForTesting();
  }

  // `in` picks the container and null means the fixture's. In `screen = makeScreen()` the new
  // model is built and started before the old one is destroyed, so the two overlap for a moment.
  std::unique_ptr<SourceSetupScreenModel> makeScreen(bool canPop = true,
                                                     state::ProviderContainer* in = nullptr) {
    SourceSetupScreenServices s;
    s.container = in ? in : container.get();
    s.backend = &client->http();
    // Captured by value, because the model asks again after this function has returned.
    s.canPop = [canPop] { return canPop; };
    s.pop = [this] { ++pops; };
    s.showSnackBar = [this](const QString& text) { snacks.push_back(text); };
    s.showFallbackNotice = [this](const QString& text) { notices.push_back(text); };
    s.reportSyncFailure = [this](const QString& text) { failures.push_back(text); };
    s.reevaluateBootSync = [this]() -> QCoro::Task<void> {
      ++reevaluations;
      co_return;
    };
    s.clipboard = &clipboard;
    // Copied into the services, so a test has to set `probe` before it makes the screen.
    s.probe = probe;
    auto model = std::make_unique<SourceSetupScreenModel>(std::move(s));
    model->start();
    return model;
  }
  // A container whose timers run on `clock` (the pairing polls), its
  // profile resolved.
  std::unique_ptr<state::ProviderContainer> timedContainer(FakeClock& clock) {
    // Overrides the client and the profile but not the database, unlike the fixture's container.
    // Callers declare the clock before the container, so that it outlives the timers running on
    // it.
    auto made = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{
            backendClientProvider.overrideWithValue(client),
            currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
              co_return Profile{kProfile, "Ada"};
            })},
        clock);
    await(made->read(currentProfileProvider.future()));
    return made;
  }
  // Fetches the form at each call, since a new screen or a change of mode can bring another one.
  // Both the screen and its createForm() must exist.
  SourceFormModel& form() { return *screen->createForm()->form(); }
  // Counts requests and not rows, so a creation that the backend refused would count too;
  // sourcesOnServer() tells what was stored.
  size_t created() {
    return server->count("POST", "/profiles/" + std::string(kProfile) + "/sources");
  }
  nlohmann::json lastCreationBody() {
    // Walks back from the newest call. The suffix test passes over link requests, whose path ends
    // in "/link".
    for (auto calls = server->calls(); !calls.empty(); calls.pop_back()) {
      if (calls.back().method == "POST" && calls.back().path.ends_with("/sources")) {
        return nlohmann::json::parse(calls.back().body);
      }
    }
    return nullptr;
  }
  // Until `n` first syncs have ended (synced or reported).
  bool firstSyncsEnded(size_t n) {
    return processEventsUntil(
        [&] {
          // A finished first sync shows up either as a synced source or as a reported failure, so
          // the two are added up. An empty progress map is not enough, because it is also empty
          // before a sync has begun.
          return container->read(activeSyncProgressProvider).empty() &&
                 await(getSyncedSourceIdsForProfile(kProfile)).size() + failures.size() >= n;
        },
        std::chrono::seconds(60));
  }
  int64_t sourcesOnServer() {
    return server->db().query("SELECT COUNT(*) FROM sources", {})[0][0].integer;
  }

  // Shared with TokenStorage, so what the application stores can be read here by key.
  std::shared_ptr<InMemoryKeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  LocalDbFixture dbFixture;
  std::unique_ptr<standin::StandinBackend> server;
  std::shared_ptr<BackendClient> client;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<SourceSetupScreenModel> screen;
  std::string userId;
  MemoryClipboard clipboard;
  // The provider check of the next screens (none: the real one).
  decltype(SourceSetupScreenServices::probe) probe;
  // These counters and lists are filled by the callbacks from makeScreen() and are not cleared
  // between screens of one test, so later checks work with running totals.
  int pops = 0;
  int reevaluations = 0;
  std::vector<QString> snacks, notices, failures;
};

TEST_F(SourceSetup, AnXtreamAccountIsCreatedSyncedAndMarked) {
  tools::XtreamPanel panel(tinyPanel());
  screen = makeScreen();
  ASSERT_NE(screen->createForm(), nullptr);
  std::vector<std::string> phases;
  bool reached = false;
  // Listens before the form is sent, so that no phase is missed. `reached` records that an entry
  // was there once, as the map is empty both before and after the sync.
  auto progress = container->listen(activeSyncProgressProvider,
                                    [&](const std::map<std::string, SyncProgress>& now) {
                                      for (const auto& [id, p] : now) phases.push_back(p.phase);
                                      reached |= !now.empty();
                                    });
  int catalogueLoads = 0;
  // One call comes without any sync, as the test of a failing sync shows with its count of exactly
  // 1. More than one therefore means that the catalogue was loaded again after the sync.
  auto catalogue = container->listen(
      catalogueProvider, [&](const state::AsyncValue<CategoryList>&) { ++catalogueLoads; }, true);

  // The slash at the end is deliberate: the host is sent as typed, with the slash, while the
  // playlist address built from it must not get "//get.php".
  form().setHost(QString::fromStdString(panel.baseUrl() + "/"));
  form().setUsername("demo");
  form().setPassword("demo");
  // An empty guide address has to leave "epg_url" out of the body rather than send an empty text.
  form().setEpgUrl("");
  await(screen->createForm()->handleSubmit());

  // The form may be gone after a success, hence the null check. Comparing the message before the
  // count makes a failed run print its reason.
  EXPECT_EQ(screen->createForm() ? screen->createForm()->errorMessage() : QString(), QString());
  ASSERT_EQ(created(), 1u);
  const nlohmann::json body = lastCreationBody();
  // The name was never filled in, so this is the form's default.
  EXPECT_EQ(body["name"], "My IPTV");
  EXPECT_EQ(body["url"], panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus");
  EXPECT_EQ(body["xtream_host"], panel.baseUrl() + "/");
  EXPECT_EQ(body["xtream_username"], "demo");
  EXPECT_EQ(body["xtream_password"], "demo");
  EXPECT_FALSE(body.contains("epg_url"));
  EXPECT_FALSE(body.contains("auto_sync_every_days"));
  EXPECT_EQ(pops, 1);

  // The first sync runs on after the screen has gone.
  screen.reset();
  // The id is given by the server, so it is read from the only row in its table.
  const std::string sourceId = server->db().query("SELECT id FROM sources", {}).at(0)[0].text;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        // All three parts are needed: a sync was seen, none is running any more, and this source
        // is marked as synced for the profile.
        return reached && container->read(activeSyncProgressProvider).empty() &&
               await(getSyncedSourceIdsForProfile(kProfile)).count(sourceId) == 1;
      },
      std::chrono::seconds(60)));
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.back(), "done");
  EXPECT_GT(catalogueLoads, 1);
  EXPECT_TRUE(failures.empty());
}

TEST_F(SourceSetup, PlaylistsByUrlAreCreated) {
  tools::XtreamPanel panel(tinyPanel());
  screen = makeScreen();
  form().setXtream(false);
  // A plain playlist: created as M3U.
  form().setM3uUrl(QString::fromStdString(panel.baseUrl() + "/plain.m3u"));
  // No interval is set, so the 7 days in the body are the default.
  form().setAutoSync(true);
  await(screen->createForm()->handleSubmit());
  ASSERT_EQ(created(), 1u);
  nlohmann::json body = lastCreationBody();
  EXPECT_EQ(body["url"], panel.baseUrl() + "/plain.m3u");
  EXPECT_EQ(body["auto_sync_every_days"], 7);
  EXPECT_FALSE(body.contains("xtream_host"));

  // A panel's export link of an active account: the Xtream fields come from
  // the link and no separate probe runs.
  screen = makeScreen();
  form().setXtream(false);
  form().setName("Export");
  const std::string link = panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus";
  // The link carries the account in its query, and the body splits it into host, user name and
  // password; the host is what stands before "/get.php", without a slash at the end.
  form().setM3uUrl(QString::fromStdString(link));
  await(screen->createForm()->handleSubmit());
  ASSERT_EQ(created(), 2u);
  body = lastCreationBody();
  EXPECT_EQ(body["xtream_host"], panel.baseUrl());
  EXPECT_EQ(body["xtream_username"], "demo");
  EXPECT_EQ(body["xtream_password"], "demo");
  EXPECT_EQ(pops, 2);
  // Two sources were created, so two first syncs must have ended before the panel and the
  // container go.
  EXPECT_TRUE(firstSyncsEnded(2));
  EXPECT_TRUE(failures.empty());
}

TEST_F(SourceSetup, RefusedSourcesKeepTheFormAndCreateNothing) {
  tools::XtreamPanel panel(tinyPanel());
  const std::string base = panel.baseUrl();
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Fields left out of a case keep their defaults: the password that the panel accepts, no
  // preparation, and no fixed message. With `says` empty the test only asks that there is some
  // message.
  struct Case {
    const char* what;
    bool xtream;
    std::string address;
    std::string password = "demo";
    std::function<void()> prepare = [] {};
    QString says;  // the message, when the case has its own
  };
  const std::vector<Case> cases = {
      {"unreachable host", true, "http://127.0.0.1:9"},
      {"wrong password", true, base, "nope"},
      {"404 playlist", false, base + "/missing.m3u"},
      {"not a playlist", false, base + "/plain.m3u", "",
       [&] {
         // Queued three times, so that a repeated request meets the same page and not the real
         // playlist. Faults left over are removed at the end of the round.
         for (int i = 0; i < 3; ++i)
           panel.fail("plain.m3u", Reply::text("<html>hello</html>", 200, "text/html"));
       },
       l10n.syncErrParseHint()},
      // Addresses no request can be made to: no network failed.
      {"a script address", false, "javascript:alert(1)", "", [] {}, l10n.syncErrNotFoundHint()},
      {"a file address", false, "file:///etc/passwd", "", [] {}, l10n.syncErrNotFoundHint()},
      {"over the cap", false, base + "/plain.m3u", "",
       [&] {
         // (512 << 20) + 1 is 536,870,913 bytes, one more than 512 MiB, so the smallest excess is
         // enough to be refused.
         for (int i = 0; i < 3; ++i)
           panel.fail("plain.m3u", Reply::bytes(BodySource::pattern((int64_t{512} << 20) + 1),
                                                "audio/x-mpegurl"));
       }},
  };
  for (const Case& c : cases) {
    // A new screen for each case, so neither the fields nor the message of the last one carry
    // over.
    screen = makeScreen();
    c.prepare();
    form().setXtream(c.xtream);
    if (c.xtream) {
      form().setHost(QString::fromStdString(c.address));
      form().setUsername("demo");
      form().setPassword(QString::fromStdString(c.password));
    } else {
      form().setM3uUrl(QString::fromStdString(c.address));
    }
    await(screen->createForm()->handleSubmit());
    SourceSetupFormModel& model = *screen->createForm();
    EXPECT_FALSE(model.submitting()) << c.what;
    EXPECT_FALSE(model.errorMessage().isEmpty()) << c.what;
    // "demo" is the user name and, in most cases, the password, so the message may not repeat what
    // the user typed as an account.
    EXPECT_FALSE(model.errorMessage().contains("demo")) << c.what;
    if (!c.says.isEmpty()) {
      EXPECT_EQ(model.errorMessage(), c.says) << c.what;
    }
    EXPECT_EQ(c.xtream ? form().host() : form().m3uUrl(), QString::fromStdString(c.address))
        << c.what;
    // The panel or playlist check comes before the creation, so a refused source does not even
    // reach the backend. The count runs over all cases and stays 0.
    EXPECT_EQ(created(), 0u) << c.what;
    EXPECT_EQ(pops, 0) << c.what;
    panel.clearFaults();
  }
  EXPECT_EQ(sourcesOnServer(), 0);
}

TEST_F(SourceSetup, FieldChecksComeBeforeAnyRequest) {
  screen = makeScreen();
  const AppLocalizations& l10n = AppLocalizations::instance();
  struct Case {
    std::function<void(SourceFormModel&)> fill;
    QString message;
  };
  // Each case leaves one thing wrong. A name of blanks counts as missing, and a host without user
  // name and password is incomplete. "0" is a number outside the range, while "7x" is no number at
  // all, and the two have their own messages. A guide address with the ftp scheme is refused.
  const std::vector<Case> cases = {
      {[](SourceFormModel& f) { f.setName(" "); }, l10n.nameRequired()},
      {[](SourceFormModel& f) { f.setHost("http://h"); }, l10n.allFieldsRequired()},
      {[](SourceFormModel& f) { f.setXtream(false); }, l10n.urlRequired()},
      {[](SourceFormModel& f) {
         f.setXtream(false), f.setM3uUrl("http://p/x.m3u"), f.setAutoSync(true), f.setInterval("0");
       },
       l10n.autoSyncEveryDaysRange()},
      {[](SourceFormModel& f) {
         f.setXtream(false), f.setM3uUrl("http://p/x.m3u"), f.setAutoSync(true),
             f.setInterval("7x");
       },
       l10n.autoSyncEveryDaysInvalid()},
      {[](SourceFormModel& f) {
         f.setXtream(false), f.setM3uUrl("http://p/x.m3u"), f.setEpgUrl("ftp://g");
       },
       l10n.epgUrlInvalid()},
  };
  for (const Case& c : cases) {
    // Going to another mode and back gives an empty form. Without it the blank name of the first
    // case would still stop the second with the wrong message.
    screen->setMode(SourceSetupScreenModel::Mode::Existing);
    screen->setMode(SourceSetupScreenModel::Mode::Create);
    c.fill(form());
    await(screen->createForm()->handleSubmit());
    EXPECT_EQ(screen->createForm()->errorMessage(), c.message);
  }
  // Typing keeps the message; another format removes it.
  form().setM3uUrl("http://other");
  // The form is still the one of the last case, with its guide error showing.
  EXPECT_FALSE(screen->createForm()->errorMessage().isEmpty());
  form().setXtream(true);
  EXPECT_TRUE(screen->createForm()->errorMessage().isEmpty());
  EXPECT_EQ(created(), 0u);
}

TEST_F(SourceSetup, ADuplicateReadsAsAlreadyOnTheAccount) {
  tools::XtreamPanel panel(tinyPanel());
  // Stored with the address "x", which the form never sends, so the match has to come from the
  // host and the account and not from the playlist address.
  standin::insertSource(server->db(), userId,
                        {{"xtream_host", panel.baseUrl()},
                         {"xtream_username", "demo"},
                         {"xtream_password", "demo"},
                         {"url", "x"}});
  screen = makeScreen();
  form().setHost(QString::fromStdString(panel.baseUrl()));
  form().setUsername("demo");
  form().setPassword("demo");
  await(screen->createForm()->handleSubmit());
  EXPECT_EQ(screen->createForm()->errorMessage(),
            "This source is already on your account. You can link it to this profile.");
  EXPECT_EQ(sourcesOnServer(), 1);

  // Another 409 is a general failure.
  server->script("POST", "/profiles/" + std::string(kProfile) + "/sources",
                 {.status = 409, .body = {{"error", "conflict"}}, .times = 1});
  form().setUsername("other");
  await(screen->createForm()->handleSubmit());
  EXPECT_NE(screen->createForm()->errorMessage(),
            "This source is already on your account. You can link it to this profile.");
  EXPECT_FALSE(screen->createForm()->errorMessage().isEmpty());
}

// A port that speaks plain HTTP addressed as https: the second check over
// http passes and the source is created with http addresses.
TEST_F(SourceSetup, HttpsToAPlainPortFallsBackToHttp) {
  // The panel answers plain HTTP only, so a TLS connection to its port fails.
  tools::XtreamPanel panel(tinyPanel());
  const std::string https = "https://127.0.0.1:" + std::to_string(panel.port());
  // The lower-case round comes first and creates the one source; the round in capitals then has to
  // leave the count at 1.
  for (const bool capitals : {false, true}) {
    screen = makeScreen();
    form().setHost(QString::fromStdString(
        capitals ? "HTTPS://127.0.0.1:" + std::to_string(panel.port()) : https));
    form().setUsername("demo");
    form().setPassword("demo");
    await(screen->createForm()->handleSubmit());
    if (capitals) {
      // The prefix test is exact: the first failure stands.
      EXPECT_FALSE(screen->createForm()->errorMessage().isEmpty());
      EXPECT_EQ(created(), 1u);
      continue;
    }
    ASSERT_EQ(created(), 1u) << screen->createForm()->errorMessage().toStdString();
    // Both addresses have to be rewritten, or later requests for this source would go to https
    // again.
    const nlohmann::json body = lastCreationBody();
    EXPECT_TRUE(body["url"].get<std::string>().starts_with("http://127.0.0.1:"));
    EXPECT_TRUE(body["xtream_host"].get<std::string>().starts_with("http://127.0.0.1:"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              "Connection established over HTTP (not encrypted). The server didn't accept HTTPS "
              "on this port.");
  }
  EXPECT_TRUE(firstSyncsEnded(1));
}

TEST_F(SourceSetup, AFailedFirstSyncIsReportedAndLeavesNoEntry) {
  tools::XtreamPanel panel(tinyPanel());
  screen = makeScreen();
  form().setHost(QString::fromStdString(panel.baseUrl()));
  form().setUsername("demo");
  form().setPassword("demo");
  int catalogueLoads = 0;
  auto catalogue = container->listen(
      catalogueProvider, [&](const state::AsyncValue<CategoryList>&) { ++catalogueLoads; }, true);
  // The check passes; every list the sync asks for then fails.
  for (const char* action : {"get_live_categories", "get_vod_categories", "get_series_categories",
                             "get_live_streams", "get_vod_streams", "get_series"}) {
    // Ten failures for each of the six lists, so that retries fail as well.
    for (int i = 0; i < 10; ++i) panel.fail(action, Reply::withStatus(403));
  }
  await(screen->createForm()->handleSubmit());
  ASSERT_EQ(created(), 1u);
  ASSERT_TRUE(processEventsUntil([&] { return !failures.empty(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(failures[0].startsWith("Sync failed: ")) << failures[0].toStdString();
  EXPECT_TRUE(container->read(activeSyncProgressProvider).empty());
  // Still the one call from before the sync: a failed sync does not make the catalogue load again.
  EXPECT_EQ(catalogueLoads, 1);
  // The source stays unmarked, although it exists on the server.
  EXPECT_TRUE(await(getSyncedSourceIdsForProfile(kProfile)).empty());
}

TEST_F(SourceSetup, ExistingSourcesAreLinkedOneAtATime) {
  // Two sources of the account, unlinked from this profile.
  const std::string other = standin::insertProfile(server->db(), userId, {{"name", "Bob"}}, 1);
  // A source of the account belongs to its profiles unless a row in the unlink table says
  // otherwise, so each one gets such a row for this profile and is then offered for linking.
  std::vector<std::string> ids;
  for (const char* name : {"First", "Second"}) {
    ids.push_back(standin::insertSource(
        server->db(), userId,
        {{"name", name}, {"url", std::string("http://p/") + name}, {"source_type", "m3u"}}));
    server->db().run("INSERT INTO profile_source_unlinks (profile_id, source_id) VALUES (?, ?)",
                     {std::string(kProfile), ids.back()});
  }
  // The first round cannot close: it finds two rows and links ids[0]. The second can: it finds the
  // one row left and links ids[1].
  for (const bool canPop : {false, true}) {
    screen = makeScreen(canPop);
    screen->setMode(SourceSetupScreenModel::Mode::Existing);
    // The lists reload after the previous link.
    ASSERT_TRUE(processEventsUntil([&] {
      // Checks the view and the row count together, since a list from before the last link would
      // still hold two rows.
      return screen->pickerView() == SourceSetupScreenModel::PickerView::List &&
             screen->pickerRows().size() == (canPop ? 1 : 2);
    }));
    // The answer is held a moment: on loopback it can otherwise arrive
    // before the call has even been awaited, and the link end at once.
    const std::string linked = ids[canPop ? 1 : 0];
    server->script("POST", "/profiles/" + std::string(kProfile) + "/sources/" + linked + "/link",
                   {.delay = std::chrono::milliseconds(200), .times = 1});
    // Started but not awaited, so that the state during the link can be seen and a second call
    // made meanwhile.
    auto first = screen->linkSource(linked);
    EXPECT_TRUE(screen->linking());
    // Has to come back without a request. The counts after the loop show it: had this call gone
    // through in the first round, ids[1] would have been linked more than once.
    await(screen->linkSource(ids[1]));  // refused while one runs
    await(std::move(first));
    EXPECT_EQ(snacks.back(), "Source linked successfully");
    // The total over both rounds, 0 and then 1.
    EXPECT_EQ(pops, canPop ? 1 : 0);
    // A screen that cannot close keeps usable rows.
    EXPECT_EQ(screen->linking(), canPop);
  }
  EXPECT_EQ(
      server->count("POST", "/profiles/" + std::string(kProfile) + "/sources/" + ids[0] + "/link"),
      1u);
  EXPECT_EQ(
      server->count("POST", "/profiles/" + std::string(kProfile) + "/sources/" + ids[1] + "/link"),
      1u);
  screen = makeScreen();
  // Both sources are linked by now, so nothing is left to offer.
  screen->setMode(SourceSetupScreenModel::Mode::Existing);
  ASSERT_TRUE(processEventsUntil(
      [&] { return screen->pickerView() == SourceSetupScreenModel::PickerView::Empty; }));

  // A failed link (no such source): "Failed: " and the rows usable again.
  await(screen->linkSource("x"));
  EXPECT_TRUE(snacks.back().startsWith("Failed: ")) << snacks.back().toStdString();
  EXPECT_FALSE(screen->linking());
  (void)other;
}

TEST_F(SourceSetup, RecordActionsEditTheSourceAndPatchTheDeviceCopy) {
  // Neither source gets an unlink row here, so both appear in the profile's list and in its device
  // copy.
  const std::string kept = standin::insertSource(
      server->db(), userId, {{"name", "Kept"}, {"url", "http://p/k"}, {"source_type", "m3u"}});
  const std::string edited = standin::insertSource(server->db(), userId,
                                                   {{"name", "Old"},
                                                    {"url", "http://p/o"},
                                                    {"source_type", "m3u"},
                                                    {"epg_url", "http://g/guide.xml"}});
  // Reading the profile's list (in id order) writes its device copy.
  await(container->read(sourcesProvider.future()));
  const std::string key = "sources_last_known_" + std::string(kProfile);
  // The copy is written some time after the list has been read, so the test waits for the key.
  ASSERT_TRUE(processEventsUntil([&] { return prefs->get(key).has_value(); }));
  auto actions = await(container->read(sourceActionsProvider.future()));
  auto lastBody = [&](const std::string& method) {
    // Works on a copy of the recorded calls, newest first; a null value comes back when no call
    // used the method.
    for (auto calls = server->calls(); !calls.empty(); calls.pop_back()) {
      if (calls.back().method == method) return nlohmann::json::parse(calls.back().body);
    }
    return nlohmann::json();
  };

  // `epgUrl` is not touched at first, which leaves the key out of the request, and the server
  // keeps the guide address it has.
  SourceEdit edit;
  edit.name = "New";
  edit.url = "http://p/n";
  const Source updated = await(actions->update(edited, edit));
  EXPECT_EQ(updated.name, "New");
  nlohmann::json body = lastBody("PUT");
  EXPECT_FALSE(body.contains("epg_url"));
  // An edit without an Xtream host sends it as an empty text instead of leaving the key out.
  EXPECT_EQ(body["xtream_host"], "");
  EXPECT_EQ(updated.epgUrl, "http://g/guide.xml");
  auto stored = await(readSourcesCache(kProfile));
  ASSERT_TRUE(stored && stored->size() == 2);
  // Replaced in place: the order of the copy stays.
  const bool editedFirst = edited < kept;
  // The server makes the ids, so which source comes first is not known beforehand; the comparison
  // of the two ids tells the place in the list.
  EXPECT_EQ((*stored)[editedFirst ? 0 : 1].name, "New");
  EXPECT_EQ((*stored)[editedFirst ? 1 : 0].name, "Kept");

  // Setting the field to no value is not the same as leaving it alone: now the key is sent, with
  // an empty text.
  edit.epgUrl = std::nullopt;
  await(actions->update(edited, edit));
  EXPECT_EQ(lastBody("PUT")["epg_url"], "");

  // Flags that were not set go out as null, and no interval is sent at all. Comparing the whole
  // body would show any extra key.
  await(actions->updateAutoSync(edited, SourceAutoSyncEdit{.enabled = true}));
  body = lastBody("PUT");
  EXPECT_EQ(body, (nlohmann::json{{"enabled", true},
                                  {"auto_sync_live_on_startup", nullptr},
                                  {"auto_sync_movie_on_startup", nullptr},
                                  {"auto_sync_series_on_startup", nullptr}}));

  // A source the copy does not hold leaves the copy as it was.
  const std::string elsewhere = standin::insertSource(
      server->db(), userId, {{"name", "Else"}, {"url", "http://p/e"}, {"source_type", "m3u"}});
  // The source was added after the copy had been written, so the copy lacks it. The stored text is
  // compared as a whole, which shows any change in content or order.
  const std::string before = *prefs->get(key);
  await(actions->update(elsewhere, edit));
  EXPECT_EQ(*prefs->get(key), before);

  // A failed edit touches nothing.
  EXPECT_THROW(await(actions->update("missing", edit)), http::HttpException);
  // The request throws before the copy is reached, so the stored text is the same as before.
  EXPECT_EQ(*prefs->get(key), before);

  // The last profile's unlink deletes the source.
  await(actions->unlink(elsewhere));
  EXPECT_EQ(server->db().query("SELECT 1 FROM sources WHERE id = ?", {elsewhere}).size(), 0u);
}

// The screen as the user drives it: the demo account typed into the fields
// and added with the button.
TEST_F(SourceSetup, TheSceneAddsAnXtreamAccountAndCloses) {
  tools::XtreamPanel panel(tinyPanel());
  screen = makeScreen();
  QmlEngine engine;
  // The window is 1400 high, which lets the test click the add button without scrolling.
  QuickScene scene(engine,
                   ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                                        QStringLiteral("SourceSetupScreen.qml")),
                   500, 1400, {{"model", QVariant::fromValue(screen.get())}});
  ASSERT_NE(scene.root(), nullptr) << scene.error().toStdString();
  const std::vector<std::pair<const char*, std::string>> typed = {
      {"serverUrlField", panel.baseUrl()}, {"usernameField", "demo"}, {"passwordField", "demo"}};
  for (const auto& [field, text] : typed) {
    QQuickItem* item = scene.find(field);
    ASSERT_NE(item, nullptr) << field;
    scene.click(item);
    scene.type(QString::fromStdString(text));
  }
  // Checks that the typed text went through the field into the model, before anything is sent.
  EXPECT_EQ(form().host(), QString::fromStdString(panel.baseUrl()));
  scene.click(scene.find("addAndSyncButton"));
  // The screen asks to close after the creation and not after the sync, so the sync is waited for
  // separately below.
  ASSERT_TRUE(processEventsUntil([&] { return pops == 1; }, std::chrono::seconds(30)));
  ASSERT_EQ(created(), 1u);
  EXPECT_EQ(lastCreationBody()["xtream_username"], "demo");
  // Remembers "done" once it was seen, because the entry is removed from the map when the sync has
  // ended.
  bool sawDone = false;
  auto progress = container->listen(activeSyncProgressProvider,
                                    [&](const std::map<std::string, SyncProgress>& now) {
                                      for (const auto& [id, p] : now) sawDone |= p.phase == "done";
                                    });
  ASSERT_TRUE(processEventsUntil(
      [&] { return sawDone && container->read(activeSyncProgressProvider).empty(); },
      std::chrono::seconds(60)));
}

// Under the TV flag: the remote's Select chooses a way of adding, and the
// focused "Add & Sync" button draws its TV frame.
TEST_F(SourceSetup, OnTvSelectChoosesAWayAndTheFocusedAddButtonShowsItsFrame) {
  PlatformUtils::setTVOverride(true);
  // Puts the flag back when the test returns, also when a failed ASSERT leaves it early; otherwise
  // later tests in the process would run in TV mode.
  struct Restore {
    ~Restore() { PlatformUtils::setTVOverride(std::nullopt); }
  } restore;
  screen = makeScreen();
  QmlEngine engine;
  QuickScene scene(engine,
                   ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                                        QStringLiteral("SourceSetupScreen.qml")),
                   1280, 1400, {{"model", QVariant::fromValue(screen.get())}});
  ASSERT_NE(scene.root(), nullptr) << scene.error().toStdString();
  QQuickItem* button = scene.find("addAndSyncButton");
  ASSERT_TRUE(button);
  QQuickItem* frame = QuickScene::findUnder(button, "addAndSyncTvFocus");
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->isVisible());
  // The reason matters: Qt Quick Controls show their visual focus for keyboard reasons such as Tab
  // and not for a plain focus change.
  button->forceActiveFocus(Qt::TabFocusReason);
  scene.settle();
  EXPECT_TRUE(frame->isVisible());

  scene.find("modeCard-existing")->forceActiveFocus(Qt::TabFocusReason);
  scene.tap(Qt::Key_Select);
  EXPECT_EQ(screen->mode(), SourceSetupScreenModel::Mode::Existing);
}

// Under the TV flag the remote panel's buttons are reached through the
// remote's focusable wrappers, which draw the TV ring: Enter on "Copy code"
// copies; once the code has expired, Enter on "Get a new code" asks for
// another.
TEST_F(SourceSetup, OnTvThePairingPanelsButtonsTakeTheRemotesFocus) {
  PlatformUtils::setTVOverride(true);
  struct Restore {
    ~Restore() { PlatformUtils::setTVOverride(std::nullopt); }
  } restore;
  // Declared before the container whose timers use it, so it is destroyed after it.
  FakeClock clock;
  const std::unique_ptr<state::ProviderContainer> timed = timedContainer(clock);
  // Belongs to `timed`, and is the same notifier that the screen uses, because the screen is made
  // on that container too.
  PairingNotifier& pairing = timed->read(pairingProvider.notifier());
  screen = makeScreen(true, timed.get());
  QmlEngine engine;
  // Held by a pointer, so that the test can drop the scene before the model it shows.
  auto scene = std::make_unique<QuickScene>(
      engine,
      ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                           QStringLiteral("SourceSetupScreen.qml")),
      1280, 1400, QVariantMap{{"model", QVariant::fromValue(screen.get())}});
  ASSERT_NE(scene->root(), nullptr) << scene->error().toStdString();
  // Presses Tab until the named item has the focus, at most 20 times, and gives false if it was
  // not met. It goes on from the present focus, so an item that has it already needs no press.
  const auto tabTo = [&](const QString& name) {
    for (int i = 0; i < 20 && scene->focusedName() != name; ++i) scene->tap(Qt::Key_Tab);
    return scene->focusedName() == name;
  };
  const auto codeShown = [&] {
    return processEventsUntil([&] {
      // remote() is null until the tab has been opened, so it is checked before its view.
      return screen->remote() && screen->remote()->view() == PairingScreenModel::View::code;
    });
  };

  ASSERT_TRUE(tabTo("modeCard-remote"));
  scene->tap(Qt::Key_Select);
  ASSERT_TRUE(codeShown());
  scene->settle();
  ASSERT_TRUE(tabTo("remoteCopyFocus")) << scene->focusedName().toStdString();
  EXPECT_TRUE(scene->focused()->property("ringShown").toBool());
  // The button itself takes no focus, which leaves its wrapper as the only stop for the remote.
  EXPECT_EQ(scene->find("remoteCopyButton")->property("focusPolicy").toInt(), Qt::NoFocus);
  scene->tap(Qt::Key_Return);
  const QString first = screen->remote()->code();
  EXPECT_EQ(clipboard.text(), first);
  ASSERT_FALSE(snacks.empty());
  EXPECT_EQ(snacks.back(), "Code copied to clipboard");

  ASSERT_TRUE(standin::setPairingStatus(server->db(), first.toStdString(), "expired"));
  // The status was changed in the database alone. The screen learns of it with its next poll, and
  // that runs only once the clock has moved on by an interval.
  clock.advance(PairingNotifier::kPollInterval);
  ASSERT_TRUE(processEventsUntil(
      [&] { return screen->remote()->view() == PairingScreenModel::View::expired; }));
  scene->settle();
  ASSERT_TRUE(tabTo("remoteRenewFocus")) << scene->focusedName().toStdString();
  EXPECT_TRUE(scene->focused()->property("ringShown").toBool());
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(codeShown());
  // Renewing has to bring another code and start the polling again, which had ended with the
  // expired one.
  EXPECT_NE(screen->remote()->code(), first);
  EXPECT_TRUE(pairing.polling());
  // The screen goes before the container it reads.
  scene.reset();
  // Leaving this to TearDown would be too late, as `timed` is a local and goes when the test
  // returns.
  screen.reset();
}

TEST_F(SourceSetup, RemoteTabPollsUntilTheCodeIsLinked) {
  FakeClock clock;
  const std::unique_ptr<state::ProviderContainer> timed = timedContainer(clock);
  PairingNotifier& pairing = timed->read(pairingProvider.notifier());
  screen = makeScreen(true, timed.get());
  auto codeShown = [&] {
    return processEventsUntil([&] {
      return screen->remote() && screen->remote()->view() == PairingScreenModel::View::code;
    });
  };
  auto polls = [&] {
    // Counts for the code now shown, so the number starts at 0 again whenever a new code is made.
    return server->count("GET", "/pairing/status/" + screen->remote()->code().toStdString());
  };
  // `after` is the total to be reached for the present code and not a number of further polls. The
  // wait also lasts until the answer was handled, since the request being counted does not yet
  // mean that the view has changed.
  auto tick = [&](size_t after) {
    clock.advance(PairingNotifier::kPollInterval);
    return processEventsUntil([&] { return polls() >= after && !pairing.pollInFlight(); });
  };

  screen->setMode(SourceSetupScreenModel::Mode::Remote);
  ASSERT_TRUE(codeShown());
  // The code is stored for the profile of the container, so a source sent with it has its profile.
  EXPECT_EQ(server->db()
                .query("SELECT profile_id FROM pairing_codes WHERE code = ?",
                       {screen->remote()->code().toStdString()})
                .at(0)[0]
                .text,
            kProfile);
  // Stays short of the first poll, so none may have gone out; the tick after it then passes that
  // point and brings exactly the first.
  clock.advance(std::chrono::milliseconds(3999));
  EXPECT_EQ(polls(), 0u);
  ASSERT_TRUE(tick(1));
  ASSERT_TRUE(
      standin::setPairingStatus(server->db(), screen->remote()->code().toStdString(), "expired"));
  // The code is the same as in the tick before, so the total to wait for is 2.
  ASSERT_TRUE(tick(2));
  EXPECT_EQ(screen->remote()->view(), PairingScreenModel::View::expired);
  EXPECT_FALSE(pairing.polling());

  // Leaving the tab stops the polling; coming back asks for a new code.
  const QString first = screen->remote()->code();
  // Renews the expired code first, so that polling is on when the tab is left and its stopping can
  // be seen.
  screen->remote()->generateCode();
  ASSERT_TRUE(codeShown());
  EXPECT_TRUE(pairing.polling());
  screen->setMode(SourceSetupScreenModel::Mode::Create);
  EXPECT_FALSE(pairing.polling());
  screen->setMode(SourceSetupScreenModel::Mode::Remote);
  ASSERT_TRUE(codeShown());
  EXPECT_NE(screen->remote()->code(), first);

  screen->remote()->copyCode();
  EXPECT_EQ(clipboard.text(), screen->remote()->code());
  EXPECT_EQ(snacks.back(), "Code copied to clipboard");

  ASSERT_TRUE(
      standin::setPairingStatus(server->db(), screen->remote()->code().toStdString(), "linked"));
  // A new code has its own count, so this is its first poll.
  ASSERT_TRUE(tick(1));
  ASSERT_TRUE(processEventsUntil([&] { return pops == 1; }));
  // A linked code may have brought a new source, so the check for a sync at start is run again,
  // exactly once.
  EXPECT_EQ(reevaluations, 1);
  EXPECT_FALSE(pairing.polling());
  // `timed` ends with this function, so the screen that reads it has to go first.
  screen.reset();
}

// A panel that takes the connection and never answers: leaving while the
// form verifies it saves nothing, and when the check times out the error is
// shown where the user is, without scrolling.
TEST_F(SourceSetup, AHungServerCanBeLeftAndItsTimeoutShowsInView) {
  TestHttpServer hung;
  hung.on("GET", "/player_api.php", Reply::hanging());
  // The account check of the real form, with a time limit a test can wait for.
  int checksEnded = 0;
  // Set before the screens are made, as makeScreen() copies it. The counter is captured by
  // reference, so the test waits for each check to end before it returns.
  probe = [&checksEnded](bool, std::string, std::string host, std::string username,
                         std::string password) -> QCoro::Task<void> {
    XtreamClient client(host, username, password, std::nullopt, Clock::system(),
                        std::chrono::milliseconds(1500));
    // The failure is kept and thrown again at the end, so that the client is closed and the check
    // counted in both cases while the form still receives the error.
    std::exception_ptr failure;
    try {
      co_await client.authenticate(false);
    } catch (...) {
      failure = std::current_exception();
    }
    client.close();
    ++checksEnded;
    if (failure) std::rethrow_exception(failure);
  };
  const QUrl screenUrl = ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                                              QStringLiteral("SourceSetupScreen.qml"));
  QmlEngine engine;
  // The user fills the form, scrolls down to "Add & Sync" and presses it.
  auto submitIn = [&](QuickScene& scene) {
    form().setHost(QString::fromStdString(hung.baseUrl()));
    form().setUsername("demo");
    form().setPassword("demo");
    scene.settle();
    QQuickItem* scroll = scene.find("sourceSetupScroll");
    ASSERT_NE(scroll, nullptr);
    // The largest scroll position: a content height of 1000 in a view of 700 gives 300. It must be
    // above 0, or the page would fit and the test would prove nothing about scrolling.
    const double bottom = scroll->property("contentHeight").toDouble() - scroll->height();
    ASSERT_GT(bottom, 0);  // the button is below the fold at first
    scroll->setProperty("contentY", bottom);
    scene.settle();
    scene.click(scene.find("addAndSyncButton"));
    // Checked right after the click, while the server is holding its answer back.
    ASSERT_TRUE(screen->createForm()->submitting());
    ASSERT_TRUE(scene.find("sourceSetupProgress")->isVisible());
  };

  // Leaving while it verifies (the router drops the page and its model).
  screen = makeScreen();
  auto scene = std::make_unique<QuickScene>(
      engine, screenUrl, 480, 720, QVariantMap{{"model", QVariant::fromValue(screen.get())}});
  ASSERT_NE(scene->root(), nullptr) << scene->error().toStdString();
  submitIn(*scene);
  // Waits until the request has arrived, so that the user really leaves in the middle of the check
  // and not before it.
  ASSERT_TRUE(processEventsUntil([&] { return hung.requestCount() == 1; }));
  // The scene shows the model, so it is dropped first.
  scene.reset();
  screen.reset();
  // The check outlives the screen and ends with its own time limit; only then can it be told
  // whether its end still does something.
  ASSERT_TRUE(processEventsUntil([&] { return checksEnded == 1; }, std::chrono::seconds(10)));
  // Gives whatever resumes after the check a few rounds of the event loop, so that a late creation
  // would be seen by the counts below.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(created(), 0u);
  EXPECT_EQ(sourcesOnServer(), 0);

  // Staying: the timeout's message is in view and the typed values are kept.
  screen = makeScreen();
  scene = std::make_unique<QuickScene>(engine, screenUrl, 480, 720,
                                       QVariantMap{{"model", QVariant::fromValue(screen.get())}});
  submitIn(*scene);
  ASSERT_TRUE(processEventsUntil([&] { return checksEnded == 2; }, std::chrono::seconds(10)));
  // The check is counted before it throws, and the form handles the error after that, so a second
  // wait is needed.
  ASSERT_TRUE(processEventsUntil([&] { return !screen->createForm()->submitting(); }));
  const QString message = screen->createForm()->errorMessage();
  EXPECT_TRUE(message.contains("timed out")) << message.toStdString();
  QQuickItem* error = scene->find("sourceSetupError");
  QQuickItem* scroll = scene->find("sourceSetupScroll");
  ASSERT_TRUE(error && scroll);
  // Until the page has come to rest: the form back, with its message, laid
  // out and scrolled as it stays.
  int stillFor = 0;
  // Starts at a place that no message in view has, so the first reading is not taken for a
  // standstill.
  double lastTop = -1;
  ASSERT_TRUE(processEventsUntil([&] {
    scene->settle();
    // Measured against the scroll view and not the content, so it changes with scrolling as well
    // as with layout.
    const double top = error->mapToItem(scroll, QPointF(0, 0)).y();
    // Ten readings in a row have to match the one before; any movement starts the count again at
    // 0.
    stillFor = top == lastTop ? stillFor + 1 : 0;
    lastTop = top;
    return stillFor >= 10;
  }));
  ASSERT_TRUE(error->isVisible());
  // In the scroll view's coordinates the part in sight runs from 0 to its height, so the whole
  // message has to lie between the two.
  const QRectF shown = error->mapRectToItem(scroll, QRectF(0, 0, error->width(), error->height()));
  EXPECT_GE(shown.top(), 0) << shown.top();
  EXPECT_LE(shown.bottom(), scroll->height()) << shown.bottom() << " of " << scroll->height();
  // The keyboard is back on the button, so that Enter tries again.
  EXPECT_EQ(scene->focusedName(), "addAndSyncButton");
  EXPECT_EQ(form().username(), "demo");
  // Covers both rounds: neither leaving nor timing out has sent a creation.
  EXPECT_EQ(created(), 0u);
}

}  // namespace
}  // namespace ombrix::test
