// A profile's favourites, and the IMDb lookup of add-on
// items, kept in the stand-in's database.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_titles.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

std::string freshId(Database& db) {
  // SQLite turns 16 random bytes into 32 lowercase hex digits. A SELECT without a table gives
  // exactly one row, so front() has something to return.
  return db.query("SELECT lower(hex(randomblob(16)))").front()[0].text;
}

// The identity members of a favourite or list item body.
json identityOf(const json& body) {
  json identity = json::object();
  // A body that is not an object gives an empty identity, which the toggle route takes as the sign
  // to go by channel id.
  if (!body.is_object()) return identity;
  for (const char* key : {"tmdb_id", "content_type", "source_id", "source_local_ref",
                          "channel_name", "extension_addon_id", "extension_content_id"}) {
    // A null member is dropped as if it had not been sent, so {"tmdb_id": null} also counts as an
    // empty identity.
    if (body.contains(key) && !body[key].is_null()) identity[key] = body[key];
  }
  return identity;
}

json favoriteRecord(const std::string& id, const std::string& profileId,
                    const std::string& channelId, const json& identity, int64_t position) {
  // The result becomes the row's body column. The members set below repeat the row's own columns
  // and replace any of the same name in the identity; whoever changes a position must write both
  // the column and the body, as the reorder route does.
  json record = identity;
  record["id"] = id;
  record["profile_id"] = profileId;
  record["channel_id"] = channelId;
  record["created_at"] = isoNow();
  record["position"] = position;
  return record;
}

int64_t nextFavoritePosition(Database& db, const std::string& profileId) {
  // New favourites go to the end and gaps are not filled: positions 0, 1 and 4 give 5. With no
  // rows MAX is null, so COALESCE gives -1 and the first position is 0.
  const auto rows = db.query(
      "SELECT COALESCE(MAX(position), -1) + 1 FROM favorites WHERE profile_id = ?", {profileId});
  return rows.front()[0].integer;
}

void addFavorite(Database& db, const std::string& userId, const std::string& profileId,
                 const std::string& channelId, const json& identity) {
  const std::string id = freshId(db);
  // Read once and used for both the column and the record, so the two agree.
  const int64_t position = nextFavoritePosition(db, profileId);
  db.run(
      "INSERT INTO favorites (id, user_id, profile_id, channel_id, body, position) VALUES (?, ?, "
      "?, ?, ?, ?)",
      {id, userId, profileId, channelId,
       favoriteRecord(id, profileId, channelId, identity, position).dump(), position});
}

}  // namespace

void createFavoriteSchema(Database& db) {
  // Only id is unique here. The table accepts several rows for one item, which is why the removing
  // routes go through all rows and do not stop at the first match.
  db.exec(
      "CREATE TABLE IF NOT EXISTS favorites ("
      "  id TEXT PRIMARY KEY, user_id TEXT NOT NULL, profile_id TEXT NOT NULL,"
      "  channel_id TEXT NOT NULL, body TEXT NOT NULL, position INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS imdb_titles ("
      "  imdb_id TEXT PRIMARY KEY, tmdb_id INTEGER NOT NULL, type TEXT NOT NULL);");
}

// Stores a favourite directly and returns its new id. A given position is kept as it is, without
// moving other rows; without one the favourite goes last. The identity is stored whole, so unlike
// the POST routes this can store a "channel" record, which the list route then reports under
// "channels".
std::string insertFavorite(Database& db, const std::string& userId, const std::string& profileId,
                           const std::string& channelId, const nlohmann::json& identity,
                           std::optional<int64_t> position) {
  createFavoriteSchema(db);
  std::string id = freshId(db);
  const int64_t at = position ? *position : nextFavoritePosition(db, profileId);
  db.run(
      "INSERT INTO favorites (id, user_id, profile_id, channel_id, body, position) VALUES (?, ?, "
      "?, ?, ?, ?)",
      {id, userId, profileId, channelId,
       favoriteRecord(id, profileId, channelId, identity, at).dump(), at});
  return id;
}

