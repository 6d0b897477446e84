#include "core/player/player_episode_switch.h"

#include <charconv>

#include <QPointer>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "core/player/external_use_dialog_model.h"
#include "core/player/native_player_presentation.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/pause_info_overlay_model.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_input.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_opening.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "core/player/player_quality_ladder.h"
#include "core/player/player_seek.h"
#include "core/player/player_skip_segment_control.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_statistics.h"
#include "core/player/player_tracks.h"
#include "core/player/stream_blocked_dialog_model.h"
#include "core/player/stream_concurrency_service.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  if (text && !text->empty()) return text;
  return std::nullopt;
}

int64_t wholeSeconds(Duration d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

int64_t wholeNumberOr(const std::string& text, int64_t fallback) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

std::optional<std::string> addonEpisodeId(const PlaybackRequest& request) {
  for (const char* key : {"episodeId", "channelId"}) {
    if (auto id = request.text(key); id && id->starts_with("stremio:ep:")) return id;
  }
  return std::nullopt;
}

// An add-on episode's stream and the hints it came with, onto its request.
void setAddonEpisodeStream(PlaybackRequest& request, const StremioStreamEntry& entry) {
  const StremioStream& stream = entry.stream;
  request.set("streamUrl", stream.url);
  request.set("stremioStream", true);
  request.set("stremioAddonName", entry.addonName);
  const StremioBehaviorHints& hints = stream.behaviorHints;
  auto setOrNull = [&](const char* key, const std::optional<std::string>& value) {
    if (value) {
      request.set(key, *value);
    } else {
      request.setNull(key);
    }
  };
  setOrNull("stremioFilename", hints.filename);
  setOrNull("stremioVideoHash", hints.videoHash);
  if (hints.videoSize) {
    request.set("stremioVideoSize", *hints.videoSize);
  } else {
    request.setNull("stremioVideoSize");
  }
  request.set("streamHeaders", hints.requestHeaders);
  request.set("stremioSubtitles", stream.subtitles);
}

}  // namespace

PlayerEpisodeSwitch::PlayerEpisodeSwitch(PlayerSession& state) : s_(state) {
  if (!state.screen().episodeCatalog.empty()) {
    screenCatalog_ = std::make_shared<const EpisodeCatalog>(state.screen().episodeCatalog);
  }
}

bool PlayerEpisodeSwitch::alive() const { return s_.alive(); }

bool PlayerEpisodeSwitch::isSwitching() const { return s_.contentSwitching(); }

EpisodeCatalogRef PlayerEpisodeSwitch::requestCatalog() const {
  return request_ ? request_->episodeCatalog() : screenCatalog_;
}

std::vector<std::string> PlayerEpisodeSwitch::seriesEpisodeKeys() const {
  if (request_) return request_->textList("seriesEpisodeKeys");
  return s_.screen().seriesEpisodeKeys.value_or(std::vector<std::string>());
}

std::vector<std::string> PlayerEpisodeSwitch::seriesM3uEpisodeIds() const {
  if (request_) return request_->textList("seriesM3uEpisodeIds");
  return s_.screen().seriesM3uEpisodeIds.value_or(std::vector<std::string>());
}

std::optional<int64_t> PlayerEpisodeSwitch::seriesTmdbId() const {
  if (request_) return request_->integer("seriesTmdbId");
  return s_.screen().seriesTmdbId;
}

void PlayerEpisodeSwitch::startNavigation(bool markCurrentEpisodeCompleted, Trigger trigger,
                                          std::optional<PlaybackRequest> selectedEpisode) {
  detach(navigateToNextEpisode(markCurrentEpisodeCompleted, trigger, std::move(selectedEpisode)),
         "Player");
}

