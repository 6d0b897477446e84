// The account page's profile and logout actions against the stand-in
// backend: the kids profile's rows, the default-profile switch, the
// preference-sync question and the account deletion.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/kit/snack_bar_host.h"
#include "app/settings/account_actions_model.h"
#include "backend/routes.h"
#include "core/live/live_channel_order.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "data/local/app_database.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/signal_count.h"

namespace ombrix::test {
namespace {

// One id runs through the whole fixture: the backend row, the startup cache, the preference
// profile and the current-profile override. The model compares and builds its paths with it, so
// these must stay the same.
constexpr const char* kAccountProfile = "3f2a9c10-0000-4000-8000-0000000000e1";

// Tests call open() themselves rather than in SetUp, because the model loads its stored state
// there. Whatever it should find on loading, such as an earlier default profile, has to be saved
// before that call.
class AccountActions : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    // The startup cache is shared by the whole process, so it is emptied before and after each
    // test. Otherwise the profile id set below would reach the next test.
    StartupCache::resetForTesting();
    owner = signUp("owner@example.com", "right password");
    standin::insertProfile(backend->db(), owner, {{"id", kAccountProfile}, {"name", "Kid"}}, 1000);
    StartupCache::setProfileId(std::string(kAccountProfile));
    TokenStorage::selectPreferenceProfile(kAccountProfile);
  }
  void TearDown() override {
    // The model goes first, as its services hold a plain pointer to the container. The container
    // is null when a test ended before open() made one.
    model.reset();
    if (container) await(container->dispose());
    StartupCache::resetForTesting();
    BackendTest::TearDown();
  }

