/*
 * Drives the share screen's model and its QML scene against a test backend, and checks what the
 * screen shows, what is posted and what the backend stores. The fixture seeds one account that
 * owns the source "demo" and a second that shows pairing codes. screen() then builds the provider
 * container and the model on first use, and must run before waitForShares(), which reads that
 * model. Tests type a code, await a send and compare error text, request log and share list. The
 * stored tokens decide which account a request speaks for, so the two-account test swaps them as
 * it changes sides.
 */
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/qml_modules.h"
#include "app/sources/source_share_screen_model.h"
#include "backend/routes.h"
#include "core/sources/source_share_access.h"
#include "data/local/app_database.h"
#include "providers/auth_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"
#include "providers/source_share_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"
#include "xtream_panel.h"

namespace ombrix::test {
namespace {

const QUrl kShareScreen =
    ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"), QStringLiteral("SourceShareScreen.qml"));
// SetUp() seeds this id as ada's profile row and screen() returns it as the current profile, so
// client and backend mean the same profile.
constexpr const char* kOwnerProfile = "5b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d";

// Every "Idempotency-Key" the client sent, in order.
class IdempotencyKeys final : public http::HttpInterceptor {
 public:
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override {
    // Requests without the header leave no entry, so an index here counts keyed sends only, not
    // the loads of the share list. Returning nullopt supplies no response, and the request goes on
    // to the backend.
    if (auto key = request.headers.get("Idempotency-Key")) keys.push_back(*key);
    co_return std::nullopt;
  }
  std::vector<std::string> keys;
};

// Replaces the sign-in flow with a fixed authenticated state. The email is built from the user id,
// so it is not the address the account registered with.
class ShareSignedIn : public AuthNotifier {
 public:
  explicit ShareSignedIn(std::string userId) : userId_(std::move(userId)) {}
  AuthState build(state::Ref&) override {
    return AuthState{AuthStatus::authenticated, User{userId_, userId_ + "@example.com"}};
  }

 private:
  std::string userId_;
};

// Account A (signed in on this device) owns the demo panel's source; account
// B ("bea@example.com") shows pairing codes on its own device.
class SourceShareScreen : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The access registry is one instance for the whole process, so leases from an earlier test
    // would otherwise still count here.
    SourceShareAccess::instance().reset();
    bea = registerAccount(backend->baseUrl(), "bea@example.com");
    // Leaves ada's tokens in TokenStorage, which the two-account test later reads back as her
    // access token.
    ada = signUp("ada@example.com");
    standin::insertProfile(backend->db(), ada, {{"id", kOwnerProfile}, {"name", "A"}}, 1000);
    standin::insertSource(backend->db(), ada,
                          {{"id", "demo"},
                           {"name", "Demo panel"},
                           {"source_type", "xtream"},
                           {"xtream_host", panel.baseUrl()},
                           {"xtream_username", "demo"},
                           {"xtream_password", "demo"}});
  }
  void TearDown() override {
    // The model holds a raw pointer to the owner container, so it has to go before that container
    // is disposed.
    model.reset();
    // std::ref lets the loop reset the members themselves, since unique_ptr cannot be copied into
    // the list. Either may be null: recipient is built by one test only, and that test drops owner
    // early.
    for (auto& c : {std::ref(owner), std::ref(recipient)}) {
      if (c.get()) await(c.get()->dispose());
      c.get().reset();
    }
    SourceShareAccess::instance().reset();
    BackendTest::TearDown();
  }

  // A code account B shows (valid for 15 minutes).
  void beaShows(const std::string& code) {
    // The expiry is reckoned in Unix seconds by the database's own clock, so it does not follow a
    // FakeClock in the test.
    backend->db().run(
        "INSERT INTO pairing_codes (code, user_id, expires_at) VALUES (?, ?, strftime('%s','now') "
        "+ 900)",
        {code, bea.userId});
  }

