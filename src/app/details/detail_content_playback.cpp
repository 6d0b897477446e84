/*
 * Turns what the user chose on the page into a request for the launcher or into an add-on
 * download. Items with a stream URL of their own go through `play`. With an add-on selected, a
 * picker runs a loader, and the picked entry becomes a `QualityVariant` that `playAddonVersion`
 * launches. `selectedExtensionId_` decides between these routes and also filters the streams,
 * while `streamPickerOpen_` keeps pickers from overlapping. The page can close during any wait, so
 * coroutines that use members afterwards hold a `QPointer` and test it first.
 */
#include "app/details/detail_content_model.h"

#include <QCoroSignal>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/logging/log_categories.h"
#include "core/downloads/stremio_download.h"
#include "core/player/episode_playback_navigation.h"

// The title page's playback: a version or an episode to the player, the
// add-on streams and their picker, and the add-on downloads.
namespace ombrix {

namespace {

// Gives the loader lambdas a task of the same type to return once the model is gone; the picker
// then just gets an empty list.
QCoro::Task<std::vector<StremioStreamEntry>> noStreams() { co_return {}; }

}  // namespace

DetailPlaybackPage DetailContentModel::playbackPage() const {
  std::vector<QualityVariant> catalogueCopies;
  for (const QualityVariant& v : versions_.variants) {
    // Add-on versions are left out of `variants`, though `selectedVariant` is passed as it stands.
    if (!v.isAddon()) catalogueCopies.push_back(v);
  }
  return DetailPlaybackPage{.channel = inputs_.channel,
                            .m3uEpisodes = inputs_.m3uEpisodes,
                            .languageCode = inputs_.languageCode,
                            .selectedVariant = selectedVariant_,
                            .allVersionsChosen = allVersionsSourceId_.has_value(),
                            .variants = std::move(catalogueCopies),
                            .tvMode = inputs_.tvMode};
}

void DetailContentModel::play(const DetailPlayArgs& args) {
  PlaybackRequest request = buildDetailPlayerExtra(playbackPage(), args);
  // An empty URL skips only the remembering; the request is launched all the same. Callers that
  // want a message instead must test the URL first, as `playStremioEpisode` does.
  if (!args.streamUrl.empty()) {
    persistLaunchQuality(args.streamUrl, args.channelId.value_or(std::string()));
  }
  services_.launch(inputs_.channel, std::move(request));
}

QCoro::Task<void> DetailContentModel::playRandomEpisode(std::string seriesChannelId,
                                                        std::optional<EpisodesBySeason> episodes) {
  QPointer<DetailContentModel> self(this);
  // Read once before the first wait, so the branches and the URL filter below agree even if the
  // user changes the choice while episodes load.
  const bool addon = selectedExtensionId_.has_value();
  // Null and empty differ here: without an add-on, null `episodes` means an Xtream series, while
  // an empty map skips this branch and ends in the "no episodes" message.
  if (!episodes && !addon) {
    std::vector<EpisodeSeason> seasons;
    try {
      auto loading = services_.xtreamSeasons(seriesChannelId);
      seasons = co_await std::move(loading);
    } catch (const std::exception& e) {
      qCWarning(lcDetails, "[title-page] random episode: seasons failed: %s", e.what());
      if (self) services_.showMessage(DetailPageMessage::failedToLoadEpisodes);
      co_return;
    }
    if (!self) co_return;
    // Positions in the lists, not season or episode numbers. Flattening them makes each playable
    // episode equally likely: seasons with 1 and 3 playable episodes give four positions, so each
    // has a chance of 1/4, whatever its season's size.
    std::vector<std::pair<size_t, size_t>> positions;
    for (size_t s = 0; s < seasons.size(); ++s) {
      for (size_t e = 0; e < seasons[s].episodes.size(); ++e) {
        if (!seasons[s].episodes[e].streamUrl.empty()) positions.emplace_back(s, e);
      }
    }
    // `pickIndex` needs a count above zero, so this test must come before it.
    if (positions.empty()) {
      services_.showMessage(DetailPageMessage::noEpisodesAvailable);
      co_return;
    }
    const auto [season, episode] = positions[services_.pickIndex(positions.size())];
    // `launchPrepared` only launches and, unlike `play`, persists nothing itself, so that happens
    // here.
    persistActiveSeriesVariant();
    launchPrepared(buildXtreamEpisodeExtra(seasons, season, episode, seriesChannelId));
    co_return;
  }
  // Items passed in by the page win; the add-on's list is fetched only when there are none.
  // Without a TMDB id the map stays empty and the "no episodes" message follows.
  if (addon && (!episodes || episodes->empty()) && inputs_.channel.tmdbId) {
    try {
      auto loading = services_.addonSeriesEpisodes(*inputs_.channel.tmdbId);
      episodes = co_await std::move(loading);
    } catch (const std::exception& e) {
      qCWarning(lcDetails, "[title-page] random episode: add-on episodes failed: %s", e.what());
      if (self) services_.showMessage(DetailPageMessage::failedToLoadEpisodes);
      co_return;
    }
  }
  if (!self) co_return;
  // `candidates` and `picked` point into this map, so it must stay unchanged and alive until
  // `args` has been filled.
  const EpisodesBySeason map = episodes.value_or(EpisodesBySeason{});
  std::vector<const Channel*> candidates;
  for (const auto& [season, items] : map) {
    for (const Channel& item : items) {
      // With an add-on the URL may be empty, because the stream is chosen later in the picker.
      if (addon || !item.streamUrl.empty()) candidates.push_back(&item);
    }
  }
  if (candidates.empty()) {
    services_.showMessage(DetailPageMessage::noEpisodesAvailable);
    co_return;
  }
  const Channel& picked = *candidates[services_.pickIndex(candidates.size())];
  // Built from the whole map rather than from `candidates`. An episode absent from the chain gets
  // a null `nextEpisode`.
  const auto chain = buildM3uNextEpisodeChain(map, inputs_.languageCode, inputs_.channel.id);
  const auto found = chain.find(picked.id);
  DetailPlayArgs args{.streamUrl = picked.streamUrl,
                      .title = picked.localizedTitle(inputs_.languageCode),
                      .channelId = picked.id,
                      .episodeSeason = picked.seasonNumber,
                      .episodeNumber = picked.episodeNumber,
                      .nextEpisode = found != chain.end() ? found->second : nullptr};
  // `play` gets the episode by channel id and URL only. The season and episode numbers serve the
  // add-on route, which falls back on them when the id doesn't supply its own.
  if (!addon) {
    persistActiveSeriesVariant();
    args.episodeSeason.reset();
    args.episodeNumber.reset();
    play(args);
    co_return;
  }
  auto playing = playStremioEpisode(std::move(args));
  co_await std::move(playing);
}

// Episode entries come straight from the service, which is asked for the selected add-on; film
// entries have also passed `streamsForSelectedExtension`. After either wait only the local list is
// used, so no `QPointer` is needed here.
QCoro::Task<std::vector<StremioStreamEntry>> DetailContentModel::loadDownloadableStreams(
    std::optional<AddonEpisodeId> episode) {
  std::vector<StremioStreamEntry> entries;
  if (episode) {
    auto loading = services_.episodeStreams(episode->imdbId, episode->season.value_or(1),
                                            episode->episode.value_or(1),
                                            selectedExtensionId_.value_or(std::string()));
    entries = co_await std::move(loading);
  } else {
    auto loading = loadMovieExtensionStreams();
    entries = co_await std::move(loading);
  }
  std::erase_if(entries,
                [](const StremioStreamEntry& e) { return !canDownloadStremioStream(e.stream); });
  co_return entries;
}

QCoro::Task<void> DetailContentModel::downloadExtension(Channel channel) {
  QPointer<DetailContentModel> self(this);
  const bool episode = channel.id.starts_with("stremio:ep:");
  std::optional<AddonEpisodeId> parts;
  if (episode) {
    parts = parseAddonEpisodeId(channel.id);
    // A download needs an exact episode, so a partial id is refused rather than completed with 1
    // as playback does. "stremio:ep:tt1:2:5" has the four colons required; "stremio:ep:tt1:2" has
    // three and ends in the message.
    if (!parts || std::ranges::count(channel.id, ':') != 4 || !parts->season || !parts->episode) {
      services_.showMessage(DetailPageMessage::playbackUnavailable);
      co_return;
    }
  }
  // The picker may call this after the page has closed, hence the weak pointer and the copied
  // `parts`.
  DetailStreamLoader loader = [self, parts] {
    return self ? self->loadDownloadableStreams(parts) : noStreams();
  };
  std::optional<StremioStreamEntry> picked;
  {
    auto picking = openExtensionStreamPicker(std::move(loader));
    picked = co_await std::move(picking);
  }
  // Nothing picked covers a dismissed sheet and a picker that was already open; both end silently.
  if (!picked || !self) co_return;
  auto starting = services_.startStremioDownload(
      channel.id, std::move(*picked),
      channel.localizedPosterImage(inputs_.languageCode).value_or(std::string()),
      channel.localizedTitle(inputs_.languageCode), episode ? "series" : "movie");
  co_await std::move(starting);
}

std::vector<StremioStreamEntry> DetailContentModel::streamsForSelectedExtension(
    const std::vector<StremioStreamEntry>& entries) const {
  std::vector<StremioStreamEntry> kept;
  for (const StremioStreamEntry& e : entries) {
    // Without a selected add-on nothing is kept. An entry lacking a URL still stays if it needs
    // debrid or carries an unavailable message; otherwise it is dropped. The order of `entries` is
    // preserved.
    if (selectedExtensionId_ && e.addonEntryId == *selectedExtensionId_ &&
        (!e.stream.url.empty() || e.stream.needsDebrid() || e.stream.unavailableMessage())) {
      kept.push_back(e);
    }
  }
  return kept;
}

// Resolves the TMDB id to an IMDb id, then asks for streams. A missing id at either step yields an
// empty list, while exceptions from the services reach the picker's caller.
QCoro::Task<std::vector<StremioStreamEntry>> DetailContentModel::loadMovieExtensionStreams() {
  QPointer<DetailContentModel> self(this);
  const std::optional<int64_t> tmdbId = seriesTmdbId();
  if (!tmdbId || *tmdbId <= 0) co_return {};
  std::optional<std::string> imdb;
  {
    auto resolving = services_.imdbId(*tmdbId, "movie");
    imdb = co_await std::move(resolving);
  }
  if (!self || !imdb || imdb->empty()) co_return {};
  std::vector<StremioStreamEntry> entries;
  {
    auto loading = services_.movieStreams(*imdb, selectedExtensionId_.value_or(std::string()));
    entries = co_await std::move(loading);
  }
  if (!self) co_return {};
  // The filter reads the selection again after the wait: if the user moved from add-on A to B
  // meanwhile, entries belonging to A are dropped.
  co_return streamsForSelectedExtension(entries);
}

// `episode` comes before `season` here but after it in `episodeStreams`; both are integers, so a
// swap would compile unnoticed.
QCoro::Task<std::vector<StremioStreamEntry>> DetailContentModel::loadEpisodeExtensionStreams(
    int64_t episode, int64_t season, std::optional<std::string> imdbId) {
  QPointer<DetailContentModel> self(this);
  // Only a null id triggers the lookup. An id given as an empty string is not looked up and yields
  // no streams.
  if (!imdbId) {
    const std::optional<int64_t> tmdbId = seriesTmdbId();
    if (!tmdbId || *tmdbId < 1) co_return {};
    auto resolving = services_.imdbId(*tmdbId, "series");
    imdbId = co_await std::move(resolving);
    if (!self) co_return {};
  }
  if (!imdbId || imdbId->empty()) co_return {};
  std::vector<StremioStreamEntry> entries;
  {
    auto loading = services_.episodeStreams(*imdbId, season, episode,
                                            selectedExtensionId_.value_or(std::string()));
    entries = co_await std::move(loading);
  }
  if (!self) co_return {};
  co_return streamsForSelectedExtension(entries);
}

QCoro::Task<std::optional<StremioStreamEntry>> DetailContentModel::openExtensionStreamPicker(
    DetailStreamLoader loader) {
  QPointer<DetailContentModel> self(this);
  // A second call returns none without running its loader, which callers can't tell from a
  // dismissal.
  if (streamPickerOpen_) co_return std::nullopt;
  // Set before the first wait, so that a call arriving while the sheet is up sees it.
  streamPickerOpen_ = true;
  emit selectionChanged();
  std::string title;
  // Stays empty when the selected add-on is not in `streamAddons_`.
  for (const auto& [id, name] : streamAddons_) {
    if (selectedExtensionId_ && id == *selectedExtensionId_) title = name;
  }
  std::optional<StremioStreamEntry> picked;
  try {
    auto showing = services_.openStreamPicker(std::move(title), std::move(loader));
    picked = co_await std::move(showing);
  } catch (...) {
    // Without this reset a failed picker would leave the flag set and block later ones on this
    // page. The exception still goes on to the caller.
    if (self) {
      streamPickerOpen_ = false;
      emit selectionChanged();
    }
    throw;
  }
  if (!self) co_return std::nullopt;
  streamPickerOpen_ = false;
  emit selectionChanged();
  co_return picked;
}

// Either shows the message or launches, and persists nothing, unlike `play`.
void DetailContentModel::playAddonVersion(const QualityVariant& version,
                                          const AddonPlayArgs& args) {
  if (!isPlayableAddonVersion(version)) {
    services_.showMessage(DetailPageMessage::playbackUnavailable);
    return;
  }
  services_.launch(inputs_.channel, buildAddonStreamRequest(version, args));
}

QCoro::Task<void> DetailContentModel::playExtensionMovie(std::optional<int64_t> resumeSeconds) {
  QPointer<DetailContentModel> self(this);
  std::optional<StremioStreamEntry> picked;
  {
    auto picking = openExtensionStreamPicker(
        [self] { return self ? self->loadMovieExtensionStreams() : noStreams(); });
    picked = co_await std::move(picking);
  }
  if (!picked || !self) co_return;
  playAddonVersion(QualityVariant::fromStremio(*picked),
                   AddonPlayArgs{.channelId = inputs_.channel.id,
                                 .title = inputs_.channel.localizedTitle(inputs_.languageCode),
                                 .resumeSeconds = resumeSeconds});
}

QCoro::Task<void> DetailContentModel::playStremioEpisode(DetailPlayArgs args) {
  QPointer<DetailContentModel> self(this);
  if (!selectedExtensionId_) {
    if (args.streamUrl.empty()) {
      services_.showMessage(DetailPageMessage::playbackUnavailable);
    } else {
      play(args);
    }
    co_return;
  }
  const std::string channelId = args.channelId.value_or(args.episodeId.value_or(std::string()));
  std::optional<std::string> imdb;
  int64_t season = args.episodeSeason.value_or(1);
  int64_t episode = args.episodeNumber.value_or(1);
  // Numbers in the id win over those in `args`, and 1 is the last resort: an id giving season 2
  // but no episode, with `args` giving episode 5, plays season 2, episode 5. If the id doesn't
  // parse, `imdb` stays null and the loader looks it up from the title's TMDB id.
  if (const auto parsed = parseAddonEpisodeId(channelId)) {
    imdb = parsed->imdbId;
    season = parsed->season.value_or(args.episodeSeason.value_or(1));
    episode = parsed->episode.value_or(args.episodeNumber.value_or(1));
  }
  std::optional<StremioStreamEntry> picked;
  {
    auto picking = openExtensionStreamPicker([self, episode, season, imdb] {
      return self ? self->loadEpisodeExtensionStreams(episode, season, imdb) : noStreams();
    });
    picked = co_await std::move(picking);
  }
  if (!picked || !self) co_return;
  // `channelId` is the series' id here; the episode's own id travels in `episodeId`.
  AddonPlayArgs addonArgs{.channelId = inputs_.channel.id,
                          .title = args.title.empty()
                                       ? inputs_.channel.localizedTitle(inputs_.languageCode)
                                       : args.title,
                          .resumeSeconds = args.resumeSeconds,
                          .episodeId = channelId,
                          .episodeSeason = season,
                          .episodeNumber = episode,
                          .nextEpisode = args.nextEpisode,
                          .trackPreferenceScope = args.trackPreferenceScope};
  // The total counts every item, but keys need both numbers: 10 items of which 2 lack a number
  // give a total of 10 and 8 keys. An empty list leaves both fields unset.
  if (addonEpisodes_) {
    std::vector<std::string> keys;
    int64_t total = 0;
    for (const auto& [s, items] : *addonEpisodes_) {
      for (const Channel& item : items) {
        ++total;
        if (item.seasonNumber && item.episodeNumber) {
          keys.push_back(watchedEpisodeKey(*item.seasonNumber, *item.episodeNumber));
        }
      }
    }
    if (total > 0) {
      addonArgs.seriesTotalEpisodeCount = total;
      addonArgs.seriesEpisodeKeys = std::move(keys);
    }
  }
  // Add-on episodes take precedence even when their map is empty; the page's own items are used
  // only if no add-on value was set, and that pointer may be null.
  addonArgs.episodeCatalog = std::make_shared<const EpisodeCatalog>(
      detailEpisodeCatalog(addonEpisodes_ ? &*addonEpisodes_ : inputs_.m3uEpisodes.get(),
                           inputs_.languageCode, inputs_.channel.id));
  playAddonVersion(QualityVariant::fromStremio(*picked), addonArgs);
}

}  // namespace ombrix
