/*
 * Fills a batch of home cards with artwork in two steps: cached entries first, then one backend
 * request for the pairs still open. loadHomeArtwork owns the result map and lends it to
 * fetchMissingArtwork, which only adds to it, so the cached part is in place before the request
 * starts. Each step catches its own std::exception, so a failed read or request costs entries but
 * does not fail the cell.
 */
#include "providers/home_artwork_cells.h"

#include <exception>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/api/backend_client.h"
#include "core/home/home_artwork.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

namespace {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

std::string artworkKeyOf(const DetailCacheKey& pair) {
  // The pair ("series", 42) gives "series:42". fetchMissingArtwork builds its keys from the answer
  // in the same form, and the two must stay alike for a card to find its entry.
  return pair.first + ":" + std::to_string(pair.second);
}

// The backend's metadata of `missing`, added to `result`; failures leave
// `result` as it is.
QCoro::Task<void> fetchMissingArtwork(state::Ref& ref, std::vector<DetailCacheKey> missing,
                                      HomeArtworkMap& result) {
  // The profile read and the decoding are inside the try as well, so a failure in either also
  // leaves the map as it was.
  try {
    std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
    auto profiling = ref.read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    nlohmann::json items = nlohmann::json::array();
    for (const auto& [type, id] : missing)
      items.push_back({{"content_type", type}, {"tmdb_id", id}});
    auto asking = client->post("/profiles/" + profile.id + "/tmdb/metadata?cache_only=true",
                               nlohmann::json{{"items", std::move(items)}});
    http::HttpResponse response = co_await std::move(asking);
    auto decoding = BackendClient::json(std::move(response));
    const nlohmann::json answer = co_await std::move(decoding);
    const auto list = answer.is_object() ? answer.find("items") : answer.end();
    if (list == answer.end() || !list->is_array()) co_return;
    for (const auto& entry : *list) {
      if (!entry.is_object()) continue;
      const auto type = entry.find("content_type");
      const auto id = entry.find("tmdb_id");
      if (type == entry.end() || !type->is_string() || id == entry.end() ||
          !id->is_number_integer())
        continue;
      // The key comes from the entry's own fields, not from its place in the request, so gaps or
      // another order in the answer do no harm. A repeated key keeps the last entry.
      result[type->get<std::string>() + ":" + std::to_string(id->get<int64_t>())] = entry;
    }
  } catch (const std::exception&) {
    // The cached entries stand.
  }
}

QCoro::Task<HomeArtworkMap> loadHomeArtwork(state::Ref& ref, std::string batchKey) {
  HomeArtworkMap result;
  const std::vector<DetailCacheKey> pairs = homeArtworkPairs(batchKey);
  if (pairs.empty()) co_return result;
  std::shared_ptr<LocalDetailCacheRepository> cache = ref.read(localDetailCacheRepositoryProvider);
  std::map<DetailCacheKey, nlohmann::json> cached;
  try {
    auto reading = cache->getJsonMany(pairs);
    cached = co_await std::move(reading);
  } catch (const std::exception&) {
    // A failed cache read counts as an empty cache: every pair of the batch then goes to the
    // backend.
    cached.clear();
  }
  std::vector<DetailCacheKey> missing;
  for (const DetailCacheKey& pair : pairs) {
    const auto it = cached.find(pair);
    if (it != cached.end() && hasHomeArtworkBackdrop(it->second)) {
      result[artworkKeyOf(pair)] = it->second;
    } else {
      // A cached entry without a backdrop is not kept as a fallback, so its card has no entry if
      // the backend does not answer for it.
      missing.push_back(pair);
    }
  }
  // The cell may have been disposed while the cache was read, and the fetch still needs `ref` for
  // the client and the profile.
  if (!missing.empty() && ref.mounted()) {
    auto fetching = fetchMissingArtwork(ref, std::move(missing), result);
    co_await std::move(fetching);
  }
  co_return result;
}

}  // namespace

const state::Family<state::FutureProvider<HomeArtworkMap>, std::string> homeArtworkProvider =
    state::FutureProvider<HomeArtworkMap>::family<std::string>(
        [](state::Ref& ref, std::string batchKey) {
          return loadHomeArtwork(ref, std::move(batchKey));
        },
        state::autoDispose().named("homeArtworkProvider"));

}  // namespace ombrix
