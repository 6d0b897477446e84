#include "core/player/player_skip_segment_control.h"

#include <QPointer>

#include "base/async/async.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/player_controls.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_progress.h"
#include "core/player/player_seek.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

int64_t wholeMs(Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

bool inWindow(const SkipSegment& segment, int64_t ms) {
  return segment.startMs <= ms && ms < segment.endMs - 1000;
}

}  // namespace

PlayerSkipSegmentControl::PlayerSkipSegmentControl(PlayerSession& state)
    : QObject(&state), s_(state) {
  connect(&state, &PlayerSession::changed, this, &PlayerSkipSegmentControl::changed);
}

void PlayerSkipSegmentControl::load() {
  const PlayerContent& c = s_.content();
  // Skip segments exist only for series episodes.
  if (s_.screen().isLive || !c.episodeSeason || !c.episodeNumber || !c.channelId ||
      !s_.services().series.skipSegments) {
    return;
  }
  auto run = [](QPointer<PlayerSession> guard, PlayerSkipSegmentControl* self, uint64_t generation,
                std::string channelId, int64_t season, int64_t episode) -> QCoro::Task<void> {
    try {
      // The series' TMDB id, which the segments are keyed by.
      int64_t tmdbId = 0;
      if (guard->services().series.identity) {
        auto identifying = guard->services().series.identity(channelId, "series");
        const nlohmann::json identity = co_await std::move(identifying);
        if (identity.is_object() && identity.contains("tmdb_id") &&
            identity["tmdb_id"].is_number_integer()) {
          tmdbId = identity["tmdb_id"].get<int64_t>();
        }
      }
      // Only for the same content, and a series with a TMDB id.
      if (!guard || guard->isDisposed() || guard->contentGeneration() != generation ||
          tmdbId <= 0) {
        co_return;
      }
      SkipSegments segments;
      {
        auto reading = guard->services().series.skipSegments(
            SkipSegmentsKey{tmdbId, static_cast<int>(season), static_cast<int>(episode)});
        segments = co_await std::move(reading);
      }
      if (!guard || guard->isDisposed() || guard->contentGeneration() != generation) co_return;
      self->segments_ = segments.empty() ? std::nullopt : std::optional<SkipSegments>(segments);
      self->dismissed_.clear();
      guard->refresh();
      self->check();
    } catch (...) {
      // No segments: playback is not affected.
    }
  };
  detach(run(QPointer<PlayerSession>(&s_), this, s_.contentGeneration(), *c.channelId,
             *c.episodeSeason, *c.episodeNumber),
         "Player");
}

void PlayerSkipSegmentControl::check() {
  // No offer while the episode browser is open, an episode switch runs or the user seeks.
  if (s_.facets().episodeBrowser->isOpen() || s_.facets().episodeSwitch->isSwitching()) return;
  if (!segments_ || s_.facets().seek->isSeeking()) return;
  const int64_t p = wholeMs(s_.facets().progress->effectivePosition());
  const int64_t d = wholeMs(s_.facets().progress->effectiveDuration());
  NextEpisodePopupModel& popup = *s_.facets().nextEpisodePopup;
  const bool popupPossible = s_.content().nextEpisode != nullptr && popup.triggerPercent() >= 1;
  // The segment to offer at this position, if any.
  const bool outroRunning = segments_->outro && inWindow(*segments_->outro, p);
  std::optional<SkipSegment> candidate;
  if (outroRunning && popupPossible) {
    // The outro is the popup's cue.
    if (!outroReached_) {
      outroReached_ = true;
      if (!popup.opened() && !popup.cancelled()) popup.trigger();
    }
  } else {
    // Otherwise the segment at this position is offered, unless the popup shows, the user
    // dismissed it, or it is an outro the popup or the end already covers.
    if (outroRunning) outroReached_ = true;
    if (!popup.visible()) {
      candidate = segments_->activeSegmentAt(p);
      if (candidate && candidate->type == SkipSegmentType::outro &&
          (popupPossible || (d > 0 && d - candidate->endMs <= 2000))) {
        candidate.reset();
      }
      if (candidate && dismissed_.contains(candidate->type)) candidate.reset();
    }
  }
  setActiveSegment(candidate);
}

void PlayerSkipSegmentControl::setActiveSegment(std::optional<SkipSegment> segment,
                                                bool dismissed) {
  if (dismissed && active_) dismissed_.insert(active_->type);
  const std::optional<SkipSegmentType> was =
      active_ ? std::optional<SkipSegmentType>(active_->type) : std::nullopt;
  const std::optional<SkipSegmentType> now =
      segment ? std::optional<SkipSegmentType>(segment->type) : std::nullopt;
  if (was == now) return;
  active_ = segment;
  if (!s_.isDisposed()) s_.refresh();
}

void PlayerSkipSegmentControl::skip() {
  if (!active_) return;
  const int64_t end = active_->endMs;
  const bool controlsShown = s_.facets().controls->visible();
  active_.reset();
  s_.refresh();
  detach(s_.facets().seek->seekToPosition(std::chrono::milliseconds(end)), "Player");
  if (controlsShown) s_.facets().controls->showControlsAndResetTimer();
}

bool PlayerSkipSegmentControl::dismiss() {
  if (!active_) return false;
  setActiveSegment(std::nullopt, true);
  return true;
}

void PlayerSkipSegmentControl::reset() {
  segments_.reset();
  active_.reset();
  dismissed_.clear();
  outroReached_ = false;
}

bool PlayerSkipSegmentControl::buttonShown() const {
  return active_ && s_.facets().controls->visible();
}

bool PlayerSkipSegmentControl::pillShown() const {
  return active_ && !s_.facets().controls->visible() && !s_.facets().nextEpisodePopup->visible();
}

QString PlayerSkipSegmentControl::label() const {
  const AppLocalizations& l = AppLocalizations::instance();
  if (!active_) return {};
  switch (active_->type) {
    case SkipSegmentType::intro:
      return l.skipIntro();
    case SkipSegmentType::recap:
      return l.skipRecap();
    case SkipSegmentType::outro:
      return l.skipCredits();
  }
  return {};
}

}  // namespace ombrix
