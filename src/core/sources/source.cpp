/*
 * Converts sources, share leases, outgoing shares and the new-source form between JSON and their
 * structs, and takes the provider password out of what a device keeps. The small readers at the
 * top set how strict each key is: the required ones throw TypeError for an absent, null or
 * mistyped member, while the optional ones treat absent and null alike but still throw for a wrong
 * type. Source::fromJson and Source::toJson are a pair, so a key added to one usually belongs in
 * the other. toDeviceJson runs toJson and then stripSourceCredentials, which handles both the
 * password member and the url.
 */
#include "core/sources/source.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <string_view>

#include "base/errors/errors.h"

namespace ombrix {

namespace {

// Null and absent both come back as nullptr, which is why the readers below cannot tell them
// apart. The pointer refers into `map`, so it holds while the map is alive and unchanged.
const nlohmann::json* sourceMember(const nlohmann::json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string requiredSourceText(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value || !value->is_string())
    throw TypeError(std::string("Source field \"") + key + "\" is not a text");
  return value->get<std::string>();
}

bool requiredBool(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value || !value->is_boolean())
    throw TypeError(std::string("Source field \"") + key + "\" is not a boolean");
  return value->get<bool>();
}

// The text check runs first: a number gives TypeError, and a malformed text gives the exception of
// DateTime::parse.
DateTime requiredDate(const nlohmann::json& map, const char* key) {
  return DateTime::parse(requiredSourceText(map, key));
}

std::optional<std::string> optionalSourceText(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw TypeError(std::string("Source field \"") + key + "\" is not a text");
  return value->get<std::string>();
}

// Any JSON number, truncated toward zero.
std::optional<int64_t> optionalWhole(const nlohmann::json& map, const char* key) {
  // 2.9 reads as 2 and -2.9 as -2. Integers are taken directly, because a trip through double
  // would lose digits above 2^53.
  const nlohmann::json* value = sourceMember(map, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) return static_cast<int64_t>(std::trunc(value->get<double>()));
  throw TypeError(std::string("Source field \"") + key + "\" is not a number");
}

// Absent or null reads as false, but the text "true" or the number 1 throws.
bool optionalBool(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value) return false;
  if (!value->is_boolean())
    throw TypeError(std::string("Source field \"") + key + "\" is not a boolean");
  return value->get<bool>();
}

std::optional<DateTime> optionalDate(const nlohmann::json& map, const char* key) {
  const std::optional<std::string> text = optionalSourceText(map, key);
  if (!text) return std::nullopt;
  return DateTime::parse(*text);
}

// A JSON integer only: 3 reads as 3, while 3.0 and 2.5 fail.
std::optional<int64_t> optionalInteger(const nlohmann::json& map, const char* key) {
  const nlohmann::json* value = sourceMember(map, key);
  if (!value) return std::nullopt;
  if (!value->is_number_integer())
    throw TypeError(std::string("Source field \"") + key + "\" is not an integer");
  return value->get<int64_t>();
}

// An empty optional becomes JSON null, which the optional readers turn back into an empty one.
template <typename T>
nlohmann::ordered_json orNull(const std::optional<T>& value) {
  if (!value) return nullptr;
  return *value;
}

nlohmann::ordered_json dateOrNull(const std::optional<DateTime>& value) {
  if (!value) return nullptr;
  return value->toIso8601String();
}

// `tail` must be lower-case, as only the characters of `text` are lowered before the comparison.
bool endsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char a = text[text.size() - tail.size() + i];
    if (std::tolower(static_cast<unsigned char>(a)) != tail[i]) return false;
  }
  return true;
}

}  // namespace

// Walks the query pair by pair and copies the text instead of decoding it, so the other parameters
// keep their order and encoding. For "get.php?username=u&password=p#x" the query is
// "username=u&password=p", the second pair becomes "password=", and the result is
// "get.php?username=u&password=#x".
std::string withoutXtreamPassword(const std::string& url) {
  const size_t queryAt = url.find('?');
  if (queryAt == std::string::npos) return url;
  const size_t fragmentAt = url.find('#', queryAt);
  const std::string_view path(url.data(), queryAt);
  // The path stops at the "?", so "GET.PHP" matches, while a "get.php" that stands only inside the
  // query does not.
  if (!endsWithNoCase(path, "get.php")) return url;
  const std::string query = url.substr(
      queryAt + 1, (fragmentAt == std::string::npos ? url.size() : fragmentAt) - queryAt - 1);
  std::string out;
  bool blanked = false;
  size_t at = 0;
  // The test is <= so that a trailing "&" yields one last empty pair and is kept: for "a=1&" the
  // second round starts at 4, the size of the query. An empty query makes a single round with an
  // empty pair.
  while (at <= query.size()) {
    size_t next = query.find('&', at);
    if (next == std::string::npos) next = query.size();
    std::string pair = query.substr(at, next - at);
    // Without a "=" find gives npos and the whole pair is the name, so a bare "password" becomes
    // "password=".
    const std::string name = pair.substr(0, pair.find('='));
    if (name == "password") {
      pair = "password=";
      blanked = true;
    }
    // When the query starts with "&" the first pair is empty and `out` is still empty in the
    // second round; `at > 0` is what keeps that separator.
    if (!out.empty() || at > 0) out += '&';
    out += pair;
    at = next + 1;
  }
  if (!blanked) return url;
  std::string result = url.substr(0, queryAt + 1) + out;
  if (fragmentAt != std::string::npos) result += url.substr(fragmentAt);
  return result;
}

