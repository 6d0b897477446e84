// The resources a catalogue sync calls besides a source's connection data
// (routes_sources.cpp): the profile's hidden categories, the user catalogue, the TMDB resolver, the
// catch-up mode and the watch-history follow-ups.
#include <algorithm>
#include <cctype>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_titles.h"
#include "backend/token_crypto.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// Whether the source belongs to the caller's account. Profiles are not
// modelled by the stand-in: any profile id of the account reaches its sources.
bool ownedSource(Database& db, const std::string& userId, const std::string& sourceId) {
  // Placeholders bind in the order source, user, the reverse of this function's own parameters. An
  // unknown source and another account's source both give no row, so the routes answer the same
  // 404 for either.
  return !db.query("SELECT 1 FROM sources WHERE id = ? AND user_id = ?", {sourceId, userId})
              .empty();
}

}  // namespace

// Every statement is IF NOT EXISTS, so running this on a database that already has the tables
// keeps their rows. The sources table is not created here, yet the routes below join and update
// it, so it must exist before they are called. The primary key of user_catalog decides what the
// sync route counts as added; history_calls has no key, so equal calls pile up as separate rows.
void createSyncSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS inactive_sources (source_id TEXT PRIMARY KEY);"
      "CREATE TABLE IF NOT EXISTS hidden_categories ("
      "  profile_id TEXT NOT NULL, source_id TEXT NOT NULL, local_category_id TEXT NOT NULL,"
      "  name TEXT NOT NULL DEFAULT '', type TEXT NOT NULL DEFAULT '',"
      "  PRIMARY KEY (profile_id, source_id, local_category_id));"
      "CREATE TABLE IF NOT EXISTS user_catalog ("
      "  profile_id TEXT NOT NULL, source_id TEXT NOT NULL, type TEXT NOT NULL,"
      "  tmdb_id INTEGER NOT NULL, added INTEGER,"
      "  PRIMARY KEY (profile_id, source_id, type, tmdb_id));"
      "CREATE TABLE IF NOT EXISTS source_shares ("
      "  id TEXT PRIMARY KEY, source_id TEXT NOT NULL, recipient_user_id TEXT NOT NULL,"
      "  expires_at TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS history_calls ("
      "  profile_id TEXT NOT NULL, kind TEXT NOT NULL, body TEXT NOT NULL);");
}

