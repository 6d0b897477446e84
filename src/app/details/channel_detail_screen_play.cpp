/*
 * Turns the loaded title and the choices made on the page into one play control, its label and the
 * launch that follows a press. updatePlay picks a starting control and subscribes to the progress
 * or seasons it needs; the callbacks store what arrives, choose an episode and end in relabelPlay,
 * which notifies the view. They share playControl_, the choice fields and the settled flags, so a
 * choice has to be stored before the label is rebuilt from it. play then reads the same fields, so
 * the press launches what the label announced. An episode absent from the chosen version is
 * searched for in the others by a coroutine that can outlive the page.
 */
#include "app/details/channel_detail_screen_model.h"

#include <algorithm>

#include "app/details/channel_detail_values.h"
#include "app/details/detail_content_model.h"
#include "app/details/detail_page_services.h"
#include "app/details/episode_strip_model.h"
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

// The title page's play control: what the play button plays and its label.
namespace ombrix {

namespace {

using channel_detail_values::q;
using channel_detail_values::settled;

}  // namespace

// Starts the choice over from the current detail and content. Old subscriptions and episode
// choices go first, because the callbacks write the same fields whichever control they were made
// for. Without a detail, content or container it returns early and leaves the previous control in
// place.
void ChannelDetailScreenModel::updatePlay() {
  if (!detail_ || !content_ || !services_.container) return;
  playSubscriptions_.clear();
  seriesChoice_.reset();
  m3uChoice_.reset();
  const PlayControl control = choosePlayControl();
  // Stored before any watch begins: the callbacks reach relabelPlay, which switches on this field,
  // and chooseSeriesEpisode may replace seriesLoading with a later state.
  playControl_ = control;
  if (control == PlayControl::playResume) {
    watchPlainProgress();
  } else if (control == PlayControl::m3uEpisode) {
    watchHeldEpisodesProgress();
  } else if (control == PlayControl::seriesLoading) {
    watchSeriesEpisodes();
  }
  // Controls without a watch get their label here. It works from playControl_ and not from the
  // local value, so a state that a callback has already moved on is kept.
  relabelPlay();
}

// The first matching test wins, so the order matters. It never returns seriesEpisode or
// seriesFailed; a series read by seasons begins as seriesLoading and chooseSeriesEpisode moves it
// on.
ChannelDetailScreenModel::PlayControl ChannelDetailScreenModel::choosePlayControl() const {
  const Channel& ch = detail_->channel;
  const bool series = ch.type == "series";
  const bool addon = content_->extensionSelected();
  // Waiting applies to a film or other non-series title whose id starts with "tmdb:". A series
  // skips this test even while the add-ons load.
  if (addonsLoading_ && !noPlayableVersion_ && ch.id.starts_with("tmdb:") && !series) {
    return PlayControl::loadingAddons;
  }
  if (noPlayableVersion_) return PlayControl::noVersion;
  if (series && addon) return PlayControl::none;
  // Held episodes count only while neither a version nor an all-versions source is chosen. Once
  // one is, the next test reads the seasons of that choice instead, even if the detail still holds
  // items.
  if (series && !content_->allVersionsSourceId() && !content_->selectedVariant() &&
      detail_->episodesBySeason && !detail_->episodesBySeason->empty()) {
    return PlayControl::m3uEpisode;
  }
  if (series && (ch.xtreamId || content_->selectedVariant() || content_->allVersionsSourceId())) {
    return PlayControl::seriesLoading;
  }
  return PlayControl::playResume;
}

// Derives label and enabled state from the control and its choice, then emits changed on every
// call, even if nothing differs. The seriesEpisode case reads seriesChoice_ without a test, so
// that control may be set only while a choice is held.
void ChannelDetailScreenModel::relabelPlay() {
  switch (playControl_) {
    case PlayControl::playResume:
      playEnabled_ = true;
      switch (plainChoice_.label) {
        case PlayResumeChoice::Label::play:
          playLabel_ = AppLocalizations::instance().play();
          break;
        case PlayResumeChoice::Label::watchAgain:
          playLabel_ = AppLocalizations::instance().watchAgain();
          break;
        case PlayResumeChoice::Label::resume:
          playLabel_ = q(formatResumeTime(*plainChoice_.resumeSeconds));
          break;
      }
      break;
    case PlayControl::seriesEpisode:
      playLabel_ = q(seriesChoice_->label());
      playEnabled_ = seriesChoice_->enabled();
      break;
    case PlayControl::m3uEpisode:
      // The control is set before a choice exists, so until chooseHeldEpisode has run the label is
      // empty and the button disabled.
      playLabel_ = m3uChoice_ ? q(m3uChoice_->label()) : QString();
      playEnabled_ = m3uChoice_ && m3uChoice_->enabled();
      break;
    case PlayControl::loadingAddons:
      playLabel_ = AppLocalizations::instance().loading();
      playEnabled_ = false;
      break;
    case PlayControl::noVersion:
      playLabel_ = AppLocalizations::instance().noVersionAvailable();
      playEnabled_ = false;
      break;
    case PlayControl::seriesFailed:
      playLabel_ = AppLocalizations::instance().failedToLoadEpisodes();
      playEnabled_ = false;
      break;
    case PlayControl::seriesLoading:
    case PlayControl::none:
      playLabel_.clear();
      playEnabled_ = false;
      break;
  }
  emit changed();
}

// Resets the choice first so that a previous title's or version's resume time does not linger. A
// state without a value gives the choice made from no progress.
void ChannelDetailScreenModel::watchPlainProgress() {
  plainChoice_ = {};
  playSubscriptions_.push_back(services_.container->listen(
      contentProgressStateProvider(ContentProgressKey{historyId(), detail_->channel.type, true}),
      [this](const state::AsyncValue<ChannelProgress>& value) {
        const auto& p = value.valueOrNull();
        plainChoice_ = playResumeChoice(p ? std::optional<ChannelProgress>(*p) : std::nullopt);
        progress_ = p ? std::optional<ChannelProgress>(*p) : std::nullopt;
        relabelPlay();
      },
      true));
}

// Builds one batch key from the ids of all held episodes, across seasons. The dereference relies
// on choosePlayControl having found a non-empty season map.
void ChannelDetailScreenModel::watchHeldEpisodesProgress() {
  std::vector<std::string> ids;
  for (const auto& [season, items] : *detail_->episodesBySeason) {
    for (const Channel& e : items) ids.push_back(e.id);
  }
  // One such id is enough to send the whole series down the add-on path, even if the other
  // episodes have ordinary ids.
  const bool addonEpisodes = std::any_of(
      ids.begin(), ids.end(), [](const auto& id) { return id.starts_with("stremio:ep:"); });
  if (addonEpisodes) {
    watchAddonEpisodesProgress();
    return;
  }
  playSubscriptions_.push_back(services_.container->listen(
      batchProgressStateProvider(batchProgressKey(ids)),
      [this](const state::AsyncValue<BatchProgressMap>& value) {
        static const std::map<std::string, BatchProgressEntry> none;
        // Without a value an empty map stands in, so an episode is still chosen. The second
        // argument stays false while loading, which keeps the shown season from following
        // incomplete progress; an error ends the loading and counts as loaded.
        chooseHeldEpisode(value.valueOrNull() ? *value.valueOrNull() : none, !value.isLoading());
      },
      true));
}

void ChannelDetailScreenModel::watchAddonEpisodesProgress() {
  // Add-on episodes have no rows of their own: the series progress and
  // the watched keys stand in.
  state::ProviderContainer& c = *services_.container;
  const Channel& ch = detail_->channel;
  // Both flags drop before either subscription is made. A true left from an earlier watch would
  // make the pair look complete when just one of the two had answered.
  seriesProgressSettled_ = false;
  watchedKeysSettled_ = false;
  playSubscriptions_.push_back(c.listen(
      contentProgressStateProvider(ContentProgressKey{ch.id, "series", false}),
      [this](const state::AsyncValue<ChannelProgress>& value) {
        const auto& p = value.valueOrNull();
        seriesProgress_ = p ? std::optional<ChannelProgress>(*p) : std::nullopt;
        seriesProgressSettled_ = !value.isLoading();
        chooseAddonEpisode();
      },
      true));
  playSubscriptions_.push_back(c.listen(
      watchedEpisodesStateProvider(ch.id),
      [this](const state::AsyncValue<WatchedEpisodeKeys>& value) {
        watchedKeys_ = value.valueOrNull() ? std::set<std::string>(*value.valueOrNull())
                                           : std::set<std::string>{};
        watchedKeysSettled_ = !value.isLoading();
        chooseAddonEpisode();
      },
      true));
}

// Common end of the item and add-on paths. The choice is stored first because relabelPlay reads
// it, and the progress is passed on as null until it is complete.
void ChannelDetailScreenModel::chooseHeldEpisode(
    const std::map<std::string, BatchProgressEntry>& progress, bool loaded) {
  m3uChoice_ = m3uSeriesPlayChoice(*detail_->episodesBySeason, progress);
  showNextEpisodeSeason(loaded ? &progress : nullptr);
  relabelPlay();
}

// Flattens the seasons, for example 2 and 3 episodes into one list of 5, and converts series
// progress and watched keys into the per-episode map that chooseHeldEpisode expects. Either
// callback may run it; the season follows once both flags are true.
void ChannelDetailScreenModel::chooseAddonEpisode() {
  std::vector<Channel> flat;
  for (const auto& [season, items] : *detail_->episodesBySeason) {
    flat.insert(flat.end(), items.begin(), items.end());
  }
  chooseHeldEpisode(extensionEpisodeProgress(flat, seriesProgress_, watchedKeys_),
                    seriesProgressSettled_ && watchedKeysSettled_);
}

// Reads the seasons of the chosen version or source, but the progress and watched keys by the
// series' own id. Changing version therefore changes the episode list and not the viewing state it
// is matched with.
void ChannelDetailScreenModel::watchSeriesEpisodes() {
  state::ProviderContainer& c = *services_.container;
  const Channel& ch = detail_->channel;
  const std::string episodesId =
      content_->allVersionsSourceId()
          ? allVersionsEpisodesChannelId(ch.id, *content_->allVersionsSourceId())
          : content_->activeChannelId();
  seasons_.reset();
  seasonsFailed_ = false;
  seriesProgressSettled_ = false;
  watchedKeysSettled_ = false;
  playSubscriptions_.push_back(c.listen(
      episodesProvider(episodesId),
      [this](const state::AsyncValue<std::vector<EpisodeSeason>>& value) {
        // A first load without a value changes nothing, so the control remains seriesLoading.
        if (value.isLoading() && !value.hasValue()) return;
        // An error counts as failure only when no value is left. If a reload fails but the earlier
        // seasons are still held, they stay in use.
        seasonsFailed_ = value.hasError() && !value.hasValue();
        if (const auto& s = value.valueOrNull()) seasons_ = *s;
        chooseSeriesEpisode();
      },
      true));
  playSubscriptions_.push_back(c.listen(
      contentProgressStateProvider(ContentProgressKey{ch.id, "series", false}),
      [this](const state::AsyncValue<ChannelProgress>& value) {
        const auto& p = value.valueOrNull();
        seriesProgress_ = p ? std::optional<ChannelProgress>(*p) : std::nullopt;
        seriesProgressSettled_ = settled(value);
        chooseSeriesEpisode();
      },
      true));
  playSubscriptions_.push_back(c.listen(
      watchedEpisodesStateProvider(ch.id),
      [this](const state::AsyncValue<WatchedEpisodeKeys>& value) {
        watchedKeys_ = value.valueOrNull() ? std::set<std::string>(*value.valueOrNull())
                                           : std::set<std::string>{};
        watchedKeysSettled_ = settled(value);
        chooseSeriesEpisode();
      },
      true));
}

// Run by all three callbacks in whatever order they answer. Progress that arrives before the
// seasons leaves the control loading, and the choice is made again with each later answer.
void ChannelDetailScreenModel::chooseSeriesEpisode() {
  if (seasonsFailed_) {
    playControl_ = PlayControl::seriesFailed;
  } else if (!seasons_) {
    playControl_ = PlayControl::seriesLoading;
  } else {
    seriesChoice_ = seriesPlayChoice(*seasons_, seriesProgress_, watchedKeys_);
    if (seriesChoice_) {
      playControl_ = PlayControl::seriesEpisode;
      handSeriesChoiceOver();
    } else {
      // No season holds an episode: the version plays directly.
      playControl_ = PlayControl::playResume;
      plainChoice_ = playResumeChoice(progress_);
    }
  }
  relabelPlay();
}

// Compares the season before and after, so the strip moves only on a change: from 1 to 3 it
// selects 3, while 1 to 1 leaves it alone.
void ChannelDetailScreenModel::showNextEpisodeSeason(
    const std::map<std::string, BatchProgressEntry>* progress) {
  if (!content_ || !detail_ || !detail_->episodesBySeason) return;
  const std::optional<int64_t> before = content_->selectedSeason();
  content_->applySeasonShown(*detail_->episodesBySeason, progress);
  const std::optional<int64_t> after = content_->selectedSeason();
  if (strip_ && after && after != before) strip_->selectSeason(static_cast<int>(*after));
}

// Waits for both flags because a choice made from partial progress could point at the wrong
// episode, and the sync would take that as the resume position.
void ChannelDetailScreenModel::handSeriesChoiceOver() {
  if (!content_ || !detail_ || !seriesChoice_ || !seasons_ || !seriesProgressSettled_ ||
      !watchedKeysSettled_) {
    return;
  }
  // Counts the episodes of every loaded season: two seasons of 10 and 8 give 18.
  int64_t total = 0;
  for (const EpisodeSeason& season : *seasons_) {
    total += static_cast<int64_t>(season.episodes.size());
  }
  content_->maybeSyncResumePointer(
      ResumePointerDecisionInputs{.allWatched = seriesChoice_->allWatched,
                                  .resuming = seriesChoice_->resuming,
                                  .progress = seriesProgress_,
                                  .loadedEpisodeCount = total,
                                  .chosenEpisodeNumber = seriesChoice_->episodeNumber,
                                  .chosenEpisodeId = seriesChoice_->episodeId,
                                  .chosenSeason = seriesChoice_->season,
                                  .chosenEpisodeTitle = seriesChoice_->title,
                                  .seriesId = detail_->channel.id,
                                  .watchedKeys = watchedKeys_});
}

// The playEnabled_ test stops loading, failed and empty controls before the switch. It also covers
// the dereferences below, since an m3uEpisode is enabled only while m3uChoice_ holds a value.
void ChannelDetailScreenModel::play() {
  if (!content_ || !detail_ || !playEnabled_) return;
  const Channel& ch = shown_ ? *shown_ : detail_->channel;
  const std::string lang = language();
  switch (playControl_) {
    case PlayControl::playResume: {
      if (content_->extensionSelected() && ch.type == "movie") {
        detach(content_->playExtensionMovie(plainChoice_.resumeSeconds), "[title-page] add-on");
        return;
      }
      // The same id whose progress watchPlainProgress listens to, so the resume time and the
      // launched title belong together.
      const std::string channelId = historyId();
      content_->play(DetailPlayArgs{.streamUrl = content_->filmStreamUrl(),
                                    .title = ch.localizedTitle(lang),
                                    .channelId = channelId,
                                    .resumeSeconds = plainChoice_.resumeSeconds});
      return;
    }
    case PlayControl::seriesEpisode: {
      content_->persistActiveSeriesVariant();
      // Must be worked out as in watchSeriesEpisodes: seasons_ was read for this id, and the
      // request pairs the two.
      const std::string episodesId =
          content_->allVersionsSourceId()
              ? allVersionsEpisodesChannelId(ch.id, *content_->allVersionsSourceId())
              : content_->activeChannelId();
      PlaybackRequest request = seriesPlayRequest(*seriesChoice_, *seasons_, episodesId);
      // The chosen episode is in the loaded seasons, so the request can go out at once. Otherwise
      // the other versions are searched first, with this request kept as the fallback.
      if (!seriesChoice_->missingEpisode) {
        content_->launchPrepared(std::move(request));
        return;
      }
      detach(playAcrossVersions(std::move(request), *seriesChoice_, ch.id, episodesId),
             "[title-page] episode across versions");
      return;
    }
    case PlayControl::m3uEpisode: {
      const auto chain = buildM3uNextEpisodeChain(*detail_->episodesBySeason, lang, ch.id);
      // An episode the chain has no entry for is launched without a next episode.
      const auto next = chain.find(m3uChoice_->episode.id);
      DetailPlayArgs args{.streamUrl = m3uChoice_->episode.streamUrl,
                          .title = m3uChoice_->episode.localizedTitle(lang),
                          .channelId = m3uChoice_->episode.id,
                          .nextEpisode = next == chain.end() ? nullptr : next->second,
                          .resumeSeconds = m3uChoice_->resumeSeconds,
                          .trackPreferenceScope = ch.id};
      if (content_->extensionSelected() || m3uChoice_->episode.id.starts_with("stremio:ep:")) {
        detach(content_->playStremioEpisode(std::move(args)), "[title-page] add-on episode");
      } else {
        content_->play(args);
      }
      return;
    }
    default:
      return;
  }
}

// Takes its arguments by value because the caller returns at the first suspension, and references
// to its locals would then dangle.
QCoro::Task<void> ChannelDetailScreenModel::playAcrossVersions(PlaybackRequest request,
                                                               SeriesPlayChoice choice,
                                                               std::string seriesId,
                                                               std::string episodesChannelId) {
  // Copied into the coroutine's frame, so the flag can still be read after the page is gone. No
  // member may be touched after the wait until this check has passed.
  const std::shared_ptr<bool> alive = alive_;
  QPointer<ChannelDetailScreenModel> self(this);
  std::optional<PlaybackRequest> found;
  {
    auto resolving = resolveEpisodeAcrossVariants(services_.container, std::move(seriesId),
                                                  std::move(episodesChannelId), choice.season,
                                                  choice.episodeNumber);
    found = co_await std::move(resolving);
  }
  if (!*alive || !self || !content_) co_return;
  if (found) {
    // Carries the position over to the version found, but only above 5 seconds: 42 is set, 5 is
    // not.
    if (choice.resuming && choice.resumeSeconds > 5)
      found->set("resumeSeconds", choice.resumeSeconds);
    request = std::move(*found);
  }
  // Runs whether or not the search succeeded; without a find, the request as first built is
  // launched.
  content_->launchPrepared(std::move(request));
}

// Tries the versions one by one in search order and stops at the first that holds the episode.
// With A, B and C, where A cannot be read and B has it, B's request is returned and C is never
// loaded.
QCoro::Task<std::optional<PlaybackRequest>> ChannelDetailScreenModel::resolveEpisodeAcrossVariants(
    state::ProviderContainer* container, std::string seriesId, std::string episodesChannelId,
    int64_t season, int64_t episode) {
  if (!container) co_return std::nullopt;
  const state::ContainerHandle handle = state::ContainerHandle::of(*container);
  ChannelQualityVariants versions;
  std::optional<std::string> preferred;
  // Covers both the version list and the quality preference: if either read throws, the search
  // ends with no result and the caller falls back to its own request.
  try {
    auto reading = handle.get().read(channelQualityVariantsProvider(seriesId).future());
    versions = co_await std::move(reading);
    auto preferring = TokenStorage::getPreferredQuality();
    preferred = co_await std::move(preferring);
  } catch (const std::exception& e) {
    qCWarning(lcDetails, "[title-page] versions for a missing episode failed: %s", e.what());
    co_return std::nullopt;
  }
  if (versions.variants.empty()) co_return std::nullopt;
  const std::vector<std::string> order = crossVersionSearchOrder(
      versions.variants, versions.categoryNames, preferred, episodesChannelId);
  for (const std::string& id : order) {
    // Checked on each pass, because the container may have gone during the previous wait.
    if (!handle.isAlive()) co_return std::nullopt;
    std::vector<EpisodeSeason> seasons;
    try {
      auto loading = handle.get().read(episodesProvider(id).future());
      seasons = co_await std::move(loading);
    } catch (const std::exception&) {
      continue;  // a version whose seasons cannot be read is skipped
    }
    // Each version is passed alone, so the search order decides which one wins.
    if (auto request = episodeAcrossVersions({{id, std::move(seasons)}}, season, episode)) {
      co_return request;
    }
  }
  co_return std::nullopt;
}
}  // namespace ombrix
