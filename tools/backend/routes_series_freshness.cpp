// The followed series of a profile and what the devices observed of them:
// GET /profiles/*/series-freshness, POST .../reconcile, PUT and DELETE
// .../<tmdb>/ignored, GET .../<tmdb>/preference and the release calendar
// GET /profiles/*/series-calendar over the episodes tests announce. The
// episode keys are kept per origin; a key that none of a series' origins
// knew counts as a new episode once the series has been observed before.
// Faults through `Fault`.
#include <set>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

// How far ahead each applied observation moves next_check_at: 6 hours, added as 21600 seconds.
constexpr std::chrono::hours kCheckEvery{6};

// Accepts "season:episode" with exactly one colon, digits only on both sides and both numbers
// above zero. "1:5" passes; "1:", ":5", "1:2:3", "-1:2" and "0:5" do not.
bool validKey(const std::string& key) {
  const size_t colon = key.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == key.size()) return false;
  if (key.find(':', colon + 1) != std::string::npos) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (i != colon && (key[i] < '0' || key[i] > '9')) return false;
  // Reached only when both sides are non-empty runs of digits. std::stoll throws on text without a
  // number and tolerates signs and leading blanks, so the checks above have to come first.
  return std::stoll(key.substr(0, colon)) > 0 && std::stoll(key.substr(colon + 1)) > 0;
}

// Strings come back bare, because dump() would wrap them in quotes. Null becomes an empty text,
// which applyObservation reads as a missing field, and a numeric id such as 7 becomes "7".
std::string textOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

// Builds the JSON of one followed series. The row is read by position and must hold tmdb_id,
// title, next_check_at, new_episode_count and availability_version in that order, as
// followedRecords selects them.
json recordOf(Database& db, const std::string& profileId, const SqlRow& row) {
  const int64_t tmdbId = row[0].integer;
  json origins = json::array();
  // The sort order puts all keys of one origin next to each other, which the grouping below relies
  // on; in another order the same origin would appear several times.
  const auto keys = db.query(
      "SELECT kind, origin_id, series_ref, episode_key FROM series_freshness_keys "
      "WHERE profile_id = ? AND tmdb_id = ? ORDER BY kind, origin_id, series_ref, episode_key",
      {profileId, tmdbId});
  for (const SqlRow& key : keys) {
    // A new group starts whenever kind, id or series_ref differs from the last group. Rows (a, 1,
    // x, 1:1), (a, 1, x, 1:2) and (a, 2, x, 1:1) give two origins with two keys and one key. The
    // empty test comes first because back() needs an element.
    if (origins.empty() || origins.back()["kind"] != key[0].text ||
        origins.back()["id"] != key[1].text || origins.back()["series_ref"] != key[2].text) {
      origins.push_back({{"kind", key[0].text},
                         {"id", key[1].text},
                         {"series_ref", key[2].text},
                         {"episode_keys", json::array()}});
    }
    origins.back()["episode_keys"].push_back(key[3].text);
  }
  // Sent as it is and also as is_caught_up, which is true only at zero.
  const int64_t count = row[3].integer;
  return {
      {"tmdb_id", tmdbId},
      {"title", row[1].text},
      {"series_status", "returning"},
      {"new_episode_count", count},
      {"availability_version", row[4].integer},
      {"is_caught_up", count == 0},
      {"next_check_at", row[2].kind == SqlValue::Kind::null ? json(nullptr) : json(row[2].text)},
      {"origins", origins}};
}

// Lists the series of a profile that are not ignored, by position and then by tmdb_id where
// positions are equal. Each row costs one more query in recordOf for its keys.
json followedRecords(Database& db, const std::string& profileId) {
  json items = json::array();
  const auto rows = db.query(
      "SELECT tmdb_id, title, next_check_at, new_episode_count, availability_version "
      "FROM series_freshness WHERE profile_id = ? AND ignored = 0 ORDER BY position, tmdb_id",
      {profileId});
  for (const SqlRow& row : rows) items.push_back(recordOf(db, profileId, row));
  return items;
}

