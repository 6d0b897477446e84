// The account's e-mail: verification state, the verification link and the
// consent to tips and offers.
#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// Runs at registration and again on each setEmailVerificationEnabled call, so it has to be
// repeatable: INSERT OR IGNORE leaves a flag that was set earlier as it is. The CHECK allows no
// row but id 1, and the flag starts at 0, so verification is off until it is switched on.
void createEmailSchema(Database& db) {
  // Whether this backend can send verification mails (one row).
  db.exec(
      "CREATE TABLE IF NOT EXISTS email_delivery ("
      "  id INTEGER PRIMARY KEY CHECK (id = 1),"
      "  verification_enabled INTEGER NOT NULL);"
      "INSERT OR IGNORE INTO email_delivery (id, verification_enabled) VALUES (1, 0);");
}

bool verificationEnabled(Database& db) {
  // Read on each request, so a changed flag counts from the next call without registering the
  // routes again. A missing row reads as disabled.
  const auto rows = db.query("SELECT verification_enabled FROM email_delivery WHERE id = 1");
  return !rows.empty() && rows[0][0].integer != 0;
}

}  // namespace

void registerEmailRoutes(StandinBackend& backend) {
  // The handlers keep this pointer, so the backend must stay at its address for as long as they
  // can run.
  StandinBackend* b = &backend;
  createEmailSchema(backend.db());

  backend.route("GET", "/account/email/preferences", Auth::required, [b](Call& call) {
    const auto rows = b->db().query(
        "SELECT email_verified, marketing_consent FROM users WHERE id = ?", {*call.userId});
    if (rows.empty()) return Reply::error(404, "no such account");
    return Reply::json({{"email_verified", rows[0][0].integer != 0},
                        {"marketing_consent", rows[0][1].integer != 0},
                        {"verification_enabled", verificationEnabled(b->db())}});
  });

  backend.route("PUT", "/account/email/preferences", Auth::required, [b](Call& call) {
    // The only member is the consent.
    if (!call.body.is_object() || call.body.size() != 1 ||
        !call.body.contains("marketing_consent") || !call.body["marketing_consent"].is_boolean()) {
      return Reply::error(422, "expected {\"marketing_consent\": true or false}");
    }
    const bool consent = call.body["marketing_consent"].get<bool>();
    const auto rows =
        b->db().query("SELECT email_verified FROM users WHERE id = ?", {*call.userId});
    if (rows.empty()) return Reply::error(404, "no such account");
    // Only giving consent needs a verified address; withdrawing it does not. For an unverified
    // account, true gives 409 and writes nothing, while false is stored as 0.
    if (consent && rows[0][0].integer == 0) return Reply::error(409, "email not verified");
    b->db().run("UPDATE users SET marketing_consent = ? WHERE id = ?",
                {consent ? 1 : 0, *call.userId});
    return Reply::json({{"marketing_consent", consent}});
  });

  backend.route("POST", "/account/email/verification", Auth::required, [b](Call& call) {
    // Checked before the account is read, so with delivery off even a verified account gets 503
    // and not 409.
    if (!verificationEnabled(b->db())) return Reply::error(503, "email delivery unavailable");
    const auto rows =
        b->db().query("SELECT email_verified FROM users WHERE id = ?", {*call.userId});
    if (rows.empty()) return Reply::error(404, "no such account");
    if (rows[0][0].integer != 0) return Reply::error(409, "email already verified");
    // The stand-in sends no mail; tests verify an address with markEmailVerified.
    return Reply::json({{"status", "sent"}}, 202);
  });
}

void setEmailVerificationEnabled(Database& db, bool enabled) {
  // Makes sure the row exists, since the UPDATE would otherwise change nothing when this is called
  // before the routes are registered.
  createEmailSchema(db);
  db.run("UPDATE email_delivery SET verification_enabled = ? WHERE id = 1", {enabled ? 1 : 0});
}

bool markEmailVerified(Database& db, const std::string& userId) {
  // An unknown id updates no row and gives false.
  return db.run("UPDATE users SET email_verified = 1 WHERE id = ?", {userId}) == 1;
}

}  // namespace ombrix::standin
