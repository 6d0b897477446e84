#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/token_crypto.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// 1..254 characters, no white space, one "@" neither first nor last.
bool plausibleResetAddress(const std::string& email) {
  const auto at = email.find('@');
  return !email.empty() && email.size() <= 254 && at != std::string::npos && at > 0 &&
         at + 1 < email.size() && email.find('@', at + 1) == std::string::npos &&
         email.find_first_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

void registerPasswordRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  // Each request is kept (the address as sent, its language and the hash of
  // a reset token) in place of a mail; tests read them back.
  b->db().exec(
      "CREATE TABLE IF NOT EXISTS password_reset_requests ("
      "  email TEXT NOT NULL,"
      "  locale TEXT NOT NULL,"
      "  token_hash TEXT NOT NULL,"
      "  requested_at TEXT NOT NULL);");

  backend.route("POST", "/auth/password-reset/request", Auth::none, [b](Call& call) {
    const std::string email = jsonText(call.body, "email");
    if (!plausibleResetAddress(email)) return Reply::error(422, "invalid email");
    std::string locale = jsonText(call.body, "locale");
    if (locale.empty()) locale = "en";
    b->db().run(
        "INSERT INTO password_reset_requests (email, locale, token_hash, requested_at) "
        "VALUES (?, ?, ?, ?)",
        {email, locale, sha256Hex(randomHex(32)), isoNow()});
    // The answer never tells whether an account exists for the address.
    return Reply::json({{"status", "accepted"}}, 202);
  });
}

}  // namespace ombrix::standin
