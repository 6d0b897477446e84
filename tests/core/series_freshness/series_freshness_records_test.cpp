/*
 * Checks how series records are read from backend JSON and how retries and settings survive in
 * local storage. The two readers differ in strictness: a backend reply skips records without a
 * usable id but throws on a mistyped member, while stored retries lose only the entries that
 * cannot be read. Episode keys, origins and observations share one text form, which the tests pin
 * down because it is compared and sent as text. Local state sits on a key-value store with
 * separate keys for each profile.
 */
#include "core/series_freshness/series_freshness_records.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/series_freshness/series_freshness_local_state.h"
#include "core/series_freshness/series_freshness_repository.h"
#include "models/channel.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

TEST(SeriesFreshnessRecords, EpisodeKeysNeedTwoPositiveWholeNumbers) {
  // Both parts must be whole numbers above zero, so "0:3", a fraction, a sign, a missing part or a
  // third part all fail.
  for (const char* good : {"1:1", "2:5", "10:12"}) EXPECT_TRUE(isValidEpisodeKey(good)) << good;
  for (const char* bad : {"0:3", "1:0", "1:x", "2:4:1", "1", ":1", "1:", "-1:2", "1.5:2", ""})
    EXPECT_FALSE(isValidEpisodeKey(bad)) << bad;
}

TEST(SeriesFreshnessRecords, ListReplyKeepsRecordsWithATmdbIdAndOriginsWithKindAndId) {
  // An id of 0 drops its record, while 12.7 is cut to 12 and kept. Of the three origins, one has
  // an empty id and one is a bare number, so only "m3u:s1" remains.
  const json reply = {
      {"items",
       {{{"tmdb_id", 0}},
        {{"tmdb_id", 12.7},
         {"title", "Kept"},
         {"new_episode_count", 2},
         {"availability_version", 1},
         {"is_caught_up", false},
         {"series_status", "returning"},
         {"next_check_at", "2026-05-01T10:00:00Z"},
         {"origins", {{{"kind", "xtream"}, {"id", ""}}, {{"kind", "m3u"}, {"id", "s1"}}, 5}}}}}};
  const std::vector<SeriesFreshness> items = seriesFreshnessListFromJson(reply);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].tmdbId, 12);
  EXPECT_EQ(items[0].title, "Kept");
  EXPECT_TRUE(items[0].isNotificationCandidate());
  ASSERT_EQ(items[0].origins.size(), 1u);
  EXPECT_EQ(items[0].origins[0].serverKey(), "m3u:s1");
  // The text is in UTC, but the record holds local time.
  EXPECT_EQ(items[0].nextCheckAt, DateTime::utc(2026, 5, 1, 10).toLocal());

  // A bare list reads like "items"; any other body is no record.
  EXPECT_EQ(seriesFreshnessListFromJson(json::array({{{"tmdb_id", 3}}})).size(), 1u);
  EXPECT_TRUE(seriesFreshnessListFromJson("text").empty());
  EXPECT_TRUE(seriesFreshnessListFromJson(json{{"items", "x"}}).empty());
}

TEST(SeriesFreshnessRecords, NextCheckThatIsNotADateTextIsDueAtOnce) {
  const DateTime now = DateTime::utc(2026, 1, 1);
  // Unlike the members in the next test, this one is lenient: empty text, a number, an unreadable
  // date and null all leave no date and raise no error. The series is then checked too early
  // rather than never.
  for (const json& next : {json(""), json(17), json("soon"), json(nullptr)}) {
    const SeriesFreshness item =
        SeriesFreshness::fromJson({{"tmdb_id", 1}, {"next_check_at", next}});
    EXPECT_FALSE(item.nextCheckAt) << next.dump();
    EXPECT_TRUE(item.isDue(now));
  }
  const SeriesFreshness later =
      SeriesFreshness::fromJson({{"tmdb_id", 1}, {"next_check_at", "2026-01-02T00:00:00Z"}});
  EXPECT_FALSE(later.isDue(now));
}

TEST(SeriesFreshnessRecords, MistypedMembersFailTheRead) {
  for (const json& record :
       {json{{"tmdb_id", "12"}}, json{{"tmdb_id", 1}, {"title", 5}},
        json{{"tmdb_id", 1}, {"is_caught_up", "no"}}, json{{"tmdb_id", 1}, {"series_status", 3}}}) {
    // One mistyped member fails the whole list, not just its record. Even the text "12" is refused
    // as an id instead of being converted.
    EXPECT_THROW(seriesFreshnessListFromJson(json{{"items", {record}}}), TypeError)
        << record.dump();
  }
  EXPECT_THROW(SeriesTrackingPreference::fromJson({{"ignored", "yes"}}), TypeError);
  // A flag that is absent reads as false; only one of another type throws.
  EXPECT_EQ(SeriesTrackingPreference::fromJson({{"ignored", true}}),
            (SeriesTrackingPreference{true, false}));
}

