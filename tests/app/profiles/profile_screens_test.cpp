// The profile picker, the manage sheet, the transition guard and the two
// onboarding screens, driven through their models against the stand-in
// backend.
#include <gtest/gtest.h>

#include "app/profiles/manage_profiles_model.h"
#include "app/profiles/onboarding_profile_model.h"
#include "app/profiles/onboarding_screen_model.h"
#include "app/profiles/profile_selection_model.h"
#include "app/profiles/profile_transition_guard.h"
#include "backend/routes.h"
#include "core/recordings/in_memory_recorder.h"
#include "core/recordings/recorder_operations.h"
#include "core/recordings/recording_bridge.h"
#include "core/sources/source_share_access.h"
#include "providers/first_setup_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;
using test::processEventsUntil;

// These are C strings, so building a path needs std::string(kP1) first: two character pointers
// cannot be joined with +.
constexpr const char* kP1 = "11111111-1111-4111-8111-111111111111";
constexpr const char* kP2 = "22222222-2222-4222-8222-222222222222";
constexpr const char* kP3 = "33333333-3333-4333-8333-333333333333";
constexpr const char* kP4 = "44444444-4444-4444-8444-444444444444";

// Shared ground for the model tests. The service callbacks capture the fixture, write into its
// vectors and read their answers from its fields. The models hold a raw container pointer, so a
// test's local models must be gone before the container is; locals are, because the test body ends
// before TearDown() runs.
class ProfileScreens : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    SourceShareAccess::instance().reset();
    // The start-up profile is process-wide: no selection leaks from a test.
    StartupCache::setProfileId(std::nullopt);
    userId = signUp("ada@example.com");
  }
  void TearDown() override {
    selection.reset();
    // Disposal is asynchronous and is awaited before the container is freed and the backend goes
    // down. There is no container if the test never made one or has already reset it.
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // The row is written straight into the backend's database, so setting up leaves no request
  // behind that a later count could pick up. An empty pin means a profile without a PIN.
  void addProfile(const char* id, const char* name, const char* pin = "", bool kids = false) {
    standin::insertProfile(backend->db(), userId,
                           {{"id", id}, {"name", name}, {"pin", pin}, {"is_kids", kids}}, 1);
  }
  std::string addSource(const std::string& id, const std::string& name) {
    return standin::insertSource(backend->db(), userId,
                                 {{"id", id},
                                  {"name", name},
                                  {"source_type", "m3u"},
                                  {"url", "http://127.0.0.1:9/" + name + ".m3u"}});
  }
  // Each call replaces the container, and the assignment destroys the former one. A model built on
  // that one must be released first. The new container starts with no cached lists, which is how a
  // test makes a model see rows added later.
  state::ProviderContainer& make() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    return *container;
  }
  // Uses the current container if there is one, so a test can select a profile or keep loaded
  // state before the picker starts. The route is set before start(), so the first decision already
  // knows whether the visit is manual.
  std::unique_ptr<ProfileSelectionModel> picker(bool manual = false,
                                                std::optional<std::string> notified = std::nullopt,
                                                std::optional<int64_t> tmdbId = std::nullopt) {
    ProfileSelectionServices s;
    s.container = container ? container.get() : &make();
    s.go = [this](const std::string& location) { went.push_back(location); };
    s.canPop = [] { return false; };
    // The answer is read when the dialog is asked for, not when the model is built, so a test can
    // change pinAnswer between two calls on the same model.
    s.showPinDialog = [this](Profile profile) -> QCoro::Task<std::optional<bool>> {
      asked.push_back(profile.id);
      co_return pinAnswer;
    };
    s.openProfileWizard = [this]() -> QCoro::Task<std::optional<ProfileWizardResult>> {
      co_return wizardAnswer;
    };
    auto model = std::make_unique<ProfileSelectionModel>(std::move(s));
    model->setRoute(manual, std::move(notified), tmdbId);
    model->start();
    return model;
  }
  // Compares the last location only, so earlier navigation does not matter. It returns false if
  // the location has not turned up by the time the wait gives up.
  bool wentTo(const std::string& location) {
    return processEventsUntil([&] { return !went.empty() && went.back() == location; });
  }
  // Reads the default from the device's token storage, which is separate from the profile selected
  // in the container.
  std::optional<std::string> storedDefault() { return await(TokenStorage::getDefaultProfile()); }

  test::TempDir dir;
  std::string userId;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ProfileSelectionModel> selection;
  std::vector<std::string> went;
  std::vector<std::string> asked;
  // Three answers are possible: true for an accepted PIN, false for a refused one and none for a
  // dialog closed without an answer.
  std::optional<bool> pinAnswer = true;
  std::optional<ProfileWizardResult> wizardAnswer;
};

// ---- the picker

