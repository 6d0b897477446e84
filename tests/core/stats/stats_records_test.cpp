// The statistics records read strictly from the backend's replies, and the
// texts, labels, grid and period rules of the statistics and recap views.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QRawFont>

#include "base/errors/errors.h"
#include "core/stats/achievement_badges.h"
#include "core/stats/stats_records.h"
#include "core/stats/stats_views.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {
namespace {

using nlohmann::json;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

year_month_day ymd(int y, unsigned m, unsigned d) { return {year(y), month(m), day(d)}; }

std::unique_ptr<AppLocalizations> l10n(const char* language, const char* country = "") {
  return lookupAppLocalizations(AppLocale{language, country});
}

TEST(StatsRecords, EmptyRepliesGiveZerosAndEmptyLists) {
  const ProfileStats stats = ProfileStats::fromJson(json::object());
  EXPECT_EQ(stats.totalWatchTimeSeconds, 0);
  EXPECT_EQ(stats.maxStreak, 0);
  EXPECT_TRUE(stats.favoriteGenres.empty());
  EXPECT_TRUE(stats.watchTimeByDay.empty());
  EXPECT_TRUE(stats.mostWatchedChannels.empty());
  EXPECT_TRUE(stats.topGenresByTime.empty());
  const RecapStats recap = RecapStats::fromJson(json::object());
  EXPECT_FALSE(recap.dominantGenre);
  EXPECT_EQ(recap.periodTotalSeconds, 0);
  EXPECT_TRUE(recap.topMovies.empty());
  EXPECT_TRUE(recap.topSeries.empty());
  EXPECT_TRUE(HeatmapData::fromJson(json::object()).days.empty());
  EXPECT_TRUE(AchievementStatus::fromJson(json::object()).achievements.empty());
}

TEST(StatsRecords, ReadsEveryHeldKeyInOrder) {
  const ProfileStats stats = ProfileStats::fromJson(json::parse(R"({
    "total_watch_time_seconds": 7260, "total_items_watched": 4, "movies_watched": 3,
    "series_watched": 1, "live_watched": 2, "episodes_watched": 9,
    "favorite_genres": [{"name": "Drama", "count": 3}],
    "watch_time_by_day": [{"date": "2026-01-05"}],
    "most_watched_channels": [{"channel_id": "603", "name": "A", "type": "movie"}],
    "current_streak": 2, "max_streak": null, "range": "30d",
    "top_genres_by_time": [{"name": "Drama"}]})"));
  EXPECT_EQ(stats.formattedWatchTime(), "2h 1m");
  EXPECT_EQ(stats.episodesWatched, 9);
  EXPECT_EQ(stats.maxStreak, 0) << "null takes the default";
  ASSERT_EQ(stats.favoriteGenres.size(), 1u);
  EXPECT_EQ(stats.favoriteGenres[0].count, 3);
  EXPECT_EQ(stats.watchTimeByDay[0].seconds, 0) << "seconds default to 0";
  EXPECT_FALSE(stats.mostWatchedChannels[0].posterUrl) << "no poster";
  EXPECT_EQ(stats.topGenresByTime[0].seconds, 0);
}

TEST(StatsRecords, AWrongTypeOrAMissingRequiredKeyFailsTheWholeReply) {
  const std::vector<std::string> replies = {
      R"({"max_streak": 3.0})",
      R"({"range": 30})",
      R"({"live_watched": "2"})",
      R"({"favorite_genres": [{"name": "Drama"}]})",
      R"({"favorite_genres": [{"count": 3}]})",
      R"({"most_watched_channels": [{"channel_id": "1", "type": "movie"}]})",
      R"({"most_watched_channels": [{"channel_id": 1, "name": "A", "type": "movie"}]})",
      R"({"watch_time_by_day": [{"seconds": 5}]})",
      R"({"watch_time_by_day": ["2026-01-05"]})",
      R"({"top_genres_by_time": {"name": "Drama"}})",
  };
  for (const std::string& reply : replies) {
    EXPECT_THROW(ProfileStats::fromJson(json::parse(reply)), TypeError) << reply;
  }
  EXPECT_THROW(ProfileStats::fromJson(json::array()), TypeError);
  EXPECT_THROW(RecapStats::fromJson(json::parse(R"({"top_genres": [{"seconds": 1}]})")), TypeError)
      << "type-tested only, still read";
  EXPECT_THROW(RecapStats::fromJson(json::parse(R"({"dominant_genre": "Drama"})")), TypeError);
  EXPECT_THROW(HeatmapData::fromJson(json::parse(R"({"days": [{"date": "x", "seconds": 1.5}]})")),
               TypeError);
  EXPECT_THROW(AchievementStatus::fromJson(json::parse(R"({"genre_count": 2.0})")), TypeError);
  EXPECT_THROW(AchievementStatus::fromJson(json::parse(R"({"achievements": [{"tier": 3}]})")),
               TypeError);
}

TEST(StatsRecords, AchievementsTolerateAListThatIsNoneAndProgressThatIsNoObject) {
  EXPECT_TRUE(
      AchievementStatus::fromJson(json::parse(R"({"achievements": "none"})")).achievements.empty());
  const AchievementStatus status = AchievementStatus::fromJson(json::parse(
      R"({"achievements": [1, "x", {"key": "a", "progress": 5},
                           {"key": "b", "progress": {"current": 3, "target": 7}}]})"));
  ASSERT_EQ(status.achievements.size(), 2u) << "only objects become badges";
  const AchievementItem& a = status.achievements[0];
  EXPECT_EQ(a.tier, "common");
  EXPECT_FALSE(a.unlocked);
  EXPECT_FALSE(a.progress);
  ASSERT_TRUE(status.achievements[1].progress);
  EXPECT_EQ(status.achievements[1].progress->unit, "none");
}

