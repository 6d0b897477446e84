#include "core/player/player_live_overlay_guide.h"

#include <QPointer>

#include "base/async/async.h"
#include "core/player/player_screen_state.h"

namespace ombrix {

namespace {

bool sameGuideEntry(const Channel& a, const Channel& b) {
  return a.id == b.id && a.sourceId == b.sourceId;
}

}  // namespace

void PlayerLiveOverlayGuide::start() {
  if (!s_.screen_.isLive || !s_.screen_.hasLiveList()) return;
  detach(refreshOverlayEpg(), "LiveTv");
  overlayEpgTimer_ = s_.clock().schedule(
      kRefreshInterval,
      [this] {
        if (s_.controlsVisible_) detach(refreshOverlayEpg(), "LiveTv");
      },
      true);
}

QCoro::Task<void> PlayerLiveOverlayGuide::refreshOverlayEpg() {
  PlayerScreenState* s = &s_;
  QPointer<PlayerScreenState> guard(s);
  if (!s->screen_.isLive || !s->screen_.hasLiveList() || s->disposed_) co_return;
  if (s->liveChannelIndex_ >= s->liveChannels_.size() || !s->services_.live.hydrateLiveEpg) {
    co_return;
  }
  const Channel entry = s->liveChannels_[s->liveChannelIndex_];
  std::vector<Channel> hydrated;
  try {
    auto reading = s->services_.live.hydrateLiveEpg(std::vector<Channel>{entry});
    hydrated = co_await std::move(reading);
  } catch (...) {
    co_return;  // the old guide stays
  }
  if (!guard || guard->disposed_ || hydrated.size() != 1) co_return;
  if (guard->liveChannelIndex_ >= guard->liveChannels_.size() ||
      !sameGuideEntry(guard->liveChannels_[guard->liveChannelIndex_], entry)) {
    co_return;
  }
  guard->liveOverlayGuide_->overlayEpgChannel_ = std::move(hydrated.front());
  guard->refresh();
}

// ---- Hooks of the screen ----

void PlayerScreenState::_refreshOverlayEpg() {
  detach(liveOverlayGuide_->refreshOverlayEpg(), "LiveTv");
}

const Channel* PlayerScreenState::_overlayEpgChannel() const {
  const std::optional<Channel>& channel = liveOverlayGuide_->overlayEpgChannel();
  return channel ? &*channel : nullptr;
}

}  // namespace ombrix