QCoro::Task<void> PlayerEpisodeSwitch::navigateToNextEpisode(
    bool markCurrentEpisodeCompleted, Trigger trigger,
    std::optional<PlaybackRequest> selectedEpisode) {
  QPointer<PlayerSession> guard(&s_);
  const bool automatic = trigger == Trigger::endOfContent || trigger == Trigger::countdown;
  bool committed = false;
  std::exception_ptr failure;
  try {
    auto running = run(markCurrentEpisodeCompleted, std::move(selectedEpisode));
    committed = co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!guard) co_return;
  // Until new content arrives, the end does not try again by itself.
  if (automatic && !committed) automaticSwitchFailed_ = true;
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> PlayerEpisodeSwitch::run(bool markCompleted,
                                           std::optional<PlaybackRequest> selected) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // One switch at a time, and none while the player closes.
  if (s->contentSwitching() || s->isDisposed() || s->isClosing()) co_return false;
  PlaybackRequestLink target;
  if (selected) {
    target = std::make_shared<const PlaybackRequest>(std::move(*selected));
  } else {
    target = s->content().nextEpisode;
  }
  if (!target) co_return false;
  // From here the screen is switching; the countdown of the popup stops.
  s->setContentSwitching(true);
  s->facets().nextEpisodePopup->cancelTimer();
  bool slotTaken = false;
  bool committed = false;
  std::optional<std::string> previousSource;
  std::optional<std::string> previousChannel;
  std::exception_ptr failure;
  try {
    // The next episode's request, with this screen's catalog, content type and track scope.
    PlaybackRequest request = nextEpisodeRequest(*target, selected.has_value());
    // Playback changes still running settle before the content changes under them.
    {
      const auto pending = s->pendingPlaybackChanges();
      for (const auto& change : pending) {
        auto waiting = change->wait();
        co_await std::move(waiting);
        if (!guard) co_return false;
      }
    }
    // What is held now, so that a switch that fails can register it again.
    if (!alive()) throw std::logic_error("player gone");
    if (s->services().streamSlots) previousSource = s->services().streamSlots->registeredSourceId();
    previousChannel = s->activeChannelId() ? s->activeChannelId() : s->content().channelId;
    {
      auto resolving = resolveEpisodeStream(request);
      if (!co_await std::move(resolving)) co_return false;
    }
    // Where the current content was left; a chosen episode resumes where it was left here.
    rememberCurrentPosition(markCompleted);
    if (selected) resumeWhereLeft(request);
    // The current episode is saved: watched and complete, or at its position.
    {
      auto saving = saveCurrentEpisode(markCompleted);
      if (!co_await std::move(saving)) co_return false;
    }
    // The new episode takes its stream slot.
    if (!alive()) throw std::logic_error("player gone");
    {
      auto preparing = prepareEpisodeSource(request);
      slotTaken = co_await std::move(preparing);
    }
    if (!guard) co_return false;
    if (!slotTaken) throw std::logic_error("no slot");
    // The player may have closed while the slot was taken.
    if (!alive()) throw std::logic_error("player gone");
    // No way back from here: the new content replaces the old, then opens.
    commit(request);
    committed = true;
    {
      auto opening = s->facets().opening->initPlayer();
      co_await std::move(opening);
    }
    if (!guard) co_return true;
  } catch (const std::logic_error&) {
    // A switch that cannot go on before it commits ends without changes.
  } catch (...) {
    failure = std::current_exception();
  }
  if (!guard) co_return committed;
  if (failure) {
    s->debug("[Player] Episode switch failed: " + describeException(failure));
    if (slotTaken && !committed && alive()) {
      auto restoring = restoreEpisodeRegistration(previousSource, previousChannel);
      co_await std::move(restoring);
      if (!guard) co_return committed;
    }
    if (committed) {
      s->facets().lifecycle->showTerminalPlaybackError(terminal_error::kVodPlaybackError);
    } else {
      s->message(AppLocalizations::instance().errorGenericRetryHint(), Millis(4000));
    }
  }
  // Back to normal: the controls show and the new content's progress is tracked.
  reloading_ = false;
  s->setContentSwitching(false);
  if (!s->isDisposed() && !s->isClosing()) {
    if (committed) s->facets().progress->startProgressTracking();
    s->facets().controls->showControlsAndResetTimer();
  }
  s->refresh();
  if (failure) std::rethrow_exception(failure);
  co_return committed;
}

PlaybackRequest PlayerEpisodeSwitch::nextEpisodeRequest(const PlaybackRequest& target,
                                                        bool selected) const {
  const PlayerSession* s = &s_;
  PlaybackRequest request = target;
  request.set("skipResumeRestore", !selected ? true : false);
  if (EpisodeCatalogRef catalog = s->facets().episodeBrowser->episodeCatalog();
      catalog && !catalog->empty()) {
    request.setEpisodeCatalog(catalog);
  }
  if (s->content().playbackContentType) {
    request.set("playbackContentType", *s->content().playbackContentType);
  }
  if (!request.text("trackPreferenceScope")) {
    if (const auto scope = s->content().trackPreferenceScope ? s->content().trackPreferenceScope
                                                             : s->content().channelId) {
      request.set("trackPreferenceScope", *scope);
    }
  }
  return request;
}

