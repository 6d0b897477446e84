/*
 * Gathers the episode keys of an opened series and hands them to the content model once the cells
 * they depend on have loaded. watchCatchUp() picks one of three origins for the episodes, an
 * xtream season list, an add-on's episodes or the items the detail already holds, and subscribes
 * to the matching cells. Each callback stores its result in catchUp_ and calls reportCatchUp(),
 * which returns early until its branch has settled and something of the series was watched. Later
 * emissions report again, so the receiver can get the same keys more than once.
 */
#include "app/details/channel_detail_screen_model.h"

#include "app/details/channel_detail_values.h"
#include "app/details/detail_content_model.h"
#include "app/details/detail_page_services.h"
#include "app/details/synopsis_fit.h"
#include "app/kit/app_context.h"
#include "app/kit/playback_launch.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/logging/log_categories.h"
#include "core/details/episode_variants.h"
#include "core/details/series_episode_selection.h"
#include "core/preferences/token_storage.h"
#include "core/series_freshness/series_freshness_repository.h"
#include "core/sources/source_priority.h"
#include "providers/series_history_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_imdb_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router_model.h"

// The title page's catch-up: the episodes it lists, once read, to the
// new-episode state.
namespace ombrix {

namespace {

using channel_detail_values::settled;

}  // namespace

void ChannelDetailScreenModel::watchCatchUp() {
  // Old subscriptions go before the state is reset, so no callback of the previous selection
  // writes into the new one. After an early return below, nothing is followed.
  catchUpSubscriptions_.clear();
  catchUp_ = {};
  if (!content_ || !detail_ || !services_.container) return;
  const Channel& ch = detail_->channel;
  const std::optional<int64_t> tmdb = content_->titleTmdbId();
  if (ch.type != "series" || !tmdb || *tmdb <= 0) return;
  state::ProviderContainer& c = *services_.container;
  const bool addon = content_->extensionSelected();
  // The detail's own items count only while neither a version nor an all-versions source is
  // chosen, since either choice has its own season list.
  const bool heldItems = !content_->allVersionsSourceId() && !content_->selectedVariant() &&
                         detail_->episodesBySeason && !detail_->episodesBySeason->empty();
  // A series with both an xtreamId and held items uses the items at first. Once a version is
  // chosen, heldItems turns false and the season list of that version is followed instead.
  catchUp_.xtream = !addon && !heldItems &&
                    (ch.xtreamId || content_->selectedVariant() || content_->allVersionsSourceId());
  catchUp_.addon = addon;
  if (!catchUp_.xtream && !addon && !heldItems) return;
  catchUpSubscriptions_.push_back(c.listen(
      watchedEpisodesStateProvider(ch.id),
      [this](const state::AsyncValue<WatchedEpisodeKeys>& value) {
        // All three branches wait for this cell. A missing value is stored as an empty set, which
        // counts as nothing watched.
        catchUp_.watchedSettled = settled(value);
        catchUp_.watched = value.valueOrNull() ? std::set<std::string>(*value.valueOrNull())
                                               : std::set<std::string>{};
        reportCatchUp();
      },
      true));
  if (catchUp_.xtream) {
    // An all-versions source has an episodes id made from the title and the source; otherwise the
    // active channel's id is used.
    const std::string episodesId =
        content_->allVersionsSourceId()
            ? allVersionsEpisodesChannelId(ch.id, *content_->allVersionsSourceId())
            : content_->activeChannelId();
    catchUpSubscriptions_.push_back(c.listen(
        episodesProvider(episodesId),
        [this](const state::AsyncValue<std::vector<EpisodeSeason>>& value) {
          catchUp_.seasonsSettled = settled(value);
          catchUp_.seasons =
              value.valueOrNull() ? *value.valueOrNull() : std::vector<EpisodeSeason>{};
          reportCatchUp();
        },
        true));
    return;
  }
  if (addon) {
    catchUpSubscriptions_.push_back(c.listen(
        stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{*tmdb}),
        [this](const state::AsyncValue<AddonSeriesEpisodesRef>& value) {
          catchUp_.itemsSettled = settled(value);
          catchUp_.items.clear();
          if (const auto& episodes = value.valueOrNull(); episodes && *episodes) {
            // The seasons are flattened into one list, the form in which
            // releasedExtensionEpisodeKeys() takes them.
            for (const auto& [season, items] : (*episodes)->bySeason) {
              catchUp_.items.insert(catchUp_.items.end(), items.begin(), items.end());
            }
          }
          reportCatchUp();
        },
        true));
    return;
  }
  std::vector<std::string> ids;
  for (const auto& [season, items] : *detail_->episodesBySeason) {
    for (const Channel& e : items) {
      catchUp_.items.push_back(e);
      ids.push_back(e.id);
    }
  }
  // Held items need no loading. The items are in place before the progress cell is followed, so
  // its callback finds them complete.
  catchUp_.itemsSettled = true;
  catchUpSubscriptions_.push_back(c.listen(
      batchProgressStateProvider(batchProgressKey(ids)),
      [this](const state::AsyncValue<BatchProgressMap>& value) {
        catchUp_.batchSettled = settled(value);
        // Worked out afresh on each emission; without the reset, an episode that is no longer
        // completed would keep the flag true.
        catchUp_.anyCompleted = false;
        if (const auto& map = value.valueOrNull()) {
          for (const auto& [id, entry] : *map) catchUp_.anyCompleted |= entry.isCompleted();
        }
        reportCatchUp();
      },
      true));
}

void ChannelDetailScreenModel::reportCatchUp() {
  if (!content_ || !catchUp_.watchedSettled) return;
  const std::optional<int64_t> tmdb = content_->titleTmdbId();
  if (!tmdb) return;
  std::vector<std::string> keys;
  if (catchUp_.xtream) {
    // An empty watched set ends the report, so opening a series nobody has started sends nothing.
    if (!catchUp_.seasonsSettled || catchUp_.watched.empty()) return;
    for (const EpisodeSeason& season : catchUp_.seasons) {
      for (const EpisodeDetail& e : season.episodes) {
        keys.push_back(watchedEpisodeKey(e.seasonNumber, e.episodeNumber));
      }
    }
  } else if (catchUp_.addon) {
    if (!catchUp_.itemsSettled || catchUp_.items.empty() || catchUp_.watched.empty()) return;
    // The container's clock decides which episodes are already out.
    keys = releasedExtensionEpisodeKeys(catchUp_.items, services_.container->clock().now());
  } else {
    // Held items have a second sign of viewing: with an empty watched set, one episode completed
    // in the progress map is enough for the report to go on.
    if (!catchUp_.batchSettled || catchUp_.items.empty() ||
        (catchUp_.watched.empty() && !catchUp_.anyCompleted)) {
      return;
    }
    for (const Channel& e : catchUp_.items) {
      // Missing numbers become 0 and are skipped, as is season 0. Season 2, episode 5 gives a key,
      // while season 0, episode 3 gives none.
      const int64_t season = e.seasonNumber.value_or(0);
      const int64_t episode = e.episodeNumber.value_or(0);
      if (season > 0 && episode > 0) keys.push_back(watchedEpisodeKey(season, episode));
    }
  }
  content_->catchUpFromOpenedDetail(*tmdb, std::move(keys));
}
}  // namespace ombrix
