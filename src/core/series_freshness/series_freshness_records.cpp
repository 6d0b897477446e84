/*
 * Turns backend replies and stored JSON into series-freshness records and back, and builds the
 * text keys that name episodes, origins and servers. A series and a pending retry both read their
 * origins through SeriesOrigin::fromJson, which lets a missing kind or id through as empty text,
 * so both callers test for that themselves. Unusable list elements are dropped one by one, while
 * the typed field reads may throw and so end the whole record. Output uses ordered JSON, so
 * members keep the order in which they are written here.
 */
#include "core/series_freshness/series_freshness_records.h"

#include <charconv>

#include "models/json_fields.h"

namespace ombrix {

namespace {

using nlohmann::json;
using Fields = JsonFields<json>;

// from_chars takes a minus sign but no plus, so one leading plus is stepped over by hand. "5" and
// "+5" pass. "+" leaves nothing to read, "5a" stops before the end, "-5" and "0" fail the sign
// test, and a number beyond 64 bits fails with an error code.
bool positiveWhole(std::string_view text) {
  if (text.empty()) return false;
  int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last && value > 0;
}

// The first of two keys that holds a value, as text.
std::string firstText(const Fields& fields, const char* key, const char* fallback) {
  if (auto text = fields.optAnyText(key)) return *text;
  return fields.optAnyText(fallback).value_or("");
}

}  // namespace

// Exactly one colon is allowed: "2:5" passes, while "2", "2:5:1", ":5" and "2:0" do not. The text
// is not normalised, so "02:5" passes as well and stays a different key from "2:5".
bool isValidEpisodeKey(std::string_view key) {
  const size_t colon = key.find(':');
  if (colon == std::string_view::npos || key.find(':', colon + 1) != std::string_view::npos)
    return false;
  return positiveWhole(key.substr(0, colon)) && positiveWhole(key.substr(colon + 1));
}

// The numbers are not checked here; releasedExtensionEpisodeKeys drops values below 1 before it
// calls this.
std::string episodeKey(int64_t season, int64_t episode) {
  return std::to_string(season) + ":" + std::to_string(episode);
}

SeriesOrigin SeriesOrigin::fromJson(const json& value) {
  const Fields fields(value, "series origin");
  SeriesOrigin origin;
  // Unlike id and series_ref, kind must be JSON text; anything else leaves it empty, and the
  // callers then refuse the origin.
  if (const json* kind = fields.find("kind"); kind && kind->is_string())
    origin.kind = kind->get<std::string>();
  origin.id = firstText(fields, "id", "origin_id");
  origin.seriesRef = firstText(fields, "series_ref", "series_id");
  if (const json* keys = fields.find("episode_keys"); keys && keys->is_array()) {
    for (const json& key : *keys) {
      if (key.is_string() && isValidEpisodeKey(key.get_ref<const std::string&>()))
        origin.episodeKeys.insert(key.get<std::string>());
    }
  }
  return origin;
}

nlohmann::ordered_json SeriesOrigin::toJson() const {
  return {{"kind", kind}, {"id", id}, {"series_ref", seriesRef}};
}

// Kind "m3u", id "a" and reference "7" give "m3u:a:7", while serverKey gives "m3u:a", which all
// series of that source share.
std::string SeriesOrigin::identity() const { return kind + ":" + id + ":" + seriesRef; }

std::string SeriesOrigin::serverKey() const { return kind + ":" + id; }

SeriesFreshness SeriesFreshness::fromJson(const json& value) {
  const Fields fields(value, "series freshness");
  SeriesFreshness item;
  // A missing id becomes 0, which seriesFreshnessListFromJson later drops. "series_status" and
  // "is_caught_up" are read further down for their type check alone: the values are discarded, but
  // a mistyped one still throws.
  item.tmdbId = fields.optTruncatedInt("tmdb_id").value_or(0);
  item.title = fields.optString("title").value_or("");
  (void)fields.optString("series_status");
  item.newEpisodeCount = fields.optTruncatedInt("new_episode_count").value_or(0);
  // Stays optional, so that a missing season can be told from season 0.
  item.pendingSeasonNumber = fields.optTruncatedInt("pending_season_number");
  item.availabilityVersion = fields.optTruncatedInt("availability_version").value_or(0);
  (void)fields.optBool("is_caught_up");
  // Looked up by hand so that a value of another type is ignored instead of throwing; without a
  // time, isDue answers true.
  if (const json* next = fields.find("next_check_at"); next && next->is_string()) {
    if (auto when = DateTime::tryParse(next->get_ref<const std::string&>()))
      item.nextCheckAt = when->toLocal();
  }
  if (const json* origins = fields.find("origins"); origins && origins->is_array()) {
    for (const json& entry : *origins) {
      if (!entry.is_object()) continue;
      SeriesOrigin origin = SeriesOrigin::fromJson(entry);
      if (origin.kind.empty() || origin.id.empty()) continue;
      item.origins.push_back(std::move(origin));
    }
  }
  return item;
}

std::vector<SeriesFreshness> notificationCandidates(const std::vector<SeriesFreshness>& list) {
  std::vector<SeriesFreshness> out;
  for (const SeriesFreshness& item : list)
    if (item.isNotificationCandidate()) out.push_back(item);
  return out;
}

nlohmann::ordered_json SeriesFreshnessObservation::toJson() const {
  nlohmann::ordered_json keys = nlohmann::ordered_json::array();
  for (const std::string& key : episodeKeys) keys.push_back(key);  // a set: code-unit order
  return {{"tmdb_id", tmdbId}, {"origin", origin.toJson()}, {"episode_keys", std::move(keys)}};
}

std::optional<SeriesFreshnessPendingRetry> SeriesFreshnessPendingRetry::fromJson(
    const json& value) {
  if (!value.is_object()) return std::nullopt;
  const Fields fields(value, "pending retry");
  const std::optional<int64_t> tmdbId = fields.optTruncatedInt("tmdb_id");
  if (!tmdbId || *tmdbId <= 0) return std::nullopt;
  const json* origin = fields.find("origin");
  if (!origin || !origin->is_object()) return std::nullopt;
  SeriesFreshnessPendingRetry retry;
  retry.tmdbId = *tmdbId;
  retry.origin = SeriesOrigin::fromJson(*origin);
  // A retry carries no backend keys. Clearing them gives the same record as the strict reader of
  // the stored list, which leaves the set empty.
  retry.origin.episodeKeys.clear();
  if (retry.origin.kind.empty() || retry.origin.id.empty()) return std::nullopt;
  const std::optional<std::string> retryAt = fields.optAnyText("retry_at");
  if (!retryAt) return std::nullopt;
  const std::optional<DateTime> when = DateTime::tryParse(*retryAt);
  if (!when) return std::nullopt;
  retry.retryAt = *when;
  // Metadata that is not an object is ignored and the retry is kept, since the check can be
  // described without it. The same holds for "checked_episodes", where answers that are not
  // booleans are skipped singly.
  if (const json* metadata = fields.find("metadata"); metadata && metadata->is_object())
    retry.metadata = *metadata;
  if (const json* checked = fields.find("checked_episodes"); checked && checked->is_object()) {
    for (const auto& [key, answer] : checked->items())
      if (answer.is_boolean()) retry.checkedEpisodes[key] = answer.get<bool>();
  }
  return retry;
}

nlohmann::ordered_json SeriesFreshnessPendingRetry::toJson() const {
  nlohmann::ordered_json out = {{"tmdb_id", tmdbId},
                                {"origin", origin.toJson()},
                                {"retry_at", retryAt.toUtc().toIso8601String()}};
  // The detour through text converts sorted JSON to the ordered type. Members keep the order dump
  // wrote them in, so the result matches what encodePendingRetries appends directly.
  if (metadata) out["metadata"] = nlohmann::ordered_json::parse(metadata->dump());
  if (!checkedEpisodes.empty()) {
    nlohmann::ordered_json checked = nlohmann::ordered_json::object();
    for (const auto& [key, playable] : checkedEpisodes) checked[key] = playable;
    out["checked_episodes"] = std::move(checked);
  }
  return out;
}

SeriesTrackingPreference SeriesTrackingPreference::fromJson(const json& value) {
  const Fields fields(value, "series tracking preference");
  return {fields.optBool("ignored").value_or(false), fields.optBool("eligible").value_or(false)};
}

}  // namespace ombrix
