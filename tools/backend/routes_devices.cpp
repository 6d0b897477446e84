// Device sign-in codes (a TV shows one, a signed-in device confirms it) and
// pairing codes (someone links a source to the account that shows one).
#include <chrono>
#include <ctime>
#include <stdexcept>

#include <openssl/rand.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// A pending or confirmed sign-in code ends when this runs out: one made at second 1000 has
// expires_at 1600, can be used up to 1599 and counts as expired at 1600.
constexpr int64_t kDeviceCodeLifetime = 600;   // seconds
constexpr int64_t kPairingCodeLifetime = 900;  // seconds
constexpr const char* kDeviceAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Pairing codes leave out the look-alikes I, O, 0 and 1.
constexpr const char* kPairingAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// `length` characters of `alphabet`, uniformly from the CSPRNG (bytes past
// the largest multiple of the alphabet's size are drawn again).
std::string randomCode(std::string_view alphabet, size_t length) {
  // With 36 characters, 256 % 36 is 4, so the limit is 252 and bytes 252 to 255 are drawn again;
  // kept, they would favour the first four characters. With 32 characters the limit is 256 and
  // every byte counts. The alphabet must hold 1 to 256 characters: an empty one divides by zero, a
  // longer one makes the limit 0 and the loop endless.
  const unsigned limit = 256 - 256 % alphabet.size();
  std::string out;
  while (out.size() < length) {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1) throw std::runtime_error("no random bytes");
    if (byte < limit) out.push_back(alphabet[byte % alphabet.size()]);
  }
  return out;
}

// Leaves existing tables and their rows alone. A sign-in code has no user_id until someone
// confirms it, while a pairing code belongs to an account from the start. New rows count on the
// default status, since neither insert names one.
void createDeviceSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS device_codes ("
      "  code TEXT PRIMARY KEY,"
      "  status TEXT NOT NULL DEFAULT 'pending',"  // pending, confirmed, consumed
      "  user_id TEXT,"
      "  expires_at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS pairing_codes ("
      "  code TEXT PRIMARY KEY,"
      "  user_id TEXT NOT NULL,"
      "  profile_id TEXT,"
      "  status TEXT NOT NULL DEFAULT 'pending',"  // pending, linked, consumed
      "  expires_at INTEGER NOT NULL);");
}

// Inserts a fresh code made by `make`, drawing again on a collision.
template <typename Make>
std::string insertUnique(Database& db, const std::string& sql, Make make,
                         const std::vector<SqlValue>& rest) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Drawn outside the try, so a failing random source ends the request at once instead of using
    // up the attempts.
    std::string code = make();
    // The code is bound first, so `sql` must have it as its first placeholder, with `rest`
    // following in order.
    std::vector<SqlValue> params{code};
    params.insert(params.end(), rest.begin(), rest.end());
    try {
      db.run(sql, params);
      return code;
    } catch (const std::exception&) {
      // Taken: draw again.
    }
  }
  throw std::runtime_error("no free code");
}

}  // namespace