TEST_F(ProfileScreens, StoredDefaultIsEnteredUnlessTheVisitIsManual) {
  addSource("s1", "tv");
  addProfile(kP1, "Ada");
  addProfile(kP2, "Ben", "1234");
  // The default is the locked profile on purpose: with an open one, the empty list of PIN
  // questions at the end would show nothing.
  await(TokenStorage::saveDefaultProfile(kP2));

  auto manual = picker(true);
  // The cards can be listed while the view is still checking, so both conditions are needed before
  // the absence of navigation means anything.
  ASSERT_TRUE(processEventsUntil([&] {
    return manual->listState() == ProfileSelectionModel::ListState::cards &&
           manual->view() != ProfileSelectionModel::View::checking;
  }));
  EXPECT_EQ(manual->view(), ProfileSelectionModel::View::picker);
  EXPECT_EQ(manual->shownProfiles().size(), 2u);
  EXPECT_TRUE(went.empty());
  // Only the model goes. The container stays, and the next picker runs on it.
  manual.reset();

  // The stored default is the device's choice: entered without its PIN.
  auto visit = picker(false);
  ASSERT_TRUE(wentTo("/home"));
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::optional<std::string>(kP2));
  EXPECT_TRUE(asked.empty());
}

TEST_F(ProfileScreens, StoredDefaultMissingFromTheListSelectsNothing) {
  addSource("s1", "tv");
  addProfile(kP1, "Ada");
  // kP3 has no row in this test, so the stored id cannot match any listed profile.
  await(TokenStorage::saveDefaultProfile(kP3));
  auto visit = picker(false);
  ASSERT_TRUE(processEventsUntil(
      [&] { return visit->listState() == ProfileSelectionModel::ListState::cards; }));
  // Forces a second fetch of the list. The unknown default must not lead to a selection on a
  // refresh either, and the request count shows that the refresh really took place.
  container->invalidate(profilesProvider);
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("GET", "/profiles") >= 2; }));
  EXPECT_TRUE(went.empty());
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::nullopt);
}

TEST_F(ProfileScreens, AccountWithoutSourcesGoesToOnboardingUnlessAnAddonIsEnabled) {
  addProfile(kP1, "Ada");
  struct Case {
    const char* name;
    bool manual;
    // Three states in one field: none installs nothing, while false and true install the add-on
    // and then switch it off or on for kP1.
    std::optional<bool> addonEnabled;  // none: no add-on
    bool onboarding;
  };
  const Case cases[] = {
      {"no add-on", false, std::nullopt, true},
      {"a switched-off add-on", false, false, true},
      {"an enabled add-on", false, true, false},
      {"manual visit", true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The backend lives through the whole loop, so the add-on of one case would otherwise still
    // count in the next. The profile and the lack of sources are shared by all cases.
    backend->db().run("DELETE FROM stremio_addons");
    backend->db().run("DELETE FROM profile_stremio_addons");
    if (c.addonEnabled) {
      const std::string install = standin::installStremioAddon(
          backend->db(), userId,
          {{"id", "org.example.films"}, {"name", "Films"}, {"resources", {"stream"}}},
          "https://addons.example/manifest.json");
      standin::setStremioAddonEnabled(backend->db(), kP1, install, *c.addonEnabled);
    }
    went.clear();
    make();
    // The add-on switch is stored per profile, so a profile has to be selected before the picker
    // judges whether there is anything to watch.
    container->read(selectedProfileIdProvider.notifier()).select(kP1);
    auto model = picker(c.manual);
    if (c.onboarding) {
      EXPECT_TRUE(wentTo("/onboarding"));
    } else {
      // Nothing happening can only be checked once the model has had its chance to act. On a visit
      // that is not manual, that includes the add-on list having finished loading.
      ASSERT_TRUE(processEventsUntil([&] {
        return model->view() == ProfileSelectionModel::View::picker &&
               model->listState() == ProfileSelectionModel::ListState::cards &&
               (c.manual || !container->read(stremioAllAddonsProvider).isLoading());
      }));
      // One more turn of the event loop lets navigation that is already queued arrive before the
      // list is checked for being empty.
      QCoreApplication::processEvents();
      EXPECT_TRUE(went.empty());
    }
    // The model goes before its container. The next round then builds both anew, with nothing
    // cached from this case.
    model.reset();
    await(container->dispose());
    container.reset();
  }
}

TEST_F(ProfileScreens, EmptyListWithSourcesHandsTheLastSourceToOnboardingEncoded) {
  // The account lists its sources by id: the one with the characters to
  // encode is the last.
  addSource("0-first", "tv");
  addSource("a/b c&x", "sport");
  auto model = picker(false);
  // The slash becomes %2F, the space %20 and the ampersand %26. Left raw, the ampersand would end
  // the source value and start another query parameter.
  EXPECT_TRUE(wentTo("/onboarding/profile?source=a%2Fb%20c%26x"));
  EXPECT_EQ(model->view(), ProfileSelectionModel::View::leaving);
}

TEST_F(ProfileScreens, CardsEnterAfterThePinAndFollowTheNotification) {
  addSource("s1", "tv");
  addProfile(kP1, "Ada");
  addProfile(kP2, "Kid", "1234", true);
  // The route names kP2 as the notified profile and 1399 as the title, which together make up the
  // detail address expected further down.
  auto model = picker(true, std::string(kP2), 1399);
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listState() == ProfileSelectionModel::ListState::cards; }));

  pinAnswer = false;
  // Index 1 is the locked profile. With a refused PIN the call still finishes, but it neither
  // selects nor navigates.
  await(model->enterProfile(model->shownProfiles()[1]));
  EXPECT_EQ(asked, std::vector<std::string>{kP2});
  EXPECT_TRUE(went.empty());
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::nullopt);

  pinAnswer = true;
  await(model->enterProfile(model->shownProfiles()[1]));
  EXPECT_EQ(went, std::vector<std::string>{"/detail/series/1399"});
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::optional<std::string>(kP2));
  // Entering a card stores no default.
  EXPECT_EQ(storedDefault(), std::nullopt);

  // The card without a PIN leads to "/home" and not to the series, although it is the same model
  // with the same route.
  await(model->enterProfile(model->shownProfiles()[0]));
  EXPECT_EQ(went.back(), "/home");
}