// Makes sure the series has a row, so that a following UPDATE has something to change. A new row
// goes to the end of the profile's list: after positions 1 and 2 it gets 3. MAX over no rows is
// NULL, so COALESCE gives the first series position 1. An existing row is left as it is.
void ensureRow(Database& db, const std::string& profileId, int64_t tmdbId) {
  db.run(
      "INSERT INTO series_freshness (profile_id, tmdb_id, title, position) VALUES (?, ?, '', "
      "(SELECT COALESCE(MAX(position), 0) + 1 FROM series_freshness WHERE profile_id = ?)) "
      "ON CONFLICT(profile_id, tmdb_id) DO NOTHING",
      {profileId, tmdbId, profileId});
}

// Applies one observation; an error text for a malformed one.
std::optional<std::string> applyObservation(Database& db, const std::string& profileId,
                                            const json& observation) {
  // The order of the tests matters: operator[] on a const json needs the key to exist, so each
  // contains() stands before the access to that member.
  if (!observation.is_object() || !observation.contains("tmdb_id") ||
      !observation["tmdb_id"].is_number_integer() || !observation.contains("origin") ||
      !observation["origin"].is_object() || !observation.contains("episode_keys") ||
      !observation["episode_keys"].is_array()) {
    return "every observation needs tmdb_id, origin and episode_keys";
  }
  const int64_t tmdbId = observation["tmdb_id"].get<int64_t>();
  const json& origin = observation["origin"];
  // A missing member falls back to null and so to an empty text. Only series_ref may be left out;
  // an empty kind or id is refused below.
  const std::string kind = textOf(origin.value("kind", json()));
  const std::string originId = textOf(origin.value("id", json()));
  const std::string seriesRef = textOf(origin.value("series_ref", json()));
  if (kind.empty() || originId.empty()) return "origin needs kind and id";
  // The ignored flag plays no part here: an ignored series still has its row, so its keys and
  // counters keep up with the observations.
  if (db.query("SELECT 1 FROM series_freshness WHERE profile_id = ? AND tmdb_id = ?",
               {profileId, tmdbId})
          .empty()) {
    return std::nullopt;  // not followed: nothing to keep
  }
  // The keys of all origins together, read before this observation adds its own. An episode that
  // one origin already had is therefore not new when a second origin brings it.
  std::set<std::string> known;
  for (const SqlRow& row : db.query("SELECT episode_key FROM series_freshness_keys "
                                    "WHERE profile_id = ? AND tmdb_id = ?",
                                    {profileId, tmdbId}))
    known.insert(row[0].text);
  int64_t fresh = 0;
  for (const json& key : observation["episode_keys"]) {
    // A malformed key is skipped without an error, and the rest of the observation still counts.
    if (!key.is_string() || !validKey(key.get<std::string>())) continue;
    const std::string text = key.get<std::string>();
    // With 1:1 and 1:2 known, an observation of 1:2 and 1:3 adds one. With nothing known, the
    // first observation only sets the baseline and adds none, however many keys it has.
    if (!known.empty() && !known.contains(text)) ++fresh;
    // The origin is part of the primary key, so the same episode is stored once per origin and a
    // repeated observation adds no row.
    db.run(
        "INSERT OR IGNORE INTO series_freshness_keys "
        "(profile_id, tmdb_id, kind, origin_id, series_ref, episode_key) VALUES (?, ?, ?, ?, ?, ?)",
        {profileId, tmdbId, kind, originId, seriesRef, text});
  }
  // Runs even when nothing was new: the version rises by one and the next check moves with every
  // observation of a followed series, while new_episode_count grows by the new keys only.
  db.run(
      "UPDATE series_freshness SET new_episode_count = new_episode_count + ?, "
      "availability_version = availability_version + 1, next_check_at = ? "
      "WHERE profile_id = ? AND tmdb_id = ?",
      {fresh, isoAtUnixSeconds(unixNowSeconds() + std::chrono::seconds(kCheckEvery).count()),
       profileId, tmdbId});
  return std::nullopt;
}

}  // namespace

