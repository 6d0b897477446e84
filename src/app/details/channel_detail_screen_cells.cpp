/*
 * Subscribes a title page to the provider cells behind its record, versions, source order, add-ons
 * and history, and passes what they emit to content_, the selector or the page's own fields.
 * watchContentCells() is the entry point: it drops the previous round of subscriptions, builds a
 * new one for the current selection and then refreshes what is derived from it. It runs after a
 * content rebuild and again whenever the selection changes. Callbacks that write to content_ check
 * first that it exists.
 */
#include "app/details/channel_detail_screen_model.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTimer>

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

// The cells the title page follows once its channel is known: its record,
// its versions, the sources' order, the add-ons and the history.
namespace ombrix {

void ChannelDetailScreenModel::watchContentCells() {
  if (!detail_ || !services_.container) return;
  state::ProviderContainer& c = *services_.container;
  // Cleared before anything is added, or a second run would leave two callbacks per cell.
  // watchRecord() and watchAddonEpisodes() append to the same list, so they have to run after
  // this.
  contentSubscriptions_.clear();
  const Channel& ch = detail_->channel;
  watchRecord();
  // Dropped at once, so that the old position is not offered while the new cell loads or when the
  // title has no such cell.
  filmProgress_.reset();
  if (ch.type != "series" && ch.type != "live") {
    contentSubscriptions_.push_back(c.listen(
        contentProgressStateProvider(ContentProgressKey{ch.id, ch.type, true}),
        [this](const state::AsyncValue<ChannelProgress>& value) {
          const auto& p = value.valueOrNull();
          filmProgress_ = p ? std::optional<ChannelProgress>(*p) : std::nullopt;
          emit changed();
        },
        true));
  }
  contentSubscriptions_.push_back(c.listen(
      channelQualityVariantsProvider(ch.id),
      [this](const state::AsyncValue<ChannelQualityVariants>& value) {
        // An emission without a value leaves the versions as they were. New ones change both the
        // selector's rows and what Play would start, so both are refreshed.
        if (const auto& v = value.valueOrNull(); v && content_) {
          content_->setVersions(v->variants, v->rawName, v->categoryNames);
          updateSelector();
          updatePlay();
        }
      },
      true));
  // This callback and the next ignore their argument: applySourceOrder() reads both cells itself,
  // so it doesn't matter which of them arrives first.
  contentSubscriptions_.push_back(c.listen(
      sourcesStateProvider,
      [this](const state::AsyncValue<ProfileScopedList<Source>>&) { applySourceOrder(); }, true));
  contentSubscriptions_.push_back(c.listen(
      sourcePriorityMapProvider,
      [this](const state::AsyncValue<SourcePriorityMap>&) { applySourceOrder(); }, true));
  contentSubscriptions_.push_back(c.listen(
      stremioAllAddonsProvider,
      [this](const state::AsyncValue<std::vector<StremioAddonEntry>>& value) {
        if (!content_) return;
        std::map<std::string, int64_t> priorities;
        // Without a list the map stays empty and replaces the earlier priorities.
        if (const auto& list = value.valueOrNull()) {
          for (const StremioAddonEntry& a : *list) priorities[a.id] = a.priorityOrder;
        }
        content_->setAddonPriorities(std::move(priorities));
        updateSelector();
      },
      true));
  contentSubscriptions_.push_back(c.listen(
      watchHistoryMapProvider,
      [this](const std::map<std::string, WatchHistoryItem>& history) {
        if (!content_) return;
        std::vector<std::string> ids;
        ids.reserve(history.size());
        for (const auto& [id, item] : history) ids.push_back(id);
        content_->setHistoryIds(std::move(ids));
      },
      true));
  // The names and the multiple-sources flag pass false, unlike the cells above. Their current
  // values are picked up by the updateSelector() call below.
  contentSubscriptions_.push_back(c.listen(
      sourceNameMapProvider,
      [this](const std::map<std::string, std::string>&) { updateSelector(); }, false));
  contentSubscriptions_.push_back(c.listen(
      hasMultipleSourcesProvider, [this](bool) { updateSelector(); }, false));
  watchAddonEpisodes();
  // Called directly, so the selector, Play and the strip match the new selection even if no cell
  // emits again.
  updateSelector();
  updatePlay();
  updateEpisodeStrip();
  watchCatchUp();
  emit changed();
}

void ChannelDetailScreenModel::watchRecord() {
  // For a title without a key, rebuildContent() has already marked the record as settled, so
  // nothing waits for it.
  const auto key = contentKey();
  if (!key) return;
  state::ProviderContainer& c = *services_.container;
  contentSubscriptions_.push_back(c.listen(
      detailProvider(*key),
      [this](const state::AsyncValue<nlohmann::json>& value) {
        // A reload or failure that carries no value keeps the last record on the page.
        if (const auto& record = value.valueOrNull()) record_ = *record;
        // An error settles the record too, so the page doesn't wait for one that isn't coming.
        recordSettled_ = value.hasValue() || value.hasError();
        // The overlay starts from the detail's own channel, not from shown_, so fields of an older
        // record don't pile up.
        shown_ = record_ ? overlayDetailOnto(detail_->channel, *record_) : detail_->channel;
        emit changed();
      },
      true));
  contentSubscriptions_.push_back(c.listen(
      detailRatingsProvider(*key),
      [this](const state::AsyncValue<nlohmann::json>& value) {
        if (const auto& ratings = value.valueOrNull()) ratingsCell_ = *ratings;
        emit changed();
      },
      true));
}

void ChannelDetailScreenModel::applySourceOrder() {
  if (!content_ || !services_.container) return;
  const auto sources = services_.container->read(sourcesStateProvider);
  const auto priorities = services_.container->read(sourcePriorityMapProvider);
  const SourcePriorityMap empty;
  // Both operands are named locals, so the reference binds without a copy and stays valid to the
  // end of the method.
  const SourcePriorityMap& map = priorities.valueOrNull() ? *priorities.valueOrNull() : empty;
  std::vector<std::string> ids;
  if (const auto& list = sources.valueOrNull()) {
    for (const Source& s : orderSourcesByPriority(*list, map)) ids.push_back(s.id);
  }
  content_->setSourceOrder(std::move(ids));
  content_->setSourcePriorities(map);
  // The second argument is true only for a source list that has loaded and is empty; one still
  // loading doesn't pass for a profile without sources.
  content_->selectDefaultExtensionForExtensionOnlyProfile(
      streamAddons_, sources.valueOrNull() && sources.valueOrNull()->empty());
}

void ChannelDetailScreenModel::watchAddonEpisodes() {
  const Channel& ch = detail_->channel;
  // Cleared before the checks, so leaving an add-on also drops its episodes when the method
  // returns early.
  content_->setAddonEpisodes(std::nullopt);
  if (!content_->extensionSelected() || ch.type != "series") return;
  const std::optional<int64_t> tmdb = content_->titleTmdbId();
  if (!tmdb || *tmdb <= 0) return;
  contentSubscriptions_.push_back(services_.container->listen(
      stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{*tmdb}),
      [this](const state::AsyncValue<AddonSeriesEpisodesRef>& value) {
        const auto& episodes = value.valueOrNull();
        // No value yet leaves the episodes alone, while a value holding a null pointer clears
        // them.
        if (!content_ || !episodes) return;
        content_->setAddonEpisodes(
            *episodes ? std::optional<EpisodesBySeason>((*episodes)->bySeason) : std::nullopt);
      },
      true));
}

}  // namespace ombrix
