/*
 * Decides on each playback check whether to move to the next episode, open the countdown popup or
 * do nothing. checkAutoPlayNext handles the end of the content first and the trigger percentage
 * second; trigger then starts a repeating timer whose ticks lead to startNavigation. The shown and
 * cancelled flags limit the popup to one appearance until reset clears them for new content.
 */
#include "core/player/next_episode_popup_model.h"

#include <algorithm>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_progress.h"
#include "core/player/player_seek.h"
#include "core/player/player_sleep_timer.h"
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

NextEpisodePopupModel::NextEpisodePopupModel(PlayerSession& state) : QObject(&state), s_(state) {
  // Passes session changes on to the QML properties, whose values also depend on session state
  // such as the next episode.
  connect(&state, &PlayerSession::changed, this, &NextEpisodePopupModel::changed);
}

NextEpisodePopupModel::~NextEpisodePopupModel() = default;

void NextEpisodePopupModel::loadTriggerPercent() {
  // Without a reader the percentage keeps its value, which is 0 at first and means no popup.
  if (!s_.services().series.nextEpisodeTriggerPercent) return;
  QPointer<PlayerSession> guard(&s_);
  auto run = [](QPointer<PlayerSession> guard, NextEpisodePopupModel* self) -> QCoro::Task<void> {
    auto reading = guard->services().series.nextEpisodeTriggerPercent();
    const int percent = co_await std::move(reading);
    // This model is a child of the session, so a live guard also proves that self still exists.
    if (!guard || guard->isDisposed()) co_return;
    self->triggerPercent_ = normalizedPercent(percent);
    guard->refresh();
  };
  detach(run(guard, this), "Player");
}

bool NextEpisodePopupModel::visible() const {
  return shown_ && !cancelled_ && s_.content().nextEpisode != nullptr;
}

QString NextEpisodePopupModel::playingInText() const {
  return AppLocalizations::instance().playingIn(countdown_);
}

QString NextEpisodePopupModel::badgeText() const { return QString::number(countdown_) + "s"; }

void NextEpisodePopupModel::checkAutoPlayNext() {
  // Nothing moves on while the sleep timer ends playback, the browser is open, a switch runs,
  // or there is no next episode.
  if (s_.facets().sleepTimer->endOfContentMode() || s_.facets().episodeBrowser->isOpen() ||
      s_.facets().episodeSwitch->isSwitching() || !s_.content().nextEpisode) {
    return;
  }
  // The end moves on (once per content when it cannot).
  if (s_.facets().progress->hasReachedPlaybackEnd()) {
    if (!s_.facets().episodeSwitch->automaticSwitchFailed()) {
      s_.facets().episodeSwitch->startNavigation(true, PlayerEpisodeSwitch::Trigger::endOfContent);
    }
    return;
  }
  // The popup shows once per content, not for replays or short titles.
  if (s_.facets().seek->isReplay() || triggerPercent_ <= 0 || shown_ || cancelled_) return;
  // Also screens out an unknown, zero duration, which would put the threshold at 0 and open the
  // popup at once.
  const Duration duration = s_.facets().progress->effectiveDuration();
  if (std::chrono::duration_cast<std::chrono::seconds>(duration).count() <
      kMinimumDurationSeconds) {
    return;
  }
  // It shows from the trigger percentage of the duration on.
  const int64_t d = wholeMs(duration);
  // For 25 minutes at 95 percent, 1500000 * 95 / 100 gives 1425000 ms, so the popup opens at
  // 23:45. The clamp matters because setTriggerPercent stores its value unchecked: above 100 the
  // threshold stays at the end.
  const int64_t threshold = std::clamp<int64_t>(d * triggerPercent_ / 100, 0, d);
  if (wholeMs(s_.facets().progress->effectivePosition()) >= threshold) trigger();
}

void NextEpisodePopupModel::trigger() {
  // Repeats the checks of checkAutoPlayNext because trigger is public and can be called without
  // them.
  if (s_.facets().sleepTimer->endOfContentMode() || s_.facets().episodeBrowser->isOpen() ||
      s_.facets().episodeSwitch->isSwitching()) {
    return;
  }
  shown_ = true;
  countdown_ = kCountdownSeconds;
  s_.refresh();
  QPointer<PlayerSession> guard(&s_);
  timer_ = s_.clock().schedule(
      kTick,
      [this, guard] {
        if (!guard || guard->isDisposed()) {
          timer_.reset();
          return;
        }
        onTick();
      },
      true);
}

void NextEpisodePopupModel::onTick() {
  // Skips the tick without stopping the timer, so the count resumes where it stood once the
  // browser closes.
  if (s_.facets().episodeBrowser->isOpen()) return;
  --countdown_;
  s_.refresh();
  // Starting from 10, the tenth tick reaches 0 and starts the switch. The repeating timer is
  // dropped first, so no further tick can start a second one.
  if (countdown_ < 1) {
    timer_.reset();
    s_.facets().episodeSwitch->startNavigation(true, PlayerEpisodeSwitch::Trigger::countdown);
  }
}

void NextEpisodePopupModel::cancel() {
  timer_.reset();
  // Keeps the percentage check from reopening the popup. The end of the content still moves on,
  // since that test comes earlier in checkAutoPlayNext.
  cancelled_ = true;
  shown_ = false;
  s_.refresh();
}

void NextEpisodePopupModel::playNow() {
  s_.facets().episodeSwitch->startNavigation(true, PlayerEpisodeSwitch::Trigger::playNow);
}

// Clearing both flags lets the popup open again, and dropping the timer keeps an old countdown
// from acting on the new content.
void NextEpisodePopupModel::reset() {
  timer_.reset();
  shown_ = false;
  cancelled_ = false;
  countdown_ = kCountdownSeconds;
}

}  // namespace ombrix
