#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "app/kit/kids_profile_exit_guard.h"
#include "app/profiles/avatar_picker_model.h"
#include "app/profiles/edit_profile_dialog_model.h"
#include "app/profiles/profile_dialogs.h"
#include "app/profiles/profile_pin_dialog_model.h"
#include "providers/profile_cells.h"
#include "providers/profile_pin_prompt_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

// The id is fixed, so two calls give equal ids, which the guard test relies on to check which
// profile was asked about. No age is set, which makes this the "no stored age" profile for the
// edit form.
Profile kidsProfile(bool hasPin = true) {
  Profile p;
  p.id = "7b0f6a52-5f3c-4d7e-9a0e-0c6f3b2d1a01";
  p.name = "Kid";
  p.isKids = true;
  p.hasPin = hasPin;
  return p;
}

// ---- the PIN dialog and the edit dialog against the stand-in backend

class ProfileDialogModels : public test::BackendTest {
 protected:
  // The order matters: the profile can be created only once the account is signed in, and the
  // dialogs need the id that the backend gave it.
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    signUp("pin@example.com", "account password");
    const nlohmann::json created =
        await(api().post("/profiles",
                         {{"name", "Kid"}, {"pin", "1234"}, {"is_kids", true}, {"kids_age", 6}}))
            .json();
    profile = Profile::fromJson(created["profile"]);
    // The lambda is called on the spot, so the client receives finished options and keeps no
    // reference into this method.
    backendClient = std::make_shared<BackendClient>([&] {
      BackendClientOptions options;
      options.baseUrl = backend->baseUrl();
      return options;
    }());
  }
  // The fixture drops its share of the client first, while the backend it points at is still
  // there.
  void TearDown() override {
    backendClient.reset();
    BackendTest::TearDown();
  }

  // Each call gives a fresh dialog over the same profile, for tests that need one after another
  // has ended. Asking for a forgotten password just adds to the counter.
  std::unique_ptr<ProfilePinDialogModel> pinDialog() {
    ProfilePinDialogServices services;
    services.backend = backendClient;
    services.openForgotPassword = [this] { ++forgotPasswordOpened; };
    return std::make_unique<ProfilePinDialogModel>(profile, services);
  }

  // Every match overwrites the one before, so the last request wins. With no match the result is a
  // JSON null, which compares unequal to any expected object.
  nlohmann::json lastBody(const std::string& method, const std::string& path) {
    nlohmann::json body;
    for (const auto& call : backend->calls())
      if (call.method == method && call.path == path) body = nlohmann::json::parse(call.body);
    return body;
  }

  Profile profile;
  std::shared_ptr<BackendClient> backendClient;
  int forgotPasswordOpened = 0;
};

// Runs one dialog through local refusals, a wrong PIN, a scripted failure and at last the right
// PIN. The request counts are running totals, so the order of the steps matters.
TEST_F(ProfileDialogModels, UnlockAnswersAndErrors) {
  auto dialog = pinDialog();
  const std::string unlock = "/profiles/" + profile.id + "/unlock";
  struct Step {
    QString pin;
    QString error;
    size_t requests;  // unlock requests so far
  };
  // The first three never leave the dialog. A space inside is not removed, digits outside ASCII do
  // not count although Unicode calls them digits, and three digits are too few. Only "9999" has
  // the right form, so it alone raises the count to 1.
  const Step steps[] = {
      {"12 34", "PIN must be exactly 4 digits", 0},
      {"\u0661\u0662\u0663\u0664", "PIN must be exactly 4 digits", 0},
      {"999", "PIN must be exactly 4 digits", 0},
      {"9999", "Incorrect PIN", 1},
  };
  for (const Step& s : steps) {
    await(dialog->submitNow(s.pin, {}));
    EXPECT_EQ(dialog->error(), s.error) << s.pin.toStdString();
    EXPECT_EQ(backend->count("POST", unlock), s.requests);
    EXPECT_FALSE(dialog->closed());
  }
  // Correcting the PIN takes the error away; nothing is sent for it.
  dialog->edited();
  EXPECT_EQ(dialog->error(), "");
  // Still 1 from "9999": clearing the error is purely local.
  EXPECT_EQ(backend->count("POST", unlock), 1u);
  // A wrong PIN never starts a token renewal.
  EXPECT_EQ(backend->count("POST", "/auth/refresh"), 0u);
  // Another 401 body is a plain failure (also after the sign-in renewal
  // it starts).
  backend->script("POST", unlock, {401, {{"error", "expired"}}, {}, {}, false, -1});
  await(dialog->submitNow("1234", {}));
  EXPECT_EQ(dialog->error(), "Failed to unlock profile");
  // The scripted 401 would go on answering, so it has to go before the real backend can judge the
  // PIN.
  backend->clearScripts();
  await(dialog->submitNow(" 1234 ", {}));
  EXPECT_TRUE(dialog->closed());
  EXPECT_EQ(dialog->answer(), std::optional<bool>(true));
  // Spaces around the PIN are trimmed before sending, unlike the space within "12 34" above, which
  // was refused.
  EXPECT_EQ(lastBody("POST", unlock), (nlohmann::json{{"pin", "1234"}}));
}

