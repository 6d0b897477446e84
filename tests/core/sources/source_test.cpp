/*
 * Pins down how source records cross the JSON boundary in both directions. Most tests start from
 * the small valid map that record() builds, change one key or field, and check either the parsed
 * value or that parsing throws. The later tests go the other way: they write a record out, read it
 * back and compare, or look at the copy meant for a device. Sync freshness, share records and the
 * bodies of the source form are covered at the end. The tests share no state, so their order does
 * not matter.
 */
#include "core/sources/source.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

#include <functional>

namespace ombrix {
namespace {

// `map` as JSON text with `key` set to the literal `literal` (keeps "3.0" a float).
std::string patched(const nlohmann::json& map, const std::string& key, const std::string& literal) {
  // Works on the dumped text because the spelling of the number is what matters here. For the key
  // "auto_sync_every_days" and the literal 3.0, the dump holds "auto_sync_every_days":"@@" and
  // ends up holding "auto_sync_every_days":3.0.
  nlohmann::json copy = map;
  copy[key] = "@@";
  std::string text = copy.dump();
  // The quotes belong to the searched text, so they disappear with the marker and the literal
  // becomes a bare JSON token. The first match is replaced, so no other value in the map may be
  // "@@".
  const std::string placeholder = "\"@@\"";
  text.replace(text.find(placeholder), placeholder.size(), literal);
  return text;
}

// Returns a new map on each call, so a test can erase or overwrite keys without affecting the next
// case. The rejection tests rely on this map being valid: a throw must come from the one key they
// changed.
nlohmann::json record() {
  return {{"id", "s1"},
          {"user_id", "u1"},
          {"name", "Home"},
          {"url", "http://panel.example"},
          {"is_active", true},
          {"created_at", "2026-01-02T03:04:05.000Z"},
          {"catalog_version", 3.9}};
}

TEST(SourceRecord, ReadsTheBackendMap) {
  const Source s = Source::fromJson(record());
  EXPECT_EQ(s.id, "s1");
  EXPECT_TRUE(s.isActive);
  EXPECT_EQ(s.sourceType, SourceKind::m3u);  // no "source_type": a playlist
  EXPECT_FALSE(s.isXtream());
  EXPECT_EQ(s.catalogVersion, 3);  // any number, truncated
  EXPECT_FALSE(s.share);
  // The trailing Z makes the text a UTC instant, so the expected value is built with utc() and
  // does not depend on the machine's time zone.
  EXPECT_EQ(s.createdAt, DateTime::utc(2026, 1, 2, 3, 4, 5));
}

// Only "xtream" marks a panel; every other text, or none, reads as a playlist.
TEST(SourceRecord, SourceTypeTexts) {
  const std::vector<std::pair<nlohmann::json, SourceKind>> cases{
      {"xtream", SourceKind::xtream}, {"m3u", SourceKind::m3u},   {"stremio", SourceKind::m3u},
      {"Xtream", SourceKind::m3u},    {nullptr, SourceKind::m3u}, {"", SourceKind::m3u}};
  for (const auto& [text, kind] : cases) {
    nlohmann::json map = record();
    // A nullptr entry stores a JSON null, so the key is present without a text. That differs from
    // a missing key, which the test above covers.
    map["source_type"] = text;
    EXPECT_EQ(Source::fromJson(map).sourceType, kind) << text;
  }
}

// A share that is not an object is dropped and the record still parses, but a share that is an
// object must be complete. The two outcomes are kept apart by the parses and hasLease columns.
TEST(SourceRecord, ShareLeasesAndRequiredKeys) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    bool parses;
    // Read for parsing cases alone; rows that must throw put false here as a filler.
    bool hasLease;
  };
  const std::vector<Case> cases{
      {"lease",
       [](nlohmann::json& j) {
         j["share"] = {{"id", "sh"}, {"expires_at", "2030-01-01T00:00:00Z"}};
       },
       true, true},
      {"share as text", [](nlohmann::json& j) { j["share"] = "sh"; }, true, false},
      {"share as list", [](nlohmann::json& j) { j["share"] = nlohmann::json::array({1}); }, true,
       false},
      {"share null", [](nlohmann::json& j) { j["share"] = nullptr; }, true, false},
      {"share without end",
       [](nlohmann::json& j) {
         // An object without its end date makes the whole record fail instead of reading as a
         // source without a lease.
         j["share"] = {{"id", "sh"}};
       },
       false, false},
      {"no is_active", [](nlohmann::json& j) { j.erase("is_active"); }, false, false},
      {"id not a text", [](nlohmann::json& j) { j["id"] = 7; }, false, false},
      {"bad date", [](nlohmann::json& j) { j["created_at"] = "yesterday"; }, false, false},
      {"unknown keys",
       [](nlohmann::json& j) {
         // The braces build a JSON array. Keys the record does not know must not stop it from
         // parsing, so a backend may add some.
         j["future_field"] = {1, 2};
       },
       true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json j = record();
    c.change(j);
    if (!c.parses) {
      // Any exception type passes, since the cases fail for different reasons: a missing key, a
      // wrong type, an unreadable date.
      EXPECT_ANY_THROW(Source::fromJson(j));
      continue;
    }
    const Source s = Source::fromJson(j);
    EXPECT_EQ(s.share.has_value(), c.hasLease);
    if (s.share) {
      EXPECT_EQ(s.share->validUntil(), DateTime::utc(2030, 1, 1));
    }
  }
}

// The record's JSON rules, one case per key behaviour.
TEST(SourceRecord, KeyRulesOfTheRecord) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    bool parses;
    // The empty default lets rows that must throw leave the check out, and keeps the call in the
    // loop valid for a row that parses without one.
    std::function<void(const Source&)> expect = [](const Source&) {};
  };
  const std::vector<Case> cases{
      {"auto_sync_every_days 3", [](nlohmann::json& j) { j["auto_sync_every_days"] = 3; }, true,
       [](const Source& s) { EXPECT_EQ(s.autoSyncEveryDays, 3); }},
      {"auto_sync_every_days 2.5", [](nlohmann::json& j) { j["auto_sync_every_days"] = 2.5; },
       false},
      {"auto_sync_every_days 3.0",
       [](nlohmann::json& j) {
         // auto_sync_every_days takes an integer token: 3 passes, while 2.5 and even 3.0 are
         // refused. The map is rebuilt from text so that the parser sees 3.0 as written. The live
         // variant below is looser and truncates 2.9 to 2.
         j = nlohmann::json::parse(patched(j, "auto_sync_every_days", "3.0"));
       },
       false},
      {"auto_sync_live_every_days 2.9",
       [](nlohmann::json& j) { j["auto_sync_live_every_days"] = 2.9; }, true,
       [](const Source& s) { EXPECT_EQ(s.autoSyncLiveEveryDays, 2); }},
      {"no source_type", [](nlohmann::json&) {}, true,
       [](const Source& s) {
         // The optional counters and flags fall back to zero and false when the backend leaves
         // them out.
         EXPECT_EQ(s.sourceType, SourceKind::m3u);
         EXPECT_EQ(s.profileCount, 0);
         EXPECT_EQ(s.sharesEnded, 0);
         EXPECT_FALSE(s.tmdbSyncInProgress);
       }},
      {"share without expires_at",
       [](nlohmann::json& j) {
         j["share"] = {{"id", "sh"}};
       },
       false},
      {"is_active missing", [](nlohmann::json& j) { j.erase("is_active"); }, false},
      {"profile_count and shares_ended numbers",
       [](nlohmann::json& j) {
         // Counts follow the truncating rule, so 2.7 is read as 2.
         j["profile_count"] = 2.7;
         j["shares_ended"] = 4;
       },
       true,
       [](const Source& s) {
         EXPECT_EQ(s.profileCount, 2);
         EXPECT_EQ(s.sharesEnded, 4);
       }},
      {"bad optional date", [](nlohmann::json& j) { j["sync_updated_at"] = "soon"; }, false},
      {"boolean of another type", [](nlohmann::json& j) { j["is_read_only"] = "yes"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json j = record();
    c.change(j);
    if (!c.parses) {
      EXPECT_ANY_THROW(Source::fromJson(j));
      continue;
    }
    c.expect(Source::fromJson(j));
  }
}

// Fills fields with values that differ from their defaults, so that one lost on the way out or
// back shows up in the final comparison.
TEST(SourceRecord, WrittenAndReadAgainIsEqualButForSharesEnded) {
  Source s;
  s.id = "s1";
  s.userId = "owner";
  // The last two arguments are 10 milliseconds and 11 microseconds, which must come out as the
  // fraction .010011.
  s.share = SourceShareLease{"sh1", DateTime::utc(2030, 5, 6, 7, 8, 9, 10, 11)};
  s.name = "Panel";
  s.url = "http://panel.example/get.php?username=u&password=p&type=m3u_plus";
  s.autoSyncEveryDays = 3;
  s.autoSyncMovieEveryDays = 7;
  s.autoSyncSeriesOnStartup = true;
  s.lastSyncedAt = DateTime::utc(2026, 2, 3, 4, 5, 6);
  s.catalogVersion = 12;
  s.liveSyncInProgress = true;
  s.isActive = true;
  s.createdAt = DateTime::utc(2026, 1, 2, 3, 4, 5, 678);
  s.xtreamHost = "http://panel.example";
  s.xtreamUsername = "u";
  s.xtreamPassword = "p";
  s.sourceType = SourceKind::xtream;
  s.isReadOnly = true;
  s.profileCount = 3;
  s.syncPhase = "parsing";
  s.syncCurrent = 10;
  s.syncTotal = 20;
  s.syncFailedAt = DateTime::utc(2026, 3, 1);
  s.sharesEnded = 2;

  const nlohmann::ordered_json written = s.toJson();
  EXPECT_FALSE(written.contains("shares_ended"));
  // An unset interval is written as an explicit null, unlike an absent share, whose key is left
  // out altogether.
  EXPECT_TRUE(written["auto_sync_live_every_days"].is_null());
  EXPECT_EQ(written["created_at"], "2026-01-02T03:04:05.678Z");
  EXPECT_EQ(written["share"]["expires_at"], "2030-05-06T07:08:09.010011Z");
  // Goes through real text instead of handing over the JSON object, so number and date spellings
  // are tested as well.
  Source again = Source::fromJson(nlohmann::json::parse(written.dump()));
  EXPECT_EQ(again.sharesEnded, 0);
  // sharesEnded is not written, so it comes back as 0. Copying it over lets one equality check
  // compare the rest of the record.
  again.sharesEnded = s.sharesEnded;
  EXPECT_EQ(again, s);

  Source plain = Source::fromJson(record());
  EXPECT_FALSE(plain.toJson().contains("share"));
  // The sparse record must survive the same trip, with its unset fields staying unset.
  EXPECT_EQ(Source::fromJson(nlohmann::json::parse(plain.toJson().dump())), plain);
}

// A device copy never carries the Xtream password, not even inside the url.
TEST(SourceRecord, DeviceCopiesHoldNoXtreamPassword) {
  // Each pair is a url and the form expected in the device copy. The password is blanked by its
  // query key in a get.php path of any letter case; other paths keep theirs. The value a%26b goes
  // as a whole, because the encoded ampersand does not end it, and the #x fragment stays.
  const std::vector<std::pair<std::string, std::string>> urls{
      {"http://h.example/get.php?username=u&password=s3cret&type=m3u_plus",
       "http://h.example/get.php?username=u&password=&type=m3u_plus"},
      {"http://h.example/GET.PHP?password=s3cret", "http://h.example/GET.PHP?password="},
      {"http://h.example/list.m3u?password=kept", "http://h.example/list.m3u?password=kept"},
      {"http://h.example/get.php?username=u", "http://h.example/get.php?username=u"},
      {"http://h.example/get.php?username=u&password=a%26b#x",
       "http://h.example/get.php?username=u&password=#x"},
  };
  for (const auto& [url, stored] : urls) {
    SCOPED_TRACE(url);
    Source s = Source::fromJson(record());
    s.url = url;
    // This differs from the a%26b password in the last url, which must be blanked all the same:
    // the key decides, not a match with the stored password.
    s.xtreamPassword = "s3cret";
    const nlohmann::ordered_json copy = s.toDeviceJson();
    EXPECT_FALSE(copy.contains("xtream_password"));
    EXPECT_EQ(copy["url"], stored);
  }
}

TEST(SourceRecord, FreshSyncProgressIsUnderTenMinutesOld) {
  const DateTime now = DateTime::utc(2026, 6, 1, 12);
  // The limit is exclusive: 599 seconds old is fresh, 600 is not. A time 30 seconds ahead of now
  // still counts as fresh, so a small clock difference does not hide a running sync, and a missing
  // time is never fresh.
  const std::vector<std::pair<std::optional<DateTime>, bool>> cases{
      {now.subtract(std::chrono::seconds(599)), true},
      {now.subtract(std::chrono::seconds(600)), false},
      {now.add(std::chrono::seconds(30)), true},
      {std::nullopt, false}};
  for (const auto& [updated, fresh] : cases) {
    Source s = Source::fromJson(record());
    s.syncUpdatedAt = updated;
    EXPECT_EQ(s.hasFreshSyncProgress(now), fresh);
  }
}

TEST(SourceRecord, SharesAndFormBodies) {
  // A null recipient reads as an empty text, whereas a share without expires_at throws.
  const SourceShare share = SourceShare::fromJson(
      {{"id", "sh"}, {"recipient_email", nullptr}, {"expires_at", "2030-01-01T00:00:00Z"}});
  EXPECT_EQ(share.recipientEmail, "");
  EXPECT_ANY_THROW(SourceShare::fromJson({{"id", "sh"}}));

  SourceFormData m3u{.name = "TV", .url = "http://list.example/a.m3u"};
  // Comparing the dumped text fixes the key order too. epg_url is written even when empty, while
  // unset Xtream fields and intervals are left out until they get a value.
  EXPECT_EQ(m3u.toJson().dump(), R"({"name":"TV","url":"http://list.example/a.m3u","epg_url":""})");
  m3u.autoSyncEveryDays = 7;
  EXPECT_EQ(m3u.toJson()["auto_sync_every_days"], 7);
  const SourceFormData xtream{.name = "X",
                              .url = "u",
                              .xtreamHost = "h",
                              .xtreamUsername = "n",
                              .xtreamPassword = "p",
                              .epgUrl = "http://guide.example"};
  EXPECT_EQ(xtream.toJson().dump(),
            R"({"name":"X","url":"u","xtream_host":"h","xtream_username":"n",)"
            R"("xtream_password":"p","epg_url":"http://guide.example"})");
}

}  // namespace
}  // namespace ombrix
