/*
 * Turns a played item into the subtitles its add-ons offer, in two layers of cells. The outer
 * layer rejects live items, checks that some add-on lists subtitles, resolves the item to an
 * add-on title and then follows the inner cell of that title, which asks the add-ons through the
 * fetch cell. Both layers watch the add-on list; the lookups and the fetch are only read, so
 * replacing those does not rebuild a list. The inner layer has no catch of its own, while the
 * outer one turns errors into an empty list.
 */
#include "providers/playback_subtitles_cells.h"

#include <chrono>
#include <memory>

#include "core/stremio/stremio_addon_client.h"
#include "providers/stremio_addon_cells.h"

namespace ombrix {

const state::FutureProvider<std::vector<SubtitleAddon>> subtitleAddonsProvider(
    [](state::Ref&) -> QCoro::Task<std::vector<SubtitleAddon>> { co_return {}; });

const state::Provider<PlaybackSubtitleLookups> playbackSubtitleLookupsProvider([](state::Ref&) {
  return defaultPlaybackSubtitleLookups();
});

const state::Provider<AddonSubtitleFetch> addonSubtitleFetchProvider([](state::Ref& ref) {
  return addonSubtitleFetchOverHttp(ref);
});

const state::Family<state::FutureProvider<std::vector<StremioSubtitle>>, StremioSubtitleRequest>
    stremioSubtitlesProvider =
        state::FutureProvider<std::vector<StremioSubtitle>>::family<StremioSubtitleRequest>(
            [](state::Ref& ref, StremioSubtitleRequest request) {
              return buildStremioSubtitles(ref, std::move(request));
            },
            state::autoDispose());

const state::Family<state::FutureProvider<std::vector<StremioSubtitle>>, PlaybackSubtitleRequest>
    playbackSubtitlesProvider =
        state::FutureProvider<std::vector<StremioSubtitle>>::family<PlaybackSubtitleRequest>(
            [](state::Ref& ref, PlaybackSubtitleRequest request) {
              return buildPlaybackSubtitles(ref, std::move(request));
            },
            state::autoDispose());

PlaybackSubtitleLookups defaultPlaybackSubtitleLookups() {
  PlaybackSubtitleLookups lookups;
  // "Nothing known" is an empty object for the identity and an empty string for the IMDb id, not
  // an error.
  lookups.identity = [](const std::string&,
                        const std::optional<std::string>&) -> QCoro::Task<nlohmann::json> {
    co_return nlohmann::json::object();
  };
  lookups.imdb = [](int64_t, const std::string&) -> QCoro::Task<std::string> {
    co_return std::string();
  };
  return lookups;
}

AddonSubtitleFetch addonSubtitleFetchOverHttp(state::Ref& ref) {
  // Watched, so a new client gives a new fetch; a fetch already handed out goes on with the client
  // it captured.
  std::shared_ptr<StremioAddonClient> client = ref.watch(stremioAddonClientProvider);
  return [client](const SubtitleAddon& addon, const StremioSubtitleRequest& request) {
    return fetchAddonSubtitles(*client, addon, request);
  };
}

QCoro::Task<std::vector<StremioSubtitle>> buildStremioSubtitles(state::Ref& ref,
                                                                StremioSubtitleRequest request) {
  // Leaves before the first watch, so this empty result does not depend on the add-on list.
  if (request.id.empty()) co_return std::vector<StremioSubtitle>{};
  const auto installed = subtitleAddonsProvider.future();
  auto waiting = ref.watch(installed);
  const std::vector<SubtitleAddon> addons = co_await waiting;
  const AddonSubtitleFetch fetch = ref.read(addonSubtitleFetchProvider);
  // The fetch keeps its client alive while the requests run.
  auto collecting = collectStremioSubtitles(addons, request, fetch);
  std::vector<StremioSubtitle> list = co_await collecting;
  co_return list;
}

QCoro::Task<std::vector<StremioSubtitle>> buildPlaybackSubtitles(state::Ref& ref,
                                                                 PlaybackSubtitleRequest request) {
  // Decided before the first watch: a live item's cell depends on no other cell and asks no
  // add-on.
  if (request.isLive) co_return std::vector<StremioSubtitle>{};
  try {
    const auto installed = subtitleAddonsProvider.future();
    auto waiting = ref.watch(installed);
    const std::vector<SubtitleAddon> addons = co_await waiting;
    // Checked ahead of the lookups, so that no identity or IMDb id is looked up in vain. An empty
    // add-on list leaves `any` false.
    bool any = false;
    for (const auto& addon : addons) any = any || addon.listsSubtitles();
    if (!any) co_return std::vector<StremioSubtitle>{};
    const PlaybackSubtitleLookups lookups = ref.read(playbackSubtitleLookupsProvider);
    auto resolving = resolvePlaybackSubtitleRequest(request, lookups.identity, lookups.imdb);
    const std::optional<StremioSubtitleRequest> resolved = co_await resolving;
    if (!resolved) co_return std::vector<StremioSubtitle>{};
    // Going through the shared cell instead of fetching here lets two items that resolve to the
    // same title use one set of requests.
    const auto subtitles = stremioSubtitlesProvider(*resolved).future();
    auto following = ref.watch(subtitles);
    std::vector<StremioSubtitle> list = co_await following;
    co_return list;
  } catch (...) {
    // Listeners get an empty list when the add-on list, a lookup or the inner cell fails.
    co_return std::vector<StremioSubtitle>{};
  }
}

}  // namespace ombrix