TEST(StatsTexts, DurationTexts) {
  struct Case {
    int64_t seconds;
    const char* watch;
    const char* genre;
    const char* card;
    const char* bar;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, "0m", "0s", "0m", "0s"},
           {45, "0m", "45s", "0m", "45s"},
           {59, "0m", "59s", "0m", "59s"},
           {3599, "59m", "59m", "59m", "59m"},
           {3600, "1h 0m", "1h 0m", "1h 0m", "1h"},
           {7200, "2h 0m", "2h 0m", "2h 0m", "2h"},
           {7260, "2h 1m", "2h 1m", "2h 1m", "2h 1m"},
           {7500, "2h 5m", "2h 5m", "2h 5m", "2h 5m"},
           {90061, "25h 1m", "25h 1m", "25h 1m", "25h 1m"},
       }) {
    EXPECT_EQ(formattedWatchTime(c.seconds), c.watch) << c.seconds;
    EXPECT_EQ((GenreWatchTime{"g", c.seconds}.formattedTime()), c.genre) << c.seconds;
    EXPECT_EQ(mostWatchedTime(c.seconds), c.card) << c.seconds;
    EXPECT_EQ(activityTime(c.seconds), c.bar) << c.seconds;
  }
}

TEST(StatsTexts, AWatchedTitleOpensItsDetailOnlyForAPositiveIdOfAFilmOrSeries) {
  struct Case {
    const char* id;
    const char* type;
    const char* route;
  };
  for (const Case& c : std::initializer_list<Case>{{"603", "movie", "/detail/movie/603"},
                                                   {"1399", "series", "/detail/series/1399"},
                                                   {"603", "live", "/channel/603"},
                                                   {"0", "movie", "/channel/0"},
                                                   {"-5", "movie", "/channel/-5"},
                                                   {"abc", "movie", "/channel/abc"},
                                                   {"12x", "series", "/channel/12x"}}) {
    EXPECT_EQ(watchedTitleRoute(WatchedChannel{c.id, "n", c.type, std::nullopt, 0}), c.route)
        << c.id << " " << c.type;
  }
}

std::vector<DayWatchTime> daysEnding(year_month_day last, int count, int64_t seconds = 60) {
  std::vector<DayWatchTime> out;
  for (int back = count - 1; back >= 0; --back) {
    const year_month_day d{std::chrono::sys_days(last) - std::chrono::days(back)};
    out.push_back({calendarDayText(d), seconds});
  }
  return out;
}