TEST_F(ProfileDialogModels, TheServiceLimitsWrongPins) {
  auto dialog = pinDialog();
  for (int i = 0; i < 5; ++i) {
    await(dialog->submitNow("0000", {}));
    EXPECT_EQ(dialog->error(), "Incorrect PIN");
  }
  // The sixth try within 15 minutes is refused, the right PIN included.
  await(dialog->submitNow("1234", {}));
  // The general failure text, not "Incorrect PIN", shows that this answer is treated as a refusal
  // of the try and not as a verdict on the PIN.
  EXPECT_EQ(dialog->error(), "Failed to unlock profile");
  EXPECT_FALSE(dialog->closed());
}

// In reset mode the same submit call takes the new PIN first and the account password second.
// Outside it the tests leave the second argument empty.
TEST_F(ProfileDialogModels, ResetWithTheAccountPassword) {
  auto dialog = pinDialog();
  QSignalSpy cleared(dialog.get(), &ProfilePinDialogModel::pinCleared);
  await(dialog->submitNow("0000", {}));
  dialog->forgotPin();
  EXPECT_TRUE(dialog->resetMode());
  EXPECT_EQ(dialog->error(), "");
  // Entering reset mode signals once that the PIN is to be cleared, so the old digits are not
  // taken for the new PIN.
  EXPECT_EQ(cleared.count(), 1);
  await(dialog->submitNow("5678", "wrong password"));
  EXPECT_EQ(dialog->error(), "Incorrect account password");
  // The code decides whatever the status.
  const std::string reset = "/profiles/" + profile.id + "/pin/reset";
  // The script's last value of 1 makes it answer a single request. That is why the identical
  // submission that follows succeeds without clearing the scripts.
  backend->script("POST", reset, {500, {{"code", "invalid_account_password"}}, {}, {}, false, 1});
  await(dialog->submitNow("5678", "account password"));
  EXPECT_EQ(dialog->error(), "Incorrect account password");
  await(dialog->submitNow("5678", "account password"));
  EXPECT_EQ(dialog->answer(), std::optional<bool>(true));
  EXPECT_EQ(lastBody("POST", reset),
            (nlohmann::json{{"password", "account password"}, {"new_pin", "5678"}}));
  // The new PIN unlocks.
  auto again = pinDialog();
  // The profile held by the fixture is unchanged, so success here depends on the PIN the backend
  // now stores.
  await(again->submitNow("5678", {}));
  EXPECT_EQ(again->answer(), std::optional<bool>(true));
}

// The answer has three states: true for unlocked, false for a deliberate no, and empty when the
// dialog is merely dismissed. Going to the forgotten password page also ends the dialog with
// false.
TEST_F(ProfileDialogModels, EndingsOfThePinDialog) {
  struct Case {
    std::function<void(ProfilePinDialogModel&)> act;
    std::optional<bool> answer;
    int forgotPassword;
  };
  const Case cases[] = {
      {[](ProfilePinDialogModel& d) { d.cancel(); }, false, 0},
      {[](ProfilePinDialogModel& d) { d.dismiss(); }, std::nullopt, 0},
      {[](ProfilePinDialogModel& d) {
         d.forgotPin();
         d.forgotPassword();
       },
       false, 1},
  };
  for (const Case& c : cases) {
    // The counter belongs to the fixture and would otherwise carry over from the case before.
    forgotPasswordOpened = 0;
    auto dialog = pinDialog();
    QSignalSpy finished(dialog.get(), &ProfilePinDialogModel::finished);
    c.act(*dialog);
    dialog->cancel();  // a second ending changes nothing
    EXPECT_EQ(finished.count(), 1);
    // The first ending wins. In the dismiss case the later cancel would have turned the empty
    // answer into false.
    EXPECT_EQ(dialog->answer(), c.answer);
    EXPECT_EQ(forgotPasswordOpened, c.forgotPassword);
  }
}

