#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ombrix {

// A code that lets another person link a source to this account. Read from
// the reply of POST "/pairing/code": "code" must be a string and
// "expires_at" a readable ISO 8601 date (checked, not kept); otherwise
// `fromJson` throws FormatException.
struct PairingCode {
  std::string code;

  static PairingCode fromJson(const nlohmann::json& json);
  bool operator==(const PairingCode&) const = default;
};

// One poll's answer. Words are compared exactly ("Linked" is unknown).
enum class PairingStatus { pending, linked, consumed, expired, unknown };
PairingStatus pairingStatusFromText(std::string_view text);

struct PairingStatusResult {
  PairingStatus status = PairingStatus::unknown;
  bool operator==(const PairingStatusResult&) const = default;
};

}  // namespace ombrix
