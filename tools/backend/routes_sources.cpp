/*
 * Stores the sources of an account and serves them over HTTP, together with the shares seen from
 * both sides, the connection data and the uploaded debug logs. A source is visible in every
 * profile of its account unless a row in profile_source_unlinks hides it, so linking deletes a row
 * and unlinking adds one. Handlers first check that the profile or source belongs to the caller,
 * then write, and mostly answer with a record read back through sourceRecords. That function
 * builds the base record and lets overlaySourceRecord add the schedule. The schema must exist
 * before any of this runs.
 */
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/token_crypto.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// Keeps a stored empty text apart from a missing value, which clients receive as null.
nlohmann::json textOrNull(const SqlValue& v) {
  return v.kind == SqlValue::Kind::null ? nlohmann::json(nullptr) : nlohmann::json(v.text);
}

nlohmann::json integerOrNull(const SqlValue& v) {
  return v.kind == SqlValue::Kind::null ? nlohmann::json(nullptr) : nlohmann::json(v.integer);
}

// The full records of the caller's own sources and of those shared with it
// (with their lease), as the backend lists them.
// With a profile id, the sources unlinked from that profile are left out.
nlohmann::json sourceRecords(Database& db, const std::string& userId,
                             const std::string& profileId = {}) {
  // The row is read by position: 15 and 16 are the share's id and expiry, so a column added in the
  // middle of the SELECT shifts everything after it. The join matches only shares received by this
  // account; for its own sources sh.id is NULL, and that is how the code below tells the two
  // apart.
  nlohmann::json sources = nlohmann::json::array();
  for (const auto& r : db.query(
           "SELECT s.id, s.user_id, COALESCE(s.name, s.id), COALESCE(s.url, s.xtream_host, ''), "
           "NOT EXISTS (SELECT 1 FROM inactive_sources i WHERE i.source_id = s.id), "
           "COALESCE(s.created_at, '1970-01-01T00:00:00.000Z'), s.source_type, s.xtream_host, "
           "s.xtream_username, s.xtream_password, s.catchup_url_mode, s.epg_url, "
           "s.auto_sync_every_days, s.catalog_version, "
           "(SELECT COUNT(*) FROM profiles p WHERE p.user_id = s.user_id), "
           "sh.id, sh.expires_at FROM sources s LEFT JOIN source_shares sh ON sh.source_id = "
           "s.id AND sh.recipient_user_id = ?1 WHERE (s.user_id = ?1 OR sh.id IS NOT NULL) AND NOT "
           "EXISTS (SELECT 1 FROM profile_source_unlinks u WHERE u.profile_id = ?2 AND "
           "u.source_id = s.id) ORDER BY s.id",
           {userId, profileId})) {
    // Values written as plain null, false or zero are constants without a column behind them. The
    // schedule fields among them are only defaults that overlaySourceRecord fills in further down.
    // A missing name falls back to the id, and a missing url to the Xtream host.
    nlohmann::json source = {{"id", r[0].text},
                             {"user_id", r[1].text},
                             {"name", r[2].text},
                             {"url", r[3].text},
                             {"auto_sync_every_days", integerOrNull(r[12])},
                             {"auto_sync_live_every_days", nullptr},
                             {"auto_sync_movie_every_days", nullptr},
                             {"auto_sync_series_every_days", nullptr},
                             {"auto_sync_live_on_startup", false},
                             {"auto_sync_movie_on_startup", false},
                             {"auto_sync_series_on_startup", false},
                             {"last_synced_at", nullptr},
                             {"catalog_version", integerOrNull(r[13])},
                             {"definition_version", nullptr},
                             {"connection_version", nullptr},
                             {"content_sync_in_progress", false},
                             {"live_sync_in_progress", false},
                             {"tmdb_sync_in_progress", false},
                             {"tmdb_initial_match_done", false},
                             {"is_active", r[4].integer != 0},
                             {"created_at", r[5].text},
                             {"xtream_host", textOrNull(r[7])},
                             {"xtream_username", textOrNull(r[8])},
                             {"xtream_password", textOrNull(r[9])},
                             {"source_type", r[6].text},
                             {"catchup_url_mode", textOrNull(r[10])},
                             {"is_read_only", r[15].kind != SqlValue::Kind::null},
                             {"epg_url", textOrNull(r[11])},
                             {"profile_count", r[14].integer},
                             {"sync_phase", nullptr},
                             {"sync_current", nullptr},
                             {"sync_total", nullptr},
                             {"sync_updated_at", nullptr},
                             {"sync_error_code", nullptr},
                             {"sync_error_message", nullptr},
                             {"sync_failed_at", nullptr}};
    if (r[15].kind != SqlValue::Kind::null) {
      source["share"] = {{"id", r[15].text}, {"expires_at", r[16].text}};
    }
    // Must follow the block above: the overlay looks for "share" to decide whether profile_count
    // keeps the number of the owner's profiles or becomes the number of linked ones.
    overlaySourceRecord(db, source);
    sources.push_back(std::move(source));
  }
  return sources;
}