TEST_F(ProfileScreens, CreatedProfileBecomesTheDefaultOnlyWithoutAPin) {
  addSource("s1", "tv");
  addProfile(kP1, "Ada");
  addProfile(kP2, "Locked", "1234");
  await(TokenStorage::saveDefaultProfile(kP1));
  auto model = picker(true);
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listState() == ProfileSelectionModel::ListState::cards; }));

  // A PIN-protected new profile is selected; the stored default stays.
  await(model->onWizardClosed(ProfileWizardResult{std::nullopt, kP2, userId}));
  // The default was kP1 before and must still be. Only the selection moves to kP2, so the two
  // values differ from here on.
  EXPECT_EQ(went.back(), "/home");
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::optional<std::string>(kP2));
  EXPECT_EQ(storedDefault(), std::optional<std::string>(kP1));

  // A copy without a PIN becomes the default.
  addProfile(kP3, "Copy");
  await(model->onWizardClosed(ProfileWizardResult{kP3, std::nullopt, userId}));
  // The row for kP3 was inserted after the picker had loaded its cards, so the decision cannot
  // rest on that first list alone.
  EXPECT_EQ(storedDefault(), std::optional<std::string>(kP3));

  // An answer made for another account is dropped.
  went.clear();
  // The third field names the account the wizard worked for. It differs from userId, so kP1 is
  // ignored although that profile exists, and the selection stays at kP3.
  await(model->onWizardClosed(ProfileWizardResult{std::nullopt, kP1, "someone-else"}));
  EXPECT_TRUE(went.empty());
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::optional<std::string>(kP3));
}

// ---- the manage sheet

class ManageSheet : public ProfileScreens {
 protected:
  // Builds and starts the sheet on the current container, or on a new one if there is none. The
  // edit dialog always reports a saved change, so whether an edit happens depends on the PIN
  // answer alone.
  std::unique_ptr<ManageProfilesModel> sheet() {
    ManageProfilesServices s;
    s.container = container ? container.get() : &make();
    s.showSnackBar = [this](const QString& text) { snacks.push_back(text); };
    s.showPinDialog = [this](Profile p) -> QCoro::Task<std::optional<bool>> {
      asked.push_back(p.id);
      co_return pinAnswer;
    };
    s.showEditDialog = [this](Profile p) -> QCoro::Task<std::optional<bool>> {
      edited.push_back(p.id);
      co_return true;
    };
    s.onProfilesChanged = [this] { ++changes; };
    // The bridge passes the model's calls on to recorderSide, where the tests read them back.
    s.recorder = bridge;
    auto model = std::make_unique<ManageProfilesModel>(std::move(s));
    model->start();
    return model;
  }
  // Reads the order the backend has stored, as opposed to the one the sheet shows or the one a
  // request asked for.
  std::vector<std::string> order() {
    std::vector<std::string> ids;
    for (const auto& row : backend->db().query(
             "SELECT id FROM profiles WHERE user_id = ? ORDER BY sort_order", {userId}))
      ids.push_back(row[0].text);
    return ids;
  }
  // Collects the reorder requests in the order they arrived, so tests can check how many were sent
  // as well as what each one held.
  std::vector<nlohmann::json> reorderBodies() {
    std::vector<nlohmann::json> bodies;
    for (const auto& call : backend->calls()) {
      if (call.method == "PUT" && call.path == "/profiles/reorder") {
        bodies.push_back(nlohmann::json::parse(call.body));
      }
    }
    return bodies;
  }

  std::vector<QString> snacks;
  std::vector<std::string> edited;
  int changes = 0;
  // The recorder's side notes which recordings it was asked to suspend.
  std::shared_ptr<InMemoryRecorder> recorderSide = std::make_shared<InMemoryRecorder>();
  // Must stay below recorderSide: members are initialised in the order of their declaration, and
  // this one uses the other.
  std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>(recorderSide);
};