// The handlers keep a plain pointer to the backend, which must outlive them. The tables are
// created first because each handler, and the two setters at the end, query them.
void registerDeviceRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  createDeviceSchema(backend.db());

  // Needs no account, as the device asking has none yet. The row starts as pending without a user,
  // and the device then polls with the code it got.
  backend.route("POST", "/auth/device/code", Auth::none, [b](Call&) {
    const int64_t expires = unixNowSeconds() + kDeviceCodeLifetime;
    const std::string code =
        insertUnique(b->db(), "INSERT INTO device_codes (code, expires_at) VALUES (?, ?)",
                     [] { return randomCode(kDeviceAlphabet, 6); }, {expires});
    return Reply::json(
        {{"code", code}, {"expires_at", isoAtUnixSeconds(expires)}, {"interval", 3}});
  });

  backend.route("GET", "/auth/device/poll/([^/]+)", Auth::none, [b](Call& call) {
    const std::string code = call.param(1);
    const auto rows = b->db().query(
        "SELECT status, user_id, expires_at FROM device_codes WHERE code = ?", {code});
    if (rows.empty()) return Reply::error(404, "code not found");
    const std::string status = rows[0][0].text;
    // Checked before the status, so a confirmed code that nobody polled in time is expired too and
    // gives no tokens.
    if (status == "consumed" || rows[0][2].integer <= unixNowSeconds()) {
      return Reply::json({{"status", "expired"}});
    }
    if (status != "confirmed") return Reply::json({{"status", "pending"}});
    // A confirmed code hands out its tokens once.
    if (b->db().run("UPDATE device_codes SET status = 'consumed' WHERE code = ? AND status = "
                    "'confirmed'",
                    {code}) != 1) {
      return Reply::json({{"status", "expired"}});
    }
    return Reply::json({{"status", "confirmed"}, {"tokens", b->issueTokenPair(rows[0][1].text)}});
  });

  backend.route("POST", "/auth/device/confirm/([^/]+)", Auth::required, [b](Call& call) {
    // One statement checks and claims the code, so a code already confirmed can't be moved to
    // another account. Unknown, used and expired codes all change no row and get the same 404. The
    // user_id stored here is the account the poll issues tokens for.
    const int changed = b->db().run(
        "UPDATE device_codes SET status = 'confirmed', user_id = ? "
        "WHERE code = ? AND status = 'pending' AND expires_at > ?",
        {*call.userId, call.param(1), unixNowSeconds()});
    if (changed != 1) return Reply::error(404, "code not found or expired");
    return Reply::json({{"status", "confirmed"}});
  });

  backend.route("POST", "/pairing/code", Auth::required, [b](Call& call) {
    SqlValue profile;
    if (call.body.is_object() && call.body.contains("profile_id")) {
      // An explicit null is present but not a string, so it is refused; to pair without a profile
      // the key must be left out.
      if (!call.body["profile_id"].is_string()) return Reply::error(422, "invalid profile_id");
      profile = SqlValue(call.body["profile_id"].get<std::string>());
    }
    const int64_t expires = unixNowSeconds() + kPairingCodeLifetime;
    const std::string code = insertUnique(
        b->db(),
        "INSERT INTO pairing_codes (code, user_id, profile_id, expires_at) VALUES (?, ?, ?, ?)",
        [] { return "OMB-" + randomCode(kPairingAlphabet, 4); }, {*call.userId, profile, expires});
    return Reply::json({{"code", code}, {"expires_at", isoAtUnixSeconds(expires)}}, 201);
  });

  backend.route("GET", "/pairing/status/([^/]+)", Auth::required, [b](Call& call) {
    // The account is part of the lookup, so another account's code looks the same as one that
    // doesn't exist.
    const auto rows =
        b->db().query("SELECT status, expires_at FROM pairing_codes WHERE code = ? AND user_id = ?",
                      {call.param(1), *call.userId});
    if (rows.empty()) return Reply::error(404, "code not found");
    const std::string status = rows[0][0].text;
    // "expired" is worked out on reading and never stored. Only a pending code can turn into it; a
    // linked or consumed one keeps its status after the deadline.
    if (status == "pending" && rows[0][1].integer <= unixNowSeconds()) {
      return Reply::json({{"status", "expired"}});
    }
    return Reply::json({{"status", status}});
  });
}

// Writes the status as given, without looking at the current one or the deadline. False means that
// no such code exists.
bool setPairingStatus(Database& db, const std::string& code, const std::string& status) {
  return db.run("UPDATE pairing_codes SET status = ? WHERE code = ?", {status, code}) == 1;
}

// Zero lies before any current time, so the poll reports "expired" and a confirm finds no row. The
// status stays as it was.
bool expireDeviceCode(Database& db, const std::string& code) {
  return db.run("UPDATE device_codes SET expires_at = 0 WHERE code = ?", {code}) == 1;
}

}  // namespace ombrix::standin