TEST(SeriesFreshnessRecords, OriginReadsFallbackKeysAndOnlyValidEpisodeTexts) {
  // The keys origin_id and series_id stand in for id and series_ref, and their numbers become
  // text. Of the five episode keys only "1:1" is valid; the number 5 is skipped without an error.
  const SeriesOrigin origin =
      SeriesOrigin::fromJson({{"kind", "m3u"},
                              {"origin_id", 7},
                              {"series_id", 1399},
                              {"episode_keys", {"1:1", "0:3", "1:x", "2:4:1", 5}}});
  EXPECT_EQ(origin.id, "7");
  EXPECT_EQ(origin.seriesRef, "1399");
  EXPECT_EQ(origin.episodeKeys, (std::set<std::string>{"1:1"}));
  // Written back under the main key names, with ids as text and without the episode keys.
  EXPECT_EQ(origin.toJson().dump(), R"({"kind":"m3u","id":"7","series_ref":"1399"})");
  EXPECT_EQ(origin.identity(), "m3u:7:1399");
}

TEST(SeriesFreshnessRecords, ObservationSendsKeysInCodeUnitOrder) {
  // Sorted as text and not by number: after the shared "1", the character "0" comes before ":", so
  // "10:1" precedes "1:12".
  const SeriesFreshnessObservation observation{
      5, {"xtream", "s", "9", {}}, {"2:1", "10:1", "1:12"}};
  EXPECT_EQ(observation.toJson()["episode_keys"].dump(), R"(["10:1","1:12","2:1"])");
}

TEST(SeriesFreshnessRecords, PendingRetriesRoundTripAndSkipUnreadableEntries) {
  const json stored = json::array({
      {{"tmdb_id", 1},
       {"origin", {{"kind", "stremio"}, {"id", "a"}, {"series_ref", "tt1"}}},
       {"retry_at", "2026-01-01T00:30:00Z"},
       {"metadata", {{"meta", {{"id", "tt1"}}}}},
       {"checked_episodes", {{"tt1:1:1", true}, {"tt1:1:2", "yes"}}}},
      {{"tmdb_id", 2}, {"origin", {{"kind", "xtream"}, {"id", "s"}}}},  // no retry_at
      {{"tmdb_id", "3"},
       {"origin", {{"kind", "xtream"}, {"id", "s"}}},
       {"retry_at", "2026-01-01T00:00:00Z"}},  // a mistyped id is skipped too
      {{"tmdb_id", 0},
       {"origin", {{"kind", "xtream"}, {"id", "s"}}},
       {"retry_at", "2026-01-01T00:00:00Z"}},
      {{"tmdb_id", 4}, {"origin", {{"kind", ""}, {"id", "s"}}}, {"retry_at", "2026-01-01"}},
      "entry",
      {{"tmdb_id", 5},
       {"origin", {{"kind", "m3u"}, {"id", "p"}, {"series_ref", "5"}}},
       {"retry_at", "2026-01-02T00:00:00Z"}},
  });
  // Only the first and last entries survive. In the first, the episode marked "yes" is dropped
  // because its value is no boolean, and the rest of the entry is kept.
  const auto retries = SeriesFreshnessLocalState::decodePendingRetries(stored.dump());
  ASSERT_EQ(retries.size(), 2u);
  EXPECT_EQ(retries[0].checkedEpisodes, (std::map<std::string, bool>{{"tt1:1:1", true}}));
  ASSERT_TRUE(retries[0].metadata);
  EXPECT_EQ(retries[1].tmdbId, 5);

  const auto again = SeriesFreshnessLocalState::decodePendingRetries(
      SeriesFreshnessLocalState::encodePendingRetries(retries));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].retryAt, retries[0].retryAt);
  EXPECT_EQ(again[0].metadata, retries[0].metadata);
  EXPECT_EQ(again[0].checkedEpisodes, retries[0].checkedEpisodes);
  const json written = json::parse(SeriesFreshnessLocalState::encodePendingRetries(again));
  // Times are written in UTC with three digits of milliseconds, even when the text read had none.
  EXPECT_EQ(written[1]["retry_at"], "2026-01-02T00:00:00.000Z");
  // Absent values are left out entirely and not written as null or an empty object.
  EXPECT_FALSE(written[1].contains("metadata"));
  EXPECT_FALSE(written[1].contains("checked_episodes"));

  // Broken JSON and valid JSON that is no array both read as an empty list, so damaged storage
  // does not stop the caller.
  for (const char* text : {"not json", "{}", "[", "7"})
    EXPECT_TRUE(SeriesFreshnessLocalState::decodePendingRetries(text).empty()) << text;
}