// One body for both JSON types, working in place; erasing an absent member does nothing.
template <class Json>
static void stripCredentialsOf(Json& map) {
  if (!map.is_object()) return;
  map.erase("xtream_password");
  // Must come after the erase: ordered_json keeps its members in a vector, where an erase shifts
  // the later ones and would leave this iterator stale.
  auto url = map.find("url");
  if (url != map.end() && url->is_string())
    *url = withoutXtreamPassword(url->template get<std::string>());
}

void stripSourceCredentials(nlohmann::json& map) { stripCredentialsOf(map); }
void stripSourceCredentials(nlohmann::ordered_json& map) { stripCredentialsOf(map); }

SourceShareLease SourceShareLease::fromJson(const nlohmann::json& map) {
  if (!map.is_object()) throw TypeError("Share lease is not an object");
  SourceShareLease lease;
  lease.id = requiredSourceText(map, "id");
  lease.expiresAt = requiredDate(map, "expires_at");
  return lease;
}

nlohmann::ordered_json SourceShareLease::toJson() const {
  return {{"id", id}, {"expires_at", expiresAt.toIso8601String()}};
}

// The limit is exclusive: a report 599 s old is fresh, one 600 s old is not. Without a report the
// answer is false.
bool Source::isFreshSyncProgress(const std::optional<DateTime>& updatedAt, DateTime now) {
  if (!updatedAt) return false;
  return now.difference(*updatedAt) < std::chrono::seconds(600);
}

// The readers differ in strictness, so swapping one for another changes which backend answers are
// accepted. The first bad member throws and no partly filled source gets out.
Source Source::fromJson(const nlohmann::json& map) {
  if (!map.is_object()) throw TypeError("Source is not an object");
  Source s;
  s.id = requiredSourceText(map, "id");
  s.userId = requiredSourceText(map, "user_id");
  // Null or a non-object is skipped, but an object must be a complete lease: a missing id or date
  // inside it fails the whole source.
  if (const nlohmann::json* share = sourceMember(map, "share"); share && share->is_object()) {
    s.share = SourceShareLease::fromJson(*share);
  }
  s.name = requiredSourceText(map, "name");
  s.url = requiredSourceText(map, "url");
  // Stricter than the three settings by content type below: 3.0 throws here but reads as 3 there.
  s.autoSyncEveryDays = optionalInteger(map, "auto_sync_every_days");
  s.autoSyncLiveEveryDays = optionalWhole(map, "auto_sync_live_every_days");
  s.autoSyncMovieEveryDays = optionalWhole(map, "auto_sync_movie_every_days");
  s.autoSyncSeriesEveryDays = optionalWhole(map, "auto_sync_series_every_days");
  s.autoSyncLiveOnStartup = optionalBool(map, "auto_sync_live_on_startup");
  s.autoSyncMovieOnStartup = optionalBool(map, "auto_sync_movie_on_startup");
  s.autoSyncSeriesOnStartup = optionalBool(map, "auto_sync_series_on_startup");
  s.lastSyncedAt = optionalDate(map, "last_synced_at");
  s.catalogVersion = optionalWhole(map, "catalog_version");
  s.definitionVersion = optionalWhole(map, "definition_version");
  s.connectionVersion = optionalWhole(map, "connection_version");
  s.contentSyncInProgress = optionalBool(map, "content_sync_in_progress");
  s.liveSyncInProgress = optionalBool(map, "live_sync_in_progress");
  s.tmdbSyncInProgress = optionalBool(map, "tmdb_sync_in_progress");
  s.tmdbInitialMatchDone = optionalBool(map, "tmdb_initial_match_done");
  s.isActive = requiredBool(map, "is_active");
  s.createdAt = requiredDate(map, "created_at");
  s.xtreamHost = optionalSourceText(map, "xtream_host");
  s.xtreamUsername = optionalSourceText(map, "xtream_username");
  s.xtreamPassword = optionalSourceText(map, "xtream_password");
  // Two fallbacks apply: an absent type is taken as "m3u", and a name that sourceKindFromName does
  // not know becomes SourceKind::m3u. A value that is not a text still throws.
  s.sourceType = sourceKindFromName(optionalSourceText(map, "source_type").value_or("m3u"))
                     .value_or(SourceKind::m3u);
  s.catchupUrlMode = optionalSourceText(map, "catchup_url_mode");
  s.isReadOnly = optionalBool(map, "is_read_only");
  s.epgUrl = optionalSourceText(map, "epg_url");
  s.profileCount = optionalWhole(map, "profile_count").value_or(0);
  s.syncPhase = optionalSourceText(map, "sync_phase");
  s.syncCurrent = optionalWhole(map, "sync_current");
  s.syncTotal = optionalWhole(map, "sync_total");
  s.syncUpdatedAt = optionalDate(map, "sync_updated_at");
  s.syncErrorCode = optionalSourceText(map, "sync_error_code");
  s.syncErrorMessage = optionalSourceText(map, "sync_error_message");
  s.syncFailedAt = optionalDate(map, "sync_failed_at");
  s.sharesEnded = optionalWhole(map, "shares_ended").value_or(0);
  return s;
}

