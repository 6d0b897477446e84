// The account's personal TMDB credential: GET, PUT and DELETE
// /users/me/tmdb-api-key, kept per account; a switch makes the resource
// answer 405, as a backend without it.
#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

void createTmdbApiKeySchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS user_tmdb_api_keys ("
      "  user_id TEXT PRIMARY KEY, credential TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS tmdb_api_key_resource ("
      "  id INTEGER PRIMARY KEY CHECK (id = 1), unsupported INTEGER NOT NULL);"
      "INSERT OR IGNORE INTO tmdb_api_key_resource (id, unsupported) VALUES (1, 0);");
}

bool keyResourceUnsupported(Database& db) {
  const auto rows = db.query("SELECT unsupported FROM tmdb_api_key_resource WHERE id = 1");
  return !rows.empty() && rows[0][0].integer != 0;
}

Reply keyResourceNotAllowed() { return Reply::error(405, "method not allowed"); }

}  // namespace

void registerTmdbApiKeyRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  createTmdbApiKeySchema(backend.db());

  backend.route("GET", "/users/me/tmdb-api-key", Auth::required, [b](Call& call) {
    if (keyResourceUnsupported(b->db())) return keyResourceNotAllowed();
    const std::optional<std::string> credential = storedTmdbApiKey(b->db(), *call.userId);
    return Reply::json(
        {{"credential", credential ? nlohmann::json(*credential) : nlohmann::json(nullptr)}});
  });

  backend.route("PUT", "/users/me/tmdb-api-key", Auth::required, [b](Call& call) {
    if (keyResourceUnsupported(b->db())) return keyResourceNotAllowed();
    const std::string credential = jsonText(call.body, "credential");
    if (credential.empty()) return Reply::error(422, "credential required");
    setStoredTmdbApiKey(b->db(), *call.userId, credential);
    return Reply::json({{"status", "ok"}});
  });

  backend.route("DELETE", "/users/me/tmdb-api-key", Auth::required, [b](Call& call) {
    if (keyResourceUnsupported(b->db())) return keyResourceNotAllowed();
    setStoredTmdbApiKey(b->db(), *call.userId, std::nullopt);
    return Reply::empty();
  });
}

std::optional<std::string> storedTmdbApiKey(Database& db, const std::string& userId) {
  createTmdbApiKeySchema(db);
  const auto rows =
      db.query("SELECT credential FROM user_tmdb_api_keys WHERE user_id = ?", {userId});
  if (rows.empty()) return std::nullopt;
  return rows[0][0].text;
}

void setStoredTmdbApiKey(Database& db, const std::string& userId,
                         const std::optional<std::string>& credential) {
  createTmdbApiKeySchema(db);
  if (!credential) {
    db.run("DELETE FROM user_tmdb_api_keys WHERE user_id = ?", {userId});
    return;
  }
  db.run(
      "INSERT INTO user_tmdb_api_keys (user_id, credential) VALUES (?, ?) "
      "ON CONFLICT(user_id) DO UPDATE SET credential = excluded.credential",
      {userId, *credential});
}

void setTmdbApiKeyResourceUnsupported(Database& db, bool unsupportedNow) {
  createTmdbApiKeySchema(db);
  db.run("UPDATE tmdb_api_key_resource SET unsupported = ? WHERE id = 1", {unsupportedNow ? 1 : 0});
}

}  // namespace ombrix::standin
