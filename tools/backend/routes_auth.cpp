/*
 * Handles accounts from sign-up to deletion, together with their settings and achievements.
 * Register, login and refresh end in issueTokenPair, and the routes marked Auth::required work on
 * the user id that the call then carries. Passwords are stored as hashes and refresh tokens are
 * looked up by their SHA-256. E-mail addresses are lower-cased before they are stored or searched,
 * so each path that takes one must do the same. createAccountSchema must run before the other
 * functions use its tables.
 */
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/token_crypto.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

bool plausibleEmail(const std::string& email) {
  const auto at = email.find('@');
  return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos &&
         email.size() <= 254 && email.find(' ') == std::string::npos;
}

// Reads by position, so a query feeding it must select id, email and created_at first and in that
// order. Login appends password_hash as a fourth column, which is not copied into the answer.
nlohmann::json userJson(const SqlRow& row) {
  return {{"id", row[0].text}, {"email", row[1].text}, {"created_at", row[2].text}};
}

// Unix time in whole seconds, the unit in which refresh_tokens.expires_at is compared.
int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// An account_settings row belongs to an account and a profile, where an empty profile_id stands
// for the account itself. That column is NOT NULL because SQLite treats NULLs in such a key as
// distinct, which would let duplicate rows in.
void createAccountSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS users ("
      "  id TEXT PRIMARY KEY,"
      "  email TEXT NOT NULL UNIQUE,"
      "  password_hash TEXT NOT NULL,"
      "  locale TEXT NOT NULL DEFAULT 'en',"
      "  created_at TEXT NOT NULL,"
      "  token_version INTEGER NOT NULL DEFAULT 0,"
      "  email_verified INTEGER NOT NULL DEFAULT 0,"
      "  marketing_consent INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE IF NOT EXISTS refresh_tokens ("
      "  token_hash TEXT PRIMARY KEY,"
      "  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
      "  expires_at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS account_settings ("
      "  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
      "  profile_id TEXT NOT NULL DEFAULT '',"
      "  auto_quality_switch INTEGER NOT NULL DEFAULT 0,"
      "  auto_source_switch INTEGER NOT NULL DEFAULT 0,"
      "  PRIMARY KEY (user_id, profile_id));"
      // The account-wide switches; a missing row: never set.
      "CREATE TABLE IF NOT EXISTS account_wide_settings ("
      "  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,"
      "  allow_multi_screen INTEGER);"
      "CREATE TABLE IF NOT EXISTS unlocked_achievements ("
      "  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
      "  key TEXT NOT NULL,"
      "  PRIMARY KEY (user_id, key));");
}

// Returns true when the account was created and false when the address is taken, in which case the
// existing password and locale stay as they are. Input that fails the checks throws instead,
// before the database is touched.
bool seedAccount(StandinBackend& backend, const std::string& email, const std::string& password) {
  const std::string address = asciiLower(email);
  if (!plausibleEmail(address) || password.size() < 8) {
    throw std::invalid_argument("a seeded account needs a valid e-mail and 8 or more characters");
  }
  if (!backend.db().query("SELECT id FROM users WHERE email = ?", {address}).empty()) return false;
  backend.db().run(
      "INSERT INTO users (id, email, password_hash, locale, created_at) VALUES (?, ?, ?, ?, ?)",
      {randomHex(16), address, hashPassword(password, backend.options().passwordIterations), "en",
       isoNow()});
  return true;
}

void registerAuthRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  backend.route("POST", "/auth/register", Auth::none, [b](Call& call) {
    const std::string email = asciiLower(jsonText(call.body, "email"));
    const std::string password = jsonText(call.body, "password");
    std::string locale = jsonText(call.body, "locale");
    if (!plausibleEmail(email)) return Reply::error(422, "invalid email");
    if (password.size() < 8) return Reply::error(422, "password too short");
    if (locale.empty()) locale = "en";
    const std::string hash = hashPassword(password, b->options().passwordIterations);
    const std::string id = randomHex(16);
    try {
      // No look-up comes first: the UNIQUE constraint on email decides whether the address is
      // free, so two sign-ups for one address cannot both succeed.
      b->db().run(
          "INSERT INTO users (id, email, password_hash, locale, created_at) VALUES (?, ?, ?, ?, ?)",
          {id, email, hash, locale, isoNow()});
    } catch (const std::exception&) {
      return Reply::error(409, "email already registered");
    }
    const auto rows = b->db().query("SELECT id, email, created_at FROM users WHERE id = ?", {id});
    return Reply::json({{"tokens", b->issueTokenPair(id)}, {"user", userJson(rows.at(0))}}, 201);
  });

  backend.route("POST", "/auth/login", Auth::none, [b](Call& call) {
    const std::string email = asciiLower(jsonText(call.body, "email"));
    const std::string password = jsonText(call.body, "password");
    const auto rows = b->db().query(
        "SELECT id, email, created_at, password_hash FROM users WHERE email = ?", {email});
    // An unknown address and a wrong password get the same answer, so the reply does not reveal
    // which accounts exist. The emptiness test must stay on the left, as rows[0] is read on the
    // right.
    if (rows.empty() || !verifyPassword(password, rows[0][3].text)) {
      return Reply::error(401, "invalid credentials");
    }
    return Reply::json(
        {{"tokens", b->issueTokenPair(rows[0][0].text)}, {"user", userJson(rows[0])}});
  });

  backend.route("POST", "/auth/refresh", Auth::none, [b](Call& call) {
    const std::string token = jsonText(call.body, "refresh_token");
    if (token.empty()) return Reply::error(401, "invalid refresh token");
    // The table holds hashes only, so the token sent by the client has to be hashed before it can
    // be found.
    const std::string hash = sha256Hex(token);
    // The comparison is strict: a token whose expires_at equals the current second is already
    // refused.
    const auto rows =
        b->db().query("SELECT user_id FROM refresh_tokens WHERE token_hash = ? AND expires_at > ?",
                      {hash, nowSeconds()});
    // Rotation: a refresh token works once.
    if (rows.empty() ||
        b->db().run("DELETE FROM refresh_tokens WHERE token_hash = ?", {hash}) != 1) {
      return Reply::error(401, "invalid refresh token");
    }
    return Reply::json({{"tokens", b->issueTokenPair(rows[0][0].text)}});
  });

  backend.route("POST", "/auth/logout-all", Auth::required, [b](Call& call) {
    // Two steps belong together: the account's token version moves on, and its refresh rows go, so
    // that /auth/refresh cannot turn an earlier token into a new pair.
    b->db().run("UPDATE users SET token_version = token_version + 1 WHERE id = ?", {*call.userId});
    b->db().run("DELETE FROM refresh_tokens WHERE user_id = ?", {*call.userId});
    return Reply::empty();
  });
}

void registerAccountRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  backend.route("GET", "/health", Auth::none, [](Call&) {
    return Reply::json({{"status", "ok"}});
  });

  // "auto_quality_switch" and "auto_source_switch" are kept per "profile_id"
  // (the query parameter of GET, the body member of PATCH; none: the
  // account's own), false until set. "allow_multi_screen" is account-wide and
  // left out until set. "active_source_count" counts the active sources
  // linked to the profile (every active source of the account without one).
  backend.route("GET", "/settings", Auth::required, [b](Call& call) {
    const auto rows = b->db().query("SELECT email, locale FROM users WHERE id = ?", {*call.userId});
    if (rows.empty()) return Reply::error(404, "no such account");
    const std::string profile = call.request.get_param_value("profile_id");
    const auto setting = b->db().query(
        "SELECT auto_quality_switch, auto_source_switch FROM account_settings "
        "WHERE user_id = ? AND profile_id = ?",
        {*call.userId, profile});
    // The row may be missing, so emptiness is tested before indexing; a missing row reads as
    // false.
    const bool autoQuality = !setting.empty() && setting[0][0].integer == 1;
    const bool autoSource = !setting.empty() && setting[0][1].integer == 1;
    // A source counts unless it is listed as inactive or unlinked from this profile. With five
    // sources, one inactive and another unlinked, the answer is 3.
    const auto active = b->db().query(
        "SELECT COUNT(*) FROM sources s WHERE s.user_id = ?1 AND NOT EXISTS (SELECT 1 FROM "
        "inactive_sources i WHERE i.source_id = s.id) AND NOT EXISTS (SELECT 1 FROM "
        "profile_source_unlinks u WHERE u.profile_id = ?2 AND u.source_id = s.id)",
        {*call.userId, profile});
    nlohmann::json body{{"email", rows[0][0].text},
                        {"locale", rows[0][1].text},
                        {"auto_quality_switch", autoQuality},
                        {"auto_source_switch", autoSource},
                        {"active_source_count", active.empty() ? 0 : active[0][0].integer}};
    const auto wide = b->db().query(
        "SELECT allow_multi_screen FROM account_wide_settings WHERE user_id = ? AND "
        "allow_multi_screen IS NOT NULL",
        {*call.userId});
    // The member is added only when a value is stored, which lets a client tell "never set" from
    // false.
    if (!wide.empty()) body["allow_multi_screen"] = wide[0][0].integer == 1;
    return Reply::json(std::move(body));
  });

  // Stores the switches the body holds (at least one, each a boolean).
  backend.route("PATCH", "/settings", Auth::required, [b](Call& call) {
    if (!call.body.is_object()) return Reply::error(400, "body must be an object");
    nlohmann::json answer = nlohmann::json::object();
    // All present switches are checked and collected before anything is written, so one wrong type
    // refuses the request without storing the others. Unknown members are ignored.
    for (const char* key : {"auto_quality_switch", "auto_source_switch", "allow_multi_screen"}) {
      const auto value = call.body.find(key);
      if (value == call.body.end()) continue;
      if (!value->is_boolean()) return Reply::error(400, std::string(key) + " must be a boolean");
      answer[key] = value->get<bool>();
    }
    if (answer.empty()) return Reply::error(400, "no setting to change");
    const auto profile = call.body.find("profile_id");
    // A missing or non-string profile_id falls back to the empty string, the key of the account's
    // own row.
    const std::string profileId =
        profile != call.body.end() && profile->is_string() ? profile->get<std::string>() : "";
    for (const char* key : {"auto_quality_switch", "auto_source_switch"}) {
      if (!answer.contains(key)) continue;
      // Creates the row with both switches at 0 if there is none, so the update below has
      // something to hit. Setting one switch then leaves the other at its stored or default value.
      b->db().run("INSERT OR IGNORE INTO account_settings (user_id, profile_id) VALUES (?, ?)",
                  {*call.userId, profileId});
      // A column name cannot be bound as a parameter, so it is concatenated. It comes from the
      // literal list in this loop and must never be taken from the body.
      b->db().run(std::string("UPDATE account_settings SET ") + key +
                      " = ? WHERE user_id = ? AND profile_id = ?",
                  {answer[key].get<bool>() ? 1 : 0, *call.userId, profileId});
    }
    if (answer.contains("allow_multi_screen")) {
      // REPLACE rewrites the whole row, which loses nothing while this is the sole setting column.
      // A column added later would be reset here.
      b->db().run(
          "INSERT OR REPLACE INTO account_wide_settings (user_id, allow_multi_screen) VALUES (?, "
          "?)",
          {*call.userId, answer["allow_multi_screen"].get<bool>() ? 1 : 0});
    }
    // Echoes just the switches that were sent, not the full settings.
    return Reply::json(std::move(answer));
  });

  // Records an unlocked achievement by its "key" (again: no change).
  backend.route("POST", "/achievements/unlock", Auth::required, [b](Call& call) {
    const std::string key = jsonText(call.body, "key");
    if (key.empty()) return Reply::error(400, "key is required");
    b->db().run("INSERT OR IGNORE INTO unlocked_achievements (user_id, key) VALUES (?, ?)",
                {*call.userId, key});
    return Reply::json({{"key", key}, {"unlocked", true}});
  });

  backend.route("DELETE", "/account", Auth::required, [b](Call& call) {
    const auto rows = b->db().query("SELECT password_hash FROM users WHERE id = ?", {*call.userId});
    if (rows.empty()) return Reply::error(404, "no such account");
    // Being signed in is not enough for deletion; the password is checked again.
    if (!verifyPassword(jsonText(call.body, "password"), rows[0][0].text)) {
      return Reply::error(403, "wrong password");
    }
    // Tables that reference users with ON DELETE CASCADE are emptied of this account's rows by the
    // same statement, provided that foreign keys are enforced on the connection, which SQLite
    // makes a per-connection setting.
    b->db().run("DELETE FROM users WHERE id = ?", {*call.userId});
    return Reply::empty();
  });
}

}  // namespace ombrix::standin
