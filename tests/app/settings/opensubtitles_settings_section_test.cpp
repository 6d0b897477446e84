// The OpenSubtitles row and its connect and disconnect dialogs against the
// loopback stand-in.
#include <gtest/gtest.h>

#include "app/settings/opensubtitles_settings_section.h"
#include "core/preferences/token_storage.h"
#include "fixtures/opensubtitles_stand_in.h"
#include "providers/opensubtitles_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

class OpenSubtitlesRow : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    // TokenStorage keeps its state for the whole process, so it is cleared on both sides of a
    // test; a session left by one would make the next row start connected.
    TokenStorage::resetForTesting();
    TokenStorage::configure({prefs, secure, nullptr});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        openSubtitlesSettingsProvider.overrideWithValue({standIn.apiKey(), standIn.apiUrl()}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void TearDown() override {
    // The container goes first, so its providers are gone before the storage is reset.
    container.reset();
    TokenStorage::resetForTesting();
  }
  size_t logins() const { return standIn.server.requests("/api/v1/login").size(); }

  test::OpenSubtitlesStandIn standIn;
  test::TempDir dir;
  std::shared_ptr<KeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  // Member initializers run in declaration order, so dir has to stay above this line, which builds
  // a path from it.
  std::shared_ptr<SecureStorage> secure = std::make_shared<FileSecureStorage>(dir / "secure.json");
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(OpenSubtitlesRow, TheConnectDialogChecksFieldsShowsTheLoginErrorAndConnects) {
  OpenSubtitlesSettingsSection row(*container);
  EXPECT_EQ(row.title(), "Connect");
  EXPECT_EQ(row.subtitle(), "Connect your account for more subtitles (20/day free)");
  row.activate();
  OpenSubtitlesConnectDialogModel* dialog = row.connectDialog();
  ASSERT_TRUE(dialog);

  // Blanks for a user name: the note under that field only, no request.
  dialog->setUsername("   ");
  dialog->setPassword("s3cret");
  test::await(dialog->submitAndWait());
  EXPECT_TRUE(dialog->usernameMissing());
  EXPECT_FALSE(dialog->passwordMissing());
  EXPECT_EQ(logins(), 0u);

  // A wrong password: the generic error, hidden again by typing.
  dialog->setUsername("alice");
  dialog->setPassword("wrong");
  test::await(dialog->submitAndWait());
  EXPECT_EQ(logins(), 1u);
  EXPECT_EQ(dialog->connectError(), "Login failed. Check your credentials and try again.");
  EXPECT_FALSE(dialog->submitting());
  EXPECT_EQ(row.connectDialog(), dialog) << "the dialog stays open";
  // This password is wrong too, so it is the edit itself that clears the error, not a successful
  // check.
  dialog->setPassword("wrong2");
  EXPECT_EQ(dialog->connectError(), "");

  dialog->setPassword("s3cret");
  // Unlike submitAndWait(), submit() returns while the login is still running, which lets the next
  // line see the busy state. On success the row gives up its dialog, so the pointer is not used
  // past the wait below.
  dialog->submit();
  EXPECT_TRUE(dialog->submitting());
  ASSERT_TRUE(test::processEventsUntil([&] { return row.connectDialog() == nullptr; }));
  EXPECT_TRUE(row.connected());
  EXPECT_EQ(row.title(), "Disconnect");
  EXPECT_EQ(row.subtitle(), "Free account");
  // The password must not end up in the plain preferences under any key, so each stored value is
  // searched, not just the known names.
  for (const auto& key : prefs->keys()) {
    EXPECT_EQ(prefs->get(key)->find("s3cret"), std::string::npos) << key;
  }
}

TEST_F(OpenSubtitlesRow, AVipAccountReadsProAndCancelOnDisconnectKeepsIt) {
  // The token and user name are written straight to the stores before the row is made, so it
  // starts from a saved session with no login.
  test::await(secure->write("os_jwt", "jwt-old"));
  test::await(prefs->set("os_username", "alice"));
  OpenSubtitlesSettingsSection row(*container);
  ASSERT_TRUE(test::processEventsUntil([&] { return row.connected(); }));
  // Until the account's figures are in.
  if (!row.authState().user) {
    EXPECT_EQ(row.subtitle(), "OpenSubtitles account connected");
  }
  // Being connected and knowing the account are separate steps: the row can report the first while
  // the user is still empty, and "Pro account" needs the second.
  ASSERT_TRUE(test::processEventsUntil([&] { return row.authState().user.has_value(); }));
  EXPECT_EQ(row.subtitle(), "Pro account");

  row.activate();
  EXPECT_TRUE(row.confirmingDisconnect());
  row.answerDisconnect(false);
  EXPECT_FALSE(row.confirmingDisconnect());
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(row.connected());
  EXPECT_EQ(standIn.server.requests("/api/v1/logout").size(), 0u);

  row.activate();
  row.answerDisconnect(true);
  ASSERT_TRUE(test::processEventsUntil([&] { return !row.connected(); }));
  EXPECT_EQ(row.title(), "Connect");
  // The count covers the whole test, so exactly 1 means the confirmed answer sent one logout and
  // the cancelled one none.
  EXPECT_EQ(standIn.server.requests("/api/v1/logout").size(), 1u);
}

}  // namespace
}  // namespace ombrix