// Handlers run long after this function returns, so they capture the pointer by value instead of a
// reference to the parameter. The backend must outlive its routes.
void registerSyncRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  // The join with sources is the ownership check: rows whose source is gone or belongs to another
  // account drop out, and a foreign profile id gives an empty list, not an error. Ordering by
  // rowid keeps the reply in a steady order.
  backend.route("GET", "/profiles/([^/]+)/hidden-categories", Auth::required, [b](Call& call) {
    nlohmann::json hidden = nlohmann::json::array();
    // The entry's own id is its row's: stable while the entry exists.
    for (const auto& r : b->db().query(
             "SELECT h.local_category_id, h.source_id, h.name, h.type, h.rowid FROM "
             "hidden_categories h JOIN sources s ON s.id = h.source_id AND s.user_id = ? WHERE "
             "h.profile_id = ? ORDER BY h.rowid",
             {*call.userId, call.param(1)})) {
      // Indexes follow the SELECT list, so a change to the columns must be repeated here. The row
      // with rowid 3 is sent as "hc-3", while local_category_id carries the source's own id.
      hidden.push_back({{"category_id", "hc-" + std::to_string(r[4].integer)},
                        {"name", r[2].text},
                        {"type", r[3].text},
                        {"source_id", r[1].text},
                        {"local_category_id", r[0].text}});
    }
    return Reply::json({{"hidden", hidden}});
  });

  backend.route("POST", "/profiles/([^/]+)/sources/([^/]+)/user_catalog/sync_v3", Auth::required,
                [b](Call& call) {
                  const std::string profile = call.param(1), source = call.param(2);
                  // Checked before the first insert, because the rows below take the source id
                  // from the address as it stands.
                  if (!ownedSource(b->db(), *call.userId, source)) {
                    return Reply::error(404, "source not found");
                  }
                  // The two branches differ in value category, so the conditional yields a
                  // temporary copy, which the const reference keeps alive. A body that is no
                  // object or lacks the key counts as an empty list and is answered with zero for
                  // both counts.
                  const nlohmann::json& items =
                      call.body.is_object() && call.body.contains("items_matched")
                          ? call.body["items_matched"]
                          : nlohmann::json::array();
                  if (!items.is_array()) return Reply::error(400, "items_matched must be a list");
                  int added = 0, refreshed = 0;
                  for (const auto& item : items) {
                    // The id must be a JSON integer: "12" in quotes and 12.5 are both refused.
                    if (!item.is_object() || !item.contains("tmdb_id") ||
                        !item["tmdb_id"].is_number_integer())
                      return Reply::error(400, "invalid item");
                    // The type is part of the row's key, so film 10 and series 10 are two entries.
                    const std::string type = jsonText(item, "type");
                    const int64_t id = item["tmdb_id"].get<int64_t>();
                    // OR IGNORE leaves an existing row as it is, its first "added" time included,
                    // and reports no changed row. Ids 10, 11 and 10 again, sent for an empty
                    // catalogue with one type, end as added 2 and refreshed 1.
                    const int changed = b->db().run(
                        "INSERT OR IGNORE INTO user_catalog (profile_id, source_id, type, "
                        "tmdb_id, added) VALUES (?, ?, ?, ?, ?)",
                        {profile, source, type, id, item.value("added", int64_t(0))});
                    (changed ? added : refreshed) += 1;
                  }
                  return Reply::json({{"added", added}, {"refreshed", refreshed}});
                });

  backend.route(
      "POST", "/profiles/([^/]+)/sources/([^/]+)/tmdb-resolve", Auth::required, [b](Call& call) {
        if (!ownedSource(b->db(), *call.userId, call.param(2))) {
          return Reply::error(404, "source not found");
        }
        nlohmann::json resolved = nlohmann::json::array();
        const nlohmann::json items = call.body.value("items", nlohmann::json::array());
        for (const auto& item : items) {
          // An entry that is no object is passed over, so one bad entry does not cost the caller
          // the rest of the batch.
          if (!item.is_object()) continue;
          // The title table (standin_titles.h); no year matches any year.
          auto rows = b->db().query(
              "SELECT tmdb_id, genres FROM tmdb_titles WHERE type = ?1 AND name = ?2 "
              "AND (year = ?3 OR year = 0 OR ?3 = 0) ORDER BY year DESC LIMIT 1",
              {jsonText(item, "type"), asciiLower(jsonText(item, "name")),
               item.value("year", int64_t(0))});
          // Descending year puts rows without a year last, so a row with the requested year wins:
          // a request for 1999 takes the 1999 row over one with year 0. A request without a year
          // takes the newest. Unmatched items are simply left out, so the reply can be shorter
          // than the request and must be matched by source_local_ref, not by position.
          if (rows.empty()) continue;
          nlohmann::json hit = {{"source_local_ref", jsonText(item, "source_local_ref")},
                                {"tmdb_id", rows[0][0].integer}};
          // The column holds a JSON list as text. When it is NULL the key stays away from the hit.
          if (rows[0][1].kind == SqlValue::Kind::text) {
            hit["genres"] = nlohmann::json::parse(rows[0][1].text, nullptr, false);
          }
          // What TMDB knows of the title, as a title's page and the
          // popular lists tell it: the catalogue's cards then show
          // TMDB's rating, not the source's.
          if (const auto title = findTitle(b->db(), jsonText(item, "type"), rows[0][0].integer)) {
            hit["title"] = title->title;
            hit["rating"] = title->rating;
            hit["vote_count"] = title->voteCount;
            hit["popularity"] = title->popularity;
            // Only the year is known, so the date is always 1 January; year 0 means unknown and
            // sends no date.
            if (title->year > 0) hit["release_date"] = std::to_string(title->year) + "-01-01";
          }
          resolved.push_back(hit);
        }
        return Reply::json({{"resolved", resolved}});
      });

  backend.route(
      "POST", "/profiles/([^/]+)/sources/([^/]+)/catchup-mode", Auth::required, [b](Call& call) {
        // The mode is checked before the database is touched, so the column only receives one of
        // these two words from this route.
        const std::string mode = jsonText(call.body, "mode");
        if (mode != "xtream_path" && mode != "streaming_php") {
          return Reply::error(400, "mode must be xtream_path or streaming_php");
        }
        // The WHERE clause does the ownership check within the update itself. SQLite counts a
        // matched row as changed even if its value stays the same, so sending the current mode
        // again still succeeds.
        const int changed =
            b->db().run("UPDATE sources SET catchup_url_mode = ? WHERE id = ? AND user_id = ?",
                        {mode, call.param(2), *call.userId});
        if (!changed) return Reply::error(404, "source not found");
        return Reply::json({{"mode", mode}});
      });

  // Both routes share one handler. It captures the name as its own string, which selects the list
  // it requires: "items" for rekey, "migrations" for migrate-tmdb.
  for (const char* kind : {"migrate-tmdb", "rekey"}) {
    const std::string name = kind;
    backend.route(
        "POST", "/profiles/([^/]+)/history/" + name, Auth::required, [b, name](Call& call) {
          const char* key = name == "rekey" ? "items" : "migrations";
          if (!call.body.is_object() || !call.body.contains(key) || !call.body[key].is_array()) {
            return Reply::error(400, std::string(key) + " must be a list");
          }
          // The call is only recorded, with the whole body as JSON text; no history entry is
          // rewritten here. The count in the reply is the length of the list received.
          b->db().run("INSERT INTO history_calls (profile_id, kind, body) VALUES (?, ?, ?)",
                      {call.param(1), name, call.body.dump()});
          return Reply::json({{"count", call.body[key].size()}});
        });
  }
}

// Returns the new share's id. Neither the source nor the recipient is looked up, and only the id
// is unique, so sharing a source twice with the same user makes two rows.
std::string shareSource(Database& db, const std::string& sourceId,
                        const std::string& recipientUserId, const std::string& expiresAt) {
  std::string id = randomHex(8);
  db.run(
      "INSERT INTO source_shares (id, source_id, recipient_user_id, expires_at) VALUES (?, ?, ?, "
      "?)",
      {id, sourceId, recipientUserId, expiresAt});
  return id;
}

}  // namespace ombrix::standin