TEST(StatsTexts, SevenDayLabelsAreWeekdaysThenYesterdayAndToday) {
  const year_month_day today = ymd(2026, 3, 29);  // a Sunday, the night clocks go forward
  const std::vector<DayWatchTime> days = daysEnding(today, 7);
  struct Case {
    const char* language;
    std::vector<QString> labels;
  };
  const std::vector<Case> cases = {
      {"en", {"Mo", "Tu", "We", "Th", "Fr", "", ""}},
      {"fr", {"lu", "ma", "me", "je", "ve", "", ""}},
  };
  for (const Case& c : cases) {
    const auto catalogue = l10n(c.language);
    std::vector<QString> labels;
    labels.reserve(7);
    for (int i = 0; i < 7; ++i) {
      labels.push_back(activityBarLabel(days, i, StatsRange::d7, today, *catalogue));
    }
    EXPECT_EQ(labels[5], catalogue->yesterday());
    EXPECT_EQ(labels[6], catalogue->today());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(labels[i], c.labels[i]) << c.language << " " << i;
  }
  struct Cut {
    const char* language;
    QString monday;
  };
  for (const Cut& c : {Cut{"tr", QStringLiteral("Pz")}, Cut{"ar", QStringLiteral("ال")}}) {
    const auto catalogue = l10n(c.language);
    EXPECT_EQ(activityBarLabel(days, 0, StatsRange::d7, today, *catalogue), c.monday) << c.language;
  }
}

TEST(StatsTexts, LongerRangesLabelEveryFifthBarAndTooltipsNameTheDay) {
  const auto en = l10n("en");
  const std::vector<DayWatchTime> days = daysEnding(ymd(2026, 1, 30), 30);
  for (int i = 0; i < 30; ++i) {
    const QString label = activityBarLabel(days, i, StatsRange::d30, ymd(2026, 1, 30), *en);
    EXPECT_EQ(label.isEmpty(), i % 5 != 0) << i;
  }
  EXPECT_EQ(activityBarLabel(days, 4, StatsRange::d90, ymd(2026, 1, 30), *en), "");
  EXPECT_EQ(activityBarLabel(days, 5, StatsRange::d90, ymd(2026, 1, 30), *en), "6/1");
  EXPECT_EQ(activityFullDate(days, 4, *en), "Monday 5 Jan");
  const std::vector<DayWatchTime> broken = {{"5 Jan", 60}};
  EXPECT_EQ(activityBarLabel(broken, 0, StatsRange::d7, ymd(2026, 1, 30), *en), "");
  EXPECT_EQ(activityFullDate(broken, 0, *en), "5 Jan") << "the text as received";
}

TEST(StatsTexts, HeatmapOfTwelveWeeksEndingTodayHasThirteenColumns) {
  const year_month_day today = ymd(2026, 3, 31);  // across the change to summer time
  std::vector<DayWatchTime> days = daysEnding(today, 84, 0);
  days[83].seconds = 4000;  // today: the most
  days[80].seconds = 1000;  // a quarter of it
  days[81].seconds = 1500;
  days[82].seconds = 3000;
  days[0].seconds = 500;          // replaced by a later entry of the same date
  days.erase(days.begin() + 40);  // a missing day counts as none
  days.insert(days.begin() + 1, DayWatchTime{days[0].date, 0});
  const HeatmapLayout grid = heatmapLayout(days, today);
  ASSERT_EQ(grid.columns, 13);
  ASSERT_EQ(grid.cells.size(), 91u);
  for (int r = 0; r < 7; ++r) EXPECT_TRUE(grid.cells[12 * 7 + r].blank) << r;
  EXPECT_EQ(grid.cells[83].date, "2026-03-31") << "today is the last cell drawn";
  EXPECT_FALSE(grid.cells[83].blank);
  EXPECT_TRUE(grid.cells[84].blank);
  EXPECT_DOUBLE_EQ(grid.cells[83].opacity, 1.0);
  EXPECT_DOUBLE_EQ(grid.cells[82].opacity, 0.75);
  EXPECT_DOUBLE_EQ(grid.cells[81].opacity, 0.5);
  EXPECT_DOUBLE_EQ(grid.cells[0].opacity, 0.0);
  EXPECT_DOUBLE_EQ(grid.cells[80].opacity, 0.3);
  EXPECT_DOUBLE_EQ(grid.cells[40].opacity, 0.0);
  EXPECT_EQ(grid.cells[40].seconds, 0);
  std::set<std::string> dates;
  for (const HeatmapCell& c : grid.cells) dates.insert(c.date);
  EXPECT_EQ(dates.size(), 91u) << "one cell per calendar day";
  EXPECT_EQ(heatmapLayout({}, today).columns, 0);
  EXPECT_EQ(heatmapLayout({{"soon", 5}}, today).columns, 0);
  EXPECT_DOUBLE_EQ(heatCellOpacity(2, 0), 0.3);
  EXPECT_DOUBLE_EQ(heatCellOpacity(0, 10), 0.0);
  EXPECT_DOUBLE_EQ(heatCellOpacity(6, 10), 0.75);
  EXPECT_DOUBLE_EQ(heatCellOpacity(3, 10), 0.5);
}

