// A profile's statistics, as the backend computes them (fixture answers):
//   GET /profiles/{p}/stats ("lang", "range" 7d, 30d, 90d or all)
//   GET /profiles/{p}/stats/heatmap ("weeks", 1 to 52, 12 by default)
//   GET /profiles/{p}/stats/recap ("lang", "period" 2026-03 or 2026)
//   GET /profiles/{p}/stats/achievements
// The fixture depends only on the range, the period and today's date, so
// tests and screenshots see the same figures. setStatsReply replaces an
// answer (any JSON, or an error status) for one range or period or for all.

#include <algorithm>
#include <ctime>
#include <string>

#include <httplib.h>

#include "backend/routes_stats.h"

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_database.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

// The primary key allows one answer per resource and variant, which is what lets setStatsReply
// overwrite a row with INSERT OR REPLACE. IF NOT EXISTS makes a second call harmless, so the
// routes and a test may each run this first.
void createStatsSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS stats_replies ("
      "  resource TEXT NOT NULL,"
      "  variant TEXT NOT NULL,"
      "  status INTEGER NOT NULL,"
      "  body TEXT NOT NULL,"
      "  PRIMARY KEY (resource, variant));");
}

// A profile of another user and an unknown id both find no row, so the caller answers the same 404
// for either.
bool statsProfileOwned(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

// The stored answer for (resource, variant), else for (resource, "").
std::optional<Reply> storedStatsReply(Database& db, const std::string& resource,
                                      const std::string& variant) {
  // The exact variant goes first so that an answer for "7d" wins over one stored for every range.
  for (const std::string& v : {variant, std::string()}) {
    const auto rows = db.query(
        "SELECT status, body FROM stats_replies WHERE resource = ? AND variant = ?", {resource, v});
    if (!rows.empty()) {
      return Reply::json(json::parse(rows[0][1].text), static_cast<int>(rows[0][0].integer));
    }
    // With an empty variant the second pass would only repeat the same query.
    if (variant.empty()) break;
  }
  return std::nullopt;
}

// Poster links are built on the host the client itself used, so they resolve from wherever it
// reached the backend.
std::string statsOrigin(const Call& call) {
  return "http://" + call.request.get_header_value("Host");
}

// "2026-03-07" of the day `back` days before today (UTC).
std::string statsDayBefore(int back) {
  // Whole days of 86400 seconds are enough because the date is then read in UTC, which has no
  // clock changes.
  const std::time_t t = std::time(nullptr) - static_cast<std::time_t>(back) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// Days in the range, with 0 standing for "all", which has no fixed length. Other text counts as
// 30, though the route turns unknown ranges away before this is called.
int statsRangeDays(const std::string& range) {
  if (range == "7d") return 7;
  if (range == "90d") return 90;
  if (range == "all") return 0;
  return 30;
}

// Watch time of the day `back` days ago: a weekly rhythm with rest days.
int64_t statsDaySeconds(int back) {
  // Indexed by days back from today, not by weekday, so the pattern moves along with the date.
  // `back` must not be negative, or the remainder would index before the array.
  static constexpr int64_t kWeek[] = {5400, 0, 2700, 7200, 1800, 10800, 3600};
  // The second term varies the weeks: 1 day back gives 0 + 300, 8 days back gives 0 + 900, and 15
  // days back gives 0 + 0.
  return kWeek[back % 7] + (back % 5) * int64_t{300};
}

json statsWatchedTitle(const std::string& host, const char* id, const char* name, const char* type,
                       int64_t seconds, bool poster = true) {
  json item = {{"channel_id", id}, {"name", name}, {"type", type}, {"total_time_seconds", seconds}};
  // Without a poster the key is left out altogether rather than sent empty; the live channel in
  // statsAnswer is such an item.
  if (poster) item["poster_url"] = host + standinArtworkPath(ArtworkKind::poster, id);
  return item;
}

json statsAnswer(const std::string& host, const std::string& range) {
  const int days = statsRangeDays(range);
  // Figures grow with the whole weeks in the range: 7d gives 1, 30d gives 4 and 90d gives 12.
  // "all" also uses 12, so it shares its scaled figures with 90d.
  const int64_t scale = days == 0 ? 12 : std::max(1, days / 7);
  json byDay = json::array();
  // Oldest day first, ending today. For "all" the loop doesn't run and the list stays an empty
  // array.
  for (int back = days - 1; back >= 0 && days > 0; --back) {
    byDay.push_back({{"date", statsDayBefore(back)}, {"seconds", statsDaySeconds(back)}});
  }
  // Totals come from the scale and are not summed from the days above: 30d reports 31200 * 4 +
  // 1260 = 126060 seconds. The last watched title keeps its 45 seconds in every range, so a time
  // below one minute is always among the items.
  return {
      {"total_watch_time_seconds", 31'200 * scale + 1'260},
      {"total_items_watched", 6 * scale},
      {"movies_watched", 4 * scale},
      {"series_watched", 2 * scale},
      {"live_watched", scale},
      {"episodes_watched", 9 * scale},
      {"favorite_genres", json::array({{{"name", "Drama"}, {"count", 4 * scale}},
                                       {{"name", "Comedy"}, {"count", 2 * scale}},
                                       {{"name", "Documentary"}, {"count", scale}}})},
      {"watch_time_by_day", byDay},
      {"most_watched_channels",
       json::array(
           {statsWatchedTitle(host, "603", "The Long Night", "movie", 7'260 * scale),
            statsWatchedTitle(host, "1399", "Harbour Lights", "series", 5'400 * scale),
            statsWatchedTitle(host, "27205", "Northern Line", "movie", 3'000 * scale),
            statsWatchedTitle(host, "live-42", "City News 24", "live", 1'800 * scale, false),
            statsWatchedTitle(host, "66732", "Second Summer", "series", 45)})},
      {"live_channels_launched", 3 * scale},
      {"current_streak", days == 7 ? 2 : 3},
      {"max_streak", 5 + scale},
      {"top_genres_by_time", json::array({{{"name", "Drama"}, {"seconds", 12'000 * scale}},
                                          {{"name", "Comedy"}, {"seconds", 7'200 * scale}},
                                          {{"name", "Thriller"}, {"seconds", 5'400 * scale}},
                                          {{"name", "Documentary"}, {"seconds", 3'600 * scale}},
                                          {{"name", "Animation"}, {"seconds", 1'800 * scale}}})},
      {"range", range},
  };
}

// Gives weeks * 7 days, oldest first and ending today, so the default 12 weeks make 84 entries.
// Days without watch time are listed with 0 seconds, not skipped.
json heatmapAnswer(int weeks) {
  json days = json::array();
  for (int back = weeks * 7 - 1; back >= 0; --back) {
    // Days 4, 13, 22 and so on back are forced to 0 to leave clear gaps. Day 4 would otherwise
    // show 1800 + 1200 = 3000 seconds, as it does in statsAnswer.
    days.push_back(
        {{"date", statsDayBefore(back)}, {"seconds", back % 9 == 4 ? 0 : statsDaySeconds(back)}});
  }
  return {{"days", days}};
}

json recapAnswer(const std::string& host, const std::string& period) {
  // The length alone tells a year ("2026") from a month ("2026-03"); the route has already refused
  // other lengths.
  const bool year = period.size() == 4;
  const int64_t scale = year ? 12 : 1;
  // A year is twelve times the month for the scaled figures, such as 54000 against 648000 seconds
  // watched. The live count, longest session and longest streak stay the same for both. The
  // period's length is taken as 365 or 31 days.
  return {
      {"dominant_genre", {{"name", "Drama"}, {"seconds", 18'000 * scale}}},
      {"period", period},
      {"total_watch_time_seconds", 54'000 * scale},
      {"total_items_watched", 9 * scale},
      {"movies_watched", 5 * scale},
      {"series_watched", 3 * scale},
      {"live_watched", 1},
      {"episodes_watched", 14 * scale},
      {"top_movies",
       json::array({statsWatchedTitle(host, "603", "The Long Night", "movie", 9'000 * scale),
                    statsWatchedTitle(host, "27205", "Northern Line", "movie", 5'400 * scale),
                    statsWatchedTitle(host, "550", "Quiet Rooms", "movie", 3'000 * scale)})},
      {"top_series",
       json::array({statsWatchedTitle(host, "1399", "Harbour Lights", "series", 12'600 * scale),
                    statsWatchedTitle(host, "66732", "Second Summer", "series", 5'400 * scale),
                    statsWatchedTitle(host, "1402", "Falling Stars", "series", 1'200 * scale)})},
      {"top_genres", json::array({{{"name", "Drama"}, {"seconds", 18'000 * scale}}})},
      {"longest_session_seconds", 10'800},
      {"max_streak_days", 6},
      {"watch_days_count", 17 * scale},
      {"period_total_seconds", (year ? 365 : 31) * 86'400},
      {"previous_period_time_seconds", 43'200 * scale},
  };
}

json achievementsAnswer() {
  // The key doubles as the name, and emoji and description are empty strings. Badges without a
  // measurable goal pass no progress.
  auto badge = [](const char* key, const char* tier, bool unlocked, json progress = nullptr) {
    json item = {{"key", key},      {"name", key},  {"emoji", ""},         {"description", ""},
                 {"secret", false}, {"tier", tier}, {"unlocked", unlocked}};
    // The null default means no progress, and the key is then absent instead of null.
    if (!progress.is_null()) item["progress"] = std::move(progress);
    return item;
  };
  // The badge progress repeats the figures at the top, so change them together: 360000 seconds are
  // the 100 hours of two badges, and 34 movies, 3 days in a row and 120 days of account age return
  // in others. The last badge is written out by hand and has a real name and description but no
  // emoji, secret or progress keys, so clients also meet an entry with those absent.
  return {
      {"total_watch_time_seconds", 360'000},
      {"movies_watched", 34},
      {"series_watched", 12},
      {"live_watched", 8},
      {"genre_count", 9},
      {"consecutive_days", 3},
      {"max_weekly_seconds", 40'000},
      {"account_age_days", 120},
      {"has_night_watch", true},
      {"has_rewatched_movie", false},
      {"has_completed_series", true},
      {"achievements",
       json::array(
           {badge("first_steps", "common", true),
            badge("movie_buff", "rare", false, {{"current", 34}, {"target", 50}, {"unit", "none"}}),
            badge("on_fire", "rare", false, {{"current", 3}, {"target", 7}, {"unit", "days"}}),
            badge("binge_watcher", "epic", true,
                  {{"current", 100}, {"target", 100}, {"unit", "hours"}}),
            badge("time_lord", "legendary", false,
                  {{"current", 100}, {"target", 500}, {"unit", "hours"}}),
            badge("night_owl", "rare", true),
            badge("perfectionist", "epic", true),
            badge("streak_master", "epic", false,
                  {{"current", 3}, {"target", 30}, {"unit", "days"}}),
            badge("veteran", "legendary", false,
                  {{"current", 120}, {"target", 180}, {"unit", "days"}}),
            {{"key", "festival_goer"},
             {"name", "Festival Goer"},
             {"description", "You watched a film from each festival of the season."},
             {"tier", "rare"},
             {"unlocked", true}}})},
  };
}

// Text that isn't one or two digits falls back to 12, while a number out of range is clamped: ""
// and "100" give 12, "0" gives 1 and "99" gives 52. Checking first also keeps std::stoi from
// throwing.
int statsWeeksOf(const std::string& text) {
  if (text.empty() || text.size() > 2 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return 12;
  }
  return std::clamp(std::stoi(text), 1, 52);
}

}  // namespace

void registerStatsRoutes(StandinBackend& backend) {
  // The handler keeps this pointer, so the backend must stay at its address for as long as the
  // route can be called.
  StandinBackend* b = &backend;
  createStatsSchema(backend.db());
  backend.route("GET", "/profiles/([^/]+)/stats(/heatmap|/recap|/achievements)?", Auth::required,
                [b](Call& call) {
                  if (!statsProfileOwned(b->db(), *call.userId, call.param(1))) {
                    return Reply::error(404, "profile not found");
                  }
                  const std::string suffix = call.param(2);
                  // The second group holds the slash too: "/recap" becomes "recap", and an empty
                  // group is the plain stats resource.
                  const std::string resource = suffix.empty() ? "stats" : suffix.substr(1);
                  // Stays empty for achievements, so those are replaced only by an answer stored
                  // under "".
                  std::string variant;
                  if (resource == "stats") variant = call.request.get_param_value("range");
                  if (resource == "recap") variant = call.request.get_param_value("period");
                  if (resource == "heatmap") variant = call.request.get_param_value("weeks");
                  // Looked up before any validation and with the raw parameter. A stored answer
                  // can thus serve a range that would otherwise get 400, and a request without a
                  // range matches only the "" row, not one stored for "30d".
                  if (std::optional<Reply> stored = storedStatsReply(b->db(), resource, variant)) {
                    return *stored;
                  }
                  if (resource == "heatmap")
                    return Reply::json(heatmapAnswer(statsWeeksOf(variant)));
                  if (resource == "achievements") return Reply::json(achievementsAnswer());
                  if (resource == "recap") {
                    // An empty period fails both tests and gets 400, as there is no default here.
                    const bool month = variant.size() == 7 && variant[4] == '-';
                    if (!month && variant.size() != 4) return Reply::error(400, "invalid period");
                    return Reply::json(recapAnswer(statsOrigin(call), variant));
                  }
                  // The default is filled in before the check, so the answer's "range" field names
                  // "30d" even when the client sent none.
                  if (variant.empty()) variant = "30d";
                  if (variant != "7d" && variant != "30d" && variant != "90d" && variant != "all") {
                    return Reply::error(400, "invalid range");
                  }
                  return Reply::json(statsAnswer(statsOrigin(call), variant));
                });
}

void setStatsReply(Database& db, const std::string& resource, const std::string& variant,
                   const std::optional<nlohmann::json>& body, int status) {
  // Lets a test store an answer before the routes are registered.
  createStatsSchema(db);
  // Only a missing body deletes; a JSON null is a body and is stored as such. The delete takes the
  // exact variant, so clearing "" leaves an answer for "7d" in place.
  if (!body) {
    db.run("DELETE FROM stats_replies WHERE resource = ? AND variant = ?", {resource, variant});
    return;
  }
  db.run(
      "INSERT OR REPLACE INTO stats_replies (resource, variant, status, body) VALUES (?, ?, ?, ?)",
      {resource, variant, status, body->dump()});
}

}  // namespace ombrix::standin
