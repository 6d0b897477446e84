// The rules of a history record: completion, continue watching, card marks,
// the card's texts and tags, row reading and the de-duplication by title.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/history/watch_history_item.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// The defaults describe a film with nothing played, so a case names only what differs. Designated
// initializers must follow declaration order, so moving a field here breaks the cases that use it.
struct HistorySpec {
  const char* type = "movie";
  int64_t progress = 0;
  int64_t duration = 0;
  std::optional<int64_t> season{};
  std::optional<int64_t> episode{};
  int64_t watchedEpisodes = 0;
  int64_t totalEpisodes = 0;
  int64_t newEpisodes = 0;
  // This has three states, and unset differs from false: with every known episode watched, an
  // unset value lets a series count as completed, while false keeps it open.
  std::optional<bool> caughtUp{};
  bool manually = false;
  // These two go to the channel, while season and episode above go to the history record, so a
  // case can tell which of the two a tag took its number from.
  std::optional<int64_t> ownSeason{};
  std::optional<int64_t> ownEpisode{};
};

// Leaves watchedAt alone; titledHistoryItem sets it for the tests that depend on the order in
// time.
WatchHistoryItem historyItemOf(const HistorySpec& s) {
  Channel c{.id = "t",
            .sourceId = "s1",
            .name = "T",
            .streamUrl = "",
            .type = s.type,
            .createdAt = DateTime::local(2025, 1, 1)};
  c.seasonNumber = s.ownSeason;
  c.episodeNumber = s.ownEpisode;
  WatchHistoryItem item{.channelId = "t",
                        .progressSeconds = s.progress,
                        .durationSeconds = s.duration,
                        .lastSeason = s.season,
                        .lastEpisode = s.episode,
                        .watchedEpisodeCount = s.watchedEpisodes,
                        .totalEpisodeCount = s.totalEpisodes,
                        .manuallyWatched = s.manually,
                        .newEpisodeCount = s.newEpisodes,
                        .isCaughtUp = s.caughtUp};
  // The item gets its own const copy of the channel, so changes to c have to come before this
  // point; later ones would not reach the item.
  item.channel = std::make_shared<const Channel>(c);
  return item;
}

// A film needs more than 10 s to be continued, and 6480 / 7200 = 0.9 already completes it. For a
// series, new episodes or an explicit "not caught up" outweigh a full episode count.
TEST(WatchHistoryItemRules, CompletionContinueWatchingAndCardMarks) {
  struct Case {
    const char* name;
    HistorySpec spec;
    bool completed;
    // Equal to completed in each case below. The two part only once a duplicate of the title was
    // watched, which the list test covers.
    bool onCard;
    // The opposite of completed, except for the film at 10 s, which is neither finished nor worth
    // continuing. The series that is not caught up has no progress at all and still appears, so
    // the 10 s floor does not hold it back.
    bool continueWatching;
  };
  // Two pairs of rows show what decides. 950 / 1000 = 0.95 completes a series that has no last
  // season or episode, but the same numbers with season 1 leave it open. Likewise 10 of 10 watched
  // episodes do not complete a series with caughtUp false, while 8 of 8 do when caughtUp is unset.
  const std::vector<Case> cases = {
      {"film at 10 s of 7200 s", {.progress = 10, .duration = 7200}, false, false, false},
      {"film at 11 s", {.progress = 11, .duration = 7200}, false, false, true},
      {"film at exactly 90 %", {.progress = 6480, .duration = 7200}, true, true, false},
      {"film without a duration", {.progress = 500}, false, false, true},
      {"film watched by hand, no duration", {.manually = true}, true, true, false},
      {"live channel without a duration", {.type = "live", .progress = 40}, false, false, true},
      {"series with new episodes, every episode watched",
       {.type = "series",
        .progress = 3000,
        .duration = 3000,
        .watchedEpisodes = 10,
        .totalEpisodes = 10,
        .newEpisodes = 2,
        .caughtUp = true},
       false,
       false,
       true},
      {"series not caught up, every episode watched",
       {.type = "series", .watchedEpisodes = 10, .totalEpisodes = 10, .caughtUp = false},
       false,
       false,
       true},
      {"series caught up, nothing watched",
       {.type = "series", .caughtUp = true},
       true,
       true,
       false},
      {"series without a total, no pointer, 95 %",
       {.type = "series", .progress = 950, .duration = 1000},
       true,
       true,
       false},
      {"the same with a last season",
       {.type = "series", .progress = 950, .duration = 1000, .season = 1},
       false,
       false,
       true},
      {"series with every known episode watched",
       {.type = "series", .watchedEpisodes = 8, .totalEpisodes = 8},
       true,
       true,
       false},
  };
  for (const Case& c : cases) {
    // The cases share the same assertions, so the name is what tells a failing row from the
    // others.
    SCOPED_TRACE(c.name);
    const WatchHistoryItem item = historyItemOf(c.spec);
    EXPECT_EQ(item.isCompleted(), c.completed);
    EXPECT_EQ(item.isWatchedOnCard(), c.onCard);
    EXPECT_EQ(item.shouldAppearInContinueWatching(), c.continueWatching);
  }
}

