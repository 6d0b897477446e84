#include "core/player/player_live_identity.h"

#include <QPointer>

#include "base/async/async.h"
#include "core/player/play_launcher.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_progress.h"
#include "core/player/player_screen_state.h"
#include "data/local/channel_from_local.h"

namespace ombrix {

std::optional<std::string> PlayerLiveIdentity::currentLiveIdentityId() const {
  if (s_.activeChannelId_) return s_.activeChannelId_;
  if (s_.screen_.hasLiveList() && s_.liveChannelIndex_ < s_.liveChannels_.size()) {
    return s_.liveChannels_[s_.liveChannelIndex_].id;
  }
  return s_.content_.channelId;
}

QCoro::Task<std::optional<LivePlaybackIdentity>> PlayerLiveIdentity::readLivePlaybackIdentity() {
  PlayerScreenState* s = &s_;
  QPointer<PlayerScreenState> guard(s);
  // No identity while a channel switch runs.
  if (!s->screen_.isLive || !s->alive() || s->liveZapping_->switchInFlight()) {
    co_return std::nullopt;
  }
  const std::optional<std::string> id = currentLiveIdentityId();
  if (!id || id->empty()) co_return std::nullopt;
  const bool list = s->screen_.hasLiveList() && s->liveChannelIndex_ < s->liveChannels_.size();
  const std::optional<Channel> entry =
      list ? std::optional<Channel>(s->liveChannels_[s->liveChannelIndex_]) : std::nullopt;
  // Add-on live channels have no catalogue row.
  const std::string sourceId = entry ? entry->sourceId : s->screen_.sourceId.value_or("");
  if (sourceId.starts_with(PlayLauncher::kAddonLivePrefix)) {
    co_return LivePlaybackIdentity{sourceId, entry ? entry->id : s->content_.channelId.value_or(""),
                                   entry
                                       ? std::optional<std::string>(entry->effectiveLiveGroupKey())
                                       : s->screen_.liveGroupKey};
  }
  // The catalogue row of the channel, unless the channel changed meanwhile.
  std::optional<LocalChannel> row;
  if (s->services_.findChannel) {
    auto finding = s->services_.findChannel(*id);
    row = co_await std::move(finding);
    if (!guard || !guard->alive() || guard->liveZapping_->switchInFlight() ||
        guard->liveIdentity_->currentLiveIdentityId() != id) {
      co_return std::nullopt;
    }
  }
  if (row) {
    co_return LivePlaybackIdentity{row->sourceId, *id,
                                   channelFromLocal(*row).effectiveLiveGroupKey()};
  }
  // Without a row, what the list entry or the request tells.
  if (entry && entry->id == *id) {
    co_return LivePlaybackIdentity{entry->sourceId, *id, entry->effectiveLiveGroupKey()};
  }
  if (*id == s->content_.channelId && s->screen_.sourceId && !s->screen_.sourceId->empty()) {
    co_return LivePlaybackIdentity{*s->screen_.sourceId, *id, s->screen_.liveGroupKey};
  }
  co_return std::nullopt;
}

void PlayerLiveIdentity::noteLiveOpened() { pendingLiveRecordId_ = currentLiveIdentityId(); }

void PlayerLiveIdentity::onLivePosition() {
  if (!pendingLiveRecordId_ || s_.liveZapping_->switchInFlight()) return;
  if (pendingLiveRecordId_ != currentLiveIdentityId() || !s_.liveRecovery_->readiness().ready()) {
    return;
  }
  pendingLiveRecordId_.reset();
  detach(recordOpenedLiveChannel(s_.openGeneration_), "LiveTv");
}

QCoro::Task<void> PlayerLiveIdentity::recordOpenedLiveChannel(uint64_t openGeneration) {
  QPointer<PlayerScreenState> guard(&s_);
  try {
    auto reading = readLivePlaybackIdentity();
    const std::optional<LivePlaybackIdentity> identity = co_await std::move(reading);
    if (!guard || !identity || guard->openGeneration_ != openGeneration) co_return;
    guard->liveIdentity_->recordLivePlayed(identity->sourceId, identity->channelId);
  } catch (const std::exception& e) {
    if (guard) guard->debug(std::string("[LiveTv] Could not resolve recent channel: ") + e.what());
  }
}

void PlayerLiveIdentity::recordLivePlayed(const std::string& sourceId,
                                          const std::string& channelId) {
  if (!s_.progress_->ownsPlaybackProfile() || !s_.services_.presentProfileId) return;
  const std::optional<std::string> profileId = s_.services_.presentProfileId();
  if (!profileId || profileId->empty()) return;
  std::pair<std::string, std::string> pair{sourceId, channelId};
  if (lastRecordedLivePlay_ == pair) return;
  lastRecordedLivePlay_ = pair;
  if (!s_.services_.live.recordRecentChannel) return;
  auto run = [](QPointer<PlayerScreenState> guard,
                QCoro::Task<void> recording) -> QCoro::Task<void> {
    try {
      co_await std::move(recording);
    } catch (const std::exception& e) {
      if (guard) guard->debug(std::string("[LiveTv] Could not save recent channel: ") + e.what());
    }
  };
  auto recording = s_.services_.live.recordRecentChannel(channelId, *profileId, sourceId);
  detach(run(QPointer<PlayerScreenState>(&s_), std::move(recording)), "LiveTv");
}

// ---- Hooks of the screen ----

QCoro::Task<std::optional<LivePlaybackIdentity>> PlayerScreenState::readLivePlaybackIdentity() {
  auto reading = liveIdentity_->readLivePlaybackIdentity();
  co_return co_await std::move(reading);
}

void PlayerScreenState::_liveOpening(const std::optional<std::string>& liveUrl) {
  liveRecovery_->readiness().opening(liveUrl);
  liveRecovery_->cancelLiveRecoveryTimers();
}

void PlayerScreenState::_liveOpened(bool isLiveUrl) {
  if (!isLiveUrl) return;
  liveRecovery_->readiness().opened();
  liveIdentity_->noteLiveOpened();
}

void PlayerScreenState::_onLivePosition(Duration position) {
  if (!isBuffering_ && isPlaying_) liveRecovery_->readiness().observePosition(position);
  liveIdentity_->onLivePosition();
}

void PlayerScreenState::_onLivePlaybackStarted() { liveRecovery_->onLivePlaybackStarted(); }

}  // namespace ombrix
