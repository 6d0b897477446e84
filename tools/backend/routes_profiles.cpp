// The viewer profiles of an account: the list, creation and copies, the per-profile
// preference copy with its sync switch, and the uploaded channel orders.
#include <chrono>
#include <set>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/token_crypto.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// A random UUID version 4, lower case.
std::string randomUuid() {
  // The indexes below count on 32 hex digits, two for each of 16 random bytes. Digit 12 opens the
  // third group and holds the UUID version.
  std::string hex = randomHex(16);
  hex[12] = '4';
  const char variant[] = "89ab";
  // Digit 16 opens the fourth group and holds the variant, which leaves four allowed values.
  // Taking the random digit modulo 4 keeps it random: e is 14, 14 % 4 is 2, and the digit becomes
  // a.
  hex[16] = variant[std::stoi(hex.substr(16, 1), nullptr, 16) % 4];
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

// profileJson reads these columns by position, so a change of their order or number has to be made
// in both places.
constexpr const char* kProfileColumns =
    "id, name, avatar_url, is_kids, kids_age, pin_hash, sort_order, created_at";

// Expects a row selected with kProfileColumns. The result carries has_pin in place of the PIN
// hash. NULL in avatar_url or kids_age becomes a JSON null, so "not set" stays apart from an empty
// text or an age of 0.
nlohmann::json profileJson(const SqlRow& row) {
  auto textOrNull = [](const SqlValue& v) -> nlohmann::json {
    return v.kind == SqlValue::Kind::null ? nlohmann::json(nullptr) : nlohmann::json(v.text);
  };
  return {{"id", row[0].text},
          {"name", row[1].text},
          {"avatar_url", textOrNull(row[2])},
          {"is_kids", row[3].integer != 0},
          {"kids_age", row[4].kind == SqlValue::Kind::null ? nlohmann::json(nullptr)
                                                           : nlohmann::json(row[4].integer)},
          {"has_pin", row[5].kind != SqlValue::Kind::null},
          {"sort_order", row[6].integer},
          {"created_at", row[7].text}};
}

// Filters by owner as well as id, so another account's profile looks the same as one that does not
// exist. Handlers dereference the result unchecked only after they have inserted the profile or
// confirmed its owner.
std::optional<nlohmann::json> profileById(Database& db, const std::string& userId,
                                          const std::string& id) {
  const auto rows = db.query(
      std::string("SELECT ") + kProfileColumns + " FROM profiles WHERE id = ? AND user_id = ?",
      {id, userId});
  if (rows.empty()) return std::nullopt;
  return profileJson(rows[0]);
}

bool ownsProfile(Database& db, const std::string& userId, const std::string& id) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {id, userId}).empty();
}

std::set<std::string> refusedKeys(Database& db) {
  std::set<std::string> keys;
  for (const auto& row : db.query("SELECT key FROM refused_preference_keys"))
    keys.insert(row[0].text);
  return keys;
}

nlohmann::json storedValues(Database& db, const std::string& profileId) {
  nlohmann::json values = nlohmann::json::object();
  for (const auto& row :
       db.query("SELECT key, value FROM profile_preferences WHERE profile_id = ? ORDER BY key",
                {profileId})) {
    values[row[0].text] = row[1].text;
  }
  return values;
}

// No row and a row with 0 both mean off: a profile that never turned sync on has no row, while
// turning it off writes a 0.
bool syncEnabled(Database& db, const std::string& profileId) {
  const auto rows =
      db.query("SELECT enabled FROM profile_preference_sync WHERE profile_id = ?", {profileId});
  return !rows.empty() && rows[0][0].integer != 0;
}

