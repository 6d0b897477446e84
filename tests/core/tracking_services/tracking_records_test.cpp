// The records of the Trakt, SIMKL and Seenr replies: defaults, clamps,
// truncation and the shapes that must fail.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/tracking_services/device_sync_records.h"
#include "core/tracking_services/trakt_records.h"

namespace ombrix {
namespace {

using nlohmann::json;

// The smallest reply the parser accepts. It leaves out interval and expires_in, so a test that
// adds neither sees the defaults.
const json kTraktCode = {{"device_code", "dev-1"},
                         {"user_code", "ABCD1234"},
                         {"verification_url", "https://trakt.tv/activate"}};

// Applies a JSON merge patch, in which a null removes the key instead of storing null. A patch of
// {"interval", nullptr} therefore yields a reply without an interval. The base is taken by value,
// so the shared constants stay unchanged between cases.
json with(json base, const json& patch) {
  base.merge_patch(patch);
  return base;
}

TEST(TraktRecords, DeviceCodeIntervalDefaultsTruncatesAndClamps) {
  struct Case {
    json patch;
    int interval;
  };
  // Without an interval the result is 5. Fractions are cut, so 7.9 gives 7, and the result is held
  // within 1 to 300: 0 and -3 give 1, 900 gives 300. The expires_in case shows that the lifetime
  // has no effect on the interval.
  const std::vector<Case> cases = {
      {json::object(), 5},      {{{"interval", nullptr}}, 5}, {{{"interval", 7.9}}, 7},
      {{{"interval", 0}}, 1},   {{{"interval", -3}}, 1},      {{{"interval", 900}}, 300},
      {{{"interval", 12}}, 12}, {{{"expires_in", 600}}, 5},
  };
  for (const Case& c : cases) {
    const TraktDeviceCode code = TraktDeviceCode::fromJson(with(kTraktCode, c.patch));
    EXPECT_EQ(code.interval, c.interval) << c.patch.dump();
    EXPECT_EQ(code.deviceCode, "dev-1");
    EXPECT_EQ(code.userCode, "ABCD1234");
  }
}

TEST(TraktRecords, MalformedRepliesFail) {
  // A required text may be neither absent nor of another type. Optional numbers have a default
  // when absent, yet a text in their place fails: "5" is not converted to 5.
  const std::vector<json> bad = {
      json::array(),
      with(kTraktCode, {{"verification_url", nullptr}}),
      with(kTraktCode, {{"device_code", 12}}),
      with(kTraktCode, {{"user_code", nullptr}}),
      with(kTraktCode, {{"interval", "5"}}),
      with(kTraktCode, {{"expires_in", "soon"}}),
  };
  for (const json& reply : bad) {
    EXPECT_THROW(TraktDeviceCode::fromJson(reply), FormatException) << reply.dump();
  }
  // The same strictness holds for flags, optional texts, counts and nested parts: a value of the
  // wrong type throws and does not fall back to the default.
  EXPECT_THROW(TraktStatus::fromJson({{"connected", "yes"}}), FormatException);
  EXPECT_THROW(TraktStatus::fromJson({{"client_id", 4}}), FormatException);
  EXPECT_THROW(TraktSyncCounts::fromHistoryJson({{"synced", "3"}}), FormatException);
  EXPECT_THROW(TraktListSyncResult::fromJson({{"owned", {{"error", 1}}}}), FormatException);
  EXPECT_THROW(TraktListSyncResult::fromJson({{"liked", 3}}), FormatException);
}

TEST(TraktRecords, StatusFlagsDefaultToFalse) {
  // Compares the whole record, so a flag that was absent from the reply but came out true would
  // fail here too.
  EXPECT_EQ(TraktStatus::fromJson({{"configured", true}}), (TraktStatus{.configured = true}));
  const TraktStatus full = TraktStatus::fromJson({{"configured", true},
                                                  {"connected", true},
                                                  {"username", "ada"},
                                                  {"auto_sync", true},
                                                  {"client_id", nullptr},
                                                  {"auth_invalid", nullptr}});
  // The two null entries reach the parser as real nulls here, since no merge patch is involved. A
  // null auth_invalid reads as false, just like an absent one.
  EXPECT_EQ(full, (TraktStatus{true, true, "ada", true, false}));
}

TEST(TraktRecords, PollOutcomeFollowsTheStatus) {
  struct Case {
    int status;
    std::string body;
    TraktPollResult result;
  };
  // The status alone picks the kind; the body adds a user name on success or a message on failure.
  // "poll failed" stands in when the body is empty, is not JSON, is not an object, or holds an
  // error that is not a text, as with 7. A pending reply carries neither name nor message.
  const std::vector<Case> cases = {
      {200, R"({"username":"ada"})", {TraktPollKind::success, "ada", std::nullopt}},
      {200, "{}", {TraktPollKind::success, std::nullopt, std::nullopt}},
      {202, "", {TraktPollKind::pending, std::nullopt, std::nullopt}},
      {403,
       R"({"error":"denied by user"})",
       {TraktPollKind::denied, std::nullopt, "denied by user"}},
      {410, "", {TraktPollKind::expired, std::nullopt, "poll failed"}},
      {429, R"({"error":"slow down"})", {TraktPollKind::slowDown, std::nullopt, "slow down"}},
      {418, "I'm a teapot", {TraktPollKind::error, std::nullopt, "poll failed"}},
      {400, R"({"error":7})", {TraktPollKind::error, std::nullopt, "poll failed"}},
      {404, R"(["error"])", {TraktPollKind::error, std::nullopt, "poll failed"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TraktPollResult::fromReply(c.status, c.body), c.result) << c.status << " " << c.body;
  }
  // An unreadable body is tolerated beside a failure status, but a 200 has to be JSON.
  EXPECT_THROW(TraktPollResult::fromReply(200, "not json"), FormatException);
}

TEST(TraktRecords, SyncCountsAndListParts) {
  // Both parsers fill the same pair, sent first and imported second. The history reply names its
  // sent count "synced" and the watchlist reply "pushed". The fraction 1.9 is cut to 1 and the
  // null counts as 0.
  EXPECT_EQ(TraktSyncCounts::fromHistoryJson({{"synced", 12}}), (TraktSyncCounts{12, 0}));
  EXPECT_EQ(TraktSyncCounts::fromWatchlistJson({{"pushed", 1.9}, {"pulled", nullptr}}),
            (TraktSyncCounts{1, 0}));

  const TraktListSyncResult lists = TraktListSyncResult::fromJson(
      {{"owned", {{"lists_pushed", 1}, {"items_pushed", 4}, {"items_removed_remote", 2}}},
       {"smart", {{"lists_pulled", 2}, {"items_removed_local", 3}, {"error", "rate limited"}}}});
  // A part missing from the reply becomes a default record, so the totals can add all three parts
  // without a check.
  EXPECT_EQ(lists.liked, TraktPullOnlySync{});
  EXPECT_EQ(lists.owned.itemsRemovedRemote, 2);
  // One owned list pushed and two smart lists pulled make 3.
  EXPECT_EQ(lists.listCount(), 3);
  // Removals count as items too: 4 pushed, 2 removed remotely and 3 removed locally make 9.
  EXPECT_EQ(lists.itemCount(), 9);
  // The error of the smart part alone is enough.
  EXPECT_TRUE(lists.anyError());
  EXPECT_FALSE(TraktListSyncResult::fromJson(json::object()).anyError());
}

TEST(TraktRecords, ActivationAddressCarriesTheCode) {
  // The two hosts differ in their trailing slash, and neither result may hold a double slash or
  // lack one. The code is percent-encoded, so the space in "A B" becomes %20.
  EXPECT_EQ(traktActivationUrl("https://trakt.tv", "AB12CD34"),
            "https://trakt.tv/activate/AB12CD34");
  EXPECT_EQ(traktActivationUrl("http://127.0.0.1:8080/", "A B"),
            "http://127.0.0.1:8080/activate/A%20B");
}

// The required keys alone, without a lifetime, an interval or a complete address.
const json kServiceCode = {{"auth_session_id", "s-1"},
                           {"user_code", "WXYZ"},
                           {"verification_uri", "https://simkl.com/pin"}};

TEST(DeviceSyncRecords, DeviceCodeDefaultsAndClamps) {
  struct Case {
    json patch;
    int expiresIn;
    int interval;
  };
  // The lifetime defaults to 600 and is held within 1 to 86400, so 100000 gives 86400 and 0 gives
  // 1. The interval follows the Trakt rules: 2.7 gives 2 and 900 gives 300. The merge patch drops
  // the keys set to null, so the last case equals the first.
  const std::vector<Case> cases = {
      {json::object(), 600, 5},
      {{{"interval", 0}}, 600, 1},
      {{{"interval", 900}}, 600, 300},
      {{{"expires_in", 100000}}, 86400, 5},
      {{{"expires_in", 0}, {"interval", 2.7}}, 1, 2},
      {{{"expires_in", nullptr}, {"interval", nullptr}}, 600, 5},
  };
  for (const Case& c : cases) {
    const DeviceSyncDeviceCode code = DeviceSyncDeviceCode::fromJson(with(kServiceCode, c.patch));
    EXPECT_EQ(code.expiresIn, c.expiresIn) << c.patch.dump();
    EXPECT_EQ(code.interval, c.interval) << c.patch.dump();
  }
  // Without a complete address, verificationUrl() falls back to the plain one. When both are
  // present the complete one wins, which saves the viewer from typing the code.
  const auto plain = DeviceSyncDeviceCode::fromJson(kServiceCode);
  EXPECT_EQ(plain.verificationUrl(), "https://simkl.com/pin");
  const auto complete = DeviceSyncDeviceCode::fromJson(
      with(kServiceCode, {{"verification_uri_complete", "https://simkl.com/pin/WXYZ"}}));
  EXPECT_EQ(complete.verificationUrl(), "https://simkl.com/pin/WXYZ");

  for (const char* key : {"auth_session_id", "user_code", "verification_uri"}) {
    // Works on a copy, so each round lacks exactly one required key.
    json reply = kServiceCode;
    reply.erase(key);
    EXPECT_THROW(DeviceSyncDeviceCode::fromJson(reply), FormatException) << key;
  }
  // A boolean is not taken as the number 1.
  EXPECT_THROW(DeviceSyncDeviceCode::fromJson(with(kServiceCode, {{"interval", true}})),
               FormatException);
}

TEST(DeviceSyncRecords, StatusAndPollKinds) {
  const auto status = DeviceSyncStatus::fromJson(
      {{"configured", true}, {"connected", true}, {"last_synced_at", "2026-03-01T10:20:30Z"}});
  ASSERT_TRUE(status.lastSyncedAt);
  EXPECT_EQ(*status.lastSyncedAt, DateTime::parse("2026-03-01T10:20:30Z"));
  // A text that is no date leaves the time empty and the rest of the status usable. This is milder
  // than the rule for flags, where the number 1 throws.
  EXPECT_FALSE(DeviceSyncStatus::fromJson({{"last_synced_at", "yesterday"}}).lastSyncedAt);
  EXPECT_EQ(DeviceSyncStatus::fromJson(json::object()), DeviceSyncStatus{});
  EXPECT_THROW(DeviceSyncStatus::fromJson({{"auth_invalid", 1}}), FormatException);

  // The codes match exactly, not by range: 201 is an error although it is a 2xx status.
  const std::vector<std::pair<int, DeviceSyncPollKind>> kinds = {
      {200, DeviceSyncPollKind::success},  {202, DeviceSyncPollKind::pending},
      {403, DeviceSyncPollKind::denied},   {410, DeviceSyncPollKind::expired},
      {429, DeviceSyncPollKind::slowDown}, {404, DeviceSyncPollKind::error},
      {201, DeviceSyncPollKind::error},
  };
  for (const auto& [status, kind] : kinds) EXPECT_EQ(devicePollKindFor(status), kind) << status;
}

TEST(DeviceSyncRecords, JobResults) {
  struct Case {
    json reply;
    DeviceSyncResult result;
    bool terminal;
  };
  // The expected results list status, pushed, pulled, skipped, blocked removals and the error
  // flag. In the completed case 4.6 is cut to 4, the skipped counts of history and favorites add
  // up to 2 + 3 = 5, and the empty error text leaves the flag false. An error inside either part
  // sets the flag.
  const std::vector<Case> cases = {
      {{{"status", nullptr}}, {}, false},
      {{{"status", "running"}, {"pushed", 3}}, {"running", 3, 0, 0, 0, false}, false},
      {{{"status", "completed"},
        {"pulled", 4.6},
        {"history", {{"skipped", 2}}},
        {"favorites", {{"skipped", 3}, {"blocked_removals", 1}}},
        {"error", ""}},
       {"completed", 0, 4, 5, 1, false},
       true},
      {{{"status", "failed"}, {"history", {{"error", "boom"}}}},
       {"failed", 0, 0, 0, 0, true},
       true},
      {{{"status", "cancelled"}, {"favorites", {{"error", "x"}}}},
       {"cancelled", 0, 0, 0, 0, true},
       true},
  };
  for (const Case& c : cases) {
    const DeviceSyncResult result = DeviceSyncResult::fromJson(c.reply);
    EXPECT_EQ(result, c.result) << c.reply.dump();
    // A caller polls until this is true, so a missing or null status has to count as still
    // running.
    EXPECT_EQ(result.isTerminal(), c.terminal) << c.reply.dump();
  }
  EXPECT_THROW(DeviceSyncResult::fromJson({{"history", "none"}}), FormatException);
  EXPECT_THROW(DeviceSyncResult::fromJson({{"status", 2}}), FormatException);
}

}  // namespace
}  // namespace ombrix