  void open(Profile profile = Profile{kAccountProfile, "Kid"}) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    // The profile is captured by value, since the container keeps this override long after open()
    // has returned and its parameter is gone.
    overrides.push_back(currentProfileProvider.overrideWith(
        [profile](state::Ref&) -> QCoro::Task<Profile> { co_return profile; }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    AccountActionsServices services;
    services.container = container.get();
    // Navigation is only recorded, with the kind of move in front of the path, so a test can tell
    // a replaced location from a pushed one.
    services.replace = [this](const std::string& to) { locations.push_back("replace " + to); };
    services.go = [this](const std::string& to) { locations.push_back("go " + to); };
    model = std::make_unique<AccountActionsModel>(std::move(services));
    // Waits for both loads, so tests start from settled values. A failed ASSERT here leaves only
    // open(), not the test that called it.
    ASSERT_TRUE(
        processEventsUntil([&] { return model->profileLoaded() && model->defaultLoaded(); }));
  }
  size_t requests(const std::string& method, const std::string& path) {
    return backend->count(method, path);
  }

  TempDir dir;
  std::string owner;
  std::vector<std::string> locations;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<AccountActionsModel> model;
};

TEST(KidsContentRating, FollowsTheAgeBands) {
  // The pairs 3 and 4, and 16 and 17, lie on either side of a band's edge, while 8 and 12 share
  // one band.
  const std::pair<int, const char*> cases[] = {
      {3, "Tout public"},           {4, "PEGI 7 et inférieur"},   {8, "PEGI 12 et inférieur"},
      {12, "PEGI 12 et inférieur"}, {16, "PEGI 16 et inférieur"}, {17, "PEGI 18 et inférieur"},
  };
  for (const auto& [age, label] : cases) EXPECT_EQ(kidsContentRating(age), label) << age;
}

TEST_F(AccountActions, AKidsProfileWithoutAnAgeShowsEightYears) {
  // The age is left unset, so both texts must come from the same fallback: 8 years, whose label is
  // the one the table above gives for 8.
  Profile kid{kAccountProfile, "Kid"};
  kid.isKids = true;
  open(kid);
  EXPECT_TRUE(model->kids());
  EXPECT_EQ(model->ageText(), "8 yrs");
  EXPECT_EQ(model->ratingText(), "PEGI 12 et inférieur");
}

TEST_F(AccountActions, TheDefaultProfileSwitchStoresAndClearsTheDefault) {
  // Some other profile is the default at first. isDefault() must therefore compare ids, not merely
  // see that a default is stored.
  await(TokenStorage::saveDefaultProfile("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
  open();
  EXPECT_FALSE(model->isDefault());
  QSignalSpy settled(model.get(), &AccountActionsModel::settled);
  // The spy keeps counting through the test, so each wait asks for the next total: 1 after the
  // first switch, 2 after the second. Waiting for 1 again would return at once on the old signal.
  int settledSeen = 0;
  model->setDefault(true);
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_TRUE(model->isDefault());
  EXPECT_EQ(await(TokenStorage::getDefaultProfile()), kAccountProfile);
  EXPECT_EQ(StartupCache::profileId(), kAccountProfile);
  model->setDefault(false);
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  // Switching off leaves no default at all; the profile that was the default at the start does not
  // come back.
  EXPECT_EQ(await(TokenStorage::getDefaultProfile()), std::nullopt);
  model->manageProfiles();
  // Comparing the whole list also shows that neither switch navigated anywhere.
  EXPECT_EQ(locations, std::vector<std::string>{"replace /profiles?manual=1"});
}

TEST_F(AccountActions, PreferenceSyncAsksFirstAndUploadsTheChannelOrdersOnce) {
  open();
  std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
  await(
      db->execute("INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES "
                  "('news', 's1', 'News', 'live', 0)"));
  // The source's own order is One (0), then Two (1). The user_order rows further down turn it
  // round, so there is a custom order to upload.
  await(db->execute(
      "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, cleaned_name, "
      "search_name, source_order, added_at) VALUES ('c1', 's1', 'c1', 'live', 'One', 'One', "
      "'one', 0, 0)"));
  await(db->execute(
      "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, cleaned_name, "
      "search_name, source_order, added_at) VALUES ('c2', 's1', 'c2', 'live', 'Two', 'Two', "
      "'two', 1, 0)"));
  // A custom order: the second channel first.
  await(db->execute(
      "INSERT INTO local_channel_categories (category_id, channel_id, user_order) VALUES "
      "('news', 'c1', 1), ('news', 'c2', 0)"));
  const std::string preferences = std::string("/profiles/") + kAccountProfile + "/preferences";
  const std::string orders =
      std::string("/profiles/") + kAccountProfile + "/catalogue/channel-orders";
  QSignalSpy settled(model.get(), &AccountActionsModel::settled);
  int settledSeen = 0;

  // Cancelled: nothing is sent, the switch stays off.
  const size_t before = backend->calls().size();
  model->toggleSync(true);
  EXPECT_EQ(model->dialog(), AccountActionsModel::Dialog::SyncConfirm);
  model->answerSyncConfirm(false);
  // Nothing should happen here, so there is no signal to wait for. A few rounds of the event loop
  // give a wrongly queued request the chance to show up.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(model->dialog(), AccountActionsModel::Dialog::None);
  EXPECT_FALSE(model->syncValue());
  size_t writes = 0;
  const auto calls = backend->calls();
  // Each comparison adds 0 or 1, which counts the calls after `before` that are not reads. Reads
  // are left out, as cells may load in the meantime.
  for (size_t i = before; i < calls.size(); ++i) writes += calls[i].method != "GET";
  EXPECT_EQ(writes, 0u);

  model->toggleSync(true);
  model->answerSyncConfirm(true);
  EXPECT_TRUE(model->syncBusy());
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_FALSE(model->syncBusy());
  // The switch's value may arrive later than the settled signal, so it is waited for instead of
  // being checked at once.
  ASSERT_TRUE(processEventsUntil([&] { return model->syncValue(); }));
  EXPECT_EQ(requests("PUT", orders), 1u);

  // Off needs no question; the order sync's marker goes with it.
  model->toggleSync(false);
  EXPECT_EQ(model->dialog(), AccountActionsModel::Dialog::None);
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_FALSE(model->syncValue());
  EXPECT_EQ(requests("PUT", orders), 1u);
}

TEST_F(AccountActions, DeletingNeedsThePasswordAndKeepsTheDialogOnARefusal) {
  open();
  QSignalSpy settled(model.get(), &AccountActionsModel::settled);
  int settledSeen = 0;
  model->askDeleteAccount();
  ASSERT_EQ(model->dialog(), AccountActionsModel::Dialog::DeleteAccount);
  model->deleteAccount();  // empty password
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(requests("DELETE", "/account"), 0u);

  // The spaces around the password are deliberate: after the refusal the field must still hold
  // exactly what was typed, untrimmed.
  model->setPassword(" wrong password ");
  model->deleteAccount();
  EXPECT_TRUE(model->deleting());
  model->deleteAccount();  // a second press while it runs sends nothing
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  // Counted only after the first request has settled, so a second one from the repeated press
  // would be included.
  EXPECT_EQ(requests("DELETE", "/account"), 1u);
  EXPECT_EQ(model->dialog(), AccountActionsModel::Dialog::DeleteAccount);
  EXPECT_EQ(model->password(), " wrong password ");
  EXPECT_FALSE(SnackBarHost::instance().message().isEmpty());
  EXPECT_NE(SnackBarHost::instance().message(), "Account deleted");

  model->setPassword("right password");
  model->deleteAccount();
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_EQ(model->dialog(), AccountActionsModel::Dialog::None);
  EXPECT_EQ(SnackBarHost::instance().message(), "Account deleted");
  // A successful deletion shows on both sides: the user's row is gone from the backend, and the
  // tokens are gone from this device.
  EXPECT_TRUE(backend->db().query("SELECT 1 FROM users WHERE id = ?", {owner}).empty());
  EXPECT_FALSE(await(TokenStorage::hasTokens()));
}

}  // namespace
}  // namespace ombrix::test