  // Builds the container and the model once and returns the same model on later calls. start()
  // runs here, so rows that the first load should see must be inserted before the first call.
  SourceShareScreenModel& screen() {
    if (!owner) {
      std::vector<state::ProviderOverride> overrides;
      // The closure copies the shared pointer to the recorder, so the client's interceptor and the
      // test look at the same list of keys.
      overrides.push_back(
          backendClientProvider.overrideWith([base = backend->baseUrl(), keys = keys](state::Ref&) {
            BackendClientOptions options;
            options.baseUrl = base;
            auto made = std::make_shared<BackendClient>(std::move(options));
            made->http().addInterceptor(keys);
            return made;
          }));
      overrides.push_back(
          currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
            co_return Profile{kOwnerProfile, "A"};
          }));
      overrides.push_back(localSourceSyncStateRepositoryProvider.overrideWithValue(nullptr));
      owner = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    if (!model) {
      SourceShareScreenServices services;
      services.container = owner.get();
      services.showToast = [this](const QString& m) { toasts.push_back(m); };
      model = std::make_unique<SourceShareScreenModel>(services, "demo");
      model->start();
    }
    return *model;
  }

  // Filters the backend's call log by method and path, which leaves out the requests that list or
  // stop shares.
  std::vector<nlohmann::json> postedBodies() const {
    std::vector<nlohmann::json> out;
    for (const auto& c : backend->calls()) {
      if (c.method == "POST" && c.path == "/users/me/sources/demo/shares") {
        out.push_back(nlohmann::json::parse(c.body));
      }
    }
    return out;
  }
  // Checking for Loading matters most for n = 0, where a list not yet filled would match at once.
  // A failed ASSERT here returns from this helper only, and the calling test runs on.
  void waitForShares(size_t n) {
    ASSERT_TRUE(processEventsUntil([&] {
      return model->sharesState() != SourceShareScreenModel::SharesState::Loading &&
             size_t(model->shares().size()) == n;
    })) << static_cast<int>(model->sharesState());
  }

  tools::XtreamPanel panel{tools::XtreamPanelOptions::demo()};
  RegisteredAccount bea;
  std::string ada;
  std::shared_ptr<IdempotencyKeys> keys = std::make_shared<IdempotencyKeys>();
  // Both containers are declared before model, so even plain member destruction removes the model
  // first.
  std::unique_ptr<state::ProviderContainer> owner;
  std::unique_ptr<state::ProviderContainer> recipient;
  std::unique_ptr<SourceShareScreenModel> model;
  std::vector<QString> toasts;
};

TEST_F(SourceShareScreen, TypedCodesAreNormalisedAndMalformedOnesNeverLeave) {
  SourceShareScreenModel& s = screen();
  waitForShares(0);
  EXPECT_EQ(s.sharesState(), SourceShareScreenModel::SharesState::Empty);
  ASSERT_TRUE(processEventsUntil([&] { return s.sourceName() == "Demo panel"; }));
  // The first two have the right length but contain 1 or I; the other two have three and five
  // characters after the prefix.
  for (const char* bad : {"OMB-AB1C", "OMB-ABCI", "OMB-ABC", "OMB-ABCDE"}) {
    SCOPED_TRACE(bad);
    s.setCode(bad);
    await(s.sendNow());
    EXPECT_EQ(s.errorText(), "The code is invalid, expired or already used.");
  }
  s.setCode("   ");
  EXPECT_FALSE(s.canSend());
  await(s.sendNow());
  // Covers the four malformed codes and the blank one. A refusal by the backend gives the same
  // error text, so only the empty log proves that nothing was sent.
  EXPECT_TRUE(postedBodies().empty());

  beaShows("OMB-AB2C");
  // The spaces are trimmed, the letters raised and the prefix added: "  ab2c " is posted as
  // OMB-AB2C.
  s.setCode("  ab2c ");
  await(s.sendNow());
  const std::vector<nlohmann::json> posted = postedBodies();
  ASSERT_EQ(posted.size(), 1u);
  // No duration was picked, so 24 hours is the default.
  EXPECT_EQ(posted[0], (nlohmann::json{{"pairing_code", "OMB-AB2C"}, {"duration_hours", 24}}));
  EXPECT_EQ(s.errorText(), "");
  EXPECT_EQ(s.code(), "");
  // Success drops the key, so the next share cannot repeat this one's.
  EXPECT_FALSE(s.idempotencyKey());
  EXPECT_EQ(toasts, std::vector<QString>{"Source shared"});
  waitForShares(1);
  EXPECT_EQ(s.shares()[0].toMap()["email"].toString(), "bea@example.com");
  EXPECT_TRUE(s.shares()[0].toMap()["until"].toString().startsWith("Until "));
  // The code is used now; the stand-in marked it linked.
  EXPECT_EQ(
      backend->db().query("SELECT status FROM pairing_codes WHERE code = 'OMB-AB2C'")[0][0].text,
      "linked");
}