QCoro::Task<bool> PlayerEpisodeSwitch::resolveEpisodeStream(PlaybackRequest& request) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // An add-on episode resolves its stream first.
  if (const std::optional<std::string> addonId = addonEpisodeId(request)) {
    std::optional<StremioStreamEntry> entry;
    {
      auto resolving = resolveStremioNextEpisode(*addonId);
      entry = co_await std::move(resolving);
    }
    if (!guard) co_return false;
    if (!entry || !alive()) throw std::logic_error("no add-on stream");
    setAddonEpisodeStream(request, *entry);
  }
  // A series episode without a URL resolves it from its channel id.
  std::string url = request.streamUrl();
  if (url.empty()) {
    if (const auto channelId = request.channelId();
        channelId && s->services().series.resolveByChannelId) {
      auto resolving = s->services().series.resolveByChannelId(*channelId);
      std::optional<std::string> resolved = co_await std::move(resolving);
      if (!guard) co_return false;
      url = resolved.value_or(std::string());
      request.set("streamUrl", url);
    }
  }
  if (url.empty() || !alive()) throw std::logic_error("no stream");
  co_return true;
}

void PlayerEpisodeSwitch::rememberCurrentPosition(bool markCompleted) {
  // A nearly finished content starts over.
  PlayerSession* s = &s_;
  const PlayerContent& current = s->content();
  if (const auto key = current.episodeId ? current.episodeId : current.channelId) {
    int64_t seconds = 0;
    if (!markCompleted) {
      seconds = wholeSeconds(s->facets().progress->effectivePosition());
      const int64_t duration = wholeSeconds(s->facets().progress->effectiveDuration());
      if (duration > 0 && static_cast<double>(seconds) >= 0.9 * static_cast<double>(duration)) {
        seconds = 0;
      }
    }
    episodePositions_[*key] = seconds;
  }
}

void PlayerEpisodeSwitch::resumeWhereLeft(PlaybackRequest& request) const {
  const auto key = request.text("episodeId") ? request.text("episodeId") : request.channelId();
  if (!key) return;
  if (auto it = episodePositions_.find(*key); it != episodePositions_.end()) {
    request.set("resumeSeconds", it->second);
    request.set("skipResumeRestore", it->second <= 5);
  }
}

QCoro::Task<bool> PlayerEpisodeSwitch::saveCurrentEpisode(bool markCompleted) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  if (markCompleted) {
    {
      auto marking = markCurrentEpisodeWatched();
      co_await std::move(marking);
    }
    if (!guard) co_return false;
    if (!alive()) throw std::logic_error("player gone");
    {
      auto saving = s->facets().progress->saveCompletedProgress();
      co_await std::move(saving);
    }
    if (!guard) co_return false;
    if (!alive()) throw std::logic_error("player gone");
    pushSeriesTotal();
  } else {
    auto saving = s->facets().progress->saveProgress(true);
    co_await std::move(saving);
    if (!guard) co_return false;
  }
  co_return true;
}

void PlayerEpisodeSwitch::commit(const PlaybackRequest& request) {
  PlayerSession* s = &s_;
  const PlayerSeriesServices& services = s->services().series;
  // The lists and cards of the title reload after the switch.
  if (services.invalidateAfterSwitch) {
    services.invalidateAfterSwitch(s->content().channelId.value_or(std::string()));
  }
  s->facets().panels->close();
  // Timers and gestures of the old content stop.
  reloading_ = true;
  s->facets().progress->cancelTimers();
  s->facets().input->cancelTouchGestures();
  s->facets().input->cancelTvRemoteSeek();
  // Errors, source fallback and the quality ladder start over.
  s->facets().events->cancelVodErrorGrace();
  s->facets().sourceFallback->resetSourceFallbackState();
  if (PlayerQualityLadder* ladder = s->facets().qualityLadder) ladder->resetQualityLadder();
  // New generations: late answers about the old content are ignored.
  s->advanceContentGeneration();
  s->advanceOpenGeneration();
  s->facets().seek->advanceGeneration();
  s->facets().statistics->advanceGeneration();
  // The new content, in one redraw.
  s->setContent(PlayerContent::fromExtra(request));
  request_ = request;
  automaticSwitchFailed_ = false;
  s->setActiveChannelId(s->content().channelId);
  s->setStreamUrlOverride(std::nullopt);
  s->setActiveSourceName(std::nullopt);
  s->setPosition(Duration::zero());
  s->setDuration(Duration::zero());
  s->facets().seek->resetReplayOffset();
  s->setPlaying(false);
  s->setBuffering(true);
  s->facets().progress->resetForContent(s->content().skipResumeRestore);
  s->facets().nextEpisodePopup->reset();
  s->facets().skipSegments->reset();
  s->facets().events->clearTrackLists();
  // Another episode: the remembered track choices apply again, and the
  // add-on subtitle chosen for the last one is dropped.
  s->facets().tracks->resetPreferenceFlags();
  s->facets().tracks->clearAddonSubtitleSelection();
  s->setTerminalErrorCode(std::nullopt);
  s->facets().events->clearVodPlaybackFailed();
  s->setError520Url(std::nullopt);
  s->facets().controls->setVisible(true);
  s->refresh();
  // What the new content brings: add-on subtitles, media info, skip segments, metadata.
  detach(s->facets().tracks->loadAddonSubtitles(), "Player");
  s->facets().events->subscribeMediaInfo();
  s->facets().skipSegments->load();
  s->facets().pauseInfo->loadMetadata();
  if (s->content().channelId && services.ensureTmdbValidated) {
    services.ensureTmdbValidated(*s->content().channelId);
  }
}

