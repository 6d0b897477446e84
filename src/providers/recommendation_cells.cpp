/*
 * Turns the backend's recommendations into a list of titles the current profile can play.
 * `fetchRecommendations` serves both providers: it asks the backend, groups the items, looks up
 * local copies, builds channels from them and passes these through
 * `filterPlayableDiscoveryChannels`, which other cells can call as well. Since the profile can
 * change during any of the awaits, the fetch notes profile id and selection epoch at the start and
 * gives an empty result once they are no longer current.
 */
#include "providers/recommendation_cells.h"

#include <exception>
#include <map>
#include <memory>
#include <set>

#include "base/async/cancel_token.h"
#include "core/api/backend_client.h"
#include "core/home/popular_titles.h"
#include "core/home/recommendations.h"
#include "providers/api_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/tmdb_cache_version_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

QCoro::Task<std::set<std::string>> recommendedHiddenIds(state::Ref& ref) {
  // A failed read or a null set both end as an empty set, so trouble with the hidden ids hides
  // nothing instead of failing the whole list.
  try {
    auto waiting = ref.watch(hiddenChannelIdsProvider.future());
    const IdSetRef ids = co_await std::move(waiting);
    co_return ids ? *ids : std::set<std::string>{};
  } catch (const std::exception&) {
    co_return std::set<std::string>{};
  }
}

// Reduces the profile to the parts that affect recommendations. A kids profile "a" of age 7 gives
// ("a", 7), and one without an age gets the default. Any other profile gives -1, even if an age is
// stored on it. No loaded profile gives an empty value.
void watchProfileIdentity(state::Ref& ref) {
  ref.watch(currentProfileProvider.select([](const state::AsyncValue<Profile>& p) {
    const auto& v = p.valueOrNull();
    using Identity = std::optional<std::pair<std::string, int64_t>>;
    return v ? Identity(std::pair(v->id, v->isKids ? v->kidsAge.value_or(kDefaultKidsAge) : -1))
             : Identity();
  }));
}

// Backend and decoding errors pass through to the caller. An answer of another shape does not
// throw: without a "channels" array the result is empty, and entries that are not objects are
// skipped.
QCoro::Task<std::vector<nlohmann::json>> recommendationItems(state::Ref& ref,
                                                             const std::string& profileId,
                                                             const std::optional<std::string>& type,
                                                             const CancelToken& cancel) {
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  http::HttpRequest request =
      http::HttpRequest::get("/profiles/" + profileId + "/recommendations",
                             {{"v", "2"}, {"limit", std::to_string(kRecommendationsLimit)}});
  if (type) request.query.emplace_back("type", *type);
  request.cancelToken = cancel;
  auto sending = client->send(std::move(request));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = BackendClient::json(std::move(response));
  const nlohmann::json answer = co_await std::move(decoding);
  std::vector<nlohmann::json> items;
  const auto list = answer.is_object() ? answer.find("channels") : answer.end();
  if (list == answer.end() || !list->is_array()) co_return items;
  for (const auto& item : *list) {
    if (item.is_object()) items.push_back(item);
  }
  co_return items;
}

QCoro::Task<RecommendedTitles> fetchRecommendations(state::Ref& ref,
                                                    std::optional<std::string> type) {
  watchProfileIdentity(ref);
  CancelToken cancel;
  // Ends a request still running for the old state of the cell when the cell is rebuilt or
  // disposed.
  ref.onDispose([cancel] { cancel.cancel("recommendations rebuilt"); });
  // Lets the catch block below check that the cell still exists before logging, so a failure after
  // its disposal stays quiet.
  const std::weak_ptr<state::Ref> cell = ref.weak_from_this();
  try {
    // Read before the profile is awaited, so that a selection change during that await shows up as
    // a stale scope. Read afterwards, the new epoch could be paired with the old profile.
    const int64_t epoch = ref.read(profileSelectionEpochProvider);
    auto profiling = ref.read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    const ProfileStateScope scope{profile.id, epoch};
    const auto stale = [&] { return !isCurrent(scope, ref, false); };
    if (stale()) co_return RecommendedTitles{};

    auto asking = recommendationItems(ref, profile.id, type, cancel);
    const std::vector<nlohmann::json> items = co_await std::move(asking);
    if (stale()) co_return RecommendedTitles{};
    const RecommendationGroups groups = groupRecommendations(items);
    if (groups.empty()) co_return RecommendedTitles{};

    auto hiding = recommendedHiddenIds(ref);
    const std::set<std::string> hidden = co_await std::move(hiding);
    auto resolving = profileSourceIds(ref.container());
    const std::vector<std::string> sourceIds = co_await std::move(resolving);
    if (stale()) co_return RecommendedTitles{};

    // The type is part of the key because TMDB numbers films and series separately, so the same id
    // can mean two titles. `emplace` keeps an existing entry, so the first row returned for a key
    // wins: with two copies of film 603, the second is ignored and the repository's row order
    // decides.
    std::map<RecommendedTitleKey, BrowseChannelRow> bestCopies;
    if (!sourceIds.empty()) {
      std::shared_ptr<LocalCatalogueBrowseRepository> browse =
          ref.read(localCatalogueBrowseRepositoryProvider);
      for (const auto& [groupType, ids] : groups.idsByType) {
        auto browsing = browse->browseByTmdbIds(sourceIds, ids, groupType);
        for (BrowseChannelRow& row : co_await std::move(browsing)) {
          if (row.tmdbId) bestCopies.emplace(RecommendedTitleKey{groupType, *row.tmdbId}, row);
        }
      }
      if (stale()) co_return RecommendedTitles{};
    }
    auto adding = ref.watch(stremioAddonsProvider.future());
    const std::vector<StremioAddonEntry> addons = co_await std::move(adding);
    if (stale()) co_return RecommendedTitles{};

    // The callback holds `addons` by reference, which works because the vector lives in this
    // coroutine until the end.
    std::vector<Channel> built = buildRecommendedChannels(
        items, groups, bestCopies, hidden,
        [&addons](const std::string& t) { return addonStreamsType(addons, t); });
    auto filtering = filterPlayableDiscoveryChannels(ref, std::move(built));
    std::vector<Channel> playable = co_await std::move(filtering);
    if (stale()) co_return RecommendedTitles{};
    // The scope travels with the titles, so a reader can tell which profile and selection they
    // belong to. The empty results above carry none.
    co_return RecommendedTitles{scope, std::move(playable)};
  } catch (const std::exception& e) {
    const auto r = cell.lock();
    if (r && r->mounted())
      AppLogger::instance().warning("recommendations", "[recommendations:" + type.value_or("home") +
                                                           "] fetch failed: " + e.what());
    co_return RecommendedTitles{};
  }
}