// Compares characters, not numbers, so leading zeros count: "0042" passes, while "42", "12a4" and
// the empty text do not. Callers that accept an empty PIN as none test for that first.
bool isFourDigitPin(const std::string& pin) {
  if (pin.size() != 4) return false;
  for (const char c : pin) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Wall-clock time, because the value is stored in the database and compared with later readings,
// perhaps by another run of the program.
int64_t epochSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Wrong PINs of a profile within the last 15 minutes.
constexpr int64_t kPinFailureWindowSeconds = int64_t{15} * 60;
// The fifth wrong PIN is still answered as wrong; the next try finds 5 >= 5 and is refused before
// its PIN is read.
constexpr int64_t kPinFailuresAllowed = 5;

// Counts only failures younger than the window, and the comparison is strict: at second 10000 the
// bound is 9100, so a failure at 9100 no longer counts and one at 9101 does.
int64_t recentPinFailures(Database& db, const std::string& profileId) {
  const auto rows =
      db.query("SELECT COUNT(*) FROM profile_pin_failures WHERE profile_id = ? AND at > ?",
               {profileId, epochSeconds() - kPinFailureWindowSeconds});
  return rows.empty() ? 0 : rows[0][0].integer;
}

// The 6 is written out while the checks use kStandinProfilesPerAccount, so the two have to change
// together.
constexpr const char* kProfileLimitText = "Profile limit reached: maximum 6 profiles per account";

int64_t profileCount(Database& db, const std::string& userId) {
  const auto rows = db.query("SELECT COUNT(*) FROM profiles WHERE user_id = ?", {userId});
  return rows.empty() ? 0 : rows[0][0].integer;
}

// The profile an earlier creation or copy with this Idempotency-Key made.
std::optional<nlohmann::json> replayedCreation(Database& db, const std::string& userId,
                                               const std::string& key) {
  if (key.empty()) return std::nullopt;
  const auto earlier =
      db.query("SELECT profile_id FROM profile_creations WHERE user_id = ? AND idempotency_key = ?",
               {userId, key});
  if (earlier.empty()) return std::nullopt;
  // The profile is read as it is now, so a rename since the first creation shows in the repeated
  // reply. When the profile has been removed this gives nothing, and the caller goes on to create
  // a new one.
  return profileById(db, userId, earlier[0][0].text);
}

void rememberCreation(Database& db, const std::string& userId, const std::string& key,
                      const std::string& profileId) {
  if (key.empty()) return;
  db.run(
      "INSERT OR REPLACE INTO profile_creations (user_id, idempotency_key, profile_id) "
      "VALUES (?, ?, ?)",
      {userId, key, profileId});
}

}  // namespace

// NULL carries meaning in profiles: no avatar, no age, no PIN. profile_channel_orders has a
// growing id instead of a key per category because it keeps every upload, and that id tells which
// is newest.
void createProfileSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS profiles ("
      "  id TEXT PRIMARY KEY,"
      "  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
      "  name TEXT NOT NULL,"
      "  avatar_url TEXT,"
      "  is_kids INTEGER NOT NULL DEFAULT 0,"
      "  kids_age INTEGER,"
      "  pin_hash TEXT,"
      "  sort_order INTEGER NOT NULL DEFAULT 0,"
      "  created_at TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS profile_creations ("
      "  user_id TEXT NOT NULL, idempotency_key TEXT NOT NULL, profile_id TEXT NOT NULL,"
      "  PRIMARY KEY (user_id, idempotency_key));"
      "CREATE TABLE IF NOT EXISTS profile_preferences ("
      "  profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,"
      "  key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (profile_id, key));"
      "CREATE TABLE IF NOT EXISTS profile_preference_sync ("
      "  profile_id TEXT PRIMARY KEY REFERENCES profiles(id) ON DELETE CASCADE,"
      "  enabled INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS profile_channel_orders ("
      "  id INTEGER PRIMARY KEY, profile_id TEXT NOT NULL, body TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS refused_preference_keys (key TEXT PRIMARY KEY);"
      "CREATE TABLE IF NOT EXISTS profile_pin_failures ("
      "  profile_id TEXT NOT NULL, at INTEGER NOT NULL);");
}

