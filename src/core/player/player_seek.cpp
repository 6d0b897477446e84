/*
 * Moves playback to a position, by an engine seek or, for a replay, by reopening the stream at an
 * address built for the target. Overlapping seeks are told apart by `seekGeneration_`: only the
 * newest one may clear `isSeeking_`.
 */
#include "core/player/player_seek.h"

#include <QPointer>

#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_opening.h"
#include "core/player/player_progress.h"
#include "core/player/replay_playback.h"
#include "core/player/unified_player.h"

namespace ombrix {

bool PlayerSeek::isReplay() const {
  return isReplayPlayback(s_.content().playbackContentType.value_or(std::string()),
                          s_.screen().isLive, s_.activeStreamUrl());
}

bool PlayerSeek::isXtreamReplay() const {
  return !s_.screen().isLive && isXtreamReplayUrl(s_.activeStreamUrl());
}

ReplayAddress PlayerSeek::replayAddress() const {
  return ReplayAddress{s_.activeStreamUrl(), s_.screen().catchupUrlTemplate,
                       s_.screen().replayStartEpochSeconds, s_.screen().catchupCorrectionSeconds};
}

// After each await `guard` is tested before any member is read, because this object goes away with
// its session.
QCoro::Task<void> PlayerSeek::seekToPosition(Duration target, bool keepPaused) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  if (!s->alive()) co_return;
  // The target, within the duration.
  const Duration duration = s->facets().progress->effectiveDuration();
  if (target < Duration::zero()) target = Duration::zero();
  // A duration of zero means it is not known, so the target then has no upper limit.
  if (duration > Duration::zero() && target > duration) target = duration;
  // A new seek generation; the adaptive buffer's evidence starts over.
  s->facets().bufferSupervisor->resetAutoBufferEvidence();
  const uint64_t generation = ++seekGeneration_;
  isSeeking_ = true;
  // A replay reopens at the target.
  const std::optional<Duration> expected = s->facets().progress->expectedDuration();
  if ((isXtreamReplay() || s->screen().catchupUrlTemplate) && expected) {
    const ReplayAddress replay = replayAddress();
    if (const std::optional<DateTime> start = parseXtreamReplayStart(replay)) {
      // Cut to whole seconds: with 3600 s expected, a target of 90.7 s gives an offset of 90 s and
      // 3510 s remaining.
      const std::chrono::seconds offset = std::chrono::duration_cast<std::chrono::seconds>(target);
      const Duration remaining = *expected - offset;
      const std::string url = buildXtreamReplayUrl(replay, start->add(offset), remaining);
      // The reopened stream counts from zero, so the skipped part is kept here and the position is
      // reset with it.
      replayOffset_ = offset;
      s->setPosition(Duration::zero());
      s->refresh();
      s->facets().events->clearVodError();
      PlayerOpening::OpenOptions options;
      options.keepPaused = keepPaused;
      auto opening = s->facets().opening->openPlayer(url, s->streamHeaders(), options);
      co_await std::move(opening);
      // A newer seek has taken over and `isSeeking_` is now its to clear.
      if (!guard || seekGeneration_ != generation) co_return;
      isSeeking_ = false;
      s->refresh();
      co_return;
    }
  }
  // An engine seek.
  std::shared_ptr<UnifiedPlayer> player = s->player();
  // The local shared_ptr keeps the engine alive during the await, even if the session replaces it.
  if (player) {
    auto seeking = player->seek(target);
    co_await std::move(seeking);
    if (!guard) co_return;
  }
  if (seekGeneration_ == generation) isSeeking_ = false;
  s->refresh();
}

}  // namespace ombrix
