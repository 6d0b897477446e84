#include "core/player/player_opening.h"

#include <QPointer>

#include "core/player/mpv_names.h"
#include "core/player/player_config.h"
#include "core/player/player_screen_state.h"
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
  QPointer<PlayerScreenState> guard(&s_);
  PlayerScreenState* s = &s_;
  const uint64_t generation = s->contentGeneration_;
  auto current = [&] { return guard && guard->alive() && guard->contentGeneration_ == generation; };
  if (!current()) co_return;
  const bool isLive = s->screen_.isLive;
  // A desktop device.
  s->deviceType_ = DeviceType::desktop;
  s->qualityLevel_ = PlayerConfig::initialQualityLevel(DeviceType::desktop);
  // The stored buffer level and subtitle look.
  std::optional<std::string> level;
  if (s->services_.bufferLevel) {
    auto reading = s->services_.bufferLevel(isLive);
    level = co_await std::move(reading);
    if (!current()) co_return;
  }
  s->bufferPlan_ = resolveBufferPlan(level, isLive);
  std::optional<std::string> styleText;
  if (s->services_.subtitleStyle) {
    auto reading = s->services_.subtitleStyle();
    styleText = co_await std::move(reading);
    if (!current()) co_return;
  }
  s->subtitleStyle_ = SubtitleStyle::decode(styleText);
  // Buffering and live recovery state for the new open.
  s->_initBufferSupervision();
  s->_resetAutoBufferEvidence();
  s->_cancelLiveRecoveryTimers();
  s->_resetLiveRecoveryState();
  // The preset with the buffer plan.
  std::shared_ptr<UnifiedPlayer> player = s->player_;
  const PlayerPreset preset = isLive ? PlayerConfig::livePreset(s->deviceType_)
                                     : PlayerConfig::preset(s->deviceType_, s->qualityLevel_);
  const MpvPropertyMap planProps = s->bufferPlan_.mediaKitProps();
  {
    auto applying = PlayerConfig::applyPresetToPlayer(*player, preset, planProps);
    co_await std::move(applying);
  }
  if (!current()) co_return;
  // The subtitle look.
  const SubtitleStyle style = s->subtitleStyle_;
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
  s->vodErrorTimer_.reset();
  s->vodPlaybackFailed_ = false;
  // The log tells which header set the stream gets.
  const char* kind = replay ? "TiviMate" : (!s->content_.streamHeaders ? "vlc" : "stremio");
  s->debug(std::string("[Player] open headers=") + kind + " isLive=" + (isLive ? "true" : "false"));
  OpenOptions options;
  options.isLive = isLive;
  auto opening = openPlayer(s->activeStreamUrl(), s->streamHeaders(), std::move(options));
  co_await std::move(opening);
}

QCoro::Task<void> PlayerOpening::openPlayer(std::string url, StreamHeaders headers,
                                            OpenOptions options) {
  QPointer<PlayerScreenState> guard(&s_);
  PlayerScreenState* s = &s_;
  // This open's generation, before anything waits.
  const uint64_t generation = ++s->openGeneration_;
  auto current = [&] { return guard && guard->alive() && guard->openGeneration_ == generation; };
  // Live recoveries and remote seeks pending for the last open stop.
  if (s->screen_.isLive) {
    s->_cancelLiveRecoveryTimers();
    s->_liveOpening(options.isLive ? std::optional<std::string>(url) : std::nullopt);
  }
  s->_cancelTvRemoteSeek();
  s->_resetAutoBufferEvidence();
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
  std::shared_ptr<UnifiedPlayer> player = s->player_;
  {
    auto opening = player->open(std::move(request.url), std::move(request.headers), options.start,
                                !options.keepPaused);
    co_await std::move(opening);
  }
  if (!current()) co_return;
  // Live readiness and the pending live record.
  if (s->screen_.isLive) s->_liveOpened(options.isLive);
}

QCoro::Task<M3uPlaybackRequest> PlayerOpening::playbackRequest(std::string url,
                                                               StreamHeaders headers) {
  QPointer<PlayerScreenState> guard(&s_);
  PlayerScreenState* s = &s_;
  // Add-on streams play unchanged.
  const bool liveList = s->screen_.hasLiveList();
  bool addon = !liveList && s->content_.stremioStream;
  if (liveList && s->liveChannelIndex_ < s->liveChannels_.size()) {
    addon = s->liveChannels_[s->liveChannelIndex_].sourceId.starts_with("stremio-live:");
  }
  if (addon) co_return M3uPlaybackRequest{std::move(headers), std::move(url)};
  // Other schemes: only the URL's own pipe headers.
  const M3uStreamUrl split = parseM3uStreamUrl(url);
  if (!isHttpAddress(split.url)) co_return m3uPlaybackRequest(url, headers);
  // The local row's pipe headers and the source's stored options.
  std::optional<std::string> channelId = s->activeChannelId_;
  if (!channelId) {
    if (liveList && s->liveChannelIndex_ < s->liveChannels_.size()) {
      channelId = s->liveChannels_[s->liveChannelIndex_].id;
    } else {
      channelId = s->content_.channelId;
    }
  }
  const M3uPlaybackOptions* options = nullptr;
  std::shared_ptr<M3uPlaybackOptionsMap> optionsMap;
  if (channelId && s->services_.findChannel) {
    try {
      std::optional<LocalChannel> row;
      {
        auto finding = s->services_.findChannel(*channelId);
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
  QPointer<PlayerScreenState> guard(&s_);
  if (auto it = s_.m3uOptionsBySource_.find(sourceId); it != s_.m3uOptionsBySource_.end()) {
    co_return it->second;
  }
  auto map = std::make_shared<M3uPlaybackOptionsMap>();
  if (s_.services_.playbackOptionsForSource) {
    auto reading = s_.services_.playbackOptionsForSource(sourceId);
    *map = co_await std::move(reading);
  }
  if (guard) s_.m3uOptionsBySource_[sourceId] = map;
  co_return map;
}

QCoro::Task<bool> PlayerOpening::withPlaybackChange(std::function<QCoro::Task<void>()> action) {
  if (!s_.alive() || s_._isSwitchingEpisode()) co_return false;
  QPointer<PlayerScreenState> guard(&s_);
  auto pending = std::make_shared<SharedCompletion>();
  s_.pendingPlaybackChanges_.insert(pending);
  std::exception_ptr failure;
  try {
    auto running = action();
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (guard) guard->pendingPlaybackChanges_.erase(pending);
  pending->complete();
  if (failure) std::rethrow_exception(failure);
  co_return true;
}

}  // namespace ombrix