TEST_F(SourceShareScreen, AResendAfterANetworkFailureRepeatsItsKey) {
  SourceShareScreenModel& s = screen();
  beaShows("OMB-K7Q2");
  standin::Fault drop;
  drop.drop = true;
  // One dropped connection for each of the two sends below. Two recorded keys then also show that
  // each send made one keyed request.
  drop.times = 2;
  backend->script("POST", "/users/me/sources/demo/shares", drop);
  s.setCode("k7q2");
  await(s.sendNow());
  EXPECT_EQ(s.errorText(), "Could not share the source. Try again.");
  EXPECT_EQ(s.code(), "k7q2");  // the field keeps the code
  await(s.sendNow());
  ASSERT_EQ(keys->keys.size(), 2u);
  EXPECT_EQ(keys->keys[0], keys->keys[1]);
  EXPECT_TRUE(keys->keys[0].starts_with("demo-"));

  // A changed duration, then a changed character, make new keys.
  s.selectDuration(72);
  EXPECT_EQ(s.selectedHours(), 72);
  // The eight durations are in ascending order, with 24, 48 and 72 hours at indexes 5 to 7. Labels
  // change from hours to days above 24.
  EXPECT_EQ(s.durations()[7].toMap()["label"].toString(), "3 days");
  EXPECT_EQ(s.durations()[6].toMap()["label"].toString(), "2 days");
  EXPECT_EQ(s.durations()[5].toMap()["label"].toString(), "24 h");
  // The text ends up as it was, but the old key must not return: it belonged to a request for 24
  // hours, and this one asks for 72.
  s.setCode("k7q3");
  s.setCode("k7q2");
  backend->clearScripts();
  await(s.sendNow());
  ASSERT_EQ(keys->keys.size(), 3u);
  EXPECT_NE(keys->keys[2], keys->keys[1]);
  // Only the last post is read, so it does not matter how the log treats the two dropped ones.
  EXPECT_EQ(postedBodies().back()["duration_hours"], 72);
  EXPECT_EQ(s.errorText(), "");

  // The same key again (a reply that was lost): the same share, no second one.
  beaShows("OMB-K7Q4");
  s.setCode("k7q4");
  // Typing a code makes no key; one first appears with a send.
  EXPECT_FALSE(s.idempotencyKey());
}

TEST_F(SourceShareScreen, RefusalsReadAsTheirMessages) {
  SourceShareScreenModel& s = screen();
  beaShows("OMB-AAAA");
  beaShows("OMB-BBBB");
  s.setCode("aaaa");
  await(s.sendNow());
  // The first code already shared the source with bea, so a second valid code of hers is refused
  // because of the account, not the code.
  s.setCode("bbbb");
  await(s.sendNow());
  EXPECT_EQ(s.errorText(), QString::fromUtf8("This source is already on the recipient’s account."));
  // An expires_at of 1 is one second after the Unix epoch, so this code has long run out.
  backend->db().run("INSERT INTO pairing_codes (code, user_id, expires_at) VALUES (?, ?, 1)",
                    {std::string("OMB-CCCC"), bea.userId});
  s.setCode("cccc");
  await(s.sendNow());
  EXPECT_EQ(s.errorText(), "The code is invalid, expired or already used.");
  // This code belongs to ada herself, so the send is an attempt to share with her own account.
  backend->db().run(
      "INSERT INTO pairing_codes (code, user_id, expires_at) VALUES (?, ?, strftime('%s','now') + "
      "900)",
      {std::string("OMB-DDDD"), ada});
  s.setCode("dddd");
  await(s.sendNow());
  EXPECT_EQ(s.errorText(), "Ask your recipient to open Settings → Add a source → Remote setup.");
  standin::Fault notAMap;
  notAMap.status = 500;
  notAMap.body = "oops";
  backend->script("POST", "/users/me/sources/demo/shares", notAMap);
  // A failed send keeps the code in the field, so "dddd" goes out again without being retyped. The
  // reply body is not JSON, and the general message must still appear.
  await(s.sendNow());
  EXPECT_EQ(s.errorText(), "Could not share the source. Try again.");
}