// The result holds the Xtream password and the full url, so device storage goes through
// toDeviceJson instead. Empty optionals are written as null, apart from the share, which is left
// out; both forms read back as empty.
nlohmann::ordered_json Source::toJson() const {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["user_id"] = userId;
  if (share) j["share"] = share->toJson();
  j["name"] = name;
  j["url"] = url;
  j["auto_sync_every_days"] = orNull(autoSyncEveryDays);
  j["auto_sync_live_every_days"] = orNull(autoSyncLiveEveryDays);
  j["auto_sync_movie_every_days"] = orNull(autoSyncMovieEveryDays);
  j["auto_sync_series_every_days"] = orNull(autoSyncSeriesEveryDays);
  j["auto_sync_live_on_startup"] = autoSyncLiveOnStartup;
  j["auto_sync_movie_on_startup"] = autoSyncMovieOnStartup;
  j["auto_sync_series_on_startup"] = autoSyncSeriesOnStartup;
  j["last_synced_at"] = dateOrNull(lastSyncedAt);
  j["catalog_version"] = orNull(catalogVersion);
  j["definition_version"] = orNull(definitionVersion);
  j["connection_version"] = orNull(connectionVersion);
  j["content_sync_in_progress"] = contentSyncInProgress;
  j["live_sync_in_progress"] = liveSyncInProgress;
  j["tmdb_sync_in_progress"] = tmdbSyncInProgress;
  j["tmdb_initial_match_done"] = tmdbInitialMatchDone;
  j["is_active"] = isActive;
  // An empty createdAt is written as null, which fromJson refuses; a source built by fromJson has
  // it set.
  j["created_at"] = dateOrNull(createdAt);
  j["xtream_host"] = orNull(xtreamHost);
  j["xtream_username"] = orNull(xtreamUsername);
  j["xtream_password"] = orNull(xtreamPassword);
  j["source_type"] = std::string(toName(sourceType));
  j["catchup_url_mode"] = orNull(catchupUrlMode);
  j["is_read_only"] = isReadOnly;
  j["epg_url"] = orNull(epgUrl);
  j["profile_count"] = profileCount;
  j["sync_phase"] = orNull(syncPhase);
  j["sync_current"] = orNull(syncCurrent);
  j["sync_total"] = orNull(syncTotal);
  j["sync_updated_at"] = dateOrNull(syncUpdatedAt);
  j["sync_error_code"] = orNull(syncErrorCode);
  j["sync_error_message"] = orNull(syncErrorMessage);
  j["sync_failed_at"] = dateOrNull(syncFailedAt);
  return j;
}

nlohmann::ordered_json Source::toDeviceJson() const {
  nlohmann::ordered_json j = toJson();
  // Works on the fresh JSON copy, so this source keeps its own password.
  stripSourceCredentials(j);
  return j;
}

SourceShare SourceShare::fromJson(const nlohmann::json& map) {
  if (!map.is_object()) throw TypeError("Source share is not an object");
  SourceShare share;
  share.id = requiredSourceText(map, "id");
  share.recipientEmail = optionalSourceText(map, "recipient_email").value_or("");
  share.expiresAt = requiredDate(map, "expires_at");
  return share;
}

nlohmann::ordered_json SourceFormData::toJson() const {
  nlohmann::ordered_json j;
  j["name"] = name;
  j["url"] = url;
  if (xtreamHost) j["xtream_host"] = *xtreamHost;
  if (xtreamUsername) j["xtream_username"] = *xtreamUsername;
  if (xtreamPassword) j["xtream_password"] = *xtreamPassword;
  // Sent even when unset, while the other optional keys here are omitted rather than written as
  // null.
  j["epg_url"] = epgUrl.value_or("");
  if (autoSyncEveryDays) j["auto_sync_every_days"] = *autoSyncEveryDays;
  return j;
}

}  // namespace ombrix