// Can be called again and again, since each table is created only when it is absent. The test
// helpers below call it first, so they also work on a database whose routes are not registered
// yet. Calendar episodes belong to a series and not to a profile; the link to a profile is made
// through series_freshness when the calendar is read.
void createSeriesFreshnessSchema(Database& db) {
  db.exec(R"(
    CREATE TABLE IF NOT EXISTS series_freshness (
      profile_id TEXT NOT NULL,
      tmdb_id INTEGER NOT NULL,
      title TEXT NOT NULL DEFAULT '',
      next_check_at TEXT,
      new_episode_count INTEGER NOT NULL DEFAULT 0,
      availability_version INTEGER NOT NULL DEFAULT 0,
      ignored INTEGER NOT NULL DEFAULT 0,
      position INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (profile_id, tmdb_id)
    );
    CREATE TABLE IF NOT EXISTS series_freshness_keys (
      profile_id TEXT NOT NULL,
      tmdb_id INTEGER NOT NULL,
      kind TEXT NOT NULL,
      origin_id TEXT NOT NULL,
      series_ref TEXT NOT NULL,
      episode_key TEXT NOT NULL,
      PRIMARY KEY (profile_id, tmdb_id, kind, origin_id, series_ref, episode_key)
    );
    CREATE TABLE IF NOT EXISTS series_calendar_episodes (
      tmdb_id INTEGER NOT NULL,
      season_number INTEGER NOT NULL,
      episode_number INTEGER NOT NULL,
      air_date TEXT NOT NULL,
      episode_name TEXT,
      poster_url TEXT,
      PRIMARY KEY (tmdb_id, season_number, episode_number)
    );
    CREATE TABLE IF NOT EXISTS series_calendar_status (
      profile_id TEXT PRIMARY KEY,
      refreshing_count INTEGER NOT NULL DEFAULT 0,
      failed_count INTEGER NOT NULL DEFAULT 0
    );
  )");
}

// Puts a series into the followed state with a given title and check time. On a series that
// already has a row it also lifts the ignored flag, but keeps position, new_episode_count and
// availability_version.
void followSeriesForTests(Database& db, const std::string& profileId, int64_t tmdbId,
                          const std::string& title, const std::optional<std::string>& nextCheckAt,
                          const std::vector<FollowedSeriesOrigin>& origins) {
  createSeriesFreshnessSchema(db);
  ensureRow(db, profileId, tmdbId);
  // Without a check time the column becomes NULL, which recordOf reports as null.
  db.run(
      "UPDATE series_freshness SET title = ?, next_check_at = ?, ignored = 0 "
      "WHERE profile_id = ? AND tmdb_id = ?",
      {title, nextCheckAt ? SqlValue(*nextCheckAt) : SqlValue(), profileId, tmdbId});
  // These keys become the baseline for later observations without raising new_episode_count. Keys
  // already stored stay, so a second call adds to them and does not replace them.
  for (const FollowedSeriesOrigin& origin : origins) {
    for (const std::string& key : origin.episodeKeys) {
      db.run(
          "INSERT OR IGNORE INTO series_freshness_keys "
          "(profile_id, tmdb_id, kind, origin_id, series_ref, episode_key) "
          "VALUES (?, ?, ?, ?, ?, ?)",
          {profileId, tmdbId, origin.kind, origin.id, origin.seriesRef, key});
    }
  }
}

// Reads back the keys stored for one origin. series_ref is not part of the filter, so the keys of
// all its references are merged and an episode found under two of them appears once.
std::set<std::string> observedEpisodeKeys(Database& db, const std::string& profileId,
                                          int64_t tmdbId, const std::string& kind,
                                          const std::string& originId) {
  createSeriesFreshnessSchema(db);
  std::set<std::string> keys;
  for (const SqlRow& row :
       db.query("SELECT episode_key FROM series_freshness_keys WHERE profile_id = ? AND "
                "tmdb_id = ? AND kind = ? AND origin_id = ?",
                {profileId, tmdbId, kind, originId}))
    keys.insert(row[0].text);
  return keys;
}