// The time left is duration minus progress, cut down to whole minutes: 7000 - 3340 = 3660 s gives
// "1h 1min left", 600 - 539 = 61 s gives "1min left", and 59 s gives "<1min left". A full hour
// drops the minutes.
TEST(WatchHistoryItemRules, TagsBarsAndTimeLeft) {
  struct Case {
    const char* name;
    HistorySpec spec;
    // Numbers are padded to two digits but not cut, so season 123 stays whole. A season missing
    // from the record comes from the channel, while the record's episode wins over the channel's:
    // episode 12 with the channel's S03E01 gives S03E12.
    std::optional<std::string> tag;
    // No value means no bar, which is not the same as an empty bar at 0.0. A film without a
    // duration has the empty bar; a series at 95 %, or one without a duration, has none.
    std::optional<double> bar;
    // Where no time is shown, the count of watched episodes takes its place, and with no such
    // count the label is empty.
    QString left;
  };
  const std::vector<Case> cases = {
      {"3660 s left", {.progress = 3340, .duration = 7000}, {}, 3340.0 / 7000, "1h 1min left"},
      {"3600 s left", {.progress = 400, .duration = 4000}, {}, 0.1, "1h left"},
      {"59 s left", {.progress = 941, .duration = 1000}, {}, 0.941, "<1min left"},
      {"61 s left", {.progress = 539, .duration = 600}, {}, 539.0 / 600, "1min left"},
      {"film without a duration", {.progress = 500}, {}, 0.0, ""},
      {"film barely started, episodes counted",
       {.progress = 5, .duration = 0, .watchedEpisodes = 2},
       {},
       0.0,
       "2 ep. watched"},
      {"series replaying S01E02 at 50 %",
       {.type = "series", .progress = 1500, .duration = 3000, .season = 1, .episode = 2},
       "S01E02",
       0.5,
       "25min left"},
      {"series at 95 %, three episodes watched",
       {.type = "series",
        .progress = 950,
        .duration = 1000,
        .season = 1,
        .episode = 4,
        .watchedEpisodes = 3},
       {},
       {},
       "3 ep. watched"},
      {"series at 95 %, none watched",
       {.type = "series", .progress = 950, .duration = 1000, .season = 1, .episode = 4},
       {},
       {},
       ""},
      {"three-digit season", {.type = "series", .season = 123, .episode = 4}, "S123E04", {}, ""},
      {"episode without a season", {.type = "series", .episode = 9}, "E09", {}, ""},
      {"the channel's own numbers",
       {.type = "series", .episode = 12, .ownSeason = 3, .ownEpisode = 1},
       "S03E12",
       {},
       ""},
  };
  // The expected labels are English, so the cases hold only while this shared instance gives
  // English texts.
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WatchHistoryItem item = historyItemOf(c.spec);
    EXPECT_EQ(item.continueWatchingEpisodeTag(), c.tag);
    // Has to stop the test on a mismatch, because the comparison below dereferences both values.
    ASSERT_EQ(item.continueWatchingProgress().has_value(), c.bar.has_value());
    if (c.bar) {
      EXPECT_NEAR(*item.continueWatchingProgress(), *c.bar, 1e-9);
    }
    EXPECT_EQ(item.remainingTimeLabel(l10n), c.left);
  }
}

// The row is complete apart from the progress passed in, so a throw can be put down to that value.
// It is taken as JSON so that a test can pass a fraction or null.
nlohmann::json historyRegularRow(nlohmann::json progress) {
  return {{"channel",
           {{"id", "a"},
            {"source_id", "s1"},
            {"name", "A"},
            {"type", "movie"},
            {"stream_url", ""},
            {"created_at", "2025-01-01T00:00:00Z"}}},
          {"progress_seconds", std::move(progress)},
          {"duration_seconds", 600},
          {"watched_at", "2026-01-01T00:00:00Z"}};
}