// ---- History writes ----

QCoro::Task<void> PlayerEpisodeSwitch::markCurrentEpisodeWatched() {
  const PlayerContent& c = s_.content();
  if (!s_.facets().progress->ownsPlaybackProfile() || s_.isDisposed() || !c.channelId ||
      !c.episodeId || !c.episodeSeason || !c.episodeNumber ||
      !s_.services().series.markEpisodesWatched) {
    co_return;
  }
  const nlohmann::json entry = {{"episode_id", *c.episodeId},
                                {"season", *c.episodeSeason},
                                {"episode_num", *c.episodeNumber}};
  try {
    auto marking = s_.services().series.markEpisodesWatched(*c.channelId, {entry});
    co_await std::move(marking);
  } catch (...) {
    // A mark that did not reach the history is not the player's to report.
  }
}

void PlayerEpisodeSwitch::pushSeriesTotal() {
  const PlayerContent& c = s_.content();
  if (s_.isDisposed() || !c.channelId || !c.seriesTotalEpisodeCount ||
      *c.seriesTotalEpisodeCount <= 0 || !s_.services().series.pushTotalEpisodeCount) {
    return;
  }
  s_.services().series.pushTotalEpisodeCount(*c.channelId, *c.seriesTotalEpisodeCount,
                                             s_.facets().progress->historyScope());
}

void PlayerEpisodeSwitch::publishNextSeriesEpisode() {
  const PlayerContent& c = s_.content();
  const std::optional<std::string> seriesId =
      s_.activeChannelId() ? s_.activeChannelId() : c.channelId;
  // Only a series episode of the playback profile is published.
  if (!seriesId || !c.episodeId || !c.episodeSeason || !c.episodeNumber ||
      !s_.facets().progress->ownsPlaybackProfile() ||
      !s_.services().series.reconcileSeriesAfterPlayback) {
    return;
  }
  // The episode references of the catalog.
  std::vector<SeriesEpisodeRef> references;
  if (EpisodeCatalogRef catalog = s_.facets().episodeBrowser->episodeCatalog()) {
    for (const PlaybackRequest& entry : *catalog) {
      const auto id = entry.text("episodeId");
      const auto* season = entry.get<int64_t>("season");
      const auto* episode = entry.get<int64_t>("episode");
      if (!id || !season || !episode) continue;
      references.push_back(SeriesEpisodeRef{*id, *season, *episode, entry.text("title")});
    }
  }
  // The played episode must be one of them.
  const SeriesEpisodeRef* played = nullptr;
  for (const SeriesEpisodeRef& ref : references) {
    if (ref.season == *c.episodeSeason && ref.episode == *c.episodeNumber) {
      played = &ref;
      break;
    }
  }
  if (!played) return;
  // An incomplete catalog publishes nothing.
  if (static_cast<int64_t>(references.size()) < c.seriesTotalEpisodeCount.value_or(0)) return;
  // Reconciled in the background; a failure only defers it.
  SeriesEpisodeRef playedRef{*c.episodeId, *c.episodeSeason, *c.episodeNumber, played->title};
  auto log = s_.services().log;
  auto run = [](auto reconcile, std::string seriesId, std::vector<SeriesEpisodeRef> refs,
                ProfileStateScope scope, SeriesEpisodeRef played,
                std::function<void(const std::string&)> log) -> QCoro::Task<void> {
    try {
      auto reconciling = reconcile(std::move(seriesId), std::move(refs), scope, played);
      // The suspension reads none of the arguments moved into the call.
      // NOLINTNEXTLINE(bugprone-use-after-move)
      co_await std::move(reconciling);
    } catch (...) {
      if (log) {
        log("Next episode reconciliation deferred: " + describeException(std::current_exception()));
      }
    }
  };
  detach(run(s_.services().series.reconcileSeriesAfterPlayback, *seriesId, std::move(references),
             s_.facets().progress->historyScope(), std::move(playedRef), log),
         "player");
}