TEST_F(SourceShareScreen, EveryErrorCodeHasItsSentence) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // The status is 400 for every case, so the sentence can depend only on the body.
  auto failure = [](nlohmann::json body) {
    http::HttpResponse response;
    response.status = 400;
    response.body = body.dump();
    return std::make_exception_ptr(
        http::HttpException(http::HttpErrorKind::badResponse, "refused", response));
  };
  // The last three are an unknown code, a number in place of a string, and an array holding a
  // known-looking code. Each must give the general sentence and not throw while the body is read.
  const std::vector<std::pair<nlohmann::json, QString>> cases = {
      {{{"error", "pairing_code_used"}}, l10n.sourceShareInvalidCode()},
      {{{"error", "code_consumed"}}, l10n.sourceShareInvalidCode()},
      {{{"error", "incompatible_client"}}, l10n.sourceShareUpdateRequired()},
      {{{"error", "duplicate_source"}}, l10n.sourceShareDuplicate()},
      {{{"error", "self_share"}}, l10n.sourceShareCodeHelp()},
      {{{"error", "teapot"}}, l10n.sourceShareError()},
      {{{"error", 7}}, l10n.sourceShareError()},
      {nlohmann::json::array({"invalid_code"}), l10n.sourceShareError()},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(sourceShareErrorMessage(l10n, failure(body)), expected) << body.dump();
  }
  EXPECT_EQ(sourceShareErrorMessage(l10n, std::make_exception_ptr(std::runtime_error("x"))),
            l10n.sourceShareError());
}

TEST_F(SourceShareScreen, StoppingAShareAsksAndRemovesIt) {
  SourceShareScreenModel& s = screen();
  beaShows("OMB-STP2");
  s.setCode("stp2");
  await(s.sendNow());
  waitForShares(1);
  const QString id = s.shares()[0].toMap()["id"].toString();
  // Only builds the question. stopNow() does not wait for an answer, so asking first is up to the
  // caller.
  EXPECT_EQ(s.stopQuestion(id), "Stop sharing with bea@example.com? Their access will end.");
  await(s.stopNow(id));
  waitForShares(0);
  EXPECT_EQ(s.sharesState(), SourceShareScreenModel::SharesState::Empty);
}

