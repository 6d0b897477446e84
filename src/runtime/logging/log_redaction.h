#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ombrix {

// Removes credentials from a line of text before it is logged:
//  - "Bearer <token>" (case-sensitive) becomes "Bearer [REDACTED]";
//  - username=… and password=… in query strings and form bodies keep their
//    key as written and get "[REDACTED]" as the value;
//  - JSON "authorization" values (key written in lower case), "access_token",
//    "refresh_token", "xtreamPassword" and "xtream_password" values;
//  - the user and password segments of Xtream stream paths
//    ("/live/<user>/<pass>/<id>.ts", "/movie/…", "/series/…",
//    "/timeshift/<user>/<pass>/…").
// The rules run in that order, each over the output of the one before.
// Thread-safe.
std::string redactLogText(std::string_view text);

// A copy of `value` with every string redacted, at any depth. Keys are kept.
nlohmann::ordered_json redactLogData(const nlohmann::ordered_json& value);

}  // namespace ombrix