TEST(SeriesFreshnessRecords, StoredRetriesAreTheTextOfTheirJsonForm) {
  SeriesFreshnessPendingRetry plain;
  plain.tmdbId = 7;
  plain.origin = {"xtream", "s", "12", {}};
  plain.retryAt = DateTime::utc(2026, 3, 1, 8, 5);
  SeriesFreshnessPendingRetry awkward;
  awkward.tmdbId = 9;
  // A quote, a backslash, a newline and a control character each need escaping, so text pasted
  // together without it would differ from the library's output.
  awkward.origin = {"stremio", "a\"b\\c", "tt9\n\x01", {}};
  awkward.retryAt = DateTime::utc(2026, 3, 1, 8, 5);
  awkward.metadata = json{{"meta", {{"name", "L\u00e9on \"\u2603\""}, {"b", 1}, {"a", nullptr}}}};
  awkward.checkedEpisodes = {{"tt9:1:2", false}, {"tt9:1:1", true}, {"\u00e9", true}};
  for (const std::vector<SeriesFreshnessPendingRetry>& list :
       {std::vector<SeriesFreshnessPendingRetry>{}, {plain}, {plain, awkward}}) {
    // The ordered variant keeps members in the order toJson adds them. The encoder must match that
    // text byte for byte, including "[]" for the empty list.
    nlohmann::ordered_json tree = nlohmann::ordered_json::array();
    for (const SeriesFreshnessPendingRetry& retry : list) tree.push_back(retry.toJson());
    EXPECT_EQ(SeriesFreshnessLocalState::encodePendingRetries(list), tree.dump());
  }
  // Read back, whether through the written shape's reader or the general one.
  SeriesFreshnessPendingRetry stremioNoMeta = awkward;
  stremioNoMeta.metadata.reset();
  for (const std::vector<SeriesFreshnessPendingRetry>& list :
       {std::vector<SeriesFreshnessPendingRetry>{plain, stremioNoMeta},
        std::vector<SeriesFreshnessPendingRetry>{plain, awkward}}) {
    const auto read = SeriesFreshnessLocalState::decodePendingRetries(
        SeriesFreshnessLocalState::encodePendingRetries(list));
    // Stops here on a length mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(read.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(read[i].tmdbId, list[i].tmdbId);
      EXPECT_EQ(read[i].origin.identity(), list[i].origin.identity());
      EXPECT_EQ(read[i].retryAt, list[i].retryAt);
      EXPECT_EQ(read[i].metadata, list[i].metadata);
      EXPECT_EQ(read[i].checkedEpisodes, list[i].checkedEpisodes);
    }
  }
}

TEST(SeriesFreshnessLocalState, StoresRetriesAndAttemptsPerProfile) {
  InMemoryKeyValueStore store;
  SeriesFreshnessLocalState state(store);
  EXPECT_TRUE(await(state.readPendingRetries("p")).empty());
  EXPECT_FALSE(await(state.readLastAttempt("p")));

  SeriesFreshnessPendingRetry retry;
  retry.tmdbId = 9;
  retry.origin = {"xtream", "s", "90", {}};
  retry.retryAt = DateTime::utc(2026, 3, 1);
  await(state.writePendingRetries("p", {retry}));
  EXPECT_EQ(await(state.readPendingRetries("p")).size(), 1u);
  EXPECT_TRUE(await(state.readPendingRetries("q")).empty());
  await(state.writePendingRetries("p", {}));
  // Clearing the list stores an empty array; the key itself stays.
  EXPECT_EQ(store.get("series_freshness_pending_retries_p"), "[]");

  // Whole milliseconds, the fraction dropped toward the earlier one.
  await(state.recordAttempt("p", DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'999)));
  EXPECT_EQ(store.get("series_freshness_last_attempt_p"), "1700000000123");
  EXPECT_EQ(await(state.readLastAttempt("p"))->millisecondsSinceEpoch(), 1'700'000'000'123);

  // With no stored value the checks are on; the text "false" turns them off.
  EXPECT_TRUE(await(SeriesEpisodeCheckSettings::isEnabledIn(store)));  // a fresh install
  await(store.set(SeriesEpisodeCheckSettings::kKey, "false"));
  EXPECT_FALSE(await(SeriesEpisodeCheckSettings::isEnabledIn(store)));
}

TEST(SeriesFreshnessRecords, ReleasedExtensionEpisodesAreOutAndNumbered) {
  const DateTime now = DateTime::utc(2026, 6, 1, 12);
  auto episode = [](int64_t season, int64_t number, std::optional<std::string> released) {
    Channel c;
    c.seasonNumber = season;
    c.episodeNumber = number;
    c.releaseDate = std::move(released);
    return c;
  };
  // At noon on 1 June, 1:2 is not out until the next day and 0:3 has no valid season. A missing or
  // unreadable date counts as released, so 1:1 and 1:4 stay, and the repeated 1:1 appears once.
  const std::vector<Channel> episodes = {
      episode(1, 1, std::nullopt),           episode(1, 2, "2026-06-02T00:00:00Z"),
      episode(0, 3, std::nullopt),           episode(1, 4, "unknown"),
      episode(1, 5, "2026-05-31T00:00:00Z"), episode(1, 1, std::nullopt)};
  EXPECT_EQ(releasedExtensionEpisodeKeys(episodes, now),
            (std::vector<std::string>{"1:1", "1:4", "1:5"}));
}

}  // namespace
}  // namespace ombrix
