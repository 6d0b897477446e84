// The series facets' side of PlayerScreenState: the hooks the other facets
// call, answered by the episode switch, the episode browser, the next-episode
// popup, the skip-segment control and the rating prompt.
#include "base/async/async.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_panels.h"
#include "core/player/player_rating_prompt.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_skip_segment_control.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

void PlayerScreenState::addSeriesPlayerOptions() {
  panels_->options()->addEntry({
      .id = QStringLiteral("episodes"),
      .order = PlayerOptionsModel::kEpisodesOrder,
      .label = [] { return AppLocalizations::instance().episodes(); },
      .applies = [this] { return episodeBrowser_->hasEpisodeBrowser(); },
      .activate = [this] { episodeBrowser_->open(); },
  });
}

QCoro::Task<void> PlayerScreenState::_markCurrentEpisodeWatched() {
  auto marking = episodeSwitch_->markCurrentEpisodeWatched();
  co_await std::move(marking);
}

void PlayerScreenState::_publishNextSeriesEpisode() { episodeSwitch_->publishNextSeriesEpisode(); }

bool PlayerScreenState::_isReloadingEpisode() const { return episodeSwitch_->isReloading(); }

bool PlayerScreenState::_isSwitchingEpisode() const { return episodeSwitch_->isSwitching(); }

bool PlayerScreenState::_isEpisodeBrowserOpen() const { return episodeBrowser_->isOpen(); }

void PlayerScreenState::_checkAutoPlayNext() { nextEpisodePopup_->checkAutoPlayNext(); }

void PlayerScreenState::_checkSkipSegments() { skipSegmentControl_->check(); }

bool PlayerScreenState::_dismissSkipSegmentOffer() { return skipSegmentControl_->dismiss(); }

QCoro::Task<void> PlayerScreenState::_prepareRatingPrompt() {
  auto preparing = ratingPrompt_->prepareAndSchedule();
  co_await std::move(preparing);
}

void PlayerScreenState::_loadSkipSegments() { skipSegmentControl_->load(); }

void PlayerScreenState::_loadNextEpisodeTriggerPercent() {
  nextEpisodePopup_->loadTriggerPercent();
}

bool PlayerScreenState::_hasActiveSkipSegment() const {
  return skipSegmentControl_->hasActiveSegment();
}

void PlayerScreenState::_skipActiveSegment() { skipSegmentControl_->skip(); }

bool PlayerScreenState::_nextEpisodePopupVisible() const { return nextEpisodePopup_->visible(); }

void PlayerScreenState::_playNextEpisode(bool markCurrentEpisodeCompleted) {
  episodeSwitch_->startNavigation(markCurrentEpisodeCompleted,
                                  PlayerEpisodeSwitch::Trigger::nextControl);
}

}  // namespace ombrix
