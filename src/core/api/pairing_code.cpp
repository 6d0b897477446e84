/*
 * Turns the backend's pairing replies into values: a malformed code reply throws FormatException,
 * while an unfamiliar status word becomes `unknown`.
 */
#include "core/api/pairing_code.h"

#include "base/errors/errors.h"
#include "base/time/date_time.h"

namespace ombrix {

PairingCode PairingCode::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw FormatException("pairing code reply is not an object");
  const auto code = json.find("code");
  // The type is tested before `get`, so a null or a number here gives FormatException and not the
  // JSON library's own type error; the expiry is checked the same way.
  if (code == json.end() || !code->is_string()) {
    throw FormatException("pairing code reply has no code");
  }
  const auto expires = json.find("expires_at");
  if (expires == json.end() || !expires->is_string()) {
    throw FormatException("pairing code reply has no expiry");
  }
  if (!DateTime::tryParse(expires->get<std::string>())) {
    throw FormatException("pairing code reply has an unreadable expiry");
  }
  return PairingCode{code->get<std::string>()};
}

PairingStatus pairingStatusFromText(std::string_view text) {
  if (text == "pending") return PairingStatus::pending;
  if (text == "linked") return PairingStatus::linked;
  if (text == "consumed") return PairingStatus::consumed;
  if (text == "expired") return PairingStatus::expired;
  return PairingStatus::unknown;
}

}  // namespace ombrix