// Announcing the same series, season and episode again replaces the whole row, air date included,
// so a test can move a release. The episode shows up only in calendars of profiles that follow the
// series and do not ignore it.
void announceSeriesEpisodeForTests(Database& db, const AnnouncedEpisode& episode) {
  createSeriesFreshnessSchema(db);
  db.run(
      "INSERT OR REPLACE INTO series_calendar_episodes (tmdb_id, season_number, episode_number, "
      "air_date, episode_name, poster_url) VALUES (?, ?, ?, ?, ?, ?)",
      {episode.tmdbId, episode.seasonNumber, episode.episodeNumber, episode.airDate,
       episode.episodeName ? SqlValue(*episode.episodeName) : SqlValue(),
       episode.posterUrl ? SqlValue(*episode.posterUrl) : SqlValue()});
}

// Sets the two counters that the calendar reply passes on. Each call replaces both values, and a
// profile without a row reports zero for each.
void setSeriesCalendarStatusForTests(Database& db, const std::string& profileId,
                                     int64_t refreshingCount, int64_t failedCount) {
  createSeriesFreshnessSchema(db);
  db.run(
      "INSERT OR REPLACE INTO series_calendar_status (profile_id, refreshing_count, "
      "failed_count) VALUES (?, ?, ?)",
      {profileId, refreshingCount, failedCount});
}

namespace {

// Checks the shape "dddd-dd-dd" only, not whether the day exists, which is enough for the text
// comparison in the calendar query. The length test comes first so that positions 4 and 7 can be
// read.
bool isCalendarDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

// Both ends of the range are included, and a range whose start lies after its end gives no items.
// A profile has one row per series, so the join yields each episode at most once.
json seriesCalendarOf(Database& db, const std::string& profileId, const std::string& from,
                      const std::string& to) {
  // Only the first ten characters of an air date take part in the range test. "2024-05-31T20:00"
  // is thus found with an end of "2024-05-31"; compared whole, the longer text would sort after
  // the end and drop out.
  json items = json::array();
  // Air dates are compared as the text the tests store: "yyyy-MM-dd" first.
  const auto rows = db.query(
      "SELECT e.tmdb_id, f.title, e.poster_url, e.season_number, e.episode_number, "
      "e.episode_name, e.air_date FROM series_calendar_episodes e JOIN series_freshness f "
      "ON f.tmdb_id = e.tmdb_id AND f.profile_id = ? AND f.ignored = 0 "
      "WHERE substr(e.air_date, 1, 10) BETWEEN ? AND ? "
      "ORDER BY e.air_date, e.tmdb_id, e.season_number, e.episode_number",
      {profileId, from, to});
  // Only the columns that may hold NULL, poster and episode name, go through this.
  const auto textOrNull = [](const SqlValue& value) {
    return value.kind == SqlValue::Kind::null ? json(nullptr) : json(value.text);
  };
  for (const SqlRow& row : rows) {
    items.push_back({{"tmdb_id", row[0].integer},
                     {"series_title", row[1].text},
                     {"poster_url", textOrNull(row[2])},
                     {"season_number", row[3].integer},
                     {"episode_number", row[4].integer},
                     {"episode_name", textOrNull(row[5])},
                     {"air_date", row[6].text}});
  }
  // Counts the followed series whether or not they have an episode in the range. COUNT yields a
  // row even for no matches, so front() below has an element.
  const auto followed = db.query(
      "SELECT COUNT(*) FROM series_freshness WHERE profile_id = ? AND ignored = 0", {profileId});
  const auto status = db.query(
      "SELECT refreshing_count, failed_count FROM series_calendar_status WHERE profile_id = ?",
      {profileId});
  return {{"items", items},
          {"followed_series_count", followed.front()[0].integer},
          {"refreshing_count", status.empty() ? 0 : status.front()[0].integer},
          {"failed_count", status.empty() ? 0 : status.front()[1].integer}};
}

}  // namespace