// Local checks come first and send nothing; then a single save carries the whole form.
TEST_F(ProfileDialogModels, EditSavesTheFormWithOnePut) {
  std::vector<QString> messages;
  EditProfileDialogServices services;
  services.backend = backendClient;
  services.showMessage = [&](const QString& m) { messages.push_back(m); };
  EditProfileDialogModel edit(profile, services);
  const std::string path = "/profiles/" + profile.id;
  // Starts from the profile: no avatar → the default one; its age.
  EXPECT_EQ(edit.selectedAvatarId(), "dicebear:lorelei:Felix");
  EXPECT_EQ(edit.kidsAge(), 6);
  EXPECT_TRUE(edit.hasPin());
  // A blank name: nothing at all.
  await(edit.saveNow("   ", "1234"));
  // Keeping the PIN means typing one.
  await(edit.saveNow("Kiddo", ""));
  EXPECT_EQ(backend->count("PUT", path), 0u);
  // Exactly one message after two refused saves: the blank name was refused silently, although its
  // PIN was valid, and only the missing PIN was reported.
  EXPECT_EQ(messages, std::vector<QString>{"PIN must be exactly 4 digits"});
  // PIN off sends "", kids off sends a null age.
  QSignalSpy pinCleared(&edit, &EditProfileDialogModel::pinCleared);
  edit.setHasPin(false);
  EXPECT_EQ(pinCleared.count(), 1);
  edit.setIsKids(false);
  edit.picker()->selectPreset("ombrix:pirate");
  // "ignored" is no valid PIN, yet the save goes through: with the PIN switched off the typed text
  // is neither checked nor sent. The name is trimmed.
  await(edit.saveNow(" Kiddo ", "ignored"));
  EXPECT_EQ(lastBody("PUT", path), (nlohmann::json{{"name", "Kiddo"},
                                                   {"avatar_url", "ombrix:pirate"},
                                                   {"is_kids", false},
                                                   {"kids_age", nullptr},
                                                   {"pin", ""}}));
  EXPECT_EQ(edit.answer(), std::optional<bool>(true));
  // Read back through the fixture's own API client, to see what was stored and not just what was
  // sent. The empty PIN in the request has removed the PIN.
  const auto stored = await(api().get("/profiles")).json()["profiles"][0];
  EXPECT_EQ(stored["name"], "Kiddo");
  EXPECT_EQ(stored["has_pin"], false);
  EXPECT_EQ(stored["avatar_url"], "ombrix:pirate");
}

// A failed save must leave the form usable: no longer saving, not closed, and able to save again
// on the same model.
TEST_F(ProfileDialogModels, EditFailureKeepsTheFormOpen) {
  std::vector<QString> messages;
  EditProfileDialogServices services;
  services.backend = backendClient;
  services.showMessage = [&](const QString& m) { messages.push_back(m); };
  EditProfileDialogModel edit(profile, services);
  backend->script("PUT", "/profiles/" + profile.id, {500, {{"error", "boom"}}, {}, {}, false, -1});
  await(edit.saveNow("Kid", "4321"));
  EXPECT_EQ(messages, std::vector<QString>{"Failed to update profile"});
  EXPECT_FALSE(edit.saving());
  EXPECT_FALSE(edit.closed());
  backend->clearScripts();
  // The count so far includes the failed save, so the blocked one is checked against this number
  // and not against zero.
  const size_t puts = backend->count("PUT", "/profiles/" + profile.id);
  // A custom address that is no http(s) address blocks the save.
  edit.picker()->setCustomUrlText("http://");
  await(edit.saveNow("Kid", "4321"));
  EXPECT_EQ(edit.picker()->customUrlError(), "Enter a valid http(s) image URL");
  EXPECT_EQ(backend->count("PUT", "/profiles/" + profile.id), puts);
  // A typed address is committed before the save reads the selection.
  edit.picker()->setCustomUrlText(" https://img.example/me.png ");
  await(edit.saveNow("Kid", "4321"));
  EXPECT_EQ(lastBody("PUT", "/profiles/" + profile.id)["avatar_url"], "https://img.example/me.png");
  EXPECT_EQ(edit.answer(), std::optional<bool>(true));
}

// ---- form rules without a backend

