/*
 * Reads the programmes of the shown live channel at the start and on a repeating timer, and stores
 * the result for the overlay. A read that fails, or that answers for a channel no longer shown,
 * changes nothing.
 */
#include "core/player/player_live_overlay_guide.h"

#include <QPointer>

#include "base/async/async.h"
#include "core/player/player_controls.h"

namespace ombrix {

namespace {

bool sameGuideEntry(const Channel& a, const Channel& b) {
  return a.id == b.id && a.sourceId == b.sourceId;
}

}  // namespace

void PlayerLiveOverlayGuide::start() {
  if (!s_.screen().isLive || !s_.screen().hasLiveList()) return;
  detach(refreshOverlayEpg(), "LiveTv");
  overlayEpgTimer_ = s_.clock().schedule(
      kRefreshInterval,
      [this] {
        // The timer keeps running while the controls are hidden; only the read is skipped.
        if (s_.facets().controls->visible()) detach(refreshOverlayEpg(), "LiveTv");
      },
      true);
}

QCoro::Task<void> PlayerLiveOverlayGuide::refreshOverlayEpg() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  if (!s->screen().isLive || !s->screen().hasLiveList() || s->isDisposed()) co_return;
  if (s->liveChannelIndex() >= s->liveChannels().size() || !s->services().live.hydrateLiveEpg) {
    co_return;
  }
  // A copy, because the list and its index can change during the read; it is compared with the
  // shown entry afterwards.
  const Channel entry = s->liveChannels()[s->liveChannelIndex()];
  std::vector<Channel> hydrated;
  try {
    auto reading = s->services().live.hydrateLiveEpg(std::vector<Channel>{entry});
    hydrated = co_await std::move(reading);
  } catch (...) {
    co_return;  // the old guide stays
  }
  // One entry was asked for, so any other count is dropped.
  if (!guard || guard->isDisposed() || hydrated.size() != 1) co_return;
  if (guard->liveChannelIndex() >= guard->liveChannels().size() ||
      !sameGuideEntry(guard->liveChannels()[guard->liveChannelIndex()], entry)) {
    co_return;
  }
  overlayEpgChannel_ = std::move(hydrated.front());
  guard->refresh();
}

}  // namespace ombrix