// A regular row must have a whole progress and a watch time, while its extra fields give way: a
// bad time or a null becomes unset and 2.7 becomes 2. A virtual row also cuts a fractional
// progress (12.5 to 12) and reads a null duration as 0.
TEST(WatchHistoryItemRows, RegularRowsAreStrictVirtualRowsLenient) {
  EXPECT_THROW(WatchHistoryItem::fromJson(historyRegularRow(12.5)), TypeError);
  EXPECT_THROW(WatchHistoryItem::fromJson(historyRegularRow(nullptr)), TypeError);
  nlohmann::json noTime = historyRegularRow(120);
  noTime.erase("watched_at");
  EXPECT_ANY_THROW(WatchHistoryItem::fromJson(noTime));

  nlohmann::json row = historyRegularRow(120);
  row["series_activity_at"] = "not a time";
  row["is_caught_up"] = nullptr;
  row["new_episode_count"] = 2.7;
  const WatchHistoryItem item = WatchHistoryItem::fromJson(row);
  EXPECT_EQ(item.progressSeconds, 120);
  EXPECT_FALSE(item.seriesActivityAt);
  // Asks whether the optional is empty, not whether it holds false. A null read as false would
  // mark a series as not caught up.
  EXPECT_FALSE(item.isCaughtUp);
  EXPECT_EQ(item.newEpisodeCount, 2);

  const nlohmann::json virtualRow = {
      {"tmdb_id", 603},           {"content_type", "movie"},
      {"progress_seconds", 12.5}, {"duration_seconds", nullptr},
      {"last_season", 2.9},       {"watched_at", "2026-01-01T00:00:00Z"}};
  // The row describes no channel of its own, so the caller hands one over.
  const WatchHistoryItem v =
      WatchHistoryItem::fromVirtualRow(virtualRow, historyItemOf({}).channel);
  EXPECT_EQ(v.progressSeconds, 12);
  EXPECT_EQ(v.durationSeconds, 0);
  EXPECT_EQ(v.lastSeason, 2);
  // Leniency covers fractions and nulls, not types: a number written as text still throws.
  EXPECT_THROW(WatchHistoryItem::fromVirtualRow(
                   {{"progress_seconds", "12"}, {"watched_at", "2026-01-01T00:00:00Z"}},
                   historyItemOf({}).channel),
               TypeError);
}

WatchHistoryItem titledHistoryItem(const char* id, const char* type, std::optional<int64_t> tmdb,
                                   int64_t progress, int64_t duration, const char* at) {
  WatchHistoryItem item = historyItemOf({.type = type, .progress = progress, .duration = duration});
  // The item's channel is const, so it is copied, changed and wrapped again. The id must be set on
  // both the channel and the item to keep them in step.
  Channel c = *item.channel;
  c.id = id;
  c.tmdbId = tmdb;
  item.channelId = id;
  item.channel = std::make_shared<const Channel>(c);
  item.watchedAt = DateTime::parse(at);
  return item;
}

std::vector<std::string> historyIds(const std::vector<WatchHistoryItem>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& i : items) out.push_back(i.channelId);
  return out;
}

TEST(WatchHistoryItemLists, NewestFirstAndOncePerTitle) {
  std::vector<WatchHistoryItem> items = {
      titledHistoryItem("old-done", "movie", 603, 6000, 6000, "2026-01-01T10:00:00Z"),
      titledHistoryItem("new-half", "movie", 603, 3000, 6000, "2026-01-03T10:00:00Z"),
      titledHistoryItem("live", "live", 603, 100, 0, "2026-01-02T10:00:00Z"),
      titledHistoryItem("no-tmdb", "movie", std::nullopt, 100, 6000, "2026-01-02T10:00:00Z"),
  };
  // A series activity later than the watch time moves the item up; an
  // earlier one does not.
  items[0].seriesActivityAt = DateTime::parse("2025-01-01T00:00:00Z");
  // "live" and "no-tmdb" have the same watch time and are expected in their input order.
  sortWatchHistoryByActivity(items);
  EXPECT_EQ(historyIds(items),
            (std::vector<std::string>{"new-half", "live", "no-tmdb", "old-done"}));
  // Expects the sorted list's first copy of a title, here the newest, to stay. The live item
  // shares id 603 with the films but is not merged with them, nor is the item without an id.
  const std::vector<WatchHistoryItem> kept = deduplicateWatchHistoryByTmdb(items);
  ASSERT_EQ(historyIds(kept), (std::vector<std::string>{"new-half", "live", "no-tmdb"}));
  // The dropped copy was finished (6000 of 6000 s) and leaves its mark on the one kept at 3000 of
  // 6000 s. That is why the title shows as watched and can still be continued.
  EXPECT_TRUE(kept[0].watchedByDuplicate);
  EXPECT_TRUE(kept[0].isWatchedOnCard());
  EXPECT_TRUE(kept[0].shouldAppearInContinueWatching());
  EXPECT_FALSE(kept[1].watchedByDuplicate);
}

TEST(WatchHistoryItemLists, KidsFilterOnlyForAPositiveAge) {
  WatchHistoryItem adult =
      titledHistoryItem("adult", "movie", 1, 100, 6000, "2026-01-01T10:00:00Z");
  Channel c = *adult.channel;
  c.tmdbCertificationAge = 16;
  adult.channel = std::make_shared<const Channel>(c);
  const std::vector<WatchHistoryItem> items = {adult};
  // No age and age 0 both switch the filter off; at age 7 the title rated 16 goes.
  EXPECT_EQ(applyHistoryKidsFilter(items, std::nullopt).size(), 1u);
  EXPECT_EQ(applyHistoryKidsFilter(items, 0).size(), 1u);
  EXPECT_TRUE(applyHistoryKidsFilter(items, 7).empty());
}

}  // namespace
}  // namespace ombrix
