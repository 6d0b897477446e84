#include "core/player/player_opening.h"

#include <QPointer>

#include "core/player/mpv_names.h"
#include "core/player/native_player_presentation.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_config.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_input.h"
#include "core/player/player_live_identity.h"
#include "core/player/player_live_recovery.h"
#include "core/player/replay_playback.h"
#include "core/player/unified_player.h"

namespace ombrix {

namespace {

bool isHttpAddress(std::string_view url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

const MpvPropertyMap& PlayerOpening::replayProbeProperties() {
  static const MpvPropertyMap properties = [] {
    MpvPropertyMap m;
    // Bytes and seconds: libmpv takes no unit suffixes here.
    m[mpv_names::kDemuxerLavfProbeSize] = "50000000";
    m[mpv_names::kDemuxerLavfAnalyzeDuration] = "50";
    return m;
  }();
  return properties;
}

QCoro::Task<void> PlayerOpening::initPlayer() {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  const uint64_t generation = s->contentGeneration();
  auto current = [&] {
    return guard && guard->alive() && guard->contentGeneration() == generation;
  };
  if (!current()) co_return;
  const bool isLive = s->screen().isLive;
  // A desktop device.
  s->setDeviceType(DeviceType::desktop);
  s->setQualityLevel(PlayerConfig::initialQualityLevel(DeviceType::desktop));
  // The stored buffer level and subtitle look.
  std::optional<std::string> level;
  if (s->services().bufferLevel) {
    auto reading = s->services().bufferLevel(isLive);
    level = co_await std::move(reading);
    if (!current()) co_return;
  }
  s->setBufferPlan(resolveBufferPlan(level, isLive));
  std::optional<std::string> styleText;
  if (s->services().subtitleStyle) {
    auto reading = s->services().subtitleStyle();
    styleText = co_await std::move(reading);
    if (!current()) co_return;
  }
  s->setSubtitleStyle(SubtitleStyle::decode(styleText));
  // Buffering and live recovery state for the new open.
  s->facets().bufferSupervisor->initSupervision();
  s->facets().bufferSupervisor->resetAutoBufferEvidence();
  if (PlayerLiveRecovery* recovery = s->facets().liveRecovery) {
    recovery->cancelLiveRecoveryTimers();
    recovery->resetLiveRecoveryState();
  }
  // The preset with the buffer plan.
  std::shared_ptr<UnifiedPlayer> player = s->player();
  const PlayerPreset preset = isLive ? PlayerConfig::livePreset(s->deviceType())
                                     : PlayerConfig::preset(s->deviceType(), s->qualityLevel());
  const MpvPropertyMap planProps = s->bufferPlan().mediaKitProps();
  {
    auto applying = PlayerConfig::applyPresetToPlayer(*player, preset, planProps);
    co_await std::move(applying);
  }
  if (!current()) co_return;
  // The subtitle look.
  const SubtitleStyle style = s->subtitleStyle();
  {
    auto applying = PlayerConfig::applySubtitleStyleToPlayer(*player, style);
    co_await std::move(applying);
  }
  if (!current()) co_return;
  // Xtream replays probe deeper.
  const bool replay = !isLive && isXtreamReplayUrl(s->activeStreamUrl());
  if (replay) {
    auto applying = player->applyConfiguration(replayProbeProperties());
    co_await std::move(applying);
    if (!current()) co_return;
  }
  // The film error of the last open is cleared.
  s->facets().events->clearVodError();
  // The log tells which header set the stream gets.
  const char* kind = replay ? "TiviMate" : (!s->content().streamHeaders ? "vlc" : "stremio");
  s->debug(std::string("[Player] open headers=") + kind + " isLive=" + (isLive ? "true" : "false"));
  OpenOptions options;
  options.isLive = isLive;
  auto opening = openPlayer(s->activeStreamUrl(), s->streamHeaders(), std::move(options));
  co_await std::move(opening);
}

QCoro::Task<void> PlayerOpening::openPlayer(std::string url, StreamHeaders headers,
                                            OpenOptions options) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // This open's generation, before anything waits.
  const uint64_t generation = s->advanceOpenGeneration();
  auto current = [&] { return guard && guard->alive() && guard->openGeneration() == generation; };
  // Live recoveries and remote seeks pending for the last open stop.
  if (PlayerLiveRecovery* recovery = s->facets().liveRecovery; s->screen().isLive && recovery) {
    recovery->cancelLiveRecoveryTimers();
    recovery->onLiveOpening(options.isLive ? std::optional<std::string>(url) : std::nullopt);
  }
  s->facets().input->cancelTvRemoteSeek();
  s->facets().bufferSupervisor->resetAutoBufferEvidence();
  // The final request.
  M3uPlaybackRequest request;
  if (options.headersAsGiven) {
    request = M3uPlaybackRequest{std::move(headers), std::move(url)};
  } else {
    auto building = playbackRequest(std::move(url), std::move(headers));
    request = co_await std::move(building);
  }
  // A later open, or a caller that no longer wants this one, wins.
  if (!current()) co_return;
  if (options.allowOpen && !options.allowOpen()) co_return;
  // On-demand content opened to play has to show its first frame in time.
  if (!options.keepPaused) s->facets().events->armOpeningDeadline();
  std::shared_ptr<UnifiedPlayer> player = s->player();
  if (NativePlayerLauncher::isLocalFile(request.url)) {
    // A file of this device (a download, a recording): the engine's network
    // open refuses it.
    auto opening =
        player->openLocalFile(std::move(request.url), options.start, !options.keepPaused);
    co_await std::move(opening);
  } else {
    auto opening = player->open(std::move(request.url), std::move(request.headers), options.start,
                                !options.keepPaused);
    co_await std::move(opening);
  }
  if (!current()) co_return;
  // Live readiness, the pending live record, and the buffering watch from
  // the opening on.
  if (s->screen().isLive) {
    PlayerLiveRecovery* recovery = s->facets().liveRecovery;
    if (recovery && options.isLive) recovery->onLiveOpened();
    if (PlayerLiveIdentity* identity = s->facets().liveIdentity; identity && options.isLive) {
      identity->noteLiveOpened();
    }
    if (recovery && player->isBuffering()) recovery->watchOpeningBuffering();
  }
}

QCoro::Task<M3uPlaybackRequest> PlayerOpening::playbackRequest(std::string url,
                                                               StreamHeaders headers) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // Add-on streams play unchanged.
  const bool liveList = s->screen().hasLiveList();
  bool addon = !liveList && s->content().stremioStream;
  if (liveList && s->liveChannelIndex() < s->liveChannels().size()) {
    addon = s->liveChannels()[s->liveChannelIndex()].sourceId.starts_with("stremio-live:");
  }
  if (addon) co_return M3uPlaybackRequest{std::move(headers), std::move(url)};
  // Other schemes: only the URL's own pipe headers.
  const M3uStreamUrl split = parseM3uStreamUrl(url);
  if (!isHttpAddress(split.url)) co_return m3uPlaybackRequest(url, headers);
  // The local row's pipe headers and the source's stored options.
  std::optional<std::string> channelId = s->activeChannelId();
  if (!channelId) {
    if (liveList && s->liveChannelIndex() < s->liveChannels().size()) {
      channelId = s->liveChannels()[s->liveChannelIndex()].id;
    } else {
      channelId = s->content().channelId;
    }
  }
  const M3uPlaybackOptions* options = nullptr;
  std::shared_ptr<M3uPlaybackOptionsMap> optionsMap;
  if (channelId && s->services().findChannel) {
    try {
      std::optional<LocalChannel> row;
      {
        auto finding = s->services().findChannel(*channelId);
        row = co_await std::move(finding);
      }
      if (guard && row) {
        if (row->streamUrl) headers.setAll(parseM3uStreamUrl(*row->streamUrl).headers);
        auto reading = m3uOptionsForSource(row->sourceId);
        optionsMap = co_await std::move(reading);
        if (optionsMap) {
          auto it = optionsMap->find(m3uPlaybackKey(row->type, row->sourceLocalRef));
          if (it == optionsMap->end()) it = optionsMap->find(row->sourceLocalRef);
          if (it != optionsMap->end()) options = &it->second;
        }
      }
    } catch (...) {
      // The open goes on with the headers reached so far.
      options = nullptr;
    }
  }
  co_return m3uPlaybackRequest(url, headers, false, options);
}

QCoro::Task<std::shared_ptr<M3uPlaybackOptionsMap>> PlayerOpening::m3uOptionsForSource(
    std::string sourceId) {
  QPointer<PlayerSession> guard(&s_);
  if (auto it = m3uOptionsBySource_.find(sourceId); it != m3uOptionsBySource_.end()) {
    co_return std::shared_ptr<M3uPlaybackOptionsMap>(it->second);
  }
  auto map = std::make_shared<M3uPlaybackOptionsMap>();
  if (s_.services().playbackOptionsForSource) {
    auto reading = s_.services().playbackOptionsForSource(sourceId);
    *map = co_await std::move(reading);
  }
  if (guard) m3uOptionsBySource_[sourceId] = map;
  co_return map;
}

}  // namespace ombrix
