/*
 * Builds the requests for a profile's series-freshness routes and turns the replies into records
 * or a plain answer. Each request method takes its own reference to the client, starts the
 * request, awaits it and only then parses; nothing is caught, so request and parsing errors reach
 * the awaiting caller. Fetching and reconciling share one list parser. A separate filter, which
 * needs no client, turns a title page's episodes into keys of the form that catchUpOnDetail sends.
 */
#include "core/series_freshness/series_freshness_repository.h"

#include "core/api/backend_client.h"
#include "models/channel.h"

namespace ombrix {

namespace {
using nlohmann::json;
}  // namespace

std::vector<SeriesFreshness> seriesFreshnessListFromJson(const json& reply) {
  const json* list = &reply;
  if (reply.is_object()) {
    const auto items = reply.find("items");
    if (items == reply.end()) return {};
    // Points into the reply instead of copying the list; the reply outlives the loop. "items" that
    // is null or otherwise no array ends as an empty result below.
    list = &*items;
  }
  std::vector<SeriesFreshness> out;
  if (!list->is_array()) return out;
  for (const json& entry : *list) {
    if (!entry.is_object()) continue;
    SeriesFreshness item = SeriesFreshness::fromJson(entry);
    // A record without "tmdb_id" was read as 0 and is dropped here, whereas one with a mistyped
    // member has already thrown and ended the whole read.
    if (item.tmdbId > 0) out.push_back(std::move(item));
  }
  return out;
}

std::string SeriesFreshnessRepository::base(const std::string& profileId) const {
  return "/profiles/" + profileId + "/series-freshness";
}

QCoro::Task<std::vector<SeriesFreshness>> SeriesFreshnessRepository::fetch(std::string profileId) {
  // The coroutine frame holds its own reference, so the client lives until the reply is in, even
  // if the repository is destroyed meanwhile. Nothing after the await touches a member; the other
  // request methods keep to this too.
  const std::shared_ptr<BackendClient> client = client_;
  auto asking = client->get(base(profileId));
  const http::HttpResponse response = co_await std::move(asking);
  co_return seriesFreshnessListFromJson(response.json());
}

QCoro::Task<std::vector<SeriesFreshness>> SeriesFreshnessRepository::reconcile(
    std::string profileId, std::vector<SeriesFreshnessObservation> observations) {
  if (observations.empty()) co_return std::vector<SeriesFreshness>{};
  const std::shared_ptr<BackendClient> client = client_;
  json list = json::array();
  // toJson returns ordered JSON, a different type from the list's elements, so each observation is
  // carried over as text.
  for (const SeriesFreshnessObservation& observation : observations)
    list.push_back(json::parse(observation.toJson().dump()));
  // The body keeps the keys' order: nlohmann::json sorts object members, but
  // the key list is an array.
  auto posting = client->post(base(profileId) + "/reconcile", json{{"observations", list}});
  const http::HttpResponse response = co_await std::move(posting);
  co_return seriesFreshnessListFromJson(response.json());
}

QCoro::Task<bool> SeriesFreshnessRepository::catchUpOnDetail(std::string profileId, int64_t tmdbId,
                                                             std::vector<std::string> episodeKeys) {
  const std::shared_ptr<BackendClient> client = client_;
  auto posting = client->post(base(profileId) + "/" + std::to_string(tmdbId) + "/catch-up",
                              json{{"episode_keys", std::move(episodeKeys)}});
  const http::HttpResponse response = co_await std::move(posting);
  const json reply = response.json();
  if (!reply.is_object()) co_return false;
  // A "changed" that is present and not null decides alone: false with a "new_episode_count" of 3
  // answers false. Only when it is absent or null does the count of 3 answer true.
  if (const auto changed = reply.find("changed"); changed != reply.end() && !changed->is_null())
    co_return changed->is_boolean() && changed->get<bool>();
  const auto count = reply.find("new_episode_count");
  // Read as a double, so that 1 and 1.0 both count; a count that is no number answers false.
  co_return count != reply.end() && count->is_number() && count->get<double>() > 0;
}

QCoro::Task<void> SeriesFreshnessRepository::followSeries(std::string profileId, int64_t tmdbId) {
  const std::shared_ptr<BackendClient> client = client_;
  // The same path that ignoreSeries puts to. The reply's body is not looked at.
  auto sending = client->del(base(profileId) + "/" + std::to_string(tmdbId) + "/ignored");
  co_await std::move(sending);
}

QCoro::Task<void> SeriesFreshnessRepository::ignoreSeries(std::string profileId, int64_t tmdbId) {
  const std::shared_ptr<BackendClient> client = client_;
  // An empty object: the HTTP client sends no PUT without a body of its own.
  auto sending = client->put(base(profileId) + "/" + std::to_string(tmdbId) + "/ignored",
                             nlohmann::json::object());
  co_await std::move(sending);
}

QCoro::Task<SeriesTrackingPreference> SeriesFreshnessRepository::fetchTrackingPreference(
    std::string profileId, int64_t tmdbId) {
  const std::shared_ptr<BackendClient> client = client_;
  auto asking = client->get(base(profileId) + "/" + std::to_string(tmdbId) + "/preference");
  const http::HttpResponse response = co_await std::move(asking);
  const json reply = response.json();
  if (!reply.is_object()) co_return SeriesTrackingPreference{};
  co_return SeriesTrackingPreference::fromJson(reply);
}

std::vector<std::string> releasedExtensionEpisodeKeys(const std::vector<Channel>& episodes,
                                                      const DateTime& now) {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (const Channel& episode : episodes) {
    // A missing number becomes 0, so one test drops both missing and non-positive values.
    const int64_t season = episode.seasonNumber.value_or(0);
    const int64_t number = episode.episodeNumber.value_or(0);
    if (season <= 0 || number <= 0) continue;
    if (episode.releaseDate) {
      const std::optional<DateTime> released = DateTime::tryParse(*episode.releaseDate);
      // An episode dated exactly `now` is not after it and counts as released.
      if (released && released->isAfter(now)) continue;
    }
    std::string key = episodeKey(season, number);
    // The set finds repeats while the vector keeps list order: 1:2, 1:1, 1:2 gives 1:2, 1:1.
    // insert copies the key, so it can still be moved afterwards.
    if (seen.insert(key).second) keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace ombrix
