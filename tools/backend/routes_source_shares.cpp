// The owner's side of lending a source: POST /users/me/sources/*/shares
// takes the pairing code another account shows and adds the source to that
// account with a lease.
#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// Returns null when the share no longer exists, which the handler below uses to tell a live share
// from one that has ended.
nlohmann::json shareRecord(Database& db, const std::string& shareId) {
  const auto rows = db.query(
      "SELECT sh.id, u.email, sh.expires_at FROM source_shares sh LEFT JOIN users u ON u.id = "
      "sh.recipient_user_id WHERE sh.id = ?",
      {shareId});
  if (rows.empty()) return nullptr;
  return {{"id", rows[0][0].text},
          {"recipient_email", rows[0][1].text},
          {"expires_at", rows[0][2].text}};
}

}  // namespace

// The key is unique per account, so two accounts may send the same idempotency key without meeting
// each other's shares.
void createSourceShareSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS source_share_creations ("
      "  user_id TEXT NOT NULL, idempotency_key TEXT NOT NULL, share_id TEXT NOT NULL,"
      "  PRIMARY KEY (user_id, idempotency_key));");
}

void registerSourceShareRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  createSourceShareSchema(backend.db());

  backend.route("POST", "/users/me/sources/([^/]+)/shares", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string& userId = *call.userId;
    const std::string sourceId = call.param(1);
    // Only the owner passes. An account that merely received the source gets the same 404 as for
    // an unknown id and cannot lend it on.
    if (db.query("SELECT 1 FROM sources WHERE id = ? AND user_id = ?", {sourceId, userId})
            .empty()) {
      return Reply::error(404, "source not found");
    }
    const std::string key = call.request.get_header_value("Idempotency-Key");
    // This has to come before the pairing code is checked. The first successful request marks the
    // code "linked", so a repeat of it would otherwise end in invalid_pairing_code instead of the
    // share it created. If that share has ended since, the request goes on as a new one.
    if (!key.empty()) {
      const auto earlier = db.query(
          "SELECT share_id FROM source_share_creations WHERE user_id = ? AND idempotency_key = ?",
          {userId, key});
      if (!earlier.empty()) {
        nlohmann::json share = shareRecord(db, earlier[0][0].text);
        if (!share.is_null()) return Reply::json(share, 201);
      }
    }
    const std::string code = jsonText(call.body, "pairing_code");
    const auto hours = call.body.is_object() ? call.body.find("duration_hours") : call.body.end();
    // Whole hours from 1 to 8760 are accepted. The type is tested before get() reads the value.
    if (hours == call.body.end() || !hours->is_number_integer() || hours->get<int64_t>() < 1 ||
        hours->get<int64_t>() > 24 * 365) {
      return Reply::error(422, "invalid_duration");
    }
    const auto codes =
        db.query("SELECT user_id, status, expires_at FROM pairing_codes WHERE code = ?", {code});
    // A code works once: unknown, linked and consumed codes get the same answer.
    if (codes.empty() || codes[0][1].text == "linked" || codes[0][1].text == "consumed") {
      return Reply::error(400, "invalid_pairing_code");
    }
    // A code whose expiry equals the current second already counts as expired.
    if (codes[0][2].integer <= unixNowSeconds()) return Reply::error(400, "pairing_code_expired");
    const std::string recipient = codes[0][0].text;
    if (recipient == userId) return Reply::error(400, "self_share");
    // One share per source and recipient; a longer lease needs the old share to end first.
    if (!db.query("SELECT 1 FROM source_shares WHERE source_id = ? AND recipient_user_id = ?",
                  {sourceId, recipient})
             .empty()) {
      return Reply::error(409, "share_already_exists");
    }
    // The lease runs from now: 24 hours add 86400 seconds.
    const std::string shareId = shareSource(
        db, sourceId, recipient, isoAtUnixSeconds(unixNowSeconds() + hours->get<int64_t>() * 3600));
    // Done only once the share exists, so a request refused above leaves the code usable.
    setPairingStatus(db, code, "linked");
    if (!key.empty()) {
      // REPLACE is needed because the key may still point to a share that has ended.
      db.run(
          "INSERT OR REPLACE INTO source_share_creations (user_id, idempotency_key, share_id) "
          "VALUES (?, ?, ?)",
          {userId, key, shareId});
    }
    return Reply::json(shareRecord(db, shareId), 201);
  });
}

}  // namespace ombrix::standin
