/*
 * Converts Trakt replies into records and adds up what a list synchronisation changed. Most
 * readers take parsed JSON, check that it is an object and leave type errors to the tracking_json
 * helpers. The poll reader instead starts from the status code and the raw body, because the
 * status decides whether the body is needed and how strictly it is read. A list synchronisation is
 * split into owned, liked and smart parts, which the counting methods combine again.
 */
#include "core/tracking_services/trakt_records.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "base/text/percent_encoding.h"
#include "core/tracking_services/tracking_json.h"

namespace ombrix {

namespace tj = tracking_json;

TraktStatus TraktStatus::fromJson(const nlohmann::json& json) {
  constexpr const char* what = "Trakt status";
  const auto& o = tj::object(json, what);
  TraktStatus status;
  tj::readConnection(o, what, status);
  return status;
}

TraktDeviceCode TraktDeviceCode::fromJson(const nlohmann::json& json) {
  constexpr const char* what = "Trakt device code";
  const auto& o = tj::object(json, what);
  TraktDeviceCode code;
  code.deviceCode = tj::requiredString(o, "device_code", what);
  code.userCode = tj::requiredString(o, "user_code", what);
  // This call and the next are made for their checks alone: a missing address or a non-numeric
  // lifetime rejects the reply, though neither value is stored.
  tj::requiredString(o, "verification_url", what);  // required, not kept
  tj::number(o, "expires_in", what);                // checked, not kept
  // An absent interval takes the default before the bounds are applied.
  code.interval = std::clamp(tj::number(o, "interval", what).value_or(kDefaultInterval),
                             kMinInterval, kMaxInterval);
  return code;
}

TraktPollResult TraktPollResult::fromReply(int status, const std::string& body) {
  TraktPollResult result;
  result.kind = devicePollKindFor(status);
  // A pending answer returns before parsing, so its body may be empty or malformed.
  if (result.kind == TraktPollKind::pending) return result;
  // Parsing does not throw; malformed text gives a value that is not an object. On success
  // tj::object then throws FormatException, while for the other kinds the fallback error text
  // stands.
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (result.kind == TraktPollKind::success) {
    const auto& o = tj::object(json, "Trakt poll");
    result.username = tj::optionalString(o, "username", "Trakt poll");
    return result;
  }
  // The fallback is set first and replaced only by a string: {"error": 5} or a body that is not
  // JSON keeps "poll failed".
  result.error = "poll failed";
  if (json.is_object()) {
    const auto it = json.find("error");
    if (it != json.end() && it->is_string()) result.error = it->get<std::string>();
  }
  return result;
}

TraktSyncCounts TraktSyncCounts::fromHistoryJson(const nlohmann::json& json) {
  constexpr const char* what = "Trakt history sync";
  const auto& o = tj::object(json, what);
  // The sent count is called "synced" in this reply and "pushed" in the watchlist's. The values
  // are positional, so they must follow the member order of TraktSyncCounts.
  return {tj::count(o, "synced", what), tj::count(o, "pulled", what)};
}

TraktSyncCounts TraktSyncCounts::fromWatchlistJson(const nlohmann::json& json) {
  constexpr const char* what = "Trakt watchlist sync";
  const auto& o = tj::object(json, what);
  return {tj::count(o, "pushed", what), tj::count(o, "pulled", what)};
}

// Does no object check of its own; TraktListSyncResult::fromJson passes a section that is already
// known to be an object. An empty one gives zero counts and no error.
TraktOwnedSync TraktOwnedSync::fromJson(const nlohmann::json& o) {
  constexpr const char* what = "Trakt owned lists";
  TraktOwnedSync part;
  part.listsPushed = tj::count(o, "lists_pushed", what);
  part.listsPulled = tj::count(o, "lists_pulled", what);
  part.itemsPushed = tj::count(o, "items_pushed", what);
  part.itemsPulled = tj::count(o, "items_pulled", what);
  part.itemsRemovedLocal = tj::count(o, "items_removed_local", what);
  part.itemsRemovedRemote = tj::count(o, "items_removed_remote", what);
  part.error = tj::optionalString(o, "error", what);
  return part;
}

// Serves both the liked and the smart section, so a type error names "Trakt pulled lists" for
// either.
TraktPullOnlySync TraktPullOnlySync::fromJson(const nlohmann::json& o) {
  constexpr const char* what = "Trakt pulled lists";
  TraktPullOnlySync part;
  part.listsPulled = tj::count(o, "lists_pulled", what);
  part.listsRemovedLocal = tj::count(o, "lists_removed_local", what);
  part.itemsPulled = tj::count(o, "items_pulled", what);
  part.itemsRemovedLocal = tj::count(o, "items_removed_local", what);
  part.error = tj::optionalString(o, "error", what);
  return part;
}

TraktListSyncResult TraktListSyncResult::fromJson(const nlohmann::json& json) {
  constexpr const char* what = "Trakt list sync";
  const auto& o = tj::object(json, what);
  TraktListSyncResult result;
  result.owned = TraktOwnedSync::fromJson(tj::objectOrEmpty(o, "owned", what));
  result.liked = TraktPullOnlySync::fromJson(tj::objectOrEmpty(o, "liked", what));
  result.smart = TraktPullOnlySync::fromJson(tj::objectOrEmpty(o, "smart", what));
  return result;
}

int TraktListSyncResult::listCount() const {
  // Counts changes in either direction, local removals included: 1 owned list pushed, 2 pulled and
  // 1 liked list removed make 4.
  return owned.listsPushed + owned.listsPulled + liked.listsPulled + liked.listsRemovedLocal +
         smart.listsPulled + smart.listsRemovedLocal;
}

int TraktListSyncResult::itemCount() const {
  // Owned items can also be removed on the remote side, so that part adds four counts and the
  // others two each.
  return owned.itemsPushed + owned.itemsPulled + owned.itemsRemovedLocal +
         owned.itemsRemovedRemote + liked.itemsPulled + liked.itemsRemovedLocal +
         smart.itemsPulled + smart.itemsRemovedLocal;
}

bool TraktListSyncResult::anyError() const {
  // Presence alone counts, so even an empty error string makes this true, unlike in
  // DeviceSyncResult::fromJson, which ignores empty ones.
  return owned.error.has_value() || liked.error.has_value() || smart.error.has_value();
}

std::string traktActivationUrl(const std::string& webHost, const std::string& userCode) {
  // Works on a copy and drops all trailing slashes, so a host ending in "//" still gets exactly
  // one slash before "activate".
  std::string host = webHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + "/activate/" + percentEncode(userCode);
}

}  // namespace ombrix
