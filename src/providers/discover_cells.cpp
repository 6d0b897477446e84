/*
 * Turns a discover query into one page of playable titles. The profile, its kids age, its active
 * sources and the add-on list shape the request; the reply is parsed and then cut down, either by
 * add-on type or by a check against the local channels. fetchDiscover does this work and turns a
 * std::exception into nullopt, which buildDiscover answers as an empty list without holding it.
 * The watches are spread over both functions, so a new input has to be watched in one of them to
 * cause a refetch.
 */
#include "providers/discover_cells.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api/backend_client.h"
#include "core/search/discover_filter.h"
#include "providers/api_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

namespace {

std::string joinedIds(const std::vector<int64_t>& ids) {
  std::string out;
  // The comma goes in front of each id but the first: {4, 7} gives "4,7" and an empty list gives
  // "".
  for (const int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

// An absent or null "items" counts as an empty page, while a wrong shape throws and so ends in
// fetchDiscover's log line. Elements that are not objects are skipped one by one.
std::vector<DiscoverItem> discoverItemsOf(const nlohmann::json& answer) {
  std::vector<DiscoverItem> items;
  if (!answer.is_object()) throw TypeError("discover answer is not an object");
  const auto it = answer.find("items");
  if (it == answer.end() || it->is_null()) return items;
  if (!it->is_array()) throw TypeError("discover answer \"items\" is not a list");
  for (const nlohmann::json& element : *it)
    if (element.is_object()) items.push_back(DiscoverItem::fromJson(element));
  return items;
}

// None after a failure, which it logs.
QCoro::Task<std::optional<std::vector<DiscoverItem>>> fetchDiscover(state::Ref& ref,
                                                                    DiscoverQuery query) {
  // Watched before the first suspension and outside the try, so a fetch that fails still reruns
  // when the signature changes.
  ref.watch(sourceSignatureProvider);
  try {
    std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
    auto channels = ref.read(localChannelRepositoryProvider);
    auto profiling = ref.read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    const std::optional<int64_t> kidsAge = currentKidsAge(ref);
    auto resolving = resolveActiveSourcesImmediately(ref.container());
    const std::vector<Source> sources = co_await std::move(resolving);
    auto listing = ref.watch(stremioAddonsProvider.future());
    const std::vector<StremioAddonEntry> addons = co_await std::move(listing);
    const auto canStream = [&](const std::string& type) { return addonStreamsType(addons, type); };
    // Example: with no active source, type "any" and add-ons that stream only series, this is
    // true; the request carries include_unowned=1 and the movies in the reply are dropped below.
    const bool unowned =
        sources.empty() &&
        (query.type == "any" ? canStream("movie") || canStream("series") : canStream(query.type));

    http::HttpRequest request = http::HttpRequest::get(
        "/profiles/" + profile.id + "/discover", discoverQueryParams(query, kidsAge, unowned));
    auto sending = client->send(std::move(request));
    http::HttpResponse response = co_await std::move(sending);
    auto decoding = BackendClient::json(std::move(response));
    const nlohmann::json answer = co_await std::move(decoding);
    std::vector<DiscoverItem> items = discoverItemsOf(answer);
    if (unowned) {
      std::erase_if(items, [&](const DiscoverItem& item) { return !canStream(item.type); });
      // No source means no source ids to match against, so this path ends before the local channel
      // check.
      co_return std::optional(std::move(items));
    }
    std::vector<std::string> sourceIds;
    sourceIds.reserve(sources.size());
    for (const Source& s : sources) sourceIds.push_back(s.id);
    auto filtering = filterDevicePlayable(channels, std::move(items), std::move(sourceIds));
    std::vector<DiscoverItem> kept = co_await std::move(filtering);
    co_return std::optional(std::move(kept));
  } catch (const std::exception& e) {
    AppLogger::instance().warning("discover",
                                  "[discover:" + query.cacheKey() + "] fetch failed: " + e.what());
  }
  co_return std::nullopt;
}

QCoro::Task<std::vector<DiscoverItem>> buildDiscover(state::Ref& ref, DiscoverQuery query) {
  // fetchDiscover reads the profile future without watching it. These two selections rerun the
  // query on another id or kids age and leave out changes to other profile fields.
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  auto fetching = fetchDiscover(ref, std::move(query));
  std::optional<std::vector<DiscoverItem>> items = co_await std::move(fetching);
  if (!items) co_return std::vector<DiscoverItem>{};
  // The cell is dropped with its last watcher; a fetched page holds itself
  // until its next build, so it lives as long as the container.
  if (ref.mounted()) {
    // The cell may have been disposed during the fetch, hence the mounted check above. The dispose
    // callback owns the link and closes it, so a rebuild starts without the hold of the earlier
    // page.
    auto held = std::make_shared<state::KeepAliveLink>(ref.keepAlive());
    ref.onDispose([held] { held->close(); });
  }
  co_return std::move(*items);
}

}  // namespace

const state::Family<state::FutureProvider<std::vector<DiscoverItem>>, DiscoverQuery>
    discoverProvider = state::FutureProvider<std::vector<DiscoverItem>>::family<DiscoverQuery>(
        [](state::Ref& ref, DiscoverQuery query) { return buildDiscover(ref, std::move(query)); },
        state::autoDispose().named("discoverProvider"));

// Filters at their neutral value are left out. Page 2 of type "movie" with genres {28, 12},
// runtime "any" and kids age 0 sends type=movie, limit=20, page=2 and genres=28,12.
http::QueryParams discoverQueryParams(const DiscoverQuery& query, std::optional<int64_t> kidsAge,
                                      bool includeUnowned) {
  http::QueryParams params{{"type", query.type},
                           {"limit", std::to_string(kDiscoverPageSize)},
                           {"page", std::to_string(query.page)}};
  if (kidsAge && *kidsAge > 0) params.emplace_back("kids", std::to_string(*kidsAge));
  if (!query.genres.empty()) params.emplace_back("genres", joinedIds(query.genres));
  if (!query.excludeGenres.empty())
    params.emplace_back("exclude_genres", joinedIds(query.excludeGenres));
  if (query.runtime != "any") params.emplace_back("runtime", query.runtime);
  if (query.year != "any") params.emplace_back("year", query.year);
  if (query.goodOnly) params.emplace_back("good_only", "1");
  if (!query.langOrigin.empty()) params.emplace_back("lang_origin", query.langOrigin);
  if (query.excludeWatched) params.emplace_back("exclude_watched", "1");
  if (query.recoBoost) params.emplace_back("reco_boost", "1");
  if (includeUnowned) params.emplace_back("include_unowned", "1");
  return params;
}

}  // namespace ombrix