TEST_F(ManageSheet, DraggingTheThirdToTheTopSendsTheWholeOrder) {
  for (auto [id, name] : {std::pair{kP1, "One"}, {kP2, "Two"}, {kP3, "Three"}, {kP4, "Four"}}) {
    addProfile(id, name);
  }
  auto model = sheet();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listState() == ManageProfilesModel::ListState::rows; }));
  EXPECT_TRUE(model->canReorder());
  // The arguments are the old and the new index. One, two, three, four becomes three, one, two,
  // four. The shown list changes at once, before the event loop has run and thus before any reply.
  model->move(2, 0);
  EXPECT_EQ(model->shownProfiles()[0].id, kP3);
  // The busy flag alone could also be false before the request has begun, so the recorded request
  // is awaited too.
  ASSERT_TRUE(processEventsUntil([&] { return !model->saving() && reorderBodies().size() == 1; }));
  EXPECT_EQ(reorderBodies()[0], (nlohmann::json{{"profile_ids", {kP3, kP1, kP2, kP4}}}));
  EXPECT_EQ(order(), (std::vector<std::string>{kP3, kP1, kP2, kP4}));
}

TEST_F(ManageSheet, TvActionsOfARowFollowItsPlaceAndTheProfileCount) {
  addProfile(kP1, "One");
  auto single = sheet();
  ASSERT_TRUE(processEventsUntil(
      [&] { return single->listState() == ManageProfilesModel::ListState::rows; }));
  using A = ManageProfilesModel::TvAction;
  // Flattens the variant maps meant for QML into pairs, so that the actions, their names and their
  // order are compared in one step.
  auto actionsOf = [](const ManageProfilesModel& model, int index) {
    std::vector<std::pair<A, std::string>> actions;
    for (const QVariant& a : model.tvActions(index)) {
      const QVariantMap row = a.toMap();
      actions.emplace_back(static_cast<A>(row.value("action").toInt()),
                           row.value("name").toString().toStdString());
    }
    return actions;
  };
  const std::pair<A, std::string> edit{A::edit, "edit"}, up{A::moveUp, "moveUp"},
      down{A::moveDown, "moveDown"}, remove{A::remove, "delete"};
  // One profile: nothing to move or delete.
  EXPECT_EQ(actionsOf(*single, 0), (std::vector<std::pair<A, std::string>>{edit}));
  // Delete is not among the actions of a lone row, so running it anyway is answered with false.
  EXPECT_FALSE(single->runTvAction(0, A::remove));
  // Released before make() below destroys the container it runs on.
  single.reset();

  addProfile(kP2, "Two");
  addProfile(kP3, "Three");
  make();  // a fresh list: the sheet keeps the copy it took first
  auto model = sheet();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listState() == ManageProfilesModel::ListState::rows; }));
  // The first row cannot move up and the last cannot move down. Index 3 is one past the end and
  // yields an empty list.
  const struct {
    int index;
    std::vector<std::pair<A, std::string>> actions;
  } cases[] = {
      {0, {edit, down, remove}},
      {1, {edit, up, down, remove}},
      {2, {edit, up, remove}},
      {3, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(actionsOf(*model, c.index), c.actions) << c.index;
  // A move by one place sends the whole order; delete is only answered.
  EXPECT_TRUE(model->runTvAction(1, A::remove));
  // False does not mean refused: this move is carried out, turning one, two, three into one,
  // three, two. True, as for delete above, leaves the action to the caller.
  EXPECT_FALSE(model->runTvAction(1, A::moveDown));
  ASSERT_TRUE(processEventsUntil([&] { return !model->saving() && reorderBodies().size() == 1; }));
  EXPECT_EQ(reorderBodies()[0], (nlohmann::json{{"profile_ids", {kP1, kP3, kP2}}}));
  // All three profiles are still there, so the delete answered with true has not removed anything
  // by itself.
  EXPECT_EQ(model->shownProfiles().size(), 3u);
}

TEST_F(ManageSheet, MovesMadeWhileAReorderIsOnItsWaySendTheLatestOrderAfterIt) {
  for (auto [id, name] : {std::pair{kP1, "One"}, {kP2, "Two"}, {kP3, "Three"}}) {
    addProfile(id, name);
  }
  auto model = sheet();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listState() == ManageProfilesModel::ListState::rows; }));
  standin::Fault slow;
  // The delay holds the first request open while the next two moves are made, and times = 1 lets
  // the following request through at normal speed.
  slow.delay = std::chrono::milliseconds(300);
  slow.times = 1;
  backend->script("PUT", "/profiles/reorder", slow);
  model->move(0, 2);  // two, three, one
  model->move(0, 1);  // three, two, one
  model->move(2, 0);  // one, three, two
  // The model stays busy from the first request to the end of the follow-up, so this single wait
  // covers both.
  ASSERT_TRUE(processEventsUntil([&] { return !model->saving(); }));
  const auto bodies = reorderBodies();
  // Three moves give two requests: the first order, and the latest one after the reply. The order
  // in between, three, two, one, is never sent.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["profile_ids"], (nlohmann::json{kP2, kP3, kP1}));
  EXPECT_EQ(bodies[1]["profile_ids"], (nlohmann::json{kP1, kP3, kP2}));
  EXPECT_EQ(order(), (std::vector<std::string>{kP1, kP3, kP2}));

  // A refused reorder keeps the sheet's order and says so.
  standin::Fault refused;
  refused.status = 500;
  refused.times = 1;
  backend->script("PUT", "/profiles/reorder", refused);
  // From one, three, two this makes three, one, two. The backend answers 500, yet kP3 is still on
  // top afterwards, so the move is not rolled back.
  model->move(0, 1);
  ASSERT_TRUE(processEventsUntil([&] { return !snacks.empty(); }));
  EXPECT_EQ(snacks.back(), "Failed to reorder profiles");
  EXPECT_EQ(model->shownProfiles()[0].id, kP3);
}

