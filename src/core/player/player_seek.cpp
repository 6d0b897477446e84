#include "core/player/player_seek.h"

#include <QPointer>

#include "core/player/player_opening.h"
#include "core/player/player_progress.h"
#include "core/player/player_screen_state.h"
#include "core/player/replay_playback.h"
#include "core/player/unified_player.h"

namespace ombrix {

bool PlayerSeek::isReplay() const {
  return isReplayPlayback(s_.content_.playbackContentType.value_or(std::string()),
                          s_.screen_.isLive, s_.activeStreamUrl());
}

bool PlayerSeek::isXtreamReplay() const {
  return !s_.screen_.isLive && isXtreamReplayUrl(s_.activeStreamUrl());
}

ReplayAddress PlayerSeek::replayAddress() const {
  return ReplayAddress{s_.activeStreamUrl(), s_.screen_.catchupUrlTemplate,
                       s_.screen_.replayStartEpochSeconds, s_.screen_.catchupCorrectionSeconds};
}

QCoro::Task<void> PlayerSeek::seekToPosition(Duration target, bool keepPaused) {
  QPointer<PlayerScreenState> guard(&s_);
  PlayerScreenState* s = &s_;
  if (!s->alive()) co_return;
  // The target, within the duration.
  const Duration duration = s->progress_->effectiveDuration();
  if (target < Duration::zero()) target = Duration::zero();
  if (duration > Duration::zero() && target > duration) target = duration;
  // A new seek generation; the adaptive buffer's evidence starts over.
  s->_resetAutoBufferEvidence();
  const uint64_t generation = ++seekGeneration_;
  isSeeking_ = true;
  // A replay reopens at the target.
  const std::optional<Duration> expected = s->progress_->expectedDuration();
  if ((isXtreamReplay() || s->screen_.catchupUrlTemplate) && expected) {
    const ReplayAddress replay = replayAddress();
    if (const std::optional<DateTime> start = parseXtreamReplayStart(replay)) {
      const std::chrono::seconds offset = std::chrono::duration_cast<std::chrono::seconds>(target);
      const Duration remaining = *expected - offset;
      const std::string url = buildXtreamReplayUrl(replay, start->add(offset), remaining);
      replayOffset_ = offset;
      s->position_ = Duration::zero();
      s->refresh();
      s->vodErrorTimer_.reset();
      s->vodPlaybackFailed_ = false;
      PlayerOpening::OpenOptions options;
      options.keepPaused = keepPaused;
      auto opening = s->opening_->openPlayer(url, s->streamHeaders(), options);
      co_await std::move(opening);
      if (!guard || seekGeneration_ != generation) co_return;
      isSeeking_ = false;
      s->refresh();
      co_return;
    }
  }
  // An engine seek.
  std::shared_ptr<UnifiedPlayer> player = s->player_;
  if (player) {
    auto seeking = player->seek(target);
    co_await std::move(seeking);
    if (!guard) co_return;
  }
  if (seekGeneration_ == generation) isSeeking_ = false;
  s->refresh();
}

}  // namespace ombrix