TEST(ProfileUpdateBody, KeyOrderAndNulls) {
  // The comparison below is on the dumped text, so key order counts: "name" comes before
  // "avatar_url", which a map sorted by key would reverse. The PIN stays a string, so "0042" keeps
  // its leading zeros.
  ProfileEditForm form;
  form.name = "Ann";
  form.avatarId = "ombrix:cinema";
  form.hasPin = true;
  form.pin = "0042";
  form.isKids = true;
  form.kidsAge = 12;
  EXPECT_EQ(
      profileUpdateBody(form).dump(),
      R"({"name":"Ann","avatar_url":"ombrix:cinema","is_kids":true,"kids_age":12,"pin":"0042"})");
}

TEST(EditProfileAge, StaysWithinThreeToSeventeenByTheButtons) {
  AppLocalizations::instance().setLocale({"en", ""});
  struct Case {
    std::optional<int64_t> stored;
    int startsAt;
    bool down, up;
  };
  // With no stored age the form starts at 8. Ages outside the range are shown as stored, not
  // clamped, and only the button leading back is enabled: 1 can go up, 20 can go down.
  const Case cases[] = {{std::nullopt, 8, true, true},
                        {3, 3, false, true},
                        {17, 17, true, false},
                        {1, 1, false, true},
                        {20, 20, true, false}};
  for (const Case& c : cases) {
    Profile p = kidsProfile();
    p.kidsAge = c.stored;
    EditProfileDialogModel edit(p, {});
    EXPECT_EQ(edit.kidsAge(), c.startsAt);
    EXPECT_EQ(edit.canDecreaseAge(), c.down);
    EXPECT_EQ(edit.canIncreaseAge(), c.up);
    EXPECT_EQ(edit.ageLabel(), QString::number(c.startsAt) + (c.startsAt == 1 ? " yr" : " yrs"));
  }
  // Starts at 8, so 20 presses down stop after five at 3, and 20 up stop after fourteen at 17. The
  // surplus presses do nothing.
  EditProfileDialogModel edit(kidsProfile(), {});
  for (int i = 0; i < 20; ++i) edit.decreaseAge();
  EXPECT_EQ(edit.kidsAge(), 3);
  for (int i = 0; i < 20; ++i) edit.increaseAge();
  EXPECT_EQ(edit.kidsAge(), 17);
}

TEST(AvatarPicker, GridLayoutAndFocus) {
  // The figures fit cells 56 wide with gaps of 12: 56 + 12 + 56 = 124 gives two columns. The
  // gutter is taken off first, so 410 less 10 gives the same six as 400. The result is at least 1,
  // even for a negative width, and at most 61.
  const std::tuple<qreal, qreal, int> columns[] = {
      {400, 0, 6}, {0, 0, 1}, {56, 0, 1}, {124, 0, 2}, {410, 10, 6}, {1e6, 0, 61}, {-50, 10, 1}};
  for (const auto& [width, gutter, expected] : columns)
    EXPECT_EQ(AvatarPickerModel::columnsFor(width, gutter), expected) << width;
  // Scrolling a target row into a 200-high view.
  EXPECT_EQ(AvatarPickerModel::scrollOffsetFor(30, 6, 0, 200, 500), 340 - 200 + 56);
  // Rows lie 68 apart. Index 12 is in row 2, from 136 to 192, already inside the view from 100 to
  // 300, so the offset stays. Index 30 above is in row 5 and is brought to the lower edge, at 196.
  // Index 60 would need 536 but is held to the maximum of 300.
  EXPECT_EQ(AvatarPickerModel::scrollOffsetFor(0, 6, 150, 200, 500), 0);
  EXPECT_EQ(AvatarPickerModel::scrollOffsetFor(12, 6, 100, 200, 500), 100);
  EXPECT_EQ(AvatarPickerModel::scrollOffsetFor(60, 6, 0, 200, 300), 300);

  AvatarPickerModel picker;
  picker.setSelected("dicebear:notionists:Felix");
  EXPECT_FALSE(picker.focusAvatarList());  // no grid shown
  QSignalSpy focus(&picker, &AvatarPickerModel::focusRequested);
  picker.setGridAttached(true);
  EXPECT_TRUE(picker.focusAvatarList());
  picker.setSelected("https://img.example/a.png");
  EXPECT_TRUE(picker.focusAvatarList());
  picker.setLastFocusedIndex(42);
  EXPECT_TRUE(picker.focusAvatarList());
  // Asserted, because the reads below index into the recorded signals. The first call, made
  // without a grid, came before the spy and is not among them.
  ASSERT_EQ(focus.count(), 3);
  EXPECT_EQ(focus[0][0].toInt(), 8);
  EXPECT_EQ(focus[1][0].toInt(), 0);  // not a preset: the first cell
  // The last focused cell goes before the selection, which is still the custom address here.
  EXPECT_EQ(focus[2][0].toInt(), 42);
}