// The tables are created before a handler can run. The handlers keep a plain pointer to the
// backend's database, so the backend has to outlive them.
void registerSeriesFreshnessRoutes(StandinBackend& backend) {
  createSeriesFreshnessSchema(backend.db());
  Database* db = &backend.db();

  backend.route("GET", "/profiles/([^/]+)/series-freshness", Auth::required, [db](Call& call) {
    return Reply::json({{"items", followedRecords(*db, call.param(1))}});
  });

  backend.route("POST", "/profiles/([^/]+)/series-freshness/reconcile", Auth::required,
                [db](Call& call) {
                  const json& body = call.body;
                  if (!body.is_object() || !body.contains("observations") ||
                      !body["observations"].is_array()) {
                    return Reply::error(400, "observations is required");
                  }
                  // Observations are applied in array order, and each one sees the keys stored by
                  // those before it. If a new series gets 1:1 from one origin and then 1:1 and 1:2
                  // from another, the first sets the baseline and the second counts one new
                  // episode.
                  for (const json& observation : body["observations"]) {
                    if (auto error = applyObservation(*db, call.param(1), observation))
                      return Reply::error(400, *error);
                  }
                  // Read after the updates, so the reply already carries the new counts and check
                  // times.
                  return Reply::json({{"items", followedRecords(*db, call.param(1))}});
                });

  backend.route("PUT", "/profiles/([^/]+)/series-freshness/([0-9]+)/ignored", Auth::required,
                [db](Call& call) {
                  // The route pattern lets only digits through, so the text begins with a number
                  // as std::stoll requires.
                  const int64_t tmdbId = static_cast<int64_t>(std::stoll(call.param(2)));
                  // The UPDATE alone would change nothing for a series without a row. Ignoring
                  // such a series creates one with an empty title, and followedRecords then leaves
                  // it out.
                  ensureRow(*db, call.param(1), tmdbId);
                  db->run(
                      "UPDATE series_freshness SET ignored = 1 WHERE profile_id = ? AND "
                      "tmdb_id = ?",
                      {call.param(1), tmdbId});
                  return Reply::empty();
                });

  backend.route("DELETE", "/profiles/([^/]+)/series-freshness/([0-9]+)/ignored", Auth::required,
                [db](Call& call) {
                  const int64_t tmdbId = static_cast<int64_t>(std::stoll(call.param(2)));
                  // Lifting the flag from a series without a row creates one as well, so
                  // afterwards the series is listed as followed, with an empty title.
                  ensureRow(*db, call.param(1), tmdbId);
                  db->run(
                      "UPDATE series_freshness SET ignored = 0 WHERE profile_id = ? AND "
                      "tmdb_id = ?",
                      {call.param(1), tmdbId});
                  return Reply::empty();
                });

  backend.route("GET", "/profiles/([^/]+)/series-freshness/([0-9]+)/preference", Auth::required,
                [db](Call& call) {
                  const auto rows = db->query(
                      "SELECT ignored FROM series_freshness WHERE profile_id = ? AND tmdb_id = ?",
                      {call.param(1), static_cast<int64_t>(std::stoll(call.param(2)))});
                  // eligible tells only whether the profile has a row for the series, ignored or
                  // not. Without a row both values are false.
                  const bool ignored = !rows.empty() && rows.front()[0].integer != 0;
                  return Reply::json({{"ignored", ignored}, {"eligible", !rows.empty()}});
                });

  backend.route("GET", "/profiles/([^/]+)/series-calendar", Auth::required, [db](Call& call) {
    const std::string from = call.request.get_param_value("from");
    const std::string to = call.request.get_param_value("to");
    // An absent parameter arrives as an empty text and fails these tests like a malformed one. The
    // language must be present but does not affect the result.
    if (!isCalendarDate(from) || !isCalendarDate(to) ||
        call.request.get_param_value("language").empty())
      return Reply::error(400, "from, to and language are required");
    return Reply::json(seriesCalendarOf(*db, call.param(1), from, to));
  });
}

}  // namespace ombrix::standin