TEST_F(ManageSheet, ASingleProfileCanNeitherMoveNorGo) {
  addProfile(kP1, "Only");
  auto model = sheet();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listState() == ManageProfilesModel::ListState::rows; }));
  EXPECT_FALSE(model->canReorder());
  // Calls the model directly, past whatever the buttons allow. The turn of the event loop after it
  // gives a wrongly sent request the chance to show up in the count.
  model->remove(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(backend->count("DELETE", "/profiles/" + std::string(kP1)), 0u);
}

TEST_F(ManageSheet, DeleteRemovesTheProfileAndSuspendsItsRecordings) {
  addProfile(kP1, "One");
  addProfile(kP2, "Two");
  // The default points at the profile about to be deleted, so the test can check what becomes of
  // it.
  await(TokenStorage::saveDefaultProfile(kP2));
  auto model = sheet();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listState() == ManageProfilesModel::ListState::rows; }));
  EXPECT_EQ(model->deleteQuestion(1), "Delete \"Two\"? This will remove all associated data.");
  // Calls the deletion itself, without the confirmation whose text was checked above.
  await(model->deleteProfile(model->shownProfiles()[1]));
  EXPECT_EQ(backend->count("DELETE", "/profiles/" + std::string(kP2)), 1u);
  const auto suspended = recorderSide->callsOf(recorder::kSuspend);
  ASSERT_EQ(suspended.size(), 1u);
  EXPECT_EQ(suspended[0].arguments, nlohmann::ordered_json({{"profileId", kP2}}));
  EXPECT_EQ(changes, 1);
  // The sheet shrinks only after the profile list has been fetched again, so the test waits for
  // the provider to settle and for the shorter list.
  ASSERT_TRUE(processEventsUntil([&] {
    return !container->read(profilesStateProvider).isLoading() &&
           model->shownProfiles().size() == 1;
  }));
  EXPECT_EQ(model->shownProfiles()[0].id, kP1);
  // The stored default is left alone (it simply matches nothing any more).
  EXPECT_EQ(storedDefault(), std::optional<std::string>(kP2));

  // A refused deletion keeps the profile listed.
  addProfile(kP3, "Three");
  standin::Fault refused;
  refused.status = 500;
  backend->script("DELETE", "/profiles/*", refused);
  // The row was added behind the sheet's back, so the profile is built by hand and not taken from
  // the shown list.
  await(model->deleteProfile(Profile{kP3, "Three"}));
  // The comparison covers the whole vector, so it also shows that the successful deletion gave no
  // message.
  EXPECT_EQ(snacks, std::vector<QString>{"Failed to delete"});
  // Still the one call from before: recordings are suspended after an accepted deletion, not after
  // a refused one.
  EXPECT_EQ(recorderSide->callsOf(recorder::kSuspend).size(), 1u);
}

TEST_F(ManageSheet, EditingALockedProfileAsksItsPinFirst) {
  addProfile(kP1, "One");
  addProfile(kP2, "Locked", "1234");
  auto model = sheet();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listState() == ManageProfilesModel::ListState::rows; }));
  // The dialog is closed without an answer, which must stop the edit just as a wrong PIN would.
  pinAnswer = std::nullopt;
  await(model->editProfile(model->shownProfiles()[1]));
  EXPECT_TRUE(edited.empty());
  pinAnswer = true;
  await(model->editProfile(model->shownProfiles()[1]));
  EXPECT_EQ(edited, std::vector<std::string>{kP2});
  // Only the second attempt reached the edit dialog, and only that one reported a change.
  EXPECT_EQ(changes, 1);
}

// ---- the transition guard

TEST(ProfileTransitionRecovery, RecoveryPaths) {
  // "/" is in this list while "/home" is in the next one, so the root has to match exactly: as a
  // prefix it would cover every path.
  for (const char* path :
       {"/", "/login", "/disclaimer", "/profiles", "/forgot-password", "/tv-login", "/device-link",
        "/pairing", "/settings/account", "/onboarding", "/onboarding/profile", "/l/abc"}) {
    EXPECT_TRUE(isProfileTransitionRecoveryPath(path)) << path;
  }
  // "/settings/accounts" begins with the same letters as the recovery page "/settings/account",
  // and its parent "/settings" does not count either. A match has to end at a path segment.
  for (const char* path : {"/home", "/settings", "/settings/accounts", "/player", "/lists"}) {
    EXPECT_FALSE(isProfileTransitionRecoveryPath(path)) << path;
  }
}