TEST(AvatarPicker, ArrowKeysInTheGrid) {
  struct Case {
    int index, key, columns;
    bool rtl;
    int target;
    bool repeat = false;
  };
  // The grid has 61 cells, so with six columns the last row holds index 60 alone: Down from 54
  // reaches it, while 55 would need 61 and gives -1. Left at 0 and Right at 60 stay where they
  // are, but leaving by the top or bottom gives -1. Right to left swaps the sideways keys, so Left
  // from 5 goes on to 6. In the repeat cases the answer is -1 even where a cell exists.
  const Case cases[] = {
      {0, Qt::Key_Right, 6, false, 1},     {0, Qt::Key_Left, 6, false, 0},
      {60, Qt::Key_Right, 6, false, 60},   {5, Qt::Key_Left, 6, true, 6},
      {5, Qt::Key_Down, 6, false, 11},     {54, Qt::Key_Down, 6, false, 60},
      {55, Qt::Key_Down, 6, false, -1},    {50, Qt::Key_Down, 6, false, 56},
      {3, Qt::Key_Up, 6, false, -1},       {9, Qt::Key_Up, 6, false, 3},
      {9, Qt::Key_Tab, 6, false, -1},      {0, Qt::Key_Right, 6, false, -1, true},
      {9, Qt::Key_Up, 6, false, -1, true}, {60, Qt::Key_Right, 6, false, -1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AvatarPickerModel::arrowTarget(c.index, c.key, c.columns, c.rtl, c.repeat), c.target)
        << c.index << " " << c.key << (c.repeat ? " repeat" : "");
  }
}

// Typing alone reports nothing; validating commits the address, and only if it differs from the
// selection.
TEST(AvatarPicker, CustomAddressCommits) {
  AppLocalizations::instance().setLocale({"en", ""});
  AvatarPickerModel picker;
  picker.setSelected("https://img.example/old.png");
  EXPECT_EQ(picker.customUrlText(), "https://img.example/old.png");
  QSignalSpy picked(&picker, &AvatarPickerModel::picked);
  // Unchanged: nothing reported. Emptied: the selection stays, no error.
  EXPECT_TRUE(picker.validate());
  picker.setCustomUrlText("  ");
  EXPECT_TRUE(picker.validate());
  EXPECT_EQ(picked.count(), 0);
  const std::pair<QString, bool> invalid[] = {
      {"ftp://h/x", false}, {"http://", false}, {"just text", false}};
  for (const auto& [text, ok] : invalid) {
    picker.setCustomUrlText(text);
    EXPECT_EQ(picker.validate(), ok) << text.toStdString();
    EXPECT_EQ(picker.customUrlError(), "Enter a valid http(s) image URL");
  }
  picker.setCustomUrlText(" https://img.example/new.png ");
  EXPECT_TRUE(picker.validate());
  EXPECT_EQ(picker.customUrlError(), "");
  EXPECT_TRUE(picker.validate());  // once only
  // A preset empties the field; the same address afterwards is new again.
  picker.selectPreset("dicebear:clay:Max");
  picker.selectPreset("dicebear:clay:Max");  // reported also when selected
  EXPECT_EQ(picker.customUrlText(), "");
  picker.setCustomUrlText("https://img.example/new.png");
  EXPECT_TRUE(picker.validate());
  // The four are the new address, the preset twice, and the address again. The second validation
  // in a row added none.
  ASSERT_EQ(picked.count(), 4);
  EXPECT_EQ(picked[0][0].toString(), "https://img.example/new.png");
  EXPECT_EQ(picked[1][0].toString(), "dicebear:clay:Max");
  EXPECT_EQ(picked[3][0].toString(), "https://img.example/new.png");
}