// Keyboard only: Tab reaches the pills, Right walks them, Enter picks one;
// Tab reaches the code field and Enter there sends.
TEST_F(SourceShareScreen, TheSceneWorksByKeyboardAlone) {
  SourceShareScreenModel& s = screen();
  waitForShares(0);
  beaShows("OMB-KEY2");
  QmlEngine engine;
  // The scene is given a raw pointer to the fixture's model. As a local it is destroyed before
  // TearDown() resets that model.
  QuickScene scene(engine, kShareScreen, 1280, 800, {{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  // Stops as soon as the first pill has the focus, so the test does not fix how many stops come
  // before it, only that six Tabs suffice.
  for (int i = 0; i < 6 && scene.focusedName() != "sourceSharePill-1"; ++i) scene.tap(Qt::Key_Tab);
  ASSERT_EQ(scene.focusedName(), "sourceSharePill-1");
  // Seven steps lead from the first of the eight pills to the last.
  for (int i = 0; i < 7; ++i) scene.tap(Qt::Key_Right);
  EXPECT_EQ(scene.focusedName(), "sourceSharePill-72");
  scene.tap(Qt::Key_Left);
  EXPECT_EQ(scene.focusedName(), "sourceSharePill-48");
  scene.tap(Qt::Key_Right);
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(s.selectedHours(), 72);
  // A single Tab leaves the whole row of pills, whichever of them had the focus.
  scene.tap(Qt::Key_Tab);
  EXPECT_EQ(scene.focusedName(), "sourceShareCode-input");
  scene.type("key2");
  EXPECT_EQ(s.code(), "key2");
  QQuickItem* send = scene.find("sourceShareSend");
  ASSERT_TRUE(send);
  EXPECT_TRUE(send->isEnabled());
  scene.tap(Qt::Key_Tab);
  EXPECT_EQ(scene.focusedName(), "sourceShareSend");
  // Goes back to the field so that Return is pressed there and not on the send button.
  scene.tap(Qt::Key_Backtab);
  scene.tap(Qt::Key_Return);
  // The key press only starts the send, so the post has to be waited for.
  ASSERT_TRUE(processEventsUntil([&] { return postedBodies().size() == 1; }));
  EXPECT_EQ(postedBodies()[0],
            (nlohmann::json{{"pairing_code", "OMB-KEY2"}, {"duration_hours", 72}}));
  waitForShares(1);
  // The model already has the share, but its row must be built in the scene before it can be
  // found.
  scene.settle();
  QQuickItem* email = scene.find("sourceShareEmail-0");
  ASSERT_TRUE(email);
  EXPECT_EQ(email->property("text").toString(), "bea@example.com");
}

// Under the TV flag each pill sits in the remote's focusable wrapper: the
// 24-hour pill's wrapper takes the first focus and the pill draws the 2-wide
// TV frame; Left and Right walk the wrappers, Enter chooses, Down from the
// last leaves for the code field; the pills themselves never take the focus.
TEST_F(SourceShareScreen, UnderTheTvFlagThePillWrappersTakeTheFocusAndChooseByEnter) {
  // Declared first so that the scene is both created and destroyed under the TV flag.
  TvModeOverride tv;
  SourceShareScreenModel& s = screen();
  waitForShares(0);
  QmlEngine engine;
  QuickScene scene(engine, kShareScreen, 1920, 1080, {{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  // The first focus may arrive after the scene has loaded, so it is waited for. It lands on 24,
  // the selected duration, not on the first pill.
  ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName() == "sourceSharePillFocus-24"; }))
      << scene.focusedName().toStdString();
  const auto frameWidth = [&](const char* pill) {
    return scene.find(pill)->property("borderWidth").toDouble();
  };
  EXPECT_EQ(frameWidth("sourceSharePill-24"), 2);
  EXPECT_EQ(frameWidth("sourceSharePill-1"), 0);
  EXPECT_EQ(scene.find("sourceSharePill-24")->property("focusPolicy").toInt(), Qt::NoFocus);

  scene.tap(Qt::Key_Right);
  EXPECT_EQ(scene.focusedName(), "sourceSharePillFocus-48");
  EXPECT_EQ(frameWidth("sourceSharePill-48"), 2);
  EXPECT_EQ(frameWidth("sourceSharePill-24"), 0);
  EXPECT_EQ(s.selectedHours(), 24);  // moving chooses nothing
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(s.selectedHours(), 48);
  // Six steps reach the first pill from 48, and the two extra ones must stay there. A row that
  // wrapped round would end on 48 again.
  for (int i = 0; i < 8; ++i) scene.tap(Qt::Key_Left);
  EXPECT_EQ(scene.focusedName(), "sourceSharePillFocus-1");
  scene.tap(Qt::Key_Select);
  EXPECT_EQ(s.selectedHours(), 1);
  // Seven steps are enough and the eighth must change nothing, so this end does not wrap either.
  for (int i = 0; i < 8; ++i) scene.tap(Qt::Key_Right);
  EXPECT_EQ(scene.focusedName(), "sourceSharePillFocus-72");
  scene.tap(Qt::Key_Down);
  // With the remote the focus stops on the field's frame, whereas Tab in the keyboard test goes
  // straight to its input.
  EXPECT_EQ(scene.focusedName(), "sourceShareCode-frame");
  scene.tap(Qt::Key_Up);
  EXPECT_EQ(scene.focusedName(), "sourceSharePillFocus-72");
}

// Account A lends the demo source to B for an hour; B's device lists it as
// a received share until A stops sharing, then ends it and purges its local
// rows at its next refresh; a lease that runs out on B's clock ends it too.
TEST_F(SourceShareScreen, EndToEndWithTwoAccounts) {
  SourceShareScreenModel& s = screen();
  beaShows("OMB-E2E2");
  s.selectDuration(1);
  s.setCode("e2e2");
  await(s.sendNow());
  ASSERT_EQ(s.errorText(), "");
  waitForShares(1);
  const QString shareId = s.shares()[0].toMap()["id"].toString();
  // Has to be read before bea's tokens replace ada's in the store; it is needed again to stop the
  // share and to lend the second source.
  const std::string adaToken = *await(TokenStorage::getAccessToken());
  model.reset();
  await(owner->dispose());
  owner.reset();

  // B's device.
  await(TokenStorage::saveTokens(bea.accessToken, bea.refreshToken));
  TempDir dbDir;
  // Starts at the real time because the backend stamps leases with it; only then do the steps of
  // minutes below line up with the expiry.
  FakeClock clock(DateTime::systemNow());
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(standinClientOverride());
  overrides.push_back(appDatabaseIn(dbDir.path()));
  overrides.push_back(localSourceSyncStateRepositoryProvider.overrideWithValue(nullptr));
  overrides.push_back(
      authProvider.overrideWith([id = bea.userId] { return std::make_shared<ShareSignedIn>(id); }));
  recipient = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  std::shared_ptr<AppDatabase> db = recipient->read(appDatabaseProvider);
  // Gives the purge something to remove; without this row the count of 0 further down would prove
  // nothing.
  await(db->localSourceSyncStates().insert(LocalSourceSyncStatesRowPatch::insert("demo")));
  // The callback does nothing. The subscription is held so that the lifecycle provider stays
  // active for the rest of the test.
  auto lifecycleSub = recipient->listen(sourceShareLifecycleProvider, [](const auto&) {});
  const AccountScopedList<Source> received = await(recipient->read(userSourcesProvider.future()));
  ASSERT_EQ(received.size(), 1u);
  ASSERT_TRUE(received[0].share);
  EXPECT_EQ(received[0].share->id, shareId.toStdString());
  const AppLocalizations& l10n = AppLocalizations::instance();
  EXPECT_EQ(l10n.sharedSourceLabel(), "Shared source");
  EXPECT_TRUE(sourceShareUntilText(l10n, received[0].share->expiresAt).startsWith("Until "));
  SourceShareAccess& access = SourceShareAccess::instance();
  // The lease is recorded by the lifecycle as events are processed, not by the read of the sources
  // above.
  ASSERT_TRUE(processEventsUntil([&] { return access.leaseFor("demo").has_value(); }));
  EXPECT_TRUE(access.canUse("demo"));

  // A stops sharing from its own device.
  http::HttpClient adaDevice(http::HttpClientOptions{backend->baseUrl()});
  http::HttpRequest stop;
  stop.method = "DELETE";
  stop.url = "/users/me/source-shares/" + shareId.toStdString();
  stop.headers.set("Authorization", "Bearer " + adaToken);
  await(adaDevice.send(std::move(stop)));
  auto lifecycle = recipient->read(sourceShareLifecycleProvider);
  ASSERT_TRUE(lifecycle);
  // The stop was made through another client, so bea's side learns of it by this refresh.
  await(lifecycle->refresh());
  EXPECT_FALSE(access.canUse("demo"));
  EXPECT_EQ(await(db->select(
                "SELECT COUNT(*) FROM local_source_sync_states WHERE source_id = 'demo'"))[0][0]
                .asInt(),
            0);

  // A lends another source for an hour: it ends on B's clock once the hour
  // has passed, offline.
  standin::insertSource(backend->db(), ada,
                        {{"id", "spare"}, {"source_type", "m3u"}, {"url", "http://l.example/s"}});
  await(TokenStorage::saveTokens(adaToken, "unused"));
  SourceShareScreenServices services;
  // Reuses the recipient's container. Its client sends with ada's stored token, although the auth
  // state there still names bea.
  services.container = recipient.get();
  SourceShareScreenModel spare(services, "spare");
  spare.start();
  beaShows("OMB-E2E3");
  spare.selectDuration(1);
  spare.setCode("e2e3");
  await(spare.sendNow());
  ASSERT_EQ(spare.errorText(), "");
  await(TokenStorage::saveTokens(bea.accessToken, bea.refreshToken));
  // The cached list was loaded before "spare" was shared, so it must be fetched again, now with
  // bea's tokens.
  recipient->invalidate(userSourcesProvider);
  ASSERT_TRUE(processEventsUntil([&] { return access.leaseFor("spare").has_value(); }));
  EXPECT_TRUE(access.canUse("spare"));
  // Drops every request from here on, so the end of the lease can come only from the clock and not
  // from a reply.
  backend->script("*", "*", standin::Fault{0, nullptr, {}, std::chrono::milliseconds(0), true});
  // After 59 minutes the one-hour lease still holds; two more make 61 and pass its end.
  clock.advance(std::chrono::minutes(59));
  EXPECT_TRUE(access.canUse("spare"));
  clock.advance(std::chrono::minutes(2));
  ASSERT_TRUE(processEventsUntil([&] { return !access.canUse("spare"); }));
}

}  // namespace
}  // namespace ombrix::test