TEST_F(ProfileScreens, GuardCoversASwitchOutsideRecoveryPagesUntilTheSourcesLoaded) {
  addSource("s1", "tv");
  addProfile(kP1, "Ada");
  addProfile(kP2, "Ben");
  make();
  // The guard's callback reads this variable by reference, so it is declared first and outlives
  // the guard.
  std::string path = "/home";
  int selects = 0;
  ProfileTransitionGuard guard(
      *container, [&] { return path; }, [&] { ++selects; });
  container->read(selectedProfileIdProvider.notifier()).select(kP1);
  // Lets the first selection settle, so that the next one is a switch away from a working profile.
  ASSERT_TRUE(processEventsUntil(
      [&] { return container->read(sourcesStateProvider).hasValue() && !guard.transitioning(); }));
  EXPECT_FALSE(guard.covering());

  // The switch happens on "/profiles": nothing covers there.
  path = "/profiles";
  standin::Fault slow;
  // Holds back the sources of kP2 long enough to observe the guard in the middle of the switch.
  slow.delay = std::chrono::milliseconds(400);
  slow.times = 1;
  backend->script("GET", "/profiles/" + std::string(kP2) + "/sources", slow);
  container->read(selectedProfileIdProvider.notifier()).select(kP2);
  ASSERT_TRUE(processEventsUntil([&] { return guard.transitioning(); }));
  EXPECT_FALSE(guard.covering());
  // On "/home" the spinner stays until B's sources are there.
  path = "/home";
  // Assigning the string notifies nobody. The guard has to be told before it looks at the path
  // again.
  guard.locationChanged();
  EXPECT_TRUE(guard.covering());
  EXPECT_FALSE(guard.failed());
  ASSERT_TRUE(processEventsUntil([&] { return !guard.covering(); }));
  EXPECT_TRUE(container->read(sourcesStateProvider).hasValue());
  // The callback belongs to the error view's way out, so a switch that succeeds must not call it.
  EXPECT_EQ(selects, 0);
}

TEST_F(ProfileScreens, GuardShowsTheErrorViewForAProfileThatCannotBeResolved) {
  addSource("s1", "tv");
  addProfile(kP1, "Ada");
  make();
  int selects = 0;
  ProfileTransitionGuard guard(
      *container, [] { return std::string("/home"); }, [&] { ++selects; });
  container->read(selectedProfileIdProvider.notifier()).select(kP1);
  ASSERT_TRUE(processEventsUntil(
      [&] { return container->read(sourcesStateProvider).hasValue() && !guard.transitioning(); }));
  // Another profile is chosen and is gone from the account meanwhile.
  backend->db().run("DELETE FROM profiles WHERE id = ?", {kP1});
  container->read(selectedProfileIdProvider.notifier()).select(kP2);
  // kP2 never had a row here and kP1 has just lost its own, so the reloaded list cannot resolve
  // the selection and the guard ends in failure instead of waiting on.
  container->invalidate(profilesProvider);
  ASSERT_TRUE(processEventsUntil([&] { return guard.failed(); }));
  EXPECT_TRUE(guard.covering());
  guard.selectProfile();
  EXPECT_EQ(selects, 1);
}

// ---- the onboarding profile screen

class OnboardingProfile : public ProfileScreens {
 protected:
  // Starts from a new container each time, unlike the sheet. The health flag is captured by value
  // because the callback is still used after this function has returned.
  std::unique_ptr<OnboardingProfileModel> screen(bool healthy = true) {
    OnboardingProfileServices s;
    s.container = &make();
    s.go = [this](const std::string& location) { went.push_back(location); };
    s.showSnackBar = [this](const QString& text, const SnackBarOptions& options) {
      snacks.push_back(text);
      // Overwritten by every message, so it tells whether the latest one came with an action.
      retryOffered = options.action.has_value();
    };
    s.ping = [healthy]() -> QCoro::Task<bool> { co_return healthy; };
    // Predictable keys, "key-1" and then "key-2". The counter also shows how many were drawn, and
    // so whether a retry reused the old one.
    s.newIdempotencyKey = [this] { return "key-" + std::to_string(++keys); };
    return std::make_unique<OnboardingProfileModel>(std::move(s));
  }
  // Returns the bodies of the requests that create a profile, oldest first. Tests parse the last
  // one or check that none was sent.
  std::vector<std::string> sentKeys() {
    std::vector<std::string> sent;
    for (const auto& call : backend->calls()) {
      if (call.method == "POST" && call.path == "/profiles") sent.push_back(call.body);
    }
    return sent;
  }
  std::vector<QString> snacks;
  bool retryOffered = false;
  int keys = 0;
};

