// The settings rows in real QML scenes, driven by the keyboard: the
// simultaneous-playback switch, a dropdown and the account deletion dialog;
// then the update cards by the remote under the TV flag.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/qml_modules.h"
#include "app/settings/account_actions_model.h"
#include "app/settings/playback_preference_rows.h"
#include "app/settings/profile_data_section.h"
#include "app/settings/server_setting_toggles.h"
#include "app/update/update_section_model.h"
#include "backend/routes.h"
#include "core/preferences/token_storage.h"
#include "providers/profile_cells.h"
#include "providers/update_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/signal_count.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

// The same id goes into the backend's profile row, the selected preference profile and the
// overridden current profile in SetUp, so a change here moves all three together.
constexpr const char* kWalkProfile = "6a7b8c9d-0000-4000-8000-0000000000a2";

class SettingsRowsScene : public BackendTest {
 protected:
  // The base comes first because signUp and insertProfile need the running backend, and signUp
  // must come before insertProfile, which takes the new user's id. The locale is set to English
  // because a test compares a visible sentence.
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    owner = signUp("walk@example.com", "the password");
    standin::insertProfile(backend->db(), owner, {{"id", kWalkProfile}, {"name", "Walk"}}, 1000);
    TokenStorage::selectPreferenceProfile(kWalkProfile);
    // The current profile is answered on the spot by a coroutine that awaits nothing, so models
    // that depend on it need no profile request.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        standinClientOverride(),
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kWalkProfile, "Walk"};
        })});
  }
  void TearDown() override {
    // The providers are disposed, and the disposal awaited, while the backend they talk to still
    // exists; the base takes that down next.
    await(container->dispose());
    BackendTest::TearDown();
  }
  // Tab until `name` holds the focus (at most 30 steps).
  static bool tabTo(QuickScene& scene, const QString& name) {
    // The name is compared before the key is sent, so an item that already has the focus costs no
    // Tab and isn't stepped past.
    for (int i = 0; i < 30; ++i) {
      if (scene.focusedName() == name) return true;
      scene.tap(Qt::Key_Tab);
    }
    // The loop ends right after the thirtieth Tab without looking at where it landed; this last
    // comparison catches that case.
    return scene.focusedName() == name;
  }

  // The user id that signUp returned; the dialog test looks the user up by it at the end.
  std::string owner;
  QmlEngine engine;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(SettingsRowsScene, KeysToggleTheSwitchAndChooseFromADropdown) {
  // Both models are declared before the scene, which receives plain pointers to them; locals go in
  // reverse order, so the scene is gone before the models are.
  MultiScreenToggle multi(*container);
  AutoSourceSwitchToggle autoSwitch(*container, false);
  QSignalSpy settled(&multi, &MultiScreenToggle::settled);
  int settledSeen = 0;
  // The counter is raised before each wait, so this one waits for signal 1, the initial load, and
  // the one after the toggle for signal 2. Without the first wait, the load's signal could be
  // taken for the toggle's.
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  const QVariantMap entry{{"args", QVariantMap{{"category", "playback"}}}};
  QuickScene scene(
      engine, moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml")),
      1280, 800,
      {{"entry", entry},
       {"multiScreenModel", QVariant::fromValue(&multi)},
       {"autoSwitchModel", QVariant::fromValue(&autoSwitch)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  // The dropdown's row isn't there as soon as the root is, so the event loop runs until it can be
  // found.
  ASSERT_TRUE(processEventsUntil([&] { return scene.find("playbackChoiceDropdown-1"); }));
  scene.settle();
  // Simultaneous playback is allowed: the automatic switch is absent.
  EXPECT_FALSE(scene.find("autoSourceSwitchRow")->isVisible());

  ASSERT_TRUE(tabTo(scene, "multiScreenRow-switch")) << scene.focusedName().toStdString();
  scene.tap(Qt::Key_Space);
  // The value has flipped right after the key, before the request settles. The stored preference
  // and the request count are read after the second signal.
  EXPECT_FALSE(multi.value());
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_EQ(await(TokenStorage::getPref("allow_multi_screen")), "false");
  EXPECT_EQ(backend->count("PATCH", "/settings"), 1u);

  // The next-episode dropdown: open, two down, choose.
  ASSERT_TRUE(tabTo(scene, "playbackChoiceDropdown-1"));
  // Space opens the list, and the scene settles before the arrow keys so that they go to the open
  // list and not to the closed control.
  scene.tap(Qt::Key_Space);
  scene.settle();
  scene.tap(Qt::Key_Down);
  scene.tap(Qt::Key_Down);
  scene.tap(Qt::Key_Return);
  // The choice is saved asynchronously, so the stored percentage is polled until it reads 95.
  ASSERT_TRUE(processEventsUntil(
      [&] { return await(TokenStorage::getNextEpisodeTriggerPercent()) == 95; }));
}

TEST_F(SettingsRowsScene, TheDeleteDialogTakesThePasswordByKeys) {
  AccountActionsServices services;
  services.container = container.get();
  AccountActionsModel account(services);
  // The dialog is tried after the profile has loaded, so the account page starts from a complete
  // model.
  ASSERT_TRUE(processEventsUntil([&] { return account.profileLoaded(); }));
  const QVariantMap entry{{"args", QVariantMap{{"category", QStringLiteral("account")}}}};
  QuickScene scene(
      engine, moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml")),
      1280, 800, {{"entry", entry}, {"accountModel", QVariant::fromValue(&account)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(processEventsUntil([&] { return scene.find("deleteAccountRow"); }));
  scene.settle();
  ASSERT_TRUE(tabTo(scene, "deleteAccountRow")) << scene.focusedName().toStdString();
  scene.tap(Qt::Key_Return);
  ASSERT_EQ(account.dialog(), AccountActionsModel::Dialog::DeleteAccount);
  scene.settle();
  // Enter with an empty field sends nothing.
  scene.tap(Qt::Key_Return);
  // Nothing signals that a request was not sent. Ten turns of the event loop give one the chance
  // to go out before the count is checked.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(backend->count("DELETE", "/account"), 0u);
  // No Tab or click comes before the typing, so this also shows that the opened dialog has put the
  // focus into its password field.
  scene.type(QStringLiteral("not it"));
  EXPECT_EQ(account.password(), "not it");
  // The spy starts after the empty attempt, so its first signal belongs to the wrong password sent
  // below.
  QSignalSpy settled(&account, &AccountActionsModel::settled);
  int settledSeen = 0;
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_EQ(backend->count("DELETE", "/account"), 1u);
  // The account was made with "the password", so "not it" is refused: one request went out, and
  // the dialog stays open with the typed text kept for another try.
  EXPECT_EQ(account.dialog(), AccountActionsModel::Dialog::DeleteAccount);
  QQuickItem* field = scene.find("deleteAccountPassword");
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->isVisible());
  EXPECT_EQ(field->property("text").toString(), "not it");
  // Escape closes it; the account stays.
  scene.tap(Qt::Key_Escape);
  ASSERT_TRUE(
      processEventsUntil([&] { return account.dialog() == AccountActionsModel::Dialog::None; }));
  EXPECT_FALSE(backend->db().query("SELECT 1 FROM users WHERE id = ?", {owner}).empty());
}

TEST_F(SettingsRowsScene, TheRemoteRetriesAFailedCheckFromTheCard) {
  // The flag is set before the model and the scene are made and holds until the end of the test,
  // so both are built in TV mode.
  TvModeOverride tv;
  // The first value of the check counter that succeeds: at 0 the check fails (0 < 1), at 1 and
  // above it reports up to date. The provider holds it by reference, so it's declared before the
  // container.
  int firstGood = 1;
  state::ProviderContainer cards({updateStatusProvider.overrideWith(
      [&firstGood](state::Ref& ref) -> QCoro::Task<UpdateStatus> {
        // Watching the counter makes the status provider run again whenever the counter changes;
        // this is how a retry leads to a new result.
        if (ref.watch(forceUpdateCheckProvider) < firstGood)
          co_return UpdateStatus{UpdateAvailability::error, {}};
        co_return UpdateStatus{UpdateAvailability::upToDate, {}};
      })});
  UpdateSectionModel model(cards);
  ASSERT_TRUE(
      processEventsUntil([&] { return model.status() == UpdateSectionModel::Status::Error; }));
  const QVariantMap entry{{"args", QVariantMap{{"category", QStringLiteral("about")}}}};
  QuickScene scene(
      engine, moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml")),
      1920, 1080, {{"entry", entry}, {"updateModel", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.settle();
  QQuickItem* cardItem = scene.find("updateStatusCard");
  ASSERT_TRUE(cardItem);
  // Stops as soon as the card has the focus; the limit of 12 keeps a card that can't be reached
  // from looping forever, and the assertion after it then fails.
  for (int i = 0; i < 12 && scene.focusedName() != "updateStatusCard"; ++i) scene.tap(Qt::Key_Down);
  ASSERT_EQ(scene.focusedName(), "updateStatusCard");
  EXPECT_EQ(model.cardSubtitle(), "Couldn't check for updates");
  scene.tap(Qt::Key_Right);
  ASSERT_EQ(scene.focusedName(), "updateCheckRetry");
  scene.tap(Qt::Key_Return);
  // The key raises the counter from 0 to 1 at once, while the new status arrives later and is
  // waited for.
  EXPECT_EQ(cards.read(forceUpdateCheckProvider), 1);
  ASSERT_TRUE(
      processEventsUntil([&] { return model.status() == UpdateSectionModel::Status::UpToDate; }));
  scene.settle();
  // The focus stays in the section, on the new card; select checks again.
  ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName() == "updateStatusCard"; }))
      << scene.focusedName().toStdString() << " "
      << (scene.focused() ? scene.focused()->metaObject()->className() : "none");
  // With the check now good, Enter on the card itself asks again and takes the counter from 1 to
  // 2.
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(cards.read(forceUpdateCheckProvider), 2);
}

}  // namespace
}  // namespace ombrix::test