TEST(AvatarPicker, CompactStartsCollapsedForPresets) {
  const std::pair<QString, bool> cases[] = {{"dicebear:clay:Max", false},
                                            {"https://img.example/a.png", true}};
  // A selected custom address opens the field even in the compact layout, since it would otherwise
  // be hidden. Revealing an open field leaves it open.
  for (const auto& [selected, open] : cases) {
    AvatarPickerModel picker;
    picker.setCompact(true);
    picker.setSelected(selected);
    EXPECT_EQ(picker.showCustomUrl(), open) << selected.toStdString();
    picker.revealCustomUrl();
    EXPECT_TRUE(picker.showCustomUrl());
  }
}

// ---- leaving a kids profile

TEST(KidsProfileExitGuard, AsksOnlyKidsProfilesWithAPin) {
  struct Case {
    state::AsyncValue<Profile> current;
    std::optional<bool> dialog;  // the PIN dialog's answer
    bool asked;
    bool allowed;
  };
  Profile adult = kidsProfile();
  adult.isKids = false;
  // In the rows that are not asked, a prepared answer of false still allows leaving, which proves
  // that it was not consulted. The adult keeps a PIN, so being no kids profile is enough. When
  // asked, only true lets the user out; an empty answer counts as a refusal.
  const Case cases[] = {
      {state::AsyncValue<Profile>::loading(), true, false, true},
      {state::AsyncValue<Profile>::data(adult), false, false, true},
      {state::AsyncValue<Profile>::data(kidsProfile(false)), false, false, true},
      {state::AsyncValue<Profile>::data(kidsProfile()), true, true, true},
      {state::AsyncValue<Profile>::data(kidsProfile()), false, true, false},
      {state::AsyncValue<Profile>::data(kidsProfile()), std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(currentProfileProvider.overrideWithValue(c.current));
    // A new container for each case, as the overridden profile is handed over when it is built.
    state::ProviderContainer container(std::move(overrides));
    int asked = 0;
    container.read(profilePinPromptProvider)
        ->setPresenter([&](Profile p) -> QCoro::Task<std::optional<bool>> {
          ++asked;
          EXPECT_EQ(p.id, kidsProfile().id);
          co_return c.dialog;
        });
    EXPECT_EQ(await(guardKidsProfileExit(container)), c.allowed);
    EXPECT_EQ(asked, c.asked ? 1 : 0);
  }
  // Without a view to ask, a PIN-protected kids profile cannot be left.
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(currentProfileProvider.overrideWithData(kidsProfile()));
  state::ProviderContainer container(std::move(overrides));
  EXPECT_FALSE(await(guardKidsProfileExit(container)));
}

// The host connects the guard to whatever view listens to its signal. The guard refuses before a
// view listens and again once the host is destroyed.
TEST(ProfileDialogsHost, TheViewAnswersTheGuardWhileItLives) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(currentProfileProvider.overrideWithData(kidsProfile()));
  state::ProviderContainer container(std::move(overrides));
  int forgotPassword = 0;
  auto dialogs = std::make_unique<ProfileDialogs>(container, [&] { ++forgotPassword; });
  // No view shows dialogs yet: the PIN cannot be asked, so no leaving.
  EXPECT_FALSE(await(guardKidsProfileExit(container)));
  // The view gets the dialog's model and ends it.
  std::vector<std::string> shown;
  // The slot below holds this by reference, so assigning another function later changes how the
  // next dialog ends without connecting again.
  std::function<void(ProfilePinDialogModel&)> end = [](ProfilePinDialogModel& m) { m.dismiss(); };
  QObject::connect(dialogs.get(), &ProfileDialogs::pinDialogRequested,
                   [&](ProfilePinDialogModel* model) {
                     shown.push_back(model->profileName().toStdString());
                     // Ending the dialog from the event loop lets the request return first, so the
                     // guard is waiting by the time the answer comes. With the model as context,
                     // the call is dropped if the model is gone.
                     QTimer::singleShot(0, model, [&end, model] { end(*model); });
                   });
  EXPECT_FALSE(await(guardKidsProfileExit(container)));
  end = [](ProfilePinDialogModel& m) { m.forgotPassword(); };
  EXPECT_FALSE(await(guardKidsProfileExit(container)));
  EXPECT_EQ(shown, (std::vector<std::string>{"Kid", "Kid"}));
  // Choosing the forgotten password runs the callback given to the host and still keeps the user
  // in the kids profile.
  EXPECT_EQ(forgotPassword, 1);
  // Gone with its view: asking refuses again.
  dialogs.reset();
  EXPECT_FALSE(await(guardKidsProfileExit(container)));
  // Still the two dialogs from before: the refusal came without showing another.
  EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
}  // namespace ombrix
