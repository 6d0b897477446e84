// The status lines of the outside services and the sync summaries, in
// English.
#include <gtest/gtest.h>

#include "core/tracking_services/tracking_status_text.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

class TrackingStatusText : public ::testing::Test {
 protected:
  // The expected texts are English, so the locale is set before each test and not left to the
  // machine.
  void SetUp() override { AppLocalizations::instance().setLocale({"en", ""}); }
  const AppLocalizations& l10n = AppLocalizations::instance();
};

TEST_F(TrackingStatusText, AccountStatusDecidesInOrder) {
  struct Case {
    bool configured, connected, authInvalid;
    std::optional<std::string> username;
    QString text;
  };
  // The checks run in a fixed order: not configured, invalid authorisation, not connected, then
  // the name. The first case has all the later conditions set and still reads as unavailable.
  // Invalid authorisation wins even without a connection. An empty name is treated like a missing
  // one, so no dangling separator appears.
  const std::vector<Case> cases = {
      {false, true, true, "ada", "This service is not available right now."},
      {true, true, true, "ada", "Reconnect your account to resume syncing."},
      {true, false, true, std::nullopt, "Reconnect your account to resume syncing."},
      {true, false, false, "ada", "Not connected"},
      {true, true, false, "ada", "Connected · ada"},
      {true, true, false, "", "Connected"},
      {true, true, false, std::nullopt, "Connected"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accountStatus(l10n, c.configured, c.connected, c.authInvalid, c.username), c.text)
        << c.text.toStdString();
  }
}

TEST_F(TrackingStatusText, StatusLinesOfTheCells) {
  using Value = state::AsyncValue<DeviceSyncStatus>;
  // The message "404" must not show up in the line, which is the same for any failed load.
  const auto failure = std::make_exception_ptr(std::runtime_error("404"));
  struct Case {
    Value value;
    ServiceStatusLine line;
  };
  // The flag beside each text is true for a failed load and for a link that needs reconnecting.
  // Loading, an unconfigured service and a missing connection leave it false.
  const std::vector<Case> cases = {
      {Value::loading(), {"Loading...", false}},
      {Value::error(failure), {"Couldn’t load or update this service. Try again.", true}},
      // What a Seenr status answered 404 reads as.
      {Value::data(DeviceSyncStatus{}), {"This service is not available right now.", false}},
      {Value::data({.configured = true, .connected = true, .authInvalid = true}),
       {"Reconnect your account to resume syncing.", true}},
      {Value::data({.configured = true, .connected = true, .username = "ada"}),
       {"Connected · ada", false}},
      // A reload keeps the line of the value it had.
      {Value::data({.configured = true}).asLoading(false), {"Not connected", false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serviceStatusLine(l10n, c.value), c.line) << c.line.text.toStdString();
  }
  // The Trakt overload follows the same order. The last positional value is authInvalid, which
  // outranks connected.
  EXPECT_EQ(serviceStatusLine(l10n, TraktStatus{true, true, std::nullopt, false, true}),
            (ServiceStatusLine{"Reconnect your account to resume syncing.", true}));
}

TEST_F(TrackingStatusText, TraktFullSyncSummary) {
  const TraktListSyncResult lists{.owned = {.listsPushed = 1, .itemsPushed = 4}};
  // Same counts as above with an error in the liked part, so the two records differ by that error
  // alone.
  TraktListSyncResult listsWithError = lists;
  listsWithError.liked.error = "rate limited";
  struct Case {
    TraktFullSyncOutcome outcome;
    QString text;
  };
  // A missing history adds 0 to both sums, which leaves 0 + 1 sent and 0 + 2 imported, and brings
  // the notice. Missing lists drop the "My Lists" line altogether. An error inside the lists keeps
  // that line with its 1/4 and still adds the notice, even though all parts are present.
  const std::vector<Case> cases = {
      {{TraktSyncCounts{3, 5}, TraktSyncCounts{1, 2}, lists},
       "Sent: 4. Imported: 7.\nMy Lists: 1/4"},
      {{std::nullopt, TraktSyncCounts{1, 2}, lists},
       "Sent: 1. Imported: 2.\nMy Lists: 1/4\nSome items couldn’t be synced. Try again."},
      {{TraktSyncCounts{3, 5}, TraktSyncCounts{1, 2}, std::nullopt},
       "Sent: 4. Imported: 7.\nSome items couldn’t be synced. Try again."},
      {{TraktSyncCounts{0, 0}, TraktSyncCounts{0, 0}, listsWithError},
       "Sent: 0. Imported: 0.\nMy Lists: 1/4\nSome items couldn’t be synced. Try again."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(traktFullSyncSummary(l10n, c.outcome), c.text) << c.text.toStdString();
  }
}

TEST_F(TrackingStatusText, JobSummary) {
  struct Case {
    DeviceSyncResult result;
    QString text;
  };
  // The skipped line appears as soon as one of its two counts is above 0, and then shows both: 0
  // and 2, or 4 and 0. With an error, the notice stands between the totals and that line.
  const std::vector<Case> cases = {
      {{"completed", 2, 3, 0, 0, false}, "Sent: 2. Imported: 3."},
      {{"completed", 2, 3, 0, 2, false},
       "Sent: 2. Imported: 3.\nSkipped history: 0. Favorites kept: 2."},
      {{"completed", 0, 1, 4, 0, true},
       "Sent: 0. Imported: 1.\nSome items couldn’t be synced. Try again.\nSkipped history: 4. "
       "Favorites kept: 0."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deviceSyncSummary(l10n, c.result), c.text) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace ombrix