// ---- Stream and slot of the next episode ----

QCoro::Task<std::optional<StremioStreamEntry>> PlayerEpisodeSwitch::resolveStremioNextEpisode(
    std::string id) {
  QPointer<PlayerSession> guard(&s_);
  try {
    // The id reads stremio:ep:<item>:<season>:<episode>.
    const std::vector<std::string> parts = splitAt(id, ':');
    if (parts.size() < 5 || !s_.services().series.stremioEpisodeStreams) co_return std::nullopt;
    const std::string& itemId = parts[2];
    const int64_t season = wholeNumberOr(parts[3], 1);
    const int64_t episode = wholeNumberOr(parts[4], 1);
    // The streams the add-ons offer for that episode.
    std::vector<StremioStreamEntry> entries;
    {
      auto reading = s_.services().series.stremioEpisodeStreams(itemId, season, episode);
      entries = co_await std::move(reading);
    }
    if (!guard) co_return std::nullopt;
    // Only streams that can play: a URL, or one a debrid service resolves.
    std::vector<StremioStreamEntry> candidates;
    for (const auto& entry : entries) {
      if (!entry.stream.url.empty() || entry.stream.needsDebrid()) candidates.push_back(entry);
    }
    if (candidates.empty()) co_return std::nullopt;
    // The add-on that played the last episode comes first.
    if (const auto addon = nonEmpty(s_.content().stremioAddonName)) {
      for (const auto& entry : candidates) {
        if (entry.addonName == *addon && !entry.stream.url.empty()) co_return entry;
      }
    }
    // A single direct stream is taken without asking.
    std::vector<StremioStreamEntry> direct;
    for (const auto& entry : candidates) {
      if (!entry.stream.url.empty() && !entry.stream.needsDebrid()) direct.push_back(entry);
    }
    if (direct.size() == 1) co_return direct.front();
    // Several direct streams: the user picks one.
    if (!alive() || direct.empty() || !s_.services().series.pickStremioStream) {
      co_return std::nullopt;
    }
    std::optional<size_t> choice;
    {
      auto picking = s_.services().series.pickStremioStream(direct);
      choice = co_await std::move(picking);
    }
    if (!guard || !choice || *choice >= direct.size()) co_return std::nullopt;
    co_return direct[*choice];
  } catch (...) {
    // A resolution that failed leaves the episode without a stream.
    if (guard) {
      s_.debug("[Player] Stremio next episode resolution failed: " +
               describeException(std::current_exception()));
    }
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<std::string>> PlayerEpisodeSwitch::episodeSourceOf(
    const PlaybackRequest& request) {
  PlayerSession* s = &s_;
  const std::optional<std::string> channelId = request.channelId();
  if (!channelId || !s->services().series.identity) co_return std::nullopt;
  nlohmann::json identity;
  {
    auto identifying = s->services().series.identity(
        *channelId,
        request.text("episodeId") ? std::optional<std::string>("series") : std::nullopt);
    identity = co_await std::move(identifying);
  }
  if (identity.is_object() && identity.contains("source_id") && identity["source_id"].is_string()) {
    co_return identity["source_id"].get<std::string>();
  }
  co_return std::nullopt;
}

QCoro::Task<bool> PlayerEpisodeSwitch::confirmEpisodeExternalUse(
    StreamConcurrencyService& slotService, const std::string& source) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  auto mounted = [&] { return guard && guard->alive(); };
  bool detection = false;
  {
    auto reading = s->services().externalUseDetection();
    detection = co_await std::move(reading);
  }
  if (!mounted()) co_return false;
  std::optional<XtreamCredentials> credentials;
  if (detection && s->services().xtreamCredentials) {
    auto reading = s->services().xtreamCredentials(source);
    credentials = co_await std::move(reading);
    if (!mounted()) co_return false;
  }
  if (credentials) {
    bool inUse = false;
    {
      auto checking = slotService.checkExternalUse(source, *credentials);
      inUse = co_await std::move(checking);
    }
    if (!mounted()) co_return false;
    if (inUse) {
      bool proceed = false;
      {
        auto asking = s->facets().externalUseDialog->ask();
        proceed = co_await std::move(asking);
      }
      if (!mounted() || !proceed) co_return false;
      slotService.clearExternalUseCache();
    }
  }
  co_return true;
}

QCoro::Task<bool> PlayerEpisodeSwitch::prepareEpisodeSource(const PlaybackRequest& request) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  auto mounted = [&] { return guard && guard->alive(); };
  std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots;
  // What the player holds now, to give it back if the stream moves elsewhere.
  const std::optional<std::string> heldSource =
      slotService ? slotService->registeredSourceId() : std::nullopt;
  const std::optional<std::string> activeChannel =
      s->activeChannelId() ? s->activeChannelId() : s->content().channelId;
  const std::string url = request.streamUrl();
  const std::optional<std::string> channelId = request.channelId();
  // Local files and add-on streams take no slot.
  if (NativePlayerLauncher::isLocalFile(url) || request.isTrue("stremioStream")) {
    if (slotService && heldSource) {
      auto stopping = slotService->stopStream();
      co_await std::move(stopping);
    }
    co_return mounted();
  }
  if (!slotService) co_return mounted();
  // The same channel (a replay chain) keeps its slot.
  if (channelId && channelId == activeChannel && !s->content().stremioStream && heldSource) {
    co_return true;
  }
  // The source of the new episode, from its identity.
  std::optional<std::string> source;
  {
    auto identifying = episodeSourceOf(request);
    source = co_await std::move(identifying);
  }
  if (!mounted()) co_return false;
  // Another source: the subscription may be in use outside the application.
  if (source && source != heldSource && s->services().externalUseDetection) {
    auto confirming = confirmEpisodeExternalUse(*slotService, *source);
    if (!co_await std::move(confirming)) co_return false;
  }
  // The profile and device the slot is registered for.
  if (!mounted()) co_return false;
  std::optional<std::string> profileId;
  if (s->services().currentProfileId) {
    auto reading = s->services().currentProfileId();
    profileId = co_await std::move(reading);
    if (!mounted()) co_return false;
  }
  std::string deviceName;
  if (s->services().deviceName) {
    auto reading = s->services().deviceName();
    deviceName = co_await std::move(reading);
    if (!mounted()) co_return false;
  }
  StreamStartOptions options;
  options.deviceName = deviceName;
  StreamStartResult result;
  {
    auto starting = slotService->startStream(channelId, profileId, source, options);
    result = co_await std::move(starting);
  }
  if (!mounted()) co_return false;
  // Not moved: an allowed stream goes on, a refused one says why.
  if (!result.switched) {
    if (result.allowed) co_return true;
    auto showing = s->facets().streamBlockedDialog->show(StreamBlockedDialogModel::messageFor(
        result.noSourceFree, result.activeProfileName, result.activeDeviceName));
    co_await std::move(showing);
    co_return false;
  }
  // Moved to another copy: the previous slot goes back.
  {
    auto restoring = restoreEpisodeRegistration(heldSource, activeChannel);
    co_await std::move(restoring);
  }
  if (mounted()) s->message(AppLocalizations::instance().errorGenericRetryHint(), Millis(4000));
  co_return false;
}

QCoro::Task<void> PlayerEpisodeSwitch::restoreEpisodeRegistration(
    std::optional<std::string> sourceId, std::optional<std::string> channelId) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots;
  if (!slotService) co_return;
  // Nothing was held: the slot the switch took is released.
  if (!sourceId) {
    auto stopping = slotService->stopStream();
    co_await std::move(stopping);
    co_return;
  }
  // The previous source registers again; refused, the player leaves.
  if (!guard || !guard->alive()) co_return;
  std::optional<std::string> profileId;
  if (s->services().presentProfileId) profileId = s->services().presentProfileId();
  StreamStartResult result;
  {
    auto starting = slotService->startStream(channelId, profileId, sourceId);
    result = co_await std::move(starting);
  }
  if (!guard || s->isDisposed()) co_return;
  if (!result.allowed || result.switched) {
    {
      auto showing = s->facets().streamBlockedDialog->show(StreamBlockedDialogModel::messageFor(
          result.noSourceFree, result.activeProfileName, result.activeDeviceName));
      co_await std::move(showing);
    }
    if (!guard) co_return;
    auto exiting = s->facets().lifecycle->exit();
    co_await std::move(exiting);
  }
}

}  // namespace ombrix
