/*
 * Builds the "coming soon" titles by fetching the backend's list and taking out what the local
 * catalogue already has. The provider's whole body is loadComingSoon, which runs strictly in
 * steps: profile, start delay, backend list, local look-ups, filter. The look-ups fill a set of
 * type-and-id keys, and the filter tests each item against that set, so both sides must build
 * their keys with comingSoonKey.
 */
#include "providers/coming_soon_cells.h"

#include <map>
#include <set>
#include <string>

#include "base/errors/errors.h"
#include "core/api/swr.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

namespace {

// The type is part of the key because TMDB numbers films and series separately: "movie:603" and
// "series:603" are different titles.
std::string comingSoonKey(const std::string& type, int64_t tmdbId) {
  return type + ":" + std::to_string(tmdbId);
}

}  // namespace

QCoro::Task<ScopedTitles> loadComingSoon(state::Ref& ref) {
  Profile profile;
  {
    auto reading = ref.watch(currentProfileProvider.future());
    profile = co_await std::move(reading);
  }
  // Tested before the delay, so a kids profile completes without waiting and never comes to depend
  // on the client or the repository.
  if (profile.isKids) co_return ScopedTitles{};
  {
    auto waiting = ref.clock().delay(kComingSoonStartDelay);
    co_await std::move(waiting);
  }
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::shared_ptr<LocalChannelRepository> repo = ref.watch(localChannelRepositoryProvider);
  SwrOptions options;
  options.queryParameters = {{"limit", "20"}};
  options.revalidateAfter = std::chrono::seconds(604800);
  http::HttpResponse response;
  {
    auto reading = swr(ref, client, "/profiles/" + profile.id + "/coming-soon", options);
    response = co_await std::move(reading);
  }
  const nlohmann::json answer = response.json();
  // The order of the tests matters: `answer` is const, and operator[] on a const object must not
  // be given a missing key.
  if (!answer.is_object() || !answer.contains("channels") || !answer["channels"].is_array()) {
    throw FormatException("coming-soon answer has no channels list");
  }
  std::vector<Channel> items;
  for (const nlohmann::json& element : answer["channels"]) {
    if (!element.is_object()) throw TypeError("coming-soon item is not an object");
    items.push_back(Channel::fromJson(element));
  }
  if (items.empty()) co_return ScopedTitles{};

  // The TMDB ids by type, in the order first met.
  std::vector<std::string> types;
  // The set makes a title listed twice cost one look-up, while `types` keeps the order of arrival
  // that the map's sorting would lose: "series" met before "movie" is looked up first.
  std::map<std::string, std::set<int64_t>> idsByType;
  for (const Channel& item : items) {
    if (!item.tmdbId) continue;
    if (!idsByType.contains(item.type)) types.push_back(item.type);
    idsByType[item.type].insert(*item.tmdbId);
  }
  if (types.empty()) co_return ScopedTitles{};
  std::set<std::string> held;
  for (const std::string& type : types) {
    for (int64_t id : idsByType[type]) {
      auto finding = repo->findByTmdbId(id, type);
      const std::vector<LocalChannel> rows = co_await std::move(finding);
      // The keys come from the rows found, not from the id and type asked for.
      for (const LocalChannel& row : rows) {
        if (row.tmdbId) held.insert(comingSoonKey(row.type, *row.tmdbId));
      }
    }
  }
  std::vector<Channel> upcoming;
  for (Channel& item : items) {
    // The key is built before the item is moved from, and `items` is not used after this loop.
    if (!item.tmdbId || !held.contains(comingSoonKey(item.type, *item.tmdbId))) {
      upcoming.push_back(std::move(item));
    }
  }
  co_return ScopedTitles{std::nullopt, std::move(upcoming)};
}

const state::FutureProvider<ScopedTitles> comingSoonProvider(
    [](state::Ref& ref) { return loadComingSoon(ref); },
    state::ProviderOptions{}.named("comingSoonProvider"));

}  // namespace ombrix