void setImdbTitle(Database& db, const std::string& imdbId, int64_t tmdbId,
                  const std::string& type) {
  createFavoriteSchema(db);
  // A second call with the same IMDb id replaces the first entry. GET /addons/find asks the title
  // table first, so an entry for an id known there does not show.
  db.run("INSERT OR REPLACE INTO imdb_titles (imdb_id, tmdb_id, type) VALUES (?, ?, ?)",
         {imdbId, tmdbId, type});
}

void registerFavoriteRoutes(StandinBackend& backend) {
  createFavoriteSchema(backend.db());
  StandinBackend* b = &backend;

  // The favourites in position order, at most "limit" (500 by default):
  // those stored with a channel record as "channels" (the record with
  // "favorite_id" and "favorite_position"), the others as
  // "virtual_favorites".
  backend.route("GET", "/profiles/([^/]+)/favorites", Auth::required, [b](Call& call) {
    int64_t limit = 500;
    if (const std::string text = call.request.get_param_value("limit"); !text.empty()) {
      // Text that does not start with a number reads as 0 and gives empty lists. Negative values
      // are raised to 0 because SQLite treats a negative LIMIT as no limit at all.
      limit = std::max<int64_t>(0, std::atoll(text.c_str()));
    }
    json channels = json::array();
    json virtuals = json::array();
    for (const SqlRow& row :
         b->db().query("SELECT id, body, position FROM favorites WHERE user_id = ? AND "
                       "profile_id = ? ORDER BY position LIMIT ?",
                       {*call.userId, call.param(1), limit})) {
      // The limit was applied before this split, so it counts both kinds together: a limit of 3
      // may give two channels and one virtual favourite.
      json record = json::parse(row[1].text);
      if (record.contains("channel") && record["channel"].is_object()) {
        json channel = record["channel"];
        channel["favorite_id"] = row[0].text;
        // Taken from the column that the query sorts by, not from the copy in the body.
        channel["favorite_position"] = row[2].integer;
        channels.push_back(std::move(channel));
      } else {
        virtuals.push_back(std::move(record));
      }
    }
    return Reply::json({{"channels", channels}, {"virtual_favorites", virtuals}});
  });

  // Gives channel ids, not favourite ids, in position order and without a limit. A favourite added
  // by TMDB id appears as, for example, "tmdb:42".
  backend.route("GET", "/profiles/([^/]+)/favorites/ids", Auth::required, [b](Call& call) {
    json ids = json::array();
    for (const SqlRow& row : b->db().query("SELECT channel_id FROM favorites WHERE user_id = ? AND "
                                           "profile_id = ? ORDER BY position",
                                           {*call.userId, call.param(1)})) {
      ids.push_back(row[0].text);
    }
    return Reply::json({{"ids", ids}});
  });

  backend.route("POST", "/profiles/([^/]+)/favorites/by-tmdb", Auth::required, [b](Call& call) {
    const json& body = call.body;
    // The order of the tests matters: body is const, and reading a missing key of a const json
    // with [] is not allowed, so contains has to come before the type check.
    if (!body.is_object() || !body.contains("tmdb_id") || !body["tmdb_id"].is_number_integer() ||
        jsonText(body, "content_type").empty()) {
      return Reply::error(400, "tmdb_id and content_type are required");
    }
    const int64_t tmdbId = body["tmdb_id"].get<int64_t>();
    const std::string type = jsonText(body, "content_type");
    // There is no channel here, so the channel id is made from the number: 42 gives "tmdb:42". It
    // leaves out the type, which is kept only in the record.
    addFavorite(b->db(), *call.userId, call.param(1), "tmdb:" + std::to_string(tmdbId),
                json{{"tmdb_id", tmdbId}, {"content_type", type}});
    return Reply::json({{"is_favorited", true}});
  });

  backend.route(
      "DELETE", "/profiles/([^/]+)/favorites/by-tmdb/([0-9]+)", Auth::required, [b](Call& call) {
        const std::string type = call.request.get_param_value("content_type");
        int removed = 0;
        for (const SqlRow& row :
             b->db().query("SELECT id, body FROM favorites WHERE user_id = ? AND profile_id = ?",
                           {*call.userId, call.param(1)})) {
          // The TMDB pair is stored only inside the JSON body, so SQL narrows the rows to the
          // profile and the match is made after parsing. Favourites that the toggle route stored
          // with the same pair are removed too.
          const json record = json::parse(row[1].text);
          if (record.value("tmdb_id", int64_t{0}) == std::stoll(call.param(2)) &&
              record.value("content_type", std::string()) == type) {
            removed += b->db().run("DELETE FROM favorites WHERE id = ?", {row[0].text});
          }
        }
        (void)removed;
        // The answer is the same when nothing matched, so a repeated delete also succeeds.
        return Reply::json({{"is_favorited", false}});
      });

  // A toggle: removes the favourites of this item (those the body's source
  // pair or TMDB pair names; without a body, those of the channel id), else
  // adds it.
  backend.route("POST", "/profiles/([^/]+)/favorites/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const json identity = identityOf(call.body);
    const std::string sourceId = jsonText(identity, "source_id");
    const std::string ref = jsonText(identity, "source_local_ref");
    int removed = 0;
    for (const SqlRow& row :
         db.query("SELECT id, channel_id, body FROM favorites WHERE user_id = ? AND profile_id = ?",
                  {*call.userId, call.param(1)})) {
      const json record = json::parse(row[2].text);
      // Both parts must be non-empty; otherwise records without a source would match each other as
      // "" == "".
      const bool sameSource = !sourceId.empty() && !ref.empty() &&
                              jsonText(record, "source_id") == sourceId &&
                              jsonText(record, "source_local_ref") == ref;
      // The type is compared as well because one number can name both a film and a series: 42 as
      // "movie" leaves 42 as "series" in place.
      const bool sameTitle = identity.contains("tmdb_id") && record.contains("tmdb_id") &&
                             record["tmdb_id"] == identity["tmdb_id"] &&
                             record.value("content_type", "") == identity.value("content_type", "");
      // Once an identity is sent, the channel id in the path no longer takes part in the match.
      // Posting tmdb_id 42 and "movie" to /favorites/abc removes a row stored under "tmdb:42".
      const bool named = identity.empty() ? row[1].text == call.param(2) : sameSource || sameTitle;
      if (named) {
        removed += db.run("DELETE FROM favorites WHERE id = ?", {row[0].text});
      }
    }
    // One removed row is enough to make this call a removal; the item is added only when nothing
    // matched.
    if (removed > 0) return Reply::json({{"is_favorited", false}});
    addFavorite(db, *call.userId, call.param(1), call.param(2), identity);
    return Reply::json({{"is_favorited", true}});
  });

  backend.route("GET", "/addons/find", Auth::required, [b](Call& call) {
    const std::string imdb = call.request.get_param_value("imdb_id");
    // The title table first; the lookup table holds what tests add.
    if (const auto title = findTitleByImdbId(b->db(), imdb)) {
      return Reply::json({{"tmdb_id", title->tmdbId}, {"type", title->type}});
    }
    // Reached only for ids the title table does not know. The IMDb id is the primary key, so there
    // is at most one row.
    const auto rows =
        b->db().query("SELECT tmdb_id, type FROM imdb_titles WHERE imdb_id = ?", {imdb});
    if (rows.empty()) return Reply::error(404, "not found");
    return Reply::json({{"tmdb_id", rows.front()[0].integer}, {"type", rows.front()[1].text}});
  });
}

}  // namespace ombrix::standin
