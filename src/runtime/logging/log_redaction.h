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

// The stream addresses of a playback engine's own line, without their
// secrets: in every "scheme://…" address (up to white space, a quote, "<"
// or ">"), the user information becomes "[REDACTED]", every query value
// "[REDACTED]" (a part without "=" wholly), and a path of exactly three
// segments ending in a stream id ("/<user>/<pass>/<id>[.ext]", the short
// Xtream form) keeps only its last segment; scheme, host, port, the rest of
// the path and the fragment stay. Text outside addresses is unchanged.
// Thread-safe.
std::string redactStreamAddresses(std::string_view text);

// A copy of `value` with every string redacted, at any depth. Keys are kept.
nlohmann::ordered_json redactLogData(const nlohmann::ordered_json& value);

}  // namespace ombrix