TEST(RecapPeriodRules, StepsAcrossYearsAndLabelsInTheInterfaceLanguage) {
  const year_month_day january = ymd(2026, 1, 14);
  struct Case {
    RecapPeriod period;
    const char* text;
    const char* label;
  };
  using Mode = RecapPeriod::Mode;
  const auto en = l10n("en");
  for (const Case& c : std::initializer_list<Case>{{{Mode::month, 0}, "2026-01", "January 2026"},
                                                   {{Mode::month, -1}, "2025-12", "December 2025"},
                                                   {{Mode::month, -13}, "2024-12", "December 2024"},
                                                   {{Mode::month, -12}, "2025-01", "January 2025"},
                                                   {{Mode::year, 0}, "2026", "2026"},
                                                   {{Mode::year, -1}, "2025", "2025"}}) {
    EXPECT_EQ(c.period.text(january), c.text);
    EXPECT_EQ(c.period.label(january, *en), c.label) << c.text;
  }
  EXPECT_EQ((RecapPeriod{Mode::month, -1}.label(january, *l10n("fr"))), "décembre 2025");
}

RecapStats recapOf(int64_t total, int64_t period, int64_t previous = 0) {
  RecapStats recap;
  recap.totalWatchTimeSeconds = total;
  recap.periodTotalSeconds = period;
  recap.previousPeriodTimeSeconds = previous;
  return recap;
}

TEST(RecapTexts, DailyAverageAndChange) {
  const auto en = l10n("en");
  constexpr int64_t kDay = 86400;
  EXPECT_EQ(recapDailyAverage(recapOf(3600, 0), *en), "0m / day");
  EXPECT_EQ(recapDailyAverage(recapOf(int64_t{31} * 3600, 31 * kDay), *en), "1.0h / day");
  EXPECT_EQ(recapDailyAverage(recapOf(int64_t{45} * 60 * 30, 30 * kDay), *en), "45m / day");
  EXPECT_EQ(recapDailyAverage(recapOf(int64_t{3582} * 10, 10 * kDay), *en), "60m / day");
  EXPECT_EQ(recapDailyAverage(recapOf(int64_t{3} * 5400, 3 * kDay), *en), "1.5h / day");
  EXPECT_FALSE(recapChange(recapOf(100, kDay, 0)));
  const auto same = recapChange(recapOf(100, kDay, 100));
  ASSERT_TRUE(same);
  EXPECT_EQ(same->text, "+0%");
  EXPECT_TRUE(same->rising);
  EXPECT_EQ(recapChange(recapOf(125, kDay, 100))->text, "+25%");
  const auto down = recapChange(recapOf(60, kDay, 100));
  EXPECT_EQ(down->text, "-40%");
  EXPECT_FALSE(down->rising);
}

TEST(RecapTexts, TopWatchedRanksFilmsAndSeriesByTimeKeepingFilmsFirstOnTies) {
  RecapStats recap;
  auto item = [](const char* id, int64_t seconds) {
    return WatchedChannel{id, id, "movie", std::nullopt, seconds};
  };
  recap.topMovies = {item("m1", 50), item("m2", 300), item("m3", 10)};
  recap.topSeries = {item("s1", 300), item("s2", 40), item("s3", 200), item("s4", 5)};
  std::vector<std::string> ids;
  for (const WatchedChannel& w : recapTopWatched(recap)) ids.push_back(w.channelId);
  EXPECT_EQ(ids, (std::vector<std::string>{"m2", "s1", "s3", "m1", "s2"}));
}