TEST_F(OnboardingProfile, StartsAtSevenAndSendsNothingWhileTheBackendIsDown) {
  auto model = screen(false);
  EXPECT_EQ(model->kidsAge(), 7);
  EXPECT_FALSE(model->canSubmit());
  // A name made of blanks counts as no name.
  model->setName("   ");
  EXPECT_FALSE(model->canSubmit());
  model->setName("Ada");
  await(model->send());
  EXPECT_EQ(snacks,
            std::vector<QString>{"Ombrix is temporarily unavailable. We'll retry automatically."});
  // No key is drawn for an attempt that stops at the health check, so there is none to carry over
  // to the next try.
  EXPECT_EQ(keys, 0);
  EXPECT_FALSE(model->idempotencyKey());
  EXPECT_TRUE(sentKeys().empty());

  model->setPinEnabled(true);
  model->setPin("123");
  // The backend is still down, yet the message is about the three-digit PIN: the input is checked
  // before the availability.
  await(model->send());
  EXPECT_EQ(snacks.back(), "PIN must be exactly 4 digits");
}

TEST_F(OnboardingProfile, ARetryAfterATimeoutKeepsTheKeyAndAClientRefusalDropsIt) {
  auto model = screen();
  model->setName(" Ada ");
  standin::Fault broken;
  // After a gateway timeout the client cannot know whether the profile was created. Keeping the
  // key lets the repeated request be recognised as the same one.
  broken.status = 504;
  broken.times = 1;
  backend->script("POST", "/profiles", broken);
  await(model->send());
  EXPECT_FALSE(model->saving());
  EXPECT_TRUE(retryOffered);
  EXPECT_EQ(model->idempotencyKey(), std::optional<std::string>("key-1"));

  standin::Fault refused;
  // With a 4xx status the request itself was turned down, so repeating it unchanged is pointless:
  // no retry is offered and the key is dropped. The message shown is the backend's own text.
  refused.status = 422;
  refused.body = {{"error", "name required"}};
  refused.times = 1;
  backend->script("POST", "/profiles", refused);
  await(model->send());
  EXPECT_EQ(snacks.back(), "name required");
  EXPECT_FALSE(retryOffered);
  EXPECT_FALSE(model->idempotencyKey());

  await(model->send());
  EXPECT_EQ(went, std::vector<std::string>{"/home"});
  auto calls = backend->calls();
  std::vector<std::string> headerKeys;
  // Three sends but two keys: the second send reused "key-1", and the third drew "key-2" after the
  // refusal.
  EXPECT_EQ(keys, 2);
  const nlohmann::json body = nlohmann::json::parse(sentKeys().back());
  // The name was entered as " Ada ", so it is trimmed before it is sent.
  EXPECT_EQ(body["name"], "Ada");
  // For a profile that is not for kids the age is sent as an explicit null, while an absent source
  // is left out of the body altogether.
  EXPECT_EQ(body["kids_age"], nullptr);
  EXPECT_FALSE(body.contains("source_id"));
  // A first profile without a PIN becomes the default.
  EXPECT_EQ(storedDefault(), container->read(selectedProfileIdProvider));
}

TEST_F(OnboardingProfile, ALockedFirstProfileWithItsSourceIsNotStoredAsTheDefault) {
  const std::string source = addSource("s1", "tv");
  auto model = screen();
  model->setSourceId(QString::fromStdString(source));
  model->setName("Ada");
  model->setPinEnabled(true);
  model->setPin("4321");
  model->setIsKids(true);
  await(model->send());
  ASSERT_EQ(went, std::vector<std::string>{"/home"});
  const nlohmann::json body = nlohmann::json::parse(sentKeys().back());
  EXPECT_EQ(body["source_id"], source);
  EXPECT_EQ(body["pin"], "4321");
  // The age was never set here, so this is the starting value of 7, sent now that the profile is
  // marked as one for kids.
  EXPECT_EQ(body["kids_age"], 7);
  EXPECT_TRUE(container->read(selectedProfileIdProvider));
  // The new profile is selected for this session, but because it has a PIN it does not become the
  // default.
  EXPECT_EQ(storedDefault(), std::nullopt);
}

TEST_F(OnboardingProfile, AReplyWithoutAnIdLeavesTheBusyState) {
  auto model = screen();
  model->setName("Ada");
  standin::Fault empty;
  // The status says success but the profile object is empty. Without an id there is nothing to
  // select, so the model must treat the reply as a failure.
  empty.status = 201;
  empty.body = {{"profile", nlohmann::json::object()}};
  backend->script("POST", "/profiles", empty);
  await(model->send());
  EXPECT_FALSE(model->saving());
  EXPECT_EQ(snacks, std::vector<QString>{"Failed to create profile"});
  EXPECT_TRUE(went.empty());
}

// ---- the onboarding screen's safety net

