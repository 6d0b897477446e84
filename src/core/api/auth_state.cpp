/*
 * Reads a user record from the backend's JSON and holds the one process-wide set of session hooks.
 */
#include "core/api/auth_state.h"

#include "base/errors/errors.h"
#include "base/time/date_time.h"

namespace ombrix {

User User::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw FormatException("user is not an object");
  User user;
  // at throws on a missing key and get on a wrong type, so a half-filled user is not returned.
  user.id = json.at("id").get<std::string>();
  user.email = json.at("email").get<std::string>();
  (void)DateTime::parse(json.at("created_at").get<std::string>());
  return user;
}

AuthSessionHooks& AuthSessionHooks::instance() {
  static AuthSessionHooks hooks;
  return hooks;
}

}  // namespace ombrix