TEST(AchievementBadges, KnownKeysTakeTheCatalogueOthersTheBackendsTexts) {
  const auto en = l10n("en");
  const AchievementStatus status = AchievementStatus::fromJson(json::parse(R"({"achievements": [
      {"key": "first_steps", "name": "Backend name", "tier": "legendary", "unlocked": true},
      {"key": "on_fire", "tier": "Epic", "progress": {"current": 3, "target": 7, "unit": "days"}},
      {"key": "festival", "name": "Festival", "description": "Seen them all", "tier": "rare",
       "progress": {"current": 12, "target": 10, "unit": "hours"}},
      {"key": "x", "tier": "epic", "progress": {"current": 3, "target": 0, "unit": "weeks"}}]})"));
  const std::vector<AchievementBadge> badges = buildAchievementBadges(*en, status.achievements);
  ASSERT_EQ(badges.size(), 4u);
  EXPECT_EQ(badges[0].title, en->achFirstSteps());
  EXPECT_EQ(badges[0].description, en->achFirstStepsDesc());
  EXPECT_EQ(badges[0].tier, AchievementTier::legendary);
  EXPECT_EQ(badges[1].tier, AchievementTier::common) << "tiers compare exactly";
  EXPECT_EQ(achievementTierLabel(badges[1].tier, *en), "Common");
  EXPECT_STREQ(achievementTierColor(badges[1].tier), "#8E8E93");
  EXPECT_NEAR(badges[1].progress->fraction(), 3.0 / 7.0, 1e-9);
  EXPECT_EQ(badges[1].progress->format(*en), "3d / 7d");
  EXPECT_EQ(badges[2].title, "Festival");
  EXPECT_EQ(badges[2].description, "Seen them all");
  EXPECT_EQ(badges[2].icon, achievementIconForKey("anything else"));
  EXPECT_DOUBLE_EQ(badges[2].progress->fraction(), 1.0);
  EXPECT_EQ(badges[2].progress->format(*en), "12h / 10h");
  EXPECT_DOUBLE_EQ(badges[3].progress->fraction(), 0.0);
  EXPECT_EQ(badges[3].progress->format(*en), "3 / 0");
  EXPECT_EQ(buildAchievementBadges(*l10n("fr"), status.achievements)[0].title,
            l10n("fr")->achFirstSteps());
}

// The glyphs the statistics views name are the intended icons of the
// bundled font: its code points lead to glyphs of these names.
TEST(AchievementBadges, GlyphNamesAreTheIntendedIconsOfTheBundledFont) {
  const QRawFont font(QStringLiteral(OMBRIX_SOURCE_DIR "/assets/fonts/Lucide.ttf"), 24);
  ASSERT_TRUE(font.isValid());
  const QByteArray post = font.fontTable("post");
  ASSERT_GE(post.size(), 34);
  auto u16 = [&](int at) {
    return static_cast<int>(static_cast<uint8_t>(post[at]) << 8 |
                            static_cast<uint8_t>(post[at + 1]));
  };
  ASSERT_EQ(u16(0), 2) << "post table format 2";
  const int glyphs = u16(32);
  std::vector<QByteArray> names;
  for (int at = 34 + 2 * glyphs; at < post.size();) {
    const int length = static_cast<uint8_t>(post[at]);
    names.push_back(post.mid(at + 1, length));
    at += 1 + length;
  }
  auto nameOf = [&](char32_t codePoint) -> QByteArray {
    const QList<quint32> index = font.glyphIndexesForString(lucide::glyph(codePoint));
    if (index.size() != 1) return {};
    const int nameIndex = u16(34 + 2 * static_cast<int>(index[0]));
    if (nameIndex < 258 || nameIndex - 258 >= static_cast<int>(names.size())) return {};
    return names[static_cast<size_t>(nameIndex - 258)];
  };
  const std::vector<std::pair<char32_t, const char*>> expected = {
      {lucide::eye, "eye"},
      {lucide::tvMinimal, "tv-2"},
      {lucide::flame, "flame"},
      {lucide::trophy, "trophy"},
      {lucide::clapperboard, "clapperboard"},
      {lucide::link, "link"},
      {lucide::film, "film"},
      {lucide::hourglass, "hourglass"},
      {lucide::footprints, "footprints"},
      {lucide::zap, "zap"},
      {lucide::compass, "compass"},
      {lucide::partyPopper, "party-popper"},
      {lucide::flaskConical, "flask-conical"},
      {lucide::moonStar, "moon-star"},
      {lucide::medal, "medal"},
      {lucide::checkCheck, "check-check"},
      {lucide::mouse, "mouse"},
      {lucide::lockKeyhole, "lock-keyhole"},
      {lucide::play, "play"},
      {lucide::trendingUp, "trending-up"},
      {lucide::trendingDown, "trending-down"},
      {lucide::share2, "share-2"},
      {lucide::tag, "tag"},
  };
  for (const auto& [codePoint, name] : expected) {
    EXPECT_EQ(nameOf(codePoint), QByteArray(name)) << std::hex << static_cast<uint32_t>(codePoint);
  }
  EXPECT_EQ(achievementIconForKey("streak_master"), lucide::zap);
  EXPECT_EQ(achievementIconForKey("first_steps"), lucide::play);
  EXPECT_EQ(lockedBadgeIcon(), lucide::lockKeyhole);
}

}  // namespace
}  // namespace ombrix
