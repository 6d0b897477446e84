#include "core/player/next_episode_popup_model.h"

#include <algorithm>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_seek.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

int64_t wholeMs(Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Only these values are offered; anything else reads as "never".
int normalizedPercent(int percent) {
  switch (percent) {
    case 90:
    case 95:
    case 96:
    case 97:
    case 98:
    case 99:
      return percent;
    default:
      return 0;
  }
}

}  // namespace

NextEpisodePopupModel::NextEpisodePopupModel(PlayerScreenState& state)
    : QObject(&state), s_(state) {
  connect(&state, &PlayerScreenState::changed, this, &NextEpisodePopupModel::changed);
}

NextEpisodePopupModel::~NextEpisodePopupModel() = default;

void NextEpisodePopupModel::loadTriggerPercent() {
  if (!s_.services_.series.nextEpisodeTriggerPercent) return;
  QPointer<PlayerScreenState> guard(&s_);
  auto run = [](QPointer<PlayerScreenState> guard,
                NextEpisodePopupModel* self) -> QCoro::Task<void> {
    auto reading = guard->services_.series.nextEpisodeTriggerPercent();
    const int percent = co_await std::move(reading);
    if (!guard || guard->disposed_) co_return;
    self->triggerPercent_ = normalizedPercent(percent);
    guard->refresh();
  };
  detach(run(guard, this), "Player");
}

bool NextEpisodePopupModel::visible() const {
  return shown_ && !cancelled_ && s_.content_.nextEpisode != nullptr;
}

QString NextEpisodePopupModel::playingInText() const {
  return AppLocalizations::instance().playingIn(countdown_);
}

QString NextEpisodePopupModel::badgeText() const { return QString::number(countdown_) + "s"; }

void NextEpisodePopupModel::checkAutoPlayNext() {
  // Nothing moves on while the sleep timer ends playback, the browser is open, a switch runs,
  // or there is no next episode.
  if (s_._sleepTimerStopsAtEndOfContent() || s_.episodeBrowser_->isOpen() ||
      s_.episodeSwitch_->isSwitching() || !s_.content_.nextEpisode) {
    return;
  }
  // The end moves on (once per content when it cannot).
  if (s_._hasReachedPlaybackEnd()) {
    if (!s_.episodeSwitch_->automaticSwitchFailed()) {
      s_.episodeSwitch_->startNavigation(true, PlayerEpisodeSwitch::Trigger::endOfContent);
    }
    return;
  }
  // The popup shows once per content, not for replays or short titles.
  if (s_.seek_->isReplay() || triggerPercent_ <= 0 || shown_ || cancelled_) return;
  const Duration duration = s_._effectiveDuration();
  if (std::chrono::duration_cast<std::chrono::seconds>(duration).count() <
      kMinimumDurationSeconds) {
    return;
  }
  // It shows from the trigger percentage of the duration on.
  const int64_t d = wholeMs(duration);
  const int64_t threshold = std::clamp<int64_t>(d * triggerPercent_ / 100, 0, d);
  if (wholeMs(s_._effectivePosition()) >= threshold) trigger();
}

void NextEpisodePopupModel::trigger() {
  if (s_._sleepTimerStopsAtEndOfContent() || s_.episodeBrowser_->isOpen() ||
      s_.episodeSwitch_->isSwitching()) {
    return;
  }
  shown_ = true;
  countdown_ = kCountdownSeconds;
  s_.refresh();
  QPointer<PlayerScreenState> guard(&s_);
  timer_ = s_.clock().schedule(
      kTick,
      [this, guard] {
        if (!guard || guard->disposed_) {
          timer_.reset();
          return;
        }
        onTick();
      },
      true);
}

void NextEpisodePopupModel::onTick() {
  if (s_.episodeBrowser_->isOpen()) return;
  --countdown_;
  s_.refresh();
  if (countdown_ < 1) {
    timer_.reset();
    s_.episodeSwitch_->startNavigation(true, PlayerEpisodeSwitch::Trigger::countdown);
  }
}

void NextEpisodePopupModel::cancel() {
  timer_.reset();
  cancelled_ = true;
  shown_ = false;
  s_.refresh();
}

void NextEpisodePopupModel::playNow() {
  s_.episodeSwitch_->startNavigation(true, PlayerEpisodeSwitch::Trigger::playNow);
}

void NextEpisodePopupModel::reset() {
  timer_.reset();
  shown_ = false;
  cancelled_ = false;
  countdown_ = kCountdownSeconds;
}

}  // namespace ombrix
