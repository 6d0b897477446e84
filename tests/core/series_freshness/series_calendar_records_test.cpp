/*
 * Checks how calendar answers are read from JSON: single rows first, then the whole answer with
 * its sorting and counts. Two kinds of bad input are kept apart. A row lacking something
 * essential, or an item that is no object, is dropped quietly, while a field of the wrong type
 * makes the read fail with a TypeError. Air dates are tested under several time zones, because the
 * result is a local midnight.
 */
#include "core/series_freshness/series_calendar_records.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "base/errors/errors.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Starts from a complete, valid row and replaces only the given fields, so each case shows just
// what makes it differ. Passing null keeps the key but empties its value.
json calendarRow(const json& overrides = json::object()) {
  json row = {{"tmdb_id", 1396},         {"series_title", "Breaking"}, {"poster_url", "/p.jpg"},
              {"season_number", 2},      {"episode_number", 7},        {"episode_name", "Pilot"},
              {"air_date", "2026-03-02"}};
  row.update(overrides);
  return row;
}

TEST(SeriesCalendarEpisode, ReadsOrDropsRows) {
  struct Case {
    const char* what;
    json overrides;
    bool kept;
  };
  const Case cases[] = {
      {"a whole row", json::object(), true},
      {"season 0", {{"season_number", 0}}, false},
      {"season 1", {{"season_number", 1}}, true},
      {"episode 0", {{"episode_number", 0}}, false},
      {"no tmdb id", {{"tmdb_id", nullptr}}, false},
      {"tmdb id 0", {{"tmdb_id", 0}}, false},
      {"no date", {{"air_date", nullptr}}, false},
      {"an unreadable date", {{"air_date", "next week"}}, false},
      {"an empty date", {{"air_date", ""}}, false},
      {"a date-time", {{"air_date", "2026-03-02T18:00:00"}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeriesCalendarEpisode::tryFromJson(calendarRow(c.overrides)).has_value(), c.kept)
        << c.what;
  }
}

TEST(SeriesCalendarEpisode, ReadsFieldsAsTheyCome) {
  // Fractions are cut off, not rounded: 12.9 gives season 12. An empty episode name is kept as
  // empty text, a null poster stays absent and a null series title becomes "".
  const auto episode = SeriesCalendarEpisode::tryFromJson(calendarRow({{"tmdb_id", 1396.0},
                                                                       {"season_number", 12.9},
                                                                       {"episode_name", ""},
                                                                       {"poster_url", nullptr},
                                                                       {"series_title", nullptr}}));
  ASSERT_TRUE(episode);
  EXPECT_EQ(episode->tmdbId, 1396);
  EXPECT_EQ(episode->seasonNumber, 12);
  EXPECT_EQ(episode->episodeName, std::optional<std::string>(""));
  EXPECT_EQ(episode->posterUrl, std::nullopt);
  EXPECT_EQ(episode->seriesTitle, "");
  EXPECT_EQ(episode->key(), "1396:12:7");

  // A UTC date-time late in the day keeps its UTC date, at local midnight.
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/Los_Angeles"}) {
    // tzset makes the C library read the changed TZ; the loop covers zones far ahead of and far
    // behind UTC.
    setenv("TZ", zone, 1);
    tzset();
    const auto late = SeriesCalendarEpisode::tryFromJson(
        calendarRow({{"air_date", "2026-03-02T23:30:00Z"}, {"season_number", 1}}));
    ASSERT_TRUE(late) << zone;
    EXPECT_EQ(late->airDate, DateTime::local(2026, 3, 2)) << zone;
    // The offset is applied before the date is taken: 01:30 at +03:00 is 22:30 UTC on the day
    // before, hence 1 March in each zone.
    const auto offset = SeriesCalendarEpisode::tryFromJson(
        calendarRow({{"air_date", "2026-03-02T01:30:00+03:00"}}));
    ASSERT_TRUE(offset) << zone;
    EXPECT_EQ(offset->airDate, DateTime::local(2026, 3, 1)) << zone;
  }
  // Restores the default zone, since TZ is shared by the whole process and later tests build local
  // dates as well.
  unsetenv("TZ");
  tzset();
}

TEST(SeriesCalendar, SortsSkipsAndCounts) {
  const json body = {
      {"items", json::array({calendarRow({{"series_title", "alpha"}}), 7, "row",
                             calendarRow({{"series_title", "Zeta"}, {"episode_number", 9}}),
                             calendarRow({{"series_title", "Zeta"}, {"episode_number", 8}}),
                             calendarRow({{"air_date", "2026-03-01"}, {"series_title", "zz"}}),
                             calendarRow({{"season_number", 0}})})},
      {"followed_series_count", 4},
      {"refreshing_count", 2.7},
      {"failed_count", nullptr}};
  const SeriesCalendar calendar = SeriesCalendar::fromJson(body);
  std::vector<std::string> order;
  for (const auto& episode : calendar.items)
    order.push_back(episode.seriesTitle + " " + std::to_string(episode.episodeNumber));
  // Date comes first, so "zz" on 1 March leads. Titles then compare with case, which puts "Zeta"
  // before "alpha", and the episode number settles equal titles. The 7, the "row" and the season 0
  // entry are gone.
  EXPECT_EQ(order, (std::vector<std::string>{"zz 7", "Zeta 8", "Zeta 9", "alpha 7"}));
  EXPECT_EQ(calendar.followedSeriesCount, 4);
  EXPECT_EQ(calendar.refreshingCount, 2);
  EXPECT_EQ(calendar.failedCount, 0);

  // A missing list reads as an empty one, and the counts are still taken.
  const SeriesCalendar empty = SeriesCalendar::fromJson({{"refreshing_count", 1}});
  EXPECT_TRUE(empty.items.empty());
  EXPECT_EQ(empty.refreshingCount, 1);
}

TEST(SeriesCalendar, MistypedAnswersFailWhole) {
  // One mistyped field inside a single row is enough to fail the whole answer, unlike the stray
  // items skipped above.
  const json answers[] = {
      json::array(),
      "text",
      {{"items", json::object()}},
      {{"failed_count", "1"}},
      {{"items", json::array({calendarRow({{"tmdb_id", "1396"}})})}},
      {{"items", json::array({calendarRow({{"series_title", 5}})})}},
      {{"items", json::array({calendarRow({{"air_date", 20260302}})})}},
  };
  for (const json& answer : answers)
    EXPECT_THROW(SeriesCalendar::fromJson(answer), TypeError) << answer.dump();
}

}  // namespace
}  // namespace ombrix