// The record of one source as `profileId` sees it; null when it has none.
nlohmann::json sourceRecord(Database& db, const std::string& userId, const std::string& profileId,
                            const std::string& sourceId) {
  // Picks from the full list instead of running its own query, so a single record has exactly the
  // form of the listed one. A source unlinked from the profile is not in that list, so the result
  // is null even though the source exists.
  for (auto& source : sourceRecords(db, userId, profileId)) {
    if (source["id"] == sourceId) return source;
  }
  return nullptr;
}

// An unknown profile and one of another account give the same false, and so the same 404.
bool ownsProfile(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

// False for a source that was only shared with the account, so the handlers that edit, link or
// unlink are closed to recipients.
bool ownsSource(Database& db, const std::string& userId, const std::string& sourceId) {
  return !db.query("SELECT 1 FROM sources WHERE id = ? AND user_id = ?", {sourceId, userId})
              .empty();
}

// Empty for a key that is missing, null or not a string, and also for a body that is no object, as
// find() then returns end(). An empty string does count as a value, so callers that need content
// test for it themselves.
std::optional<std::string> textField(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

void createSourceSchema(Database& db) {
  // Tables that already exist are left as they are, so a column added to this text does not reach
  // older databases; it has to go into the list below as well.
  db.exec(
      "CREATE TABLE IF NOT EXISTS sources ("
      "  id TEXT PRIMARY KEY,"
      "  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
      "  source_type TEXT NOT NULL DEFAULT 'xtream',"
      "  xtream_host TEXT,"
      "  xtream_username TEXT,"
      "  xtream_password TEXT,"
      "  url TEXT,"
      "  catchup_url_mode TEXT,"
      "  name TEXT,"
      "  created_at TEXT DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));"
      // A source belongs to every profile of its account unless unlinked.
      "CREATE TABLE IF NOT EXISTS profile_source_unlinks ("
      "  profile_id TEXT NOT NULL, source_id TEXT NOT NULL, PRIMARY KEY (profile_id, source_id));"
      "CREATE TABLE IF NOT EXISTS debug_logs ("
      "  id INTEGER PRIMARY KEY,"
      "  user_id TEXT,"
      "  received_at TEXT NOT NULL,"
      "  body TEXT NOT NULL);");
  // Databases of older stand-ins lack the later columns.
  for (const char* column : {"name TEXT", "created_at TEXT", "epg_url TEXT",
                             "auto_sync_every_days INTEGER", "catalog_version INTEGER"}) {
    const std::string spec(column);
    const std::string name = spec.substr(0, spec.find(' '));
    // Looked up first because SQLite refuses to add a column twice.
    if (db.query("SELECT 1 FROM pragma_table_info('sources') WHERE name = ?", {name}).empty()) {
      db.exec("ALTER TABLE sources ADD COLUMN " + spec);
    }
  }
}

// Inserts a source from loosely filled JSON and returns its id. A missing id is replaced by a
// random one and a missing type by "xtream". Whether the account already has the same source is
// not checked here; the POST handler asks accountHasSource first.
std::string insertSource(Database& db, const std::string& userId, const nlohmann::json& source) {
  std::string id = jsonText(source, "id");
  if (id.empty()) id = randomHex(16);
  std::string type = jsonText(source, "source_type");
  if (type.empty()) type = "xtream";
  // A missing field or one of the wrong type is stored as NULL and not as an empty text. The
  // COALESCE fallbacks in sourceRecords depend on that, for instance the id standing in for a
  // missing name.
  auto optional = [&](const char* key) -> SqlValue {
    auto it = source.find(key);
    if (it == source.end() || !it->is_string()) return SqlValue();
    return SqlValue(it->get<std::string>());
  };
  // A number sent as text, such as "7", counts as missing.
  auto optionalInteger = [&](const char* key) -> SqlValue {
    auto it = source.find(key);
    if (it == source.end() || !it->is_number_integer()) return SqlValue();
    return SqlValue(it->get<int64_t>());
  };
  // created_at is left to the column default. Where the column was added later by ALTER TABLE it
  // has no default and stays NULL, and sourceRecords then reports the start of 1970.
  db.run(
      "INSERT INTO sources (id, user_id, source_type, xtream_host, xtream_username, "
      "xtream_password, url, catchup_url_mode, name, epg_url, auto_sync_every_days, "
      "catalog_version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id, userId, type, optional("xtream_host"), optional("xtream_username"),
       optional("xtream_password"), optional("url"), optional("catchup_url_mode"), optional("name"),
       optional("epg_url"), optionalInteger("auto_sync_every_days"),
       optionalInteger("catalog_version")});
  return id;
}

// Looks only at sources the account owns, not at those shared with it. A missing url is bound as
// NULL and matches nothing with "=", while IS treats two missing user names as equal. The same
// host with users a and b therefore counts as two sources, as long as their urls differ.
bool accountHasSource(Database& db, const std::string& userId, const nlohmann::json& form) {
  const auto url = textField(form, "url");
  const auto host = textField(form, "xtream_host");
  const auto user = textField(form, "xtream_username");
  return !db.query(
                "SELECT 1 FROM sources WHERE user_id = ?1 AND (url = ?2 OR (?3 IS NOT NULL AND "
                "xtream_host = ?3 AND xtream_username IS ?4))",
                {userId, url ? SqlValue(*url) : SqlValue(), host ? SqlValue(*host) : SqlValue(),
                 user ? SqlValue(*user) : SqlValue()})
              .empty();
}

// Works on a copy: the id is dropped so that insertSource makes up its own, and the type follows
// from whether a host was sent, whatever source_type the form holds. The form must be an object,
// because erasing by key throws on other types.
std::string insertSourceForm(Database& db, const std::string& userId, const nlohmann::json& form) {
  nlohmann::json row = form;
  row.erase("id");
  row["source_type"] = textField(form, "xtream_host") ? "xtream" : "m3u";
  return insertSource(db, userId, row);
}

void registerSourceRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  backend.route("GET", "/users/me/sources", Auth::required, [b](Call& call) {
    return Reply::json({{"sources", sourceRecords(b->db(), *call.userId)}});
  });

  // A profile sees every source of the account (and those shared with it)
  // but those unlinked from it.
  backend.route("GET", "/profiles/([^/]+)/sources", Auth::required, [b](Call& call) {
    // sourceRecords selects by account and uses the profile id only to leave out unlinked sources,
    // so a foreign or unknown profile has to be turned away here.
    if (!ownsProfile(b->db(), *call.userId, call.param(1))) {
      return Reply::error(404, "profile not found");
    }
    return Reply::json({{"sources", sourceRecords(b->db(), *call.userId, call.param(1))}});
  });

  // A new source of the account, linked to this profile only. A source with
  // the same playlist address, or the same Xtream server and user, exists
  // once per account.
  backend.route("POST", "/profiles/([^/]+)/sources", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string& userId = *call.userId;
    const std::string profileId = call.param(1);
    if (!ownsProfile(db, userId, profileId)) return Reply::error(404, "profile not found");
    const auto name = textField(call.body, "name");
    const auto url = textField(call.body, "url");
    // Also catches a body that is not an object, since textField finds nothing in it; the calls
    // below can then rely on an object.
    if (!name || name->empty() || !url || url->empty()) {
      return Reply::error(422, "name and url are required");
    }
    if (accountHasSource(db, userId, call.body)) return Reply::error(409, "source_already_exists");
    const std::string id = insertSourceForm(db, userId, call.body);
    // Because a source is linked by default, it is hidden from each other profile: with profiles
    // A, B and C, a source posted to A gets rows for B and C. A profile created later has no such
    // row and will see the source.
    db.run(
        "INSERT INTO profile_source_unlinks (profile_id, source_id) SELECT id, ?1 FROM profiles "
        "WHERE user_id = ?2 AND id <> ?3",
        {id, userId, profileId});
    return Reply::json({{"source", sourceRecord(db, userId, profileId, id)}}, 201);
  });

  // Edits the connection fields of one of the account's sources; a key left
  // out keeps its value.
  backend.route("PUT", "/profiles/([^/]+)/sources/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string& userId = *call.userId;
    const std::string sourceId = call.param(2);
    if (!ownsProfile(db, userId, call.param(1)) || !ownsSource(db, userId, sourceId)) {
      return Reply::error(404, "source not found");
    }
    if (!call.body.is_object()) return Reply::error(422, "body must be an object");
    // The column name is joined into the SQL text, so it has to come from this fixed list; the
    // value is bound. Fields that are not strings are passed over, while an empty string is
    // stored.
    for (const char* key :
         {"name", "url", "xtream_host", "xtream_username", "xtream_password", "epg_url"}) {
      if (const auto value = textField(call.body, key)) {
        db.run(std::string("UPDATE sources SET ") + key + " = ? WHERE id = ?", {*value, sourceId});
      }
    }
    // The type follows the host whenever one is sent: an empty host turns the source into "m3u",
    // any other into "xtream". Without the key the type stays.
    if (const auto host = textField(call.body, "xtream_host")) {
      db.run("UPDATE sources SET source_type = ? WHERE id = ?",
             {host->empty() ? "m3u" : "xtream", sourceId});
    }
    // A source is active as long as it has no row in inactive_sources, so new sources start active
    // and switching on means deleting the row.
    if (auto it = call.body.find("is_active"); it != call.body.end() && it->is_boolean()) {
      db.run(it->get<bool>() ? "DELETE FROM inactive_sources WHERE source_id = ?"
                             : "INSERT OR IGNORE INTO inactive_sources (source_id) VALUES (?)",
             {sourceId});
    }
    // "source" is null when the source is unlinked from this profile; the edit has been stored all
    // the same.
    return Reply::json({{"source", sourceRecord(db, userId, call.param(1), sourceId)}});
  });

  // Automatic refresh: the intervals and start-up flags as sent.
  backend.route(
      "PUT", "/profiles/([^/]+)/sources/([^/]+)/auto-sync", Auth::required, [b](Call& call) {
        Database& db = b->db();
        const std::string& userId = *call.userId;
        const std::string sourceId = call.param(2);
        if (!ownsProfile(db, userId, call.param(1)) || !ownsSource(db, userId, sourceId)) {
          return Reply::error(404, "source not found");
        }
        const auto enabled = call.body.find("enabled");
        // enabled must really be a boolean, because storeSourceSchedule reads it with value(),
        // which throws on another type. False is valid and clears the schedule.
        if (!call.body.is_object() || enabled == call.body.end() || !enabled->is_boolean()) {
          return Reply::error(422, "enabled is required");
        }
        storeSourceSchedule(db, sourceId, call.body);
        return Reply::json({{"source", sourceRecord(db, userId, call.param(1), sourceId)}});
      });

  // Links one of the account's sources to the profile.
  backend.route("POST", "/profiles/([^/]+)/sources/([^/]+)/link", Auth::required, [b](Call& call) {
    Database& db = b->db();
    if (!ownsProfile(db, *call.userId, call.param(1)) ||
        !ownsSource(db, *call.userId, call.param(2))) {
      return Reply::error(404, "source not found");
    }
    // Linking removes the row that hides the source; for a source that is already linked nothing
    // changes.
    db.run("DELETE FROM profile_source_unlinks WHERE profile_id = ? AND source_id = ?",
           {call.param(1), call.param(2)});
    return Reply::empty();
  });

  // Unlinks a source from the profile; the last profile's unlink deletes
  // the source and its shares.
  backend.route("DELETE", "/profiles/([^/]+)/sources/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string& userId = *call.userId;
    const std::string sourceId = call.param(2);
    if (!ownsProfile(db, userId, call.param(1)) || !ownsSource(db, userId, sourceId)) {
      return Reply::error(404, "source not found");
    }
    db.run("INSERT OR IGNORE INTO profile_source_unlinks (profile_id, source_id) VALUES (?, ?)",
           {call.param(1), sourceId});
    // Has to run after the insert above, so that this profile no longer counts. With profiles A
    // and B, where B was unlinked earlier, unlinking A leaves none and the source is deleted.
    const bool stillLinked =
        !db.query(
               "SELECT 1 FROM profiles p WHERE p.user_id = ?1 AND NOT EXISTS (SELECT 1 FROM "
               "profile_source_unlinks u WHERE u.profile_id = p.id AND u.source_id = ?2)",
               {userId, sourceId})
             .empty();
    if (!stillLinked) {
      // The rows that refer to the source go along with it. A leftover unlink or inactive row
      // would otherwise apply to a source inserted later under the same id.
      db.run("DELETE FROM source_shares WHERE source_id = ?", {sourceId});
      db.run("DELETE FROM profile_source_unlinks WHERE source_id = ?", {sourceId});
      db.run("DELETE FROM inactive_sources WHERE source_id = ?", {sourceId});
      db.run("DELETE FROM sources WHERE id = ?", {sourceId});
    }
    return Reply::empty();
  });

  // The outgoing shares of one of the caller's sources.
  backend.route("GET", "/users/me/sources/([^/]+)/shares", Auth::required, [b](Call& call) {
    if (b->db()
            .query("SELECT 1 FROM sources WHERE id = ? AND user_id = ?",
                   {call.param(1), *call.userId})
            .empty()) {
      return Reply::error(404, "source not found");
    }
    nlohmann::json shares = nlohmann::json::array();
    // The shares that end soonest come first. The LEFT JOIN keeps a share whose recipient has no
    // users row, with a null address.
    for (const auto& r : b->db().query(
             "SELECT sh.id, u.email, sh.expires_at FROM source_shares sh LEFT JOIN users u ON "
             "u.id = sh.recipient_user_id WHERE sh.source_id = ? ORDER BY sh.expires_at, sh.id",
             {call.param(1)})) {
      shares.push_back(
          {{"id", r[0].text}, {"recipient_email", textOrNull(r[1])}, {"expires_at", r[2].text}});
    }
    return Reply::json({{"shares", shares}});
  });

  // The recipient leaves a share it received (the owner may end it too).
  backend.route("DELETE", "/users/me/source-shares/([^/]+)", Auth::required, [b](Call& call) {
    // One query covers both sides: the row is found if the caller received the share or owns its
    // source. For anyone else the share looks as if it did not exist.
    const auto rows = b->db().query(
        "SELECT 1 FROM source_shares sh JOIN sources s ON s.id = sh.source_id WHERE sh.id = ?1 "
        "AND (sh.recipient_user_id = ?2 OR s.user_id = ?2)",
        {call.param(1), *call.userId});
    if (rows.empty()) return Reply::error(404, "share not found");
    b->db().run("DELETE FROM source_shares WHERE id = ?", {call.param(1)});
    return Reply::empty();
  });

  // The connection data of a source of the caller's account. Profiles are
  // not modelled yet: any profile id of the account reaches its sources.
  backend.route("GET", "/profiles/([^/]+)/sources/([^/]+)/credentials", Auth::required,
                [b](Call& call) {
                  // Filters by owner, so an account that only received the source gets a 404 here.
                  const auto rows = b->db().query(
                      "SELECT source_type, xtream_host, xtream_username, xtream_password, url, "
                      "catchup_url_mode FROM sources WHERE id = ? AND user_id = ?",
                      {call.param(2), *call.userId});
                  if (rows.empty()) return Reply::error(404, "source not found");
                  const SqlRow& row = rows[0];
                  const bool xtream = row[0].text == "xtream";
                  // A url alone is enough, even for an Xtream source. The error needs both a gap
                  // in host, user or password and a missing url; other source types skip this
                  // test.
                  if (xtream &&
                      (row[1].kind == SqlValue::Kind::null || row[2].kind == SqlValue::Kind::null ||
                       row[3].kind == SqlValue::Kind::null) &&
                      row[4].kind == SqlValue::Kind::null) {
                    Reply reply = Reply::error(500, "no credentials stored for this source");
                    // Added to the finished error body so that clients can tell this case from
                    // other 500 replies.
                    reply.body["code"] = "missing_xtream_credentials";
                    return reply;
                  }
                  nlohmann::json body = {{"source_type", row[0].text}};
                  const char* names[] = {"xtream_host", "xtream_username", "xtream_password", "url",
                                         "catchup_url_mode"};
                  // names[i] belongs to column i + 1, since column 0 is the type. Missing values
                  // are left out of the reply instead of being sent as null.
                  for (size_t i = 0; i < 5; ++i) {
                    if (row[i + 1].kind != SqlValue::Kind::null) body[names[i]] = row[i + 1].text;
                  }
                  return Reply::json(body);
                });
}

void registerDebugLogRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  backend.route("POST", "/debug/logs", Auth::required, [b](Call& call) {
    if (!call.body.is_object() || !call.body.contains("entries")) {
      return Reply::error(422, "entries missing");
    }
    // The whole body is kept as text, not just its entries, whose content is not checked. The time
    // is the server's time of arrival.
    b->db().run("INSERT INTO debug_logs (user_id, received_at, body) VALUES (?, ?, ?)",
                {*call.userId, isoNow(), call.body.dump()});
    return Reply::json({{"status", "received"}}, 201);
  });
}

}  // namespace ombrix::standin
