/*
 * Works out which live channel the session shows, with its source and group, and records channels
 * that really played. noteLiveOpened keeps the channel's id, onLivePosition lets it go once that
 * same channel is ready, and a detached recordOpenedLiveChannel resolves the identity for
 * recordLivePlayed. A channel switch can overtake the lookup, so the id and the open generation
 * are compared again after the wait.
 */
#include "core/player/player_live_identity.h"

#include <QPointer>

#include "base/async/async.h"
#include "core/player/play_launcher.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_progress.h"
#include "data/local/channel_from_local.h"

namespace ombrix {

// The index is checked against the list size, so an empty list or an index past its end falls
// through to the request's channel, which may itself be absent.
std::optional<std::string> PlayerLiveIdentity::currentLiveIdentityId() const {
  if (s_.activeChannelId()) return s_.activeChannelId();
  if (s_.screen().hasLiveList() && s_.liveChannelIndex() < s_.liveChannels().size()) {
    return s_.liveChannels()[s_.liveChannelIndex()].id;
  }
  return s_.content().channelId;
}

QCoro::Task<std::optional<LivePlaybackIdentity>> PlayerLiveIdentity::readLivePlaybackIdentity() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // No identity while a channel switch runs.
  if (!s->screen().isLive || !s->alive() || s->facets().liveZapping->switchInFlight()) {
    co_return std::nullopt;
  }
  const std::optional<std::string> id = currentLiveIdentityId();
  if (!id || id->empty()) co_return std::nullopt;
  const bool list = s->screen().hasLiveList() && s->liveChannelIndex() < s->liveChannels().size();
  // A copy, not a reference, because it is used again after the catalogue lookup, when the list
  // may have changed.
  const std::optional<Channel> entry =
      list ? std::optional<Channel>(s->liveChannels()[s->liveChannelIndex()]) : std::nullopt;
  // Add-on live channels have no catalogue row.
  const std::string sourceId = entry ? entry->sourceId : s->screen().sourceId.value_or("");
  if (sourceId.starts_with(PlayLauncher::kAddonLivePrefix)) {
    co_return LivePlaybackIdentity{
        sourceId, entry ? entry->id : s->content().channelId.value_or(""),
        entry ? std::optional<std::string>(entry->effectiveLiveGroupKey())
              : s->screen().liveGroupKey};
  }
  // The catalogue row of the channel, unless the channel changed meanwhile.
  std::optional<LocalChannel> row;
  if (s->services().findChannel) {
    auto finding = s->services().findChannel(*id);
    row = co_await std::move(finding);
    // The lookup's answer belongs to the id asked for. If the screen moved from channel A to B
    // meanwhile, A's row must not be returned as the current identity.
    if (!guard || !guard->alive() || guard->facets().liveZapping->switchInFlight() ||
        currentLiveIdentityId() != id) {
      co_return std::nullopt;
    }
  }
  if (row) {
    co_return LivePlaybackIdentity{row->sourceId, *id,
                                   channelFromLocal(*row).effectiveLiveGroupKey()};
  }
  // Without a row, what the list entry or the request tells.
  if (entry && entry->id == *id) {
    // The active channel can differ from the list entry. With active id B and entry A, the entry's
    // source and group would describe the wrong channel, so the ids must match.
    co_return LivePlaybackIdentity{entry->sourceId, *id, entry->effectiveLiveGroupKey()};
  }
  if (*id == s->content().channelId && s->screen().sourceId && !s->screen().sourceId->empty()) {
    co_return LivePlaybackIdentity{*s->screen().sourceId, *id, s->screen().liveGroupKey};
  }
  co_return std::nullopt;
}

void PlayerLiveIdentity::noteLiveOpened() { pendingLiveRecordId_ = currentLiveIdentityId(); }

void PlayerLiveIdentity::onLivePosition() {
  // A mismatch or missing readiness keeps the pending id, so a later position report can still
  // complete it.
  if (!pendingLiveRecordId_ || s_.facets().liveZapping->switchInFlight()) return;
  if (pendingLiveRecordId_ != currentLiveIdentityId() ||
      !s_.facets().liveRecovery->readiness().ready()) {
    return;
  }
  // Cleared before the recording starts, so the position reports that follow do not start it
  // again.
  pendingLiveRecordId_.reset();
  detach(recordOpenedLiveChannel(s_.openGeneration()), "LiveTv");
}

// The generation is the one current when the recording started. If that was 7 and the session
// reopens as 8 during the lookup, the result is dropped, even for the same channel.
QCoro::Task<void> PlayerLiveIdentity::recordOpenedLiveChannel(uint64_t openGeneration) {
  QPointer<PlayerSession> guard(&s_);
  try {
    auto reading = readLivePlaybackIdentity();
    const std::optional<LivePlaybackIdentity> identity = co_await std::move(reading);
    if (!guard || !identity || guard->openGeneration() != openGeneration) co_return;
    recordLivePlayed(identity->sourceId, identity->channelId);
  } catch (const std::exception& e) {
    if (guard) guard->debug(std::string("[LiveTv] Could not resolve recent channel: ") + e.what());
  }
}

void PlayerLiveIdentity::recordLivePlayed(const std::string& sourceId,
                                          const std::string& channelId) {
  if (!s_.facets().progress->ownsPlaybackProfile() || !s_.services().presentProfileId) return;
  const std::optional<std::string> profileId = s_.services().presentProfileId();
  if (!profileId || profileId->empty()) return;
  std::pair<std::string, std::string> pair{sourceId, channelId};
  // Only the last pair is remembered: A, A records once, while A, B, A records three times.
  if (lastRecordedLivePlay_ == pair) return;
  lastRecordedLivePlay_ = pair;
  if (!s_.services().live.recordRecentChannel) return;
  // The guard and the task are parameters, so the detached coroutine's frame owns them. The guard
  // is needed only for the log line, as the save may outlast the session.
  auto run = [](QPointer<PlayerSession> guard, QCoro::Task<void> recording) -> QCoro::Task<void> {
    try {
      co_await std::move(recording);
    } catch (const std::exception& e) {
      if (guard) guard->debug(std::string("[LiveTv] Could not save recent channel: ") + e.what());
    }
  };
  auto recording = s_.services().live.recordRecentChannel(channelId, *profileId, sourceId);
  detach(run(QPointer<PlayerSession>(&s_), std::move(recording)), "LiveTv");
}

}  // namespace ombrix