// Stores what it is given and checks nothing: PIN format, name and profile limit are the caller's
// to test. The PIN arrives in plain form and is hashed here. Returns the id, given or newly made.
std::string insertProfile(Database& db, const std::string& userId, const nlohmann::json& profile,
                          int passwordIterations) {
  std::string id = jsonText(profile, "id");
  if (id.empty()) id = randomUuid();
  SqlValue avatar;
  if (profile.contains("avatar_url") && profile["avatar_url"].is_string()) {
    avatar = SqlValue(profile["avatar_url"].get<std::string>());
  }
  SqlValue kidsAge;
  if (profile.contains("kids_age") && profile["kids_age"].is_number_integer()) {
    kidsAge = SqlValue(profile["kids_age"].get<int64_t>());
  }
  SqlValue pinHash;
  if (const std::string pin = jsonText(profile, "pin"); !pin.empty()) {
    pinHash = SqlValue(hashPassword(pin, passwordIterations));
  }
  int64_t sortOrder = 0;
  if (profile.contains("sort_order") && profile["sort_order"].is_number_integer()) {
    sortOrder = profile["sort_order"].get<int64_t>();
  } else {
    // Puts the profile last: orders 0, 1 and 4 give 5. For the first profile MAX is NULL, NULL + 1
    // stays NULL, and COALESCE makes it 0.
    const auto rows = db.query(
        "SELECT COALESCE(MAX(sort_order) + 1, 0) FROM profiles WHERE user_id = ?", {userId});
    sortOrder = rows.empty() ? 0 : rows[0][0].integer;
  }
  std::string createdAt = jsonText(profile, "created_at");
  if (createdAt.empty()) createdAt = isoNow();
  const bool kids = profile.is_object() && profile.value("is_kids", false) == true;
  db.run(
      "INSERT INTO profiles (id, user_id, name, avatar_url, is_kids, kids_age, pin_hash, "
      "sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id, userId, jsonText(profile, "name"), avatar, kids ? 1 : 0, kidsAge, pinHash, sortOrder,
       createdAt});
  return id;
}

void refuseProfilePreferenceKeys(Database& db, const std::vector<std::string>& keys) {
  // The new list replaces the old, so an empty one accepts every key again. The keys must differ
  // from each other, since key is the primary key and the insert is a plain one. Preferences
  // already stored are left alone.
  db.run("DELETE FROM refused_preference_keys");
  for (const auto& key : keys)
    db.run("INSERT INTO refused_preference_keys (key) VALUES (?)", {key});
}

void registerProfileRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  backend.route("GET", "/profiles", Auth::required, [b](Call& call) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row :
         b->db().query(std::string("SELECT ") + kProfileColumns +
                           " FROM profiles WHERE user_id = ? ORDER BY sort_order, created_at, id",
                       {*call.userId})) {
      list.push_back(profileJson(row));
    }
    return Reply::json({{"profiles", list}});
  });

  // Creates a profile with at most one of "source" (a source form, added to
  // the account), "source_id" (one of the account's sources) and
  // "extensions_only"; the profile then sees that source only, or none. A
  // repeated Idempotency-Key of the account replays the first reply.
  backend.route("POST", "/profiles", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string& userId = *call.userId;
    const std::string name = jsonText(call.body, "name");
    if (name.empty()) return Reply::error(422, "name required");
    const std::string key = call.request.get_header_value("Idempotency-Key");
    // Replay comes before the limit: a retry of the request that made the last allowed profile has
    // to get that profile, not a 400.
    if (auto earlier = replayedCreation(db, userId, key)) {
      return Reply::json({{"profile", *earlier}}, 201);
    }
    if (const auto pin = call.body.find("pin"); pin != call.body.end() && !pin->is_null()) {
      if (!pin->is_string() ||
          (!pin->get<std::string>().empty() && !isFourDigitPin(pin->get<std::string>()))) {
        return Reply::error(422, "invalid pin");
      }
    }
    if (profileCount(db, userId) >= kStandinProfilesPerAccount) {
      return Reply::error(400, kProfileLimitText);
    }
    const auto source = call.body.find("source");
    const bool hasSource = source != call.body.end() && !source->is_null();
    const std::string sourceId = jsonText(call.body, "source_id");
    const bool extensionsOnly = call.body.value("extensions_only", false) == true;
    // The flags are added as numbers: source_id together with extensions_only gives 2 and is
    // refused. A sum of 0 is allowed and writes no unlinks, so the new profile keeps every source
    // of the account.
    if (int(hasSource) + int(!sourceId.empty()) + int(extensionsOnly) > 1) {
      return Reply::error(400, "send one of source, source_id and extensions_only");
    }
    if (hasSource) {
      // All refusals happen before the first insert, so a refused creation leaves neither a
      // profile nor a source behind.
      if (!source->is_object() || jsonText(*source, "name").empty() ||
          jsonText(*source, "url").empty()) {
        return Reply::error(422, "source name and url are required");
      }
      if (accountHasSource(db, userId, *source)) return Reply::error(409, "source_already_exists");
    }
    if (!sourceId.empty() &&
        db.query("SELECT 1 FROM sources WHERE id = ? AND user_id = ?", {sourceId, userId})
            .empty()) {
      return Reply::error(404, "source not found");
    }
    nlohmann::json fields = call.body;
    // insertProfile would take id, sort_order and created_at from the JSON, so they are removed
    // here to keep a client from choosing them.
    for (const char* member : {"id", "sort_order", "created_at", "source", "source_id"}) {
      fields.erase(member);
    }
    const std::string id = insertProfile(db, userId, fields, b->options().passwordIterations);
    if (hasSource || !sourceId.empty() || extensionsOnly) {
      // The id of the one source the profile keeps. With extensions_only it is empty and matches
      // none, so the insert below unlinks all of the account's sources.
      const std::string seen = hasSource ? insertSourceForm(db, userId, *source) : sourceId;
      // The account's other sources stay with the profiles that had them.
      db.run(
          "INSERT INTO profile_source_unlinks (profile_id, source_id) SELECT ?1, id FROM sources "
          "WHERE user_id = ?2 AND id <> ?3",
          {id, userId, seen});
      // A source created along with the profile is unlinked from the other profiles as well. With
      // profiles A and B, sources s1 and s2, and a new profile C bringing s3, the rows are (C,
      // s1), (C, s2), (A, s3) and (B, s3).
      if (hasSource) {
        db.run(
            "INSERT INTO profile_source_unlinks (profile_id, source_id) SELECT id, ?1 FROM "
            "profiles WHERE user_id = ?2 AND id <> ?3",
            {seen, userId, id});
      }
    }
    rememberCreation(db, userId, key, id);
    return Reply::json({{"profile", *profileById(db, userId, id)}}, 201);
  });

  // Copies a profile with what the stand-in holds of it (avatar, child
  // settings, PIN aside, preferences and their sync switch, source links,
  // hidden categories, channel orders). Its errors carry "message"; a wrong
  // PIN of the copied profile is 401 {"error":"invalid pin"}.
  backend.route("POST", "/profiles/duplicate", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string& userId = *call.userId;
    auto refuse = [](int status, const std::string& message) {
      return Reply::json({{"message", message}}, status);
    };
    const std::string key = call.request.get_header_value("Idempotency-Key");
    if (auto earlier = replayedCreation(db, userId, key)) {
      return Reply::json({{"profile", *earlier}}, 201);
    }
    const std::string from = jsonText(call.body, "source_profile_id");
    const auto rows = db.query(
        "SELECT avatar_url, is_kids, kids_age, pin_hash FROM profiles WHERE id = ? AND user_id = ?",
        {from, userId});
    if (from.empty() || rows.empty()) return refuse(404, "profile not found");
    const std::string name = jsonText(call.body, "name");
    if (name.empty()) return refuse(422, "name required");
    const SqlRow& copied = rows[0];
    // A profile with a PIN can be copied only with that PIN; one without needs none, and
    // source_pin is then not looked at.
    if (copied[3].kind != SqlValue::Kind::null &&
        !verifyPassword(jsonText(call.body, "source_pin"), copied[3].text)) {
      return Reply::error(401, "invalid pin");
    }
    // The copy does not inherit the PIN: it gets new_pin, or none when that is empty.
    const std::string newPin = jsonText(call.body, "new_pin");
    if (!newPin.empty() && !isFourDigitPin(newPin)) return refuse(422, "invalid pin");
    if (profileCount(db, userId) >= kStandinProfilesPerAccount) {
      return refuse(400, kProfileLimitText);
    }
    // With no sort_order or created_at given, insertProfile puts the copy last and dates it now.
    // Avatar and age are added only when set, which keeps their NULLs.
    nlohmann::json fields = {{"name", name}, {"is_kids", copied[1].integer != 0}, {"pin", newPin}};
    if (copied[0].kind != SqlValue::Kind::null) fields["avatar_url"] = copied[0].text;
    if (copied[2].kind != SqlValue::Kind::null) fields["kids_age"] = copied[2].integer;
    const std::string id = insertProfile(db, userId, fields, b->options().passwordIterations);
    // In each statement ?1 is the copy and ?2 the original. They run after insertProfile because
    // the preference and sync rows reference profiles(id). The last one selects in id order so
    // that the uploads get new ids in their old sequence, on which finding the newest depends. A
    // per-profile table not listed here starts empty for the copy.
    for (const char* copy :
         {"INSERT INTO profile_preferences (profile_id, key, value) SELECT ?1, key, value FROM "
          "profile_preferences WHERE profile_id = ?2",
          "INSERT INTO profile_preference_sync (profile_id, enabled) SELECT ?1, enabled FROM "
          "profile_preference_sync WHERE profile_id = ?2",
          "INSERT INTO profile_source_unlinks (profile_id, source_id) SELECT ?1, source_id FROM "
          "profile_source_unlinks WHERE profile_id = ?2",
          "INSERT INTO hidden_categories (profile_id, source_id, local_category_id, name, type) "
          "SELECT ?1, source_id, local_category_id, name, type FROM "
          "hidden_categories WHERE profile_id = ?2",
          "INSERT INTO profile_channel_orders (profile_id, body) SELECT ?1, body FROM "
          "profile_channel_orders WHERE profile_id = ?2 ORDER BY id"}) {
      db.run(copy, {id, from});
    }
    rememberCreation(db, userId, key, id);
    return Reply::json({{"profile", *profileById(db, userId, id)}}, 201);
  });

  // Updates the given fields: "name" (a non-empty text), "avatar_url" (text
  // or null), "is_kids", "kids_age" (integer or null) and "pin" (four digits
  // set it, "" removes it).
  backend.route("PUT", "/profiles/([^/]+)", Auth::required, [b](Call& call) {
    const std::string id = call.param(1);
    if (!ownsProfile(b->db(), *call.userId, id)) return Reply::error(404, "profile not found");
    if (!call.body.is_object()) return Reply::error(400, "body must be an object");
    const nlohmann::json& body = call.body;
    // The PIN is checked up here though it is written last, so that a bad one is refused before
    // another field has changed.
    if (body.contains("pin")) {
      if (!body["pin"].is_string()) return Reply::error(422, "invalid pin");
      const std::string pin = body["pin"].get<std::string>();
      if (!pin.empty() && !isFourDigitPin(pin)) return Reply::error(422, "invalid pin");
    }
    // The name is the last check that can refuse and runs before the first write, so a refused
    // request changes nothing.
    if (body.contains("name")) {
      const std::string name = jsonText(body, "name");
      if (name.empty()) return Reply::error(422, "name required");
      b->db().run("UPDATE profiles SET name = ? WHERE id = ?", {name, id});
    }
    // Null, and any other value that is not a text, clears the avatar; kids_age below treats
    // non-integers the same way.
    if (body.contains("avatar_url")) {
      SqlValue avatar;
      if (body["avatar_url"].is_string()) avatar = SqlValue(body["avatar_url"].get<std::string>());
      b->db().run("UPDATE profiles SET avatar_url = ? WHERE id = ?", {avatar, id});
    }
    if (body.contains("is_kids")) {
      b->db().run("UPDATE profiles SET is_kids = ? WHERE id = ?",
                  {body["is_kids"] == true ? 1 : 0, id});
    }
    if (body.contains("kids_age")) {
      SqlValue age;
      if (body["kids_age"].is_number_integer()) age = SqlValue(body["kids_age"].get<int64_t>());
      b->db().run("UPDATE profiles SET kids_age = ? WHERE id = ?", {age, id});
    }
    if (body.contains("pin")) {
      const std::string pin = body["pin"].get<std::string>();
      SqlValue hash;
      if (!pin.empty()) hash = SqlValue(hashPassword(pin, b->options().passwordIterations));
      b->db().run("UPDATE profiles SET pin_hash = ? WHERE id = ?", {hash, id});
      // A changed or removed PIN starts counting from zero, so failures against the old one do not
      // lock the new.
      b->db().run("DELETE FROM profile_pin_failures WHERE profile_id = ?", {id});
    }
    return Reply::json({{"profile", *profileById(b->db(), *call.userId, id)}});
  });

  // Checks a profile's PIN (hashes compared in constant time). After five
  // wrong PINs within 15 minutes every try is refused with 429 until the
  // oldest of them ages out.
  backend.route("POST", "/profiles/([^/]+)/unlock", Auth::required, [b](Call& call) {
    const std::string id = call.param(1);
    const auto rows = b->db().query("SELECT pin_hash FROM profiles WHERE id = ? AND user_id = ?",
                                    {id, *call.userId});
    if (rows.empty()) return Reply::error(404, "profile not found");
    if (rows[0][0].kind == SqlValue::Kind::null) return Reply::json({{"ok", true}});
    // Tested before the PIN, so during the lock even the right one is refused. Refused tries are
    // not recorded and therefore do not prolong it.
    if (recentPinFailures(b->db(), id) >= kPinFailuresAllowed) {
      return Reply::error(429, "too many attempts");
    }
    if (!verifyPassword(jsonText(call.body, "pin"), rows[0][0].text)) {
      b->db().run("INSERT INTO profile_pin_failures (profile_id, at) VALUES (?, ?)",
                  {id, epochSeconds()});
      return Reply::error(401, "invalid pin");
    }
    // A right PIN forgets the earlier failures: four wrong tries and a right one leave the full
    // five again.
    b->db().run("DELETE FROM profile_pin_failures WHERE profile_id = ?", {id});
    return Reply::json({{"ok", true}});
  });

  // Sets a new PIN with the account password.
  backend.route("POST", "/profiles/([^/]+)/pin/reset", Auth::required, [b](Call& call) {
    const std::string id = call.param(1);
    if (!ownsProfile(b->db(), *call.userId, id)) return Reply::error(404, "profile not found");
    const auto users =
        b->db().query("SELECT password_hash FROM users WHERE id = ?", {*call.userId});
    // The old PIN is not asked for; the account password takes its place and is checked before the
    // new PIN is looked at.
    if (users.empty() || !verifyPassword(jsonText(call.body, "password"), users[0][0].text)) {
      return Reply::json(
          {{"error", "invalid account password"}, {"code", "invalid_account_password"}}, 403);
    }
    const std::string pin = jsonText(call.body, "new_pin");
    // Unlike the profile update, an empty PIN fails here, so this route can change a PIN but not
    // remove it.
    if (!isFourDigitPin(pin)) return Reply::error(422, "invalid pin");
    b->db().run("UPDATE profiles SET pin_hash = ? WHERE id = ?",
                {SqlValue(hashPassword(pin, b->options().passwordIterations)), id});
    b->db().run("DELETE FROM profile_pin_failures WHERE profile_id = ?", {id});
    return Reply::json({{"ok", true}});
  });

  backend.route("GET", "/profiles/([^/]+)/preferences", Auth::required, [b](Call& call) {
    const std::string id = call.param(1);
    if (!ownsProfile(b->db(), *call.userId, id)) return Reply::error(404, "profile not found");
    return Reply::json(
        {{"enabled", syncEnabled(b->db(), id)}, {"values", storedValues(b->db(), id)}});
  });

  backend.route("PATCH", "/profiles/([^/]+)/preferences", Auth::required, [b](Call& call) {
    const std::string id = call.param(1);
    if (!ownsProfile(b->db(), *call.userId, id)) return Reply::error(404, "profile not found");
    if (!call.body.is_object() || !call.body.contains("changes") ||
        !call.body["changes"].is_object()) {
      return Reply::error(400, "changes must be an object");
    }
    const auto refused = refusedKeys(b->db());
    // A first pass checks every change, so one refused key or value leaves the stored preferences
    // as they were.
    for (const auto& [key, value] : call.body["changes"].items()) {
      if (refused.count(key)) return Reply::error(400, "unknown preference key: " + key);
      if (!value.is_string() && !value.is_null()) return Reply::error(400, "invalid value");
    }
    // A null removes the key and a text sets it; keys not named stay. With a=1 and b=2 stored, the
    // changes {a: null, c: "3"} leave b=2 and c=3, and the reply carries that whole set.
    for (const auto& [key, value] : call.body["changes"].items()) {
      if (value.is_null()) {
        b->db().run("DELETE FROM profile_preferences WHERE profile_id = ? AND key = ?", {id, key});
      } else {
        b->db().run(
            "INSERT OR REPLACE INTO profile_preferences (profile_id, key, value) VALUES (?, ?, ?)",
            {id, key, value.get<std::string>()});
      }
    }
    return Reply::json({{"values", storedValues(b->db(), id)}});
  });

  backend.route("PUT", "/profiles/([^/]+)/preferences/sync", Auth::required, [b](Call& call) {
    const std::string id = call.param(1);
    if (!ownsProfile(b->db(), *call.userId, id)) return Reply::error(404, "profile not found");
    if (!call.body.is_object() || call.body.value("enabled", false) != true) {
      return Reply::error(400, "enabled must be true");
    }
    nlohmann::json values = call.body.value("values", nlohmann::json::object());
    if (!values.is_object()) return Reply::error(400, "values must be an object");
    const auto refused = refusedKeys(b->db());
    for (const auto& [key, value] : values.items()) {
      if (refused.count(key)) return Reply::error(400, "unknown preference key: " + key);
      if (!value.is_string()) return Reply::error(400, "invalid value");
    }
    // Read before the switch is written below, since afterwards it would be on in every case and
    // newly_enabled could not be told.
    const bool wasEnabled = syncEnabled(b->db(), id);
    // Merges into what is stored: a sent key overwrites its old value, and a key kept from an
    // earlier sync but not sent remains.
    for (const auto& [key, value] : values.items()) {
      b->db().run(
          "INSERT OR REPLACE INTO profile_preferences (profile_id, key, value) VALUES (?, ?, ?)",
          {id, key, value.get<std::string>()});
    }
    b->db().run(
        "INSERT OR REPLACE INTO profile_preference_sync (profile_id, enabled) VALUES (?, 1)", {id});
    return Reply::json(
        {{"enabled", true}, {"values", storedValues(b->db(), id)}, {"newly_enabled", !wasEnabled}});
  });

  backend.route("DELETE", "/profiles/([^/]+)/preferences/sync", Auth::required, [b](Call& call) {
    const std::string id = call.param(1);
    if (!ownsProfile(b->db(), *call.userId, id)) return Reply::error(404, "profile not found");
    // Only the switch changes; the stored values remain and are there when sync is turned on
    // again.
    b->db().run(
        "INSERT OR REPLACE INTO profile_preference_sync (profile_id, enabled) VALUES (?, 0)", {id});
    return Reply::empty();
  });

  backend.route("PUT", "/profiles/([^/]+)/catalogue/channel-orders", Auth::required,
                [b](Call& call) {
                  const std::string id = call.param(1);
                  if (!ownsProfile(b->db(), *call.userId, id)) {
                    return Reply::error(404, "profile not found");
                  }
                  if (!call.body.is_object()) return Reply::error(400, "body must be an object");
                  // Each upload adds a row and none is overwritten; the GET route below picks the
                  // newest per category. The body is kept whole, without a check of its
                  // category_id.
                  b->db().run("INSERT INTO profile_channel_orders (profile_id, body) VALUES (?, ?)",
                              {id, call.body.dump()});
                  return Reply::json({{"ok", true}});
                });

  // The newest order of each category, in the order of their last uploads.
  backend.route(
      "GET", "/profiles/([^/]+)/catalogue/channel-orders", Auth::required, [b](Call& call) {
        const std::string id = call.param(1);
        if (!ownsProfile(b->db(), *call.userId, id)) {
          return Reply::error(404, "profile not found");
        }
        const auto rows = b->db().query(
            "SELECT body FROM profile_channel_orders WHERE profile_id = ? ORDER BY id", {id});
        std::vector<std::pair<std::string, nlohmann::json>> newest;
        for (const auto& row : rows) {
          nlohmann::json order = nlohmann::json::parse(row[0].text, nullptr, false);
          if (!order.is_object()) continue;
          const std::string category = order.value("category_id", std::string());
          // Dropping the older entry before appending moves the category to the end: uploads A1,
          // B1, A2 give B1, A2. Orders without a category_id share the empty name, so only the
          // last of them is kept.
          std::erase_if(newest, [&](const auto& e) { return e.first == category; });
          newest.emplace_back(category, std::move(order));
        }
        nlohmann::json orders = nlohmann::json::array();
        for (auto& [category, order] : newest) orders.push_back(std::move(order));
        return Reply::json({{"orders", std::move(orders)}});
      });
}

}  // namespace ombrix::standin
