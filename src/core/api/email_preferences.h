#pragma once

#include <nlohmann/json.hpp>

namespace ombrix {

// The account's e-mail settings. A member that is not the JSON value true
// reads as false.
struct EmailPreferences {
  bool emailVerified = false;
  bool marketingConsent = false;
  bool verificationEnabled = false;

  static EmailPreferences fromJson(const nlohmann::json& json) {
    auto flag = [&](const char* key) {
      if (!json.is_object()) return false;
      auto it = json.find(key);
      return it != json.end() && it->is_boolean() && it->get<bool>();
    };
    return {flag("email_verified"), flag("marketing_consent"), flag("verification_enabled")};
  }
  bool operator==(const EmailPreferences&) const = default;
};

// Which part of the e-mail preferences a settings section shows.
enum class EmailPreferencesDisplay { preferences, verification };

}  // namespace ombrix