state::ProviderOptions recommendationOptions(const char* name) {
  return state::ProviderOptions{}
      .named(name)
      .refreshedWith(catalogueRefreshGroup)
      .refreshedWith(recommendationsRefreshGroup);
}

// Whether one channel can be played with `rows` (its local copies in the
// active sources).
bool playableWith(const std::vector<LocalChannel>& rows, const std::set<std::string>& hidden,
                  bool addonStreams) {
  // One hidden copy rejects the title, even when other copies are visible or an add-on streams it.
  // With no copies at all, the add-on alone decides.
  for (const LocalChannel& row : rows) {
    if (hidden.contains(row.id)) return false;
  }
  return !rows.empty() || addonStreams;
}

}  // namespace

QCoro::Task<std::vector<Channel>> filterPlayableDiscoveryChannels(state::Ref& ref,
                                                                  std::vector<Channel> channels) {
  ref.watch(sourceSignatureProvider);
  ref.watch(tmdbCacheVersionProvider);
  // QCoro tasks start at once, so the add-on and hidden id reads run side by side, and their
  // watches are registered before the first await suspends this coroutine.
  auto adding = ref.watch(stremioAddonsProvider.future());
  auto hiding = recommendedHiddenIds(ref);
  auto profiling = ref.watch(currentProfileProvider.future());
  // The profile itself is not used. The await makes sure it has loaded before its sources are
  // resolved, and a failure to load it is thrown to the caller.
  co_await std::move(profiling);
  auto resolving = profileSourceIds(ref.container());
  const std::vector<std::string> sourceIds = co_await std::move(resolving);
  const std::vector<StremioAddonEntry> addons = co_await std::move(adding);
  const std::set<std::string> hidden = co_await std::move(hiding);
  if (!ref.mounted()) co_return std::vector<Channel>{};
  const std::set<std::string> active(sourceIds.begin(), sourceIds.end());
  std::shared_ptr<LocalChannelRepository> repository = ref.read(localChannelRepositoryProvider);

  const auto inActive = [&active](std::vector<LocalChannel> rows) {
    std::erase_if(rows, [&](const LocalChannel& row) { return !active.contains(row.sourceId); });
    return rows;
  };
  std::vector<Channel> out;
  for (Channel& channel : channels) {
    if (!channel.tmdbId || *channel.tmdbId <= 0) continue;
    std::vector<LocalChannel> rows;
    // Without active sources no lookup is made, `rows` stays empty and only an add-on can make the
    // title playable.
    if (!active.empty()) {
      auto finding = repository->findByTmdbId(*channel.tmdbId, channel.type);
      rows = inActive(co_await std::move(finding));
      // Inactive sources are filtered out before this test, so a title found by id only in an
      // inactive source still gets the search by name. Only the first candidate name is tried.
      if (rows.empty()) {
        const std::vector<std::string> names = popularCandidateNames(channel);
        if (!names.empty()) {
          auto plain = repository->findByCleanedName(names.front(), channel.type);
          rows = inActive(co_await std::move(plain));
          // The dated rows are added to the undated ones, not put in their place. The same row may
          // then appear twice, which does not matter: `playableWith` only asks whether a row is
          // hidden and whether there are rows.
          if (channel.tmdbYear) {
            auto dated =
                repository->findByCleanedName(names.front(), channel.type, channel.tmdbYear);
            for (LocalChannel& row : inActive(co_await std::move(dated)))
              rows.push_back(std::move(row));
          }
        }
      }
    }
    // Checked for each title, since the cell may have gone away during the lookups. The titles
    // collected so far are then dropped.
    if (!ref.mounted()) co_return std::vector<Channel>{};
    if (playableWith(rows, hidden, addonStreamsType(addons, channel.type)))
      out.push_back(std::move(channel));
  }
  co_return out;
}

const state::FutureProvider<RecommendedTitles> recommendationsProvider(
    [](state::Ref& ref) { return fetchRecommendations(ref, std::nullopt); },
    recommendationOptions("recommendationsProvider"));

// Each type string gets its own cell and its own backend request. The home provider above passes
// no type, so its request has no "type" parameter.
const state::Family<state::FutureProvider<RecommendedTitles>, std::string>
    recommendationsForTypeProvider = state::FutureProvider<RecommendedTitles>::family<std::string>(
        [](state::Ref& ref, std::string type) {
          return fetchRecommendations(ref, std::optional<std::string>(std::move(type)));
        },
        recommendationOptions("recommendationsForTypeProvider"));

}  // namespace ombrix
