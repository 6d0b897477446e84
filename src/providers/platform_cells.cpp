/*
 * Supplies a profile's platform list through a stored copy backed by a delayed network fetch. The
 * cell resolves the profile, builds a cache key and a fetch function from it, and hands both to
 * `appMetaSwr` together with the decoder. The fetch returns text in the very shape the decoder
 * reads, or nothing when there is no usable answer. Duplicate folding happens while decoding, so
 * the stored text keeps the backend's entries as they came.
 */
#include "providers/platform_cells.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "providers/app_meta_swr.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

constexpr std::chrono::seconds kPlatformFetchDelay{2};

// Narrows the profile to its id, so edits to other profile fields do not rebuild the lists. It
// gives none while no profile value is held.
std::optional<std::string> platformProfileId(const state::AsyncValue<Profile>& profile) {
  if (const auto& value = profile.valueOrNull()) return value->id;
  return std::nullopt;
}

std::vector<PlatformProvider> decodePlatforms(const std::string& text) {
  const nlohmann::json stored = nlohmann::json::parse(text);
  std::vector<PlatformProvider> providers;
  // `at` throws when the key is missing, so text of another shape fails to decode instead of
  // passing for an empty list.
  for (const auto& element : stored.at("providers")) {
    providers.push_back(PlatformProvider::fromJson(element));
  }
  return deduplicateProviders(providers);
}

// `alive` is the container's: a fetch whose delay ends after the container
// went (its clock with it) asks nothing.
QCoro::Task<std::optional<std::string>> fetchPlatforms(std::shared_ptr<BackendClient> client,
                                                       Clock* clock, std::weak_ptr<bool> alive,
                                                       std::string profileId, PlatformListKey key) {
  try {
    co_await clock->delay(std::chrono::duration_cast<Millis>(kPlatformFetchDelay));
    // Checked after the delay, because the container can go during those two seconds.
    if (!client || alive.expired()) co_return std::nullopt;
    http::QueryParams query{{"country", key.country}};
    // Without a content type the parameter is left out altogether, not sent empty.
    if (key.channelType) query.emplace_back("type", *key.channelType);
    auto requesting =
        client->send(http::HttpRequest::get("/profiles/" + profileId + "/providers", query));
    const http::HttpResponse response = co_await std::move(requesting);
    auto decoding = BackendClient::json(response);
    const nlohmann::json answer = co_await std::move(decoding);
    const auto providers = answer.find("providers");
    // An empty array is treated like a malformed reply: returning none keeps it from being stored
    // as a valid list.
    if (providers == answer.end() || !providers->is_array() || providers->empty()) {
      co_return std::nullopt;
    }
    // Wraps the array again under "providers", the key `decodePlatforms` looks up, and drops the
    // rest of the reply.
    co_return nlohmann::json{{"providers", *providers}}.dump();
  } catch (const std::exception& e) {
    // Failures end here as a warning and an empty result, so the caller does not have to handle
    // exceptions from the request.
    AppLogger::instance().warning("platforms",
                                  std::string("[platforms] fetch failed: ") + e.what());
  }
  co_return std::nullopt;
}

}  // namespace

std::string platformListCacheKey(const std::string& profileId, const PlatformListKey& key) {
  // Profile "p1" with "FR" and "movie" gives "cache:platforms:p1:FR:movie"; with no type the key
  // ends in the colon, "cache:platforms:p1:FR:", and stays distinct from the typed ones.
  return "cache:platforms:" + profileId + ":" + key.country + ":" + key.channelType.value_or("");
}

const state::Family<state::FutureProvider<std::vector<PlatformProvider>>, PlatformListKey>
    platformProvidersProvider =
        state::FutureProvider<std::vector<PlatformProvider>>::family<PlatformListKey>(
            [](state::Ref& ref, PlatformListKey key) -> QCoro::Task<std::vector<PlatformProvider>> {
              // Both watches are registered before the first suspension; their values are not
              // used, they only cause rebuilds.
              ref.watch(sourceSignatureProvider);
              ref.watch(currentProfileProvider.select(&platformProfileId));
              // Read, not watched: watching the whole profile would undo the narrowing to its id
              // above.
              auto profiling = ref.read(currentProfileProvider.future());
              const Profile profile = co_await std::move(profiling);
              std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
              Clock* clock = &ref.clock();
              std::function<QCoro::Task<std::optional<std::string>>()> fetch =
                  [client, clock, alive = ref.container().aliveToken(), profileId = profile.id,
                   key] { return fetchPlatforms(client, clock, alive, profileId, key); };
              auto reading = appMetaSwr<std::vector<PlatformProvider>>(
                  ref, platformListCacheKey(profile.id, key), &decodePlatforms, fetch);
              std::optional<std::vector<PlatformProvider>> platforms = co_await std::move(reading);
              co_return platforms.value_or(std::vector<PlatformProvider>{});
            },
            state::ProviderOptions{}
                .named("platformProvidersProvider")
                .refreshedWith(catalogueRefreshGroup));

}  // namespace ombrix
