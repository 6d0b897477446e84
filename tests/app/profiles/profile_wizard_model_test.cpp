// The profile wizard's view model against the stand-in backend (and the
// stand-in panel and the local add-ons where a source or an add-on is
// involved): the add-profile dialog's steps and creation, copying a profile,
// and the onboarding roads.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/profiles/profile_wizard_model.h"
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "core/sources/xtream/source_import.h"
#include "core/startup/startup_cache.h"
#include "data/local/local_db_test_support.h"
#include "providers/api_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/local_subtitle_addons.h"
#include "support/test_support.h"
#include "support/xtream_panels.h"
#include "xtream_panel.h"

namespace ombrix::test {
namespace {

// The last stage of the wizard's backend client: notes the Idempotency-Key
// of every profile creation, and can lose the reply of the next one (the
// backend made the profile; the client saw a time-out).
class CreationLog final : public http::HttpInterceptor {
 public:
  // Returning nullopt lets the request go on to the backend. A creation without the header is
  // noted as an empty string, so keys has one entry per attempt. The prefix test also matches
  // longer paths such as /profiles/duplicate.
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override {
    if (request.method == "POST" && request.url.starts_with("/profiles")) {
      keys.push_back(request.headers.get("Idempotency-Key").value_or(""));
    }
    co_return std::nullopt;
  }
  // This runs once the backend has answered, so the profile already exists when the time-out is
  // thrown. The flag is cleared before the throw, which makes the retry's reply arrive normally.
  QCoro::Task<Flow> onResponse(const http::HttpRequest& request, http::HttpResponse&) override {
    if (loseNextReply && request.method == "POST" && request.url.starts_with("/profiles")) {
      loseNextReply = false;
      throw http::HttpException(http::HttpErrorKind::receiveTimeout, "receive timeout");
    }
    co_return Flow::next;
  }
  std::vector<std::string> keys;
  bool loseNextReply = false;
};

class ProfileWizard : public ::testing::Test {
 protected:
  // TokenStorage is static, so it is reset and given in-memory stores before any token is saved.
  // The account's tokens are in place before the client and the container are made.
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    TokenStorage::resetForTesting();
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
    SourceShareAccess::instance().reset();
    server = startStandinBackend(standinTestOptions("secret"));
    account = registerAccount(server->baseUrl(), "ada@example.com");
    await(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    BackendClientOptions options;
    options.baseUrl = server->baseUrl();
    client = std::make_shared<BackendClient>(options);
    client->http().addInterceptor(log);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
    // The container's providers get this same client, so requests made through them pass the
    // creation log as well.
    overrides.push_back(backendClientProvider.overrideWithValue(client));
    // The sign-in state is fixed to Ada's user id and does not follow TokenStorage. A test can
    // therefore change the stored tokens while the wizard still believes that Ada is signed in.
    overrides.push_back(setupSignInProvider.overrideWith([owner = account.userId](state::Ref&) {
      return SetupSignIn{SetupSignInStatus::authenticated, owner};
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // The wizard goes first because it holds the container's raw pointer and callbacks into this
  // fixture. The server stops after the container has been disposed of, so work that is still
  // ending there has a backend to talk to.
  void TearDown() override {
    wizard.reset();
    await(container->dispose());
    container.reset();
    server->stop();
    TokenStorage::resetForTesting();
  }

  // May be called more than once in a test: it replaces the wizard but keeps the container, the
  // server and the recorded messages and routes. A test that wants its own prepareImport has to
  // set it before this call, since it is copied into the services here.
  void open(ProfileWizardOptions options = {}) {
    ProfileWizardServices services;
    services.container = container.get();
    services.showMessage = [this](const QString& text) { messages.push_back(text); };
    services.navigate = [this](const std::string& path) { routes.push_back(path); };
    if (prepareImport) services.prepareImport = prepareImport;
    wizard = std::make_unique<ProfileWizardModel>(std::move(options), std::move(services));
    // The lists the wizard reads, loaded as a shown view finds them.
    await(container->read(userSourcesProvider.future()));
    await(container->read(profilesProvider.future()));
    wizard->start();
  }
  // Through steps 1 and 2 with a name (PIN off, not kids).
  void toSourceStep(const QString& name = "Sam") {
    // The first goNext() leaves the name step and the second the PIN step, which needs no digits
    // while the PIN is off.
    wizard->setName(name);
    wizard->goNext();
    wizard->goNext();
    ASSERT_EQ(wizard->step(), 3);
  }
  // Gives the id of the profile with that name, or an empty string when there is none, so it
  // serves both to compare ids and to ask whether a profile exists.
  std::string profileOnServer(const std::string& name) {
    const auto rows = server->db().query("SELECT id FROM profiles WHERE name = ?", {name});
    return rows.empty() ? std::string() : rows[0][0].text;
  }
  int64_t profilesOnServer() {
    return server->db().query("SELECT COUNT(*) FROM profiles", {})[0][0].integer;
  }
  // Goes through a copy of the call log from the newest entry back and returns the first matching
  // body, or JSON null if there is none. The path must match exactly, so "/profiles" does not find
  // a call to "/profiles/duplicate".
  nlohmann::json lastBody(const std::string& path) {
    for (auto calls = server->calls(); !calls.empty(); calls.pop_back()) {
      if (calls.back().method == "POST" && calls.back().path == path) {
        return nlohmann::json::parse(calls.back().body);
      }
    }
    return nullptr;
  }
  std::string addSource(const std::string& name, const std::string& url) {
    return standin::insertSourceForm(server->db(), account.userId, {{"name", name}, {"url", url}});
  }
  // Without a second argument the profile has an empty PIN, which means it is not locked.
  std::string addProfile(const std::string& name, const std::string& pin = "") {
    return standin::insertProfile(server->db(), account.userId, {{"name", name}, {"pin", pin}}, 1);
  }
  // Lets events run until the wizard has closed, for calls such as create() that return before
  // their work is done. The result is false if it did not close in time.
  bool ended() {
    return processEventsUntil([&] { return wizard->closed(); });
  }
  bool settled() {
    return processEventsUntil([&] { return !wizard->submitting(); });
  }

  std::shared_ptr<InMemoryKeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  LocalDbFixture dbFixture;
  std::unique_ptr<standin::StandinBackend> server;
  RegisteredAccount account;
  // The client and the fixture share this interceptor, so a test can arm loseNextReply and read
  // the keys while the client is in use.
  std::shared_ptr<CreationLog> log = std::make_shared<CreationLog>();
  std::shared_ptr<BackendClient> client;
  std::unique_ptr<state::ProviderContainer> container;
  std::function<QCoro::Task<nlohmann::json>(nlohmann::json)> prepareImport;
  std::unique_ptr<ProfileWizardModel> wizard;
  // These lists are not cleared by open(). Tests that open a second wizard look at messages.back()
  // or clear routes themselves.
  std::vector<QString> messages;
  std::vector<std::string> routes;
};

// Which of the copy's four PIN boxes show a dot and which are highlighted,
// for each number of typed digits ("12": two dots, boxes 1 to 3 highlighted).
TEST(ProfileWizardPinBoxes, DotsForDigitsHighlightUpToTheNextBox) {
  // Each string has one character per box, with x for yes. With no digits the first box is
  // highlighted although no dot shows; with four digits there is no next box, so the highlight
  // stays at four.
  struct Case {
    int length;
    std::string dots, highlighted;
  } cases[] = {
      {0, "....", "x..."}, {1, "x...", "xx.."}, {2, "xx..", "xxx."},
      {3, "xxx.", "xxxx"}, {4, "xxxx", "xxxx"},
  };
  for (const Case& c : cases) {
    std::string dots, highlighted;
    for (int box = 0; box < 4; ++box) {
      dots += ProfileWizardModel::pinBoxFilled(box, c.length) ? 'x' : '.';
      highlighted += ProfileWizardModel::pinBoxHighlighted(box, c.length) ? 'x' : '.';
    }
    EXPECT_EQ(dots, c.dots) << c.length;
    EXPECT_EQ(highlighted, c.highlighted) << c.length;
  }
}

TEST_F(ProfileWizard, AddModeWalksTheStepsAndCreatesOnTheFirstKnownSource) {
  const std::string livingRoom = addSource("Living room", "http://panel.test/a.m3u");
  const std::string kitchen = addSource("Kitchen", "http://panel.test/b.m3u");
  // The account lists its sources in the order of their ids.
  const std::string first = std::min(livingRoom, kitchen);
  open();
  EXPECT_EQ(wizard->title(), "New profile · 1/3");
  EXPECT_FALSE(wizard->showDuplicateEntry());
  // A name of nothing but spaces does not count, and goNext() then leaves the wizard on step 1.
  wizard->setName("   ");
  EXPECT_FALSE(wizard->nameValid());
  wizard->goNext();
  EXPECT_EQ(wizard->step(), 1);

  wizard->setName("Sam");
  wizard->goNext();
  ASSERT_EQ(wizard->step(), 2);
  wizard->setPinEnabled(true);
  // Three digits are one too few. The step is refused with a message, unlike the blank name above,
  // which is held back without one being checked here.
  wizard->setPin("123");
  wizard->goNext();
  EXPECT_EQ(wizard->step(), 2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "PIN must be exactly 4 digits");
  // Off and on again: an empty PIN.
  wizard->setPinEnabled(false);
  wizard->setPinEnabled(true);
  EXPECT_EQ(wizard->pin(), "");
  wizard->setPinEnabled(false);
  wizard->goNext();
  ASSERT_EQ(wizard->step(), 3);
  // When the account already has sources, the step starts on the first of them, so the profile can
  // be created without another choice.
  EXPECT_EQ(wizard->sourceChoice(), ProfileWizardModel::SourceChoice::existingSource);
  EXPECT_EQ(wizard->existingSourceId().toStdString(), first);
  EXPECT_TRUE(wizard->canCreate());

  // Back to step 1 and forward again keeps what was typed.
  wizard->backRequested();
  wizard->backRequested();
  EXPECT_EQ(wizard->step(), 1);
  EXPECT_EQ(wizard->name(), "Sam");
  wizard->goNext();
  wizard->goNext();

  // create() does not hand back a task to await, so the test lets events run until the wizard
  // closes. Other tests await submit() directly.
  wizard->create();
  ASSERT_TRUE(ended());
  ASSERT_TRUE(wizard->result());
  const std::string id = profileOnServer("Sam");
  EXPECT_EQ(wizard->result()->createdProfileId, id);
  EXPECT_EQ(wizard->result()->accountOwnerId, account.userId);
  EXPECT_FALSE(wizard->result()->duplicatedProfileId);
  const nlohmann::json body = lastBody("/profiles");
  // A PIN that is off is sent as an empty string and a profile that is not for kids as a null
  // kids_age. Linking a known source sends its id and no source object.
  EXPECT_EQ(body["pin"], "");
  EXPECT_TRUE(body["kids_age"].is_null());
  EXPECT_EQ(body["source_id"], first);
  EXPECT_FALSE(body.contains("source"));
}

TEST_F(ProfileWizard, BackOnStepOneClosesWithoutAResult) {
  open();
  wizard->setName("Sam");
  wizard->goNext();
  // From step 2, back only returns to step 1. The next call closes the dialog, and the absent
  // result tells the caller that no profile was made.
  wizard->backRequested();
  EXPECT_EQ(wizard->step(), 1);
  EXPECT_FALSE(wizard->closed());
  wizard->backRequested();
  EXPECT_TRUE(wizard->closed());
  EXPECT_FALSE(wizard->result());
}

TEST_F(ProfileWizard, ARetryAfterALostReplyReusesItsKeyAndARefusalMakesANewOne) {
  open();
  toSourceStep();
  // This account has no sources yet, so the step starts on a new one and creation stays blocked
  // until the form is filled in.
  EXPECT_EQ(wizard->sourceChoice(), ProfileWizardModel::SourceChoice::newSource);
  EXPECT_FALSE(wizard->canCreate());
  SourceFormModel& form = *wizard->sourceForm();
  form.setXtream(false);
  form.setM3uUrl("http://panel.test/list.m3u");
  ASSERT_TRUE(wizard->canCreate());

  // After a time-out the client cannot know whether the profile was made. The wizard therefore
  // stays open and repeats the request with the same key, by which the backend recognises it and
  // answers with the profile it already has.
  log->loseNextReply = true;
  await(wizard->submit());
  EXPECT_FALSE(wizard->closed());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Failed to create profile");
  await(wizard->submit());
  ASSERT_TRUE(wizard->closed());
  // Two requests went out with one key, and the table has one row: the retry did not make a second
  // profile.
  ASSERT_EQ(log->keys.size(), 2u);
  EXPECT_EQ(log->keys[0], log->keys[1]);
  EXPECT_EQ(profilesOnServer(), 1);
  EXPECT_EQ(wizard->result()->createdProfileId, profileOnServer("Sam"));

  // The same source again is refused; the next attempt has a new key and
  // the account's sources are read again.
  open();
  toSourceStep("Mia");
  // The first part put its source on the account, so an existing source is now preselected and the
  // test has to switch back to a new one to send the same link again.
  EXPECT_EQ(wizard->sourceChoice(), ProfileWizardModel::SourceChoice::existingSource);
  wizard->chooseSource(ProfileWizardModel::SourceChoice::newSource);
  wizard->sourceForm()->setXtream(false);
  wizard->sourceForm()->setM3uUrl("http://panel.test/list.m3u");
  // The count is taken before the refusal and compared afterwards, because opening the wizard has
  // already read the list. The new read may end after submit() does, hence the wait.
  const size_t reads = server->count("GET", "/users/me/sources");
  await(wizard->submit());
  EXPECT_TRUE(wizard->sourceAlreadyExists());
  EXPECT_EQ(messages.back(),
            "This source is already on your account. You can link it to this profile.");
  ASSERT_TRUE(
      processEventsUntil([&] { return server->count("GET", "/users/me/sources") > reads; }));
  await(wizard->submit());
  ASSERT_EQ(log->keys.size(), 4u);
  // Entries 0 and 1 belong to Sam and entries 2 and 3 to Mia. A refusal is a definite answer, so
  // the attempt after it is a new request with a new key; reusing the old one is for an unknown
  // outcome.
  EXPECT_NE(log->keys[2], log->keys[3]);
}

TEST_F(ProfileWizard, ExtensionsOnlyInstallsTheAddOnsOnceAndTheLimitClosesTheDialog) {
  LocalSubtitleAddons addons;
  const std::string manifest = addons.base("subs") + "/manifest.json";
  open();
  toSourceStep();
  wizard->chooseSource(ProfileWizardModel::SourceChoice::extensions);
  // The same address is given twice, with spaces and a blank line around it. It must lead to one
  // install, which the count of add-on posts below confirms.
  wizard->setExtensionUrlsText(QString::fromStdString(" " + manifest + "\n\n" + manifest + " \n"));
  await(wizard->submit());
  ASSERT_TRUE(wizard->closed());
  const nlohmann::json body = lastBody("/profiles");
  // This choice is told to the backend by a flag of its own, and neither kind of source field may
  // go with it.
  EXPECT_EQ(body["extensions_only"], true);
  EXPECT_FALSE(body.contains("source"));
  EXPECT_FALSE(body.contains("source_id"));
  EXPECT_EQ(server->count("POST", "/users/me/stremio-addons"), 1u);

  // Sam is the first profile and the loop adds P2 to P6, which makes six. The wizard's next
  // attempt would be the seventh.
  for (int i = 2; i <= 6; ++i) addProfile("P" + std::to_string(i));
  open();
  toSourceStep("Seventh");
  wizard->chooseSource(ProfileWizardModel::SourceChoice::extensions);
  await(wizard->submit());
  // Another attempt could not succeed at the limit, so the dialog closes, unlike after a time-out.
  // It has no result because nothing was created.
  ASSERT_TRUE(wizard->closed());
  EXPECT_FALSE(wizard->result());
  EXPECT_EQ(messages.back(), "Profile limit reached. You cannot create more than 6 profiles.");
}

TEST_F(ProfileWizard, AnotherAccountSigningInMeanwhileSendsNothing) {
  const RegisteredAccount other = registerAccount(server->baseUrl(), "bob@example.com");
  // The hook runs inside submit(), before the profile is posted, and stores Bob's tokens at that
  // point. The wizard was opened for Ada, so going on would create her profile on his account.
  prepareImport = [&](nlohmann::json fields) -> QCoro::Task<nlohmann::json> {
    co_await TokenStorage::saveTokens(other.accessToken, other.refreshToken);
    co_return fields;
  };
  open();
  toSourceStep();
  wizard->sourceForm()->setXtream(false);
  wizard->sourceForm()->setM3uUrl("http://panel.test/list.m3u");
  await(wizard->submit());
  // The submission is dropped without a request or a message. The wizard is left open, idle and
  // able to create, with its fields still filled in.
  EXPECT_EQ(server->count("POST", "/profiles"), 0u);
  EXPECT_FALSE(wizard->submitting());
  EXPECT_FALSE(wizard->closed());
  EXPECT_TRUE(wizard->canCreate());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ProfileWizard, CopyingChecksThePinsAndRetriesOnlyTheLocalCopy) {
  const std::string locked = addProfile("Locked", "1234");
  open();
  ASSERT_TRUE(wizard->showDuplicateEntry());
  wizard->startDuplicate();
  EXPECT_EQ(wizard->title(), "Copy a profile");
  wizard->selectDuplicateSource(QString::fromStdString(locked));
  // The chosen profile is locked, and the copy is filled in on the second step, where the PIN of
  // the original has to be given along with the copy's own.
  ASSERT_EQ(wizard->duplicateStep(), 2);
  wizard->setName("Copy");
  struct Case {
    const char* sourcePin;
    const char* shown;
  };
  // The first PIN is too short and is refused before anything is sent. The second has four digits,
  // so the backend has to judge it. That is why one duplicate call is counted after two attempts.
  for (const Case& c : {Case{"123", "PIN must be exactly 4 digits"},
                        Case{"9999", "That profile PIN is incorrect."}}) {
    SCOPED_TRACE(c.sourcePin);
    wizard->setSourcePin(c.sourcePin);
    wizard->setPin("5678");
    wizard->setPinConfirm("5678");
    await(wizard->submitDuplicateNow());
    EXPECT_EQ(messages.back(), c.shown);
  }
  EXPECT_EQ(server->count("POST", "/profiles/duplicate"), 1u);

  // The copy is made; the synced preferences it should get are unreadable.
  await(TokenStorage::setProfilePreferenceSyncEnabled(locked, true));
  wizard->setSourcePin("1234");
  // The reply has status 200 but an empty object as its body, so the request itself succeeds and
  // the failure comes from reading the preferences. The duplicate call is a POST and is not
  // touched by this script.
  standin::Fault broken;
  broken.status = 200;
  broken.body = nlohmann::json::object();
  server->script("GET", "/profiles/*", broken);
  await(wizard->submitDuplicateNow());
  server->clearScripts();
  EXPECT_TRUE(wizard->duplicateLocalCopyFailed());
  // The copy exists on the server but is not complete on this device, so the wizard may not be
  // left until the rest has been done.
  EXPECT_FALSE(wizard->canLeaveDuplicate());
  EXPECT_EQ(messages.back(),
            "Profile created, but some device settings were not copied. Try again to finish.");
  await(wizard->submitDuplicateNow());
  ASSERT_TRUE(wizard->closed());
  // The two calls are the one with the wrong PIN and the one that made the copy; the last submit
  // added none. The two profiles are Locked and Copy, so the retry did not duplicate again.
  EXPECT_EQ(server->count("POST", "/profiles/duplicate"), 2u);
  EXPECT_EQ(wizard->result()->duplicatedProfileId, profileOnServer("Copy"));
  EXPECT_EQ(profilesOnServer(), 2);
}

// ---- onboarding

class Onboarding : public ProfileWizard {
 protected:
  void openOnboarding() {
    ProfileWizardOptions options;
    options.onboarding = true;
    open(std::move(options));
  }
};

TEST_F(Onboarding, ANewXtreamSourceIsTestedAndCreatedWithTheProfileOnPageOne) {
  tools::XtreamPanel panel(tinyPanel());
  openOnboarding();
  // The onboarding form starts with an avatar already set, but it cannot go on until a source has
  // been given.
  EXPECT_EQ(wizard->avatar(), "ombrix:classic");
  EXPECT_FALSE(wizard->canContinue());
  SourceFormModel& form = *wizard->sourceForm();
  form.setXtream(true);
  form.setHost(QString::fromStdString(panel.baseUrl()));
  form.setUsername("demo");
  form.setPassword("demo");
  ASSERT_TRUE(wizard->canContinue());
  // Page 1 tests the source against the panel and then creates the profile under the name "My
  // profile", so that page 2 has an existing profile to rename.
  await(wizard->nextNow());
  ASSERT_EQ(wizard->step(), 2);
  ASSERT_TRUE(wizard->hasPendingProfile());
  const std::string id = profileOnServer("My profile");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(lastBody("/profiles")["source"]["xtream_host"], panel.baseUrl());
  // The new id must arrive in three places: the current selection, the stored default profile, and
  // the note that this profile has yet to be customised.
  EXPECT_EQ(container->read(selectedProfileIdProvider), id);
  EXPECT_EQ(await(TokenStorage::getDefaultProfile()), id);
  const auto pending = StartupCache::pendingProfileCustomization();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->profileId, id);
  // Page 2 finishes the pending profile: no way back to page 1.
  EXPECT_FALSE(wizard->canGoBack());
  // The profile has already been created, so going back would allow a second one to be made; the
  // request is ignored and the step stays 2.
  wizard->backRequested();
  EXPECT_EQ(wizard->step(), 2);
  wizard->setName("Ada");
  await(wizard->nextNow());
  EXPECT_EQ(routes, std::vector<std::string>{"/home"});
  // The row is found under its new name, and the note in the cache is gone, so the set-up does not
  // count as unfinished any more.
  EXPECT_FALSE(profileOnServer("Ada").empty());
  EXPECT_FALSE(StartupCache::pendingProfileCustomization());
}

TEST_F(Onboarding, PairingAndAddLaterCreateTheProfileOnPageTwo) {
  struct Case {
    const char* what;
    bool pairing;
    const char* route;
  };
  // Both cases run against one server. Its call log carries over from the first to the second,
  // while routes is cleared at the start of each round.
  for (const Case& c : {Case{"pairing", true, "/pairing"}, Case{"add later", false, "/home"}}) {
    SCOPED_TRACE(c.what);
    routes.clear();
    openOnboarding();
    if (c.pairing) {
      wizard->chooseOnboardingSource(ProfileWizardModel::SourceChoice::pairing);
      await(wizard->nextNow());
    } else {
      await(wizard->goToFirstProfile(true));
    }
    ASSERT_EQ(wizard->step(), 2);
    EXPECT_EQ(wizard->primaryLabel(), "Create profile");
    // Reaching page 2 must not create anything. In the pairing round the count is 0; in the second
    // it is 1, the creation left over from the first round.
    EXPECT_EQ(server->count("POST", "/profiles"), c.pairing ? 0u : 1u);
    await(wizard->nextNow());
    ASSERT_EQ(routes, std::vector<std::string>{c.route});
    const nlohmann::json body = lastBody("/profiles");
    // With no source chosen, the body has none of the three source fields: the profile is created
    // without one.
    EXPECT_FALSE(body.contains("source") || body.contains("source_id") ||
                 body.contains("extensions_only"));
    // The flag is set for the pairing road and must be false again after the second round, which
    // runs in the same process.
    EXPECT_EQ(StartupCache::pendingPairing(), c.pairing);
    EXPECT_EQ(await(TokenStorage::getDefaultProfile()), profileOnServer("My profile"));
    // Both rounds create a profile named "My profile". Without this, the lookup by name in the
    // second round could return the first round's row.
    server->db().run("DELETE FROM profiles", {});
  }
}

TEST_F(Onboarding, ExtensionUrlsArePreparedOnceAndABadOneStaysOnPageOne) {
  LocalSubtitleAddons addons;
  const std::string manifest = addons.base("subs") + "/manifest.json";
  openOnboarding();
  wizard->chooseOnboardingSource(ProfileWizardModel::SourceChoice::extensions);
  // The scheme is not http or https, so the address is refused on page 1, and the error is shown
  // on the page through onboardingError().
  wizard->setExtensionUrlsText("ftp://addons.test/manifest.json");
  await(wizard->nextNow());
  EXPECT_EQ(wizard->step(), 1);
  EXPECT_EQ(wizard->onboardingError(), "Failed to load extensions");

  wizard->setExtensionUrlsText(QString::fromStdString(manifest + "\n" + manifest));
  await(wizard->nextNow());
  ASSERT_EQ(wizard->step(), 2);
  // Two equal lines become one prepared install. Going back throws it away, so that a changed list
  // cannot leave an old entry behind, and the next call prepares it again.
  EXPECT_EQ(wizard->preparedInstalls().size(), 1u);
  wizard->goBack();
  EXPECT_TRUE(wizard->preparedInstalls().empty());
  await(wizard->nextNow());
  ASSERT_EQ(wizard->step(), 2);
  await(wizard->nextNow());
  EXPECT_EQ(routes, std::vector<std::string>{"/home"});
  EXPECT_EQ(lastBody("/profiles")["extensions_only"], true);
  // The add-on was prepared twice but posted once: the install itself belongs to the last step,
  // after the profile has been created.
  EXPECT_EQ(server->count("POST", "/users/me/stremio-addons"), 1u);
}

TEST(OnboardingSourceErrors, EachRejectionReadsAtItsField) {
  AppLocalizations::instance().setLocale({"en", ""});
  // The panel speaks plain HTTP. The https address below uses its host and port, so the connection
  // is made but the TLS handshake cannot succeed.
  tools::XtreamPanel panel(tinyPanel());
  TestHttpServer page;
  // The page answers with status 200, so the request does not fail by itself; the check has to
  // notice that the content is not a playlist.
  page.on("GET", "/list.m3u", Reply::text("<html><body>Sign in</body></html>", 200, "text/html"));
  const std::string https = "https://127.0.0.1:" + std::to_string(panel.port());
  struct Case {
    const char* what;
    nlohmann::json fields;
    bool atPassword;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"refused account",
       {{"name", "P"},
        {"url", "x"},
        {"xtream_host", panel.baseUrl()},
        {"xtream_username", "demo"},
        {"xtream_password", "wrong"}},
       true,
       "Check your username and password."},
      {"HTML page",
       {{"name", "P"}, {"url", page.url("/list.m3u")}},
       false,
       "This link doesn’t return an M3U playlist. Check the link from your provider."},
      {"https on plain HTTP",
       {{"name", "P"},
        {"url", "x"},
        {"xtream_host", https},
        {"xtream_username", "demo"},
        {"xtream_password", "demo"}},
       false,
       "Can’t reach this address. Check whether your provider specifies http:// or https://."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The failure is kept as an exception_ptr because describeSourceValidationError() takes one.
    // If the preflight accepts the fields, the pointer stays null and the assertion below ends the
    // test.
    std::exception_ptr failure;
    try {
      await(preflightOnboardingSource(c.fields));
    } catch (...) {
      failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    const SourceValidationError error = describeSourceValidationError(failure, c.fields);
    EXPECT_EQ(error.atPassword, c.atPassword);
    EXPECT_EQ(error.message.toStdString(), c.message);
  }
  // A 401 of the panel reads as the credentials too.
  const nlohmann::json xtream = {{"xtream_host", panel.baseUrl()}};
  const auto unauthorized = std::make_exception_ptr(
      http::HttpException(http::HttpErrorKind::badResponse, "401", http::HttpResponse{401}));
  EXPECT_TRUE(describeSourceValidationError(unauthorized, xtream).atPassword);
}

TEST(ExtensionManifestUrls, TrimmedKeptInOrderOnce) {
  // The first and third lines are kept in their order. The b.test address is dropped because it
  // does not end in /manifest.json, the blank line is skipped, and the second a.test address is a
  // repeat.
  EXPECT_EQ(
      extensionManifestUrls(" https://a.test/manifest.json\nhttps://b.test/x\n\n"
                            "http://c.test/manifest.json\nhttps://a.test/manifest.json"),
      (std::vector<std::string>{"https://a.test/manifest.json", "http://c.test/manifest.json"}));
  EXPECT_TRUE(isExtensionManifestUrl("https://a.test/manifest.json"));
  EXPECT_FALSE(isExtensionManifestUrl("ftp://a.test/manifest.json"));
  // An address without a host is refused, and so is one with a query after the file name, since it
  // no longer ends in /manifest.json.
  EXPECT_FALSE(isExtensionManifestUrl("https:///manifest.json"));
  EXPECT_FALSE(isExtensionManifestUrl("https://a.test/manifest.json?x=1"));
}

}  // namespace
}  // namespace ombrix::test