class OnboardingSafetyNet : public ProfileScreens {
 protected:
  // Reuses the container that signedIn() prepared, so that call comes first in these tests.
  std::unique_ptr<OnboardingScreenModel> screen() {
    OnboardingScreenServices s;
    s.container = container ? container.get() : &make();
    s.go = [this](const std::string& location) { went.push_back(location); };
    auto model = std::make_unique<OnboardingScreenModel>(std::move(s));
    model->start();
    return model;
  }
  void signedIn() {
    make();
    // A new container does not know the account at once. Waiting here keeps the screen's own
    // checks from running before the sign-in is settled.
    ASSERT_TRUE(processEventsUntil(
        [&] { return container->read(authProvider).status == AuthStatus::authenticated; }));
  }
};

TEST_F(OnboardingSafetyNet, AFreshSignUpOpensTheWizardWithoutARequest) {
  signedIn();
  container->read(firstSetupProvider.notifier()).begin(userId);
  // Counted after the sign-in, whose requests are not of interest, and before the screen starts.
  const size_t before = backend->calls().size();
  auto model = screen();
  ASSERT_TRUE(processEventsUntil([&] { return model->ready(); }));
  EXPECT_EQ(backend->calls().size(), before);
  EXPECT_FALSE(model->pendingProfile());
}

TEST_F(OnboardingSafetyNet, AnAccountWithProfilesLeavesOnboarding) {
  addProfile(kP1, "Ada");
  signedIn();
  auto model = screen();
  ASSERT_TRUE(processEventsUntil([&] { return !went.empty(); }));
  EXPECT_EQ(went.back(), "/profiles?manual=1");  // profiles, nothing to watch
  EXPECT_EQ(StartupCache::hasSourcesHint(), std::optional<bool>(false));

  // With a source added, the same account has something to watch. The second screen runs on the
  // same container and must notice the change, not rely on what the first one found.
  addSource("s1", "tv");
  went.clear();
  auto again = screen();
  ASSERT_TRUE(processEventsUntil([&] { return !went.empty(); }));
  EXPECT_EQ(went.back(), "/home");
  EXPECT_FALSE(again->ready());
}

TEST_F(OnboardingSafetyNet, APendingCustomizationIsResumedOnlyForAPlainProfile) {
  struct Case {
    const char* name;
    const char* pin;
    bool kids;
    // Whether the row for kP1 exists. The pending record names kP1 in every case, so "gone" stands
    // for a profile deleted in the meantime.
    bool present;
    bool resumed;
  };
  const Case cases[] = {
      {"plain", "", false, true, true},
      {"gone", "", false, false, false},
      {"locked", "1234", false, true, false},
      {"kids", "", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend->db().run("DELETE FROM profiles");
    if (c.present) addProfile(kP1, "Ada", c.pin, c.kids);
    // Stored before the screen starts, because the screen looks for the record while it decides
    // where to go.
    await(StartupCache::setPendingProfileCustomization(
        PendingProfileCustomization{userId, kP1, false}));
    went.clear();
    signedIn();
    auto model = screen();
    ASSERT_TRUE(processEventsUntil([&] { return model->ready() || !went.empty(); }));
    if (c.resumed) {
      ASSERT_TRUE(model->pendingProfile());
      EXPECT_EQ(model->pendingProfile()->id, kP1);
      EXPECT_EQ(container->read(selectedProfileIdProvider), std::optional<std::string>(kP1));
      EXPECT_EQ(storedDefault(), std::optional<std::string>(kP1));
      // Resuming leaves the record in place, so it is still there if the customization is broken
      // off again.
      EXPECT_TRUE(StartupCache::pendingProfileCustomization());
    } else {
      // The three refused cases end alike: the record is dropped and the picker opens, even when
      // the account has no profile left.
      EXPECT_EQ(went, std::vector<std::string>{"/profiles?manual=1"});
      EXPECT_FALSE(StartupCache::pendingProfileCustomization());
    }
    model.reset();
    await(container->dispose());
    container.reset();
    // The stored default outlives the container. Without this, the kP1 saved by the "plain" case
    // would still be set in the cases after it.
    await(TokenStorage::clearDefaultProfile());
  }
}

TEST_F(OnboardingSafetyNet, AFailedRecoveryOffersRetry) {
  addProfile(kP1, "Ada");
  await(StartupCache::setPendingProfileCustomization(
      PendingProfileCustomization{userId, kP1, false}));
  signedIn();
  standin::Fault down;
  down.status = 503;
  // Fails a single time, so the retry below meets a working backend.
  down.times = 1;
  backend->script("GET", "/profiles", down);
  auto model = screen();
  ASSERT_TRUE(processEventsUntil([&] { return model->failed(); }));
  EXPECT_EQ(model->view(), OnboardingScreenModel::View::failed);
  model->retry();
  ASSERT_TRUE(processEventsUntil([&] { return model->ready(); }));
  // The failed attempt has kept the pending record, otherwise the retry would have nothing to
  // resume.
  EXPECT_EQ(model->pendingProfile()->id, kP1);
}

}  // namespace
}  // namespace ombrix
