// The guide grid's selection moves and its key and pointer input.
#include "app/live/live_epg_grid_model.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QLocale>

#include "app/kit/live_channel_quick_actions.h"
#include "app/live/live_epg_grid_time.h"
#include "app/live/programme_details_model.h"
#include "base/async/async.h"
#include "providers/epg_guide_cells.h"
#include "providers/epg_refresh_cells.h"
#include "runtime/focus/key_names.h"
#include "runtime/focus/tv_focusable.h"

namespace ombrix {

using live_epg_grid::kGuideMinuteMs;
using live_epg_grid::kGuideNowLeadMs;
using live_epg_grid::msOf;
using live_epg_grid::utcAt;

namespace {

// Distance kept between the window's start and the target when a back move leaves the window, so
// the programme is not flush with the edge.
constexpr double kGuideBackLeadMs = 10 * kGuideMinuteMs;
// How far a move goes when the row has no programme to land on.
constexpr double kGuideStepMs = 30 * kGuideMinuteMs;
constexpr auto kGuideHold = std::chrono::milliseconds(550);
constexpr auto kGuideFlingFrame = std::chrono::milliseconds(16);
// Share of the fling's speed left after each second: 1000 px/s falls to 80 px/s after one second.
constexpr double kGuideFlingDrag = 0.08;
// With 50 channels loaded, a vertical move that lands on row index 45 or later asks for more.
constexpr int kGuideLoadMoreRows = 5;

}  // namespace

// Moves the selection by rows and keeps its time, so the same instant stays selected in the next
// channel. Raising the generation makes a pending lookup in horizontal() drop its answer, even
// when the clamp leaves the row unchanged.
void LiveEpgGridModel::vertical(int delta) {
  if (channels_.empty()) return;
  ++generation_;
  const int old = selection_.row;
  setSelection(
      {std::clamp(old + delta, 0, static_cast<int>(channels_.size()) - 1), selection_.time});
  revealRow();
  if (hasMore_ && selection_.row >= static_cast<int>(channels_.size()) - kGuideLoadMoreRows &&
      services_.loadMore) {
    services_.loadMore();
  }
  notifySelection();
}

// The new selection is stored before the rows are told, so both rows read the new state when they
// refresh. An equal selection emits nothing.
void LiveEpgGridModel::setSelection(Selection selection) {
  if (selection == selection_) return;
  const int old = selection_.row;
  selection_ = selection;
  rowChanged(old);
  if (selection_.row != old) rowChanged(selection_.row);
  emit selectionMoved();
}

// Does nothing until a scroll position is known or while the row is fully visible; otherwise it
// centres the row. With 84 px rows, no padding and a 420 px viewport, row 10 has its top at 840
// and the target is 840 - 210 + 42 = 672, kept within the scrollable extent.
void LiveEpgGridModel::revealRow() {
  if (!scrollKnown_) return;
  const double top = selection_.row * rowHeight_ + topPadding_;
  if (top >= scrollOffset_ && top + rowHeight_ <= scrollOffset_ + viewportHeight_) return;
  scrollTarget_ = std::clamp(top - viewportHeight_ / 2 + rowHeight_ / 2, 0.0, maxExtent_);
  emit revealRequested();
}

// Queued so that the reveal runs from the event loop, after the current call. The conditions are
// tested when it runs, since activity, focus or the channels may change in between.
void LiveEpgGridModel::revealAfterLayout() {
  if (!tv_) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (active_ && !channels_.empty() && hasFocus_ && tv_) revealRow();
      },
      Qt::QueuedConnection);
}

// Moves along time: a positive delta goes later, a negative one earlier. It may suspend for a
// lookup on TV, so what it needs afterwards is copied first. Only a back move raises the
// generation; a second forward move is caught by the selection comparison after the wait.
QCoro::Task<void> LiveEpgGridModel::horizontal(int delta) {
  if (channels_.empty()) co_return;
  if (delta < 0) ++generation_;
  const DateTime now = clock_.now().toUtc();
  const double nowMs = msOf(now);
  // A copy, because the channel list can be replaced while the coroutine is suspended.
  const Channel channel = channels_[static_cast<size_t>(selection_.row)];
  const std::vector<LiveEpgGridSlot> rowSlots = slotsFor(channel);
  const double anchor = selection_.time;
  const auto current = std::find_if(rowSlots.begin(), rowSlots.end(),
                                    [&](const auto& s) { return s.contains(anchor); });
  const bool onAir = current != rowSlots.end() && current->contains(nowMs);
  // On TV the past is out of reach: going back from now, or from anywhere in the on-air programme,
  // returns the window to now and leaves the grid. With a 20:00-21:00 programme, now 20:20 and the
  // selection at 20:40, one step back leaves.
  if (tv_ && delta < 0 && (anchor <= nowMs || onAir)) {
    now_ = now;
    startMs_ = nowMs - kGuideNowLeadMs;
    userMoved_ = false;
    setSelection({selection_.row, nowMs});
    emit windowChanged();
    followData();
    cellsChanged();
    notifySelection();
    if (services_.leaveGrid) services_.leaveGrid();
    co_return;
  }
  std::optional<LiveEpgGridSlot> candidate;
  // Forward takes the first programme starting strictly after the selected time, so a selection in
  // mid-programme goes to the next one.
  if (delta > 0) {
    for (const LiveEpgGridSlot& s : rowSlots) {
      if (msOf(s.program.startTime) > anchor) {
        candidate = s;
        break;
      }
    }
  } else {
    // Back takes the latest slot that ended by the selected time, hence never the one containing
    // it. On TV the slot must also end after now.
    for (auto it = rowSlots.rbegin(); it != rowSlots.rend(); ++it) {
      if (msOf(it->end) <= anchor && (!tv_ || it->end.isAfter(now))) {
        candidate = *it;
        break;
      }
    }
  }
  // Nothing later is loaded, so TV asks for the channel's next programme. Without a guide id or a
  // container the selection stays where it is.
  if (tv_ && delta > 0 && !candidate) {
    if (!channel.tvgId || channel.tvgId->empty() || !services_.container) co_return;
    const NextEpgGuideProgramKey key{utcAt(anchor), channel.sourceId, *channel.tvgId};
    const int64_t asked = revision();
    // The listener does nothing itself; the subscription is held for this key and replaced when
    // the key or the guide revision changes.
    if (!nextRequest_ || !(nextRequest_->key == key) || nextRequest_->revision != asked) {
      nextRequest_ = NextRequest{key, asked};
      nextWatch_ = services_.container->listen(nextEpgGuideProgramProvider(key),
                                               [](const state::AsyncValue<EpgProgramRef>&) {});
    }
    // Snapshot of what the answer is valid for, compared once the lookup returns.
    const Selection noted = selection_;
    const int generation = generation_;
    const std::shared_ptr<bool> alive = alive_;
    EpgProgramRef found;
    try {
      auto lookup = services_.container->read(nextEpgGuideProgramProvider(key).future());
      // A failed lookup is treated like one that found nothing.
      found = co_await std::move(lookup);
    } catch (...) {
      found = nullptr;
    }
    // The alive flag is tested first so that no member is read when it is false. The channel id is
    // compared as well, because a new channel list can put another channel at the same row.
    if (!*alive || !found || generation != generation_ || !hasFocus_ || !active_ ||
        !(noted == selection_) || channels_.size() <= static_cast<size_t>(selection_.row) ||
        channels_[static_cast<size_t>(selection_.row)].id != channel.id || revision() != asked) {
      co_return;
    }
    // Stored so that the row lists this programme too; without it the selection would point at a
    // time with no cell.
    pendingProgram_ = *found;
    candidate = LiveEpgGridSlot{*found, found->endTime};
    cellsChanged();
  }
  // With no programme to land on, the selection moves 30 minutes. TV never selects a time before
  // now: going back to a 20:00 programme at 20:20 selects 20:20, still inside its slot.
  double target = candidate ? msOf(candidate->program.startTime) : anchor + delta * kGuideStepMs;
  if (tv_) target = std::max(target, nowMs);
  const double startBefore = startMs_;
  setSelection({selection_.row, target});
  userMoved_ = true;
  // A target outside the window moves it: going back puts the target 10 minutes after the start,
  // going forward puts it in the middle.
  if (target < startMs_ || target >= msOf(windowEnd())) {
    moveTo(delta < 0 ? target - kGuideBackLeadMs : target - spanMs() / 2);
  }
  cellsChanged();
  // The window did not move and the target is still before it, so a back step that found no
  // programme leaves the grid.
  if (delta < 0 && !candidate && startMs_ == startBefore && target < startMs_ &&
      services_.leaveGrid) {
    services_.leaveGrid();
  }
  notifySelection();
}

// Compared before and after a lookup to notice a guide refresh in between; without a container it
// is constantly 0.
int64_t LiveEpgGridModel::revision() const {
  return services_.container ? services_.container->read(liveEpgRefreshProvider) : 0;
}

// Tells the host which channel and programme are selected. Moves that keep the row, channel,
// programme id and start are not reported again, such as a time change within one programme.
void LiveEpgGridModel::notifySelection() {
  if (channels_.empty()) return;
  const Channel& channel = channels_[static_cast<size_t>(selection_.row)];
  std::optional<EpgProgram> programme;
  for (const LiveEpgGridSlot& s : slotsFor(channel)) {
    if (s.contains(selection_.time)) {
      programme = s.program;
      break;
    }
  }
  Notified record{selection_.row, channel.id, std::nullopt, std::nullopt};
  if (programme) {
    record.programId = programme->id;
    record.programStart = programme->startTime.millisecondsSinceEpoch();
  }
  if (lastNotified_ && *lastNotified_ == record) return;
  // Recorded before the callback, so a nested call with the same selection returns early.
  lastNotified_ = record;
  if (services_.selectionChanged) services_.selectionChanged(selection_.row, channel, programme);
}

bool LiveEpgGridModel::keyEvent(int qtKey, int modifiers, bool autoRepeat, bool released) {
  const QKeyEvent event(released ? QEvent::KeyRelease : QEvent::KeyPress, qtKey,
                        Qt::KeyboardModifiers(QFlag(modifiers)), QString(), autoRepeat);
  const TvKey tvKey = TvKey::fromEvent(event, released);
  const KeyPhase phase = tvKey.phase == TvKey::Phase::down     ? KeyPhase::down
                         : tvKey.phase == TvKey::Phase::repeat ? KeyPhase::repeat
                                                               : KeyPhase::up;
  return key(qtKey, phase, (modifiers & Qt::ShiftModifier) != 0);
}

// Returns whether the grid used the key. Select and space act on release, which leaves time for
// the hold to open the quick actions instead.
bool LiveEpgGridModel::key(int qtKey, KeyPhase phase, bool shift) {
  if (!active_ || channels_.empty()) return false;
  const LogicalKey name = logicalKey(qtKey, tv_);
  if (isSelectKey(name) || name == LogicalKey::space) {
    if (phase == KeyPhase::down && !heldKey_) {
      // An earlier drag or pinch may have left taps suppressed, and openProgram() would then
      // ignore this key.
      suppressTaps_ = false;
      heldKey_ = qtKey;
      holdFired_ = false;
      holdTimer_ = clock_.schedule(kGuideHold, [this] { holdFired(); });
    } else if (phase == KeyPhase::up && heldKey_ == qtKey) {
      heldKey_.reset();
      holdTimer_.reset();
      if (!holdFired_) {
        const Channel channel = channels_[static_cast<size_t>(selection_.row)];
        const std::vector<LiveEpgGridSlot> rowSlots = slotsFor(channel);
        const auto slot = std::find_if(rowSlots.begin(), rowSlots.end(),
                                       [&](const auto& s) { return s.contains(selection_.time); });
        if (slot == rowSlots.end()) {
          if (services_.openChannel) services_.openChannel(channel);
        } else {
          openProgram(channel, *slot);
        }
      }
    }
    return true;
  }
  if (phase == KeyPhase::up) return false;
  if (phase == KeyPhase::down &&
      (name == LogicalKey::contextMenu || (name == LogicalKey::f10 && shift))) {
    openQuickActions(channels_[static_cast<size_t>(selection_.row)]);
    return true;
  }
  switch (name) {
    case LogicalKey::arrowDown:
      vertical(1);
      return true;
    case LogicalKey::arrowUp:
      vertical(-1);
      return true;
    case LogicalKey::arrowRight:
    case LogicalKey::arrowLeft: {
      // Right means later in left-to-right layouts and earlier in right-to-left ones.
      const bool next = (name == LogicalKey::arrowRight) != rtl_;
      detach(horizontal(next ? 1 : -1), "guide_grid");
      return true;
    }
    case LogicalKey::escape:
    case LogicalKey::goBack:
      // Without a handler the key is reported as unhandled.
      if (!services_.leaveGrid) return false;
      services_.leaveGrid();
      return true;
    default:
      return false;
  }
}

void LiveEpgGridModel::holdFired() {
  if (!active_ || !hasFocus_ || channels_.empty()) return;
  holdFired_ = true;
  heldKey_.reset();
  openQuickActions(channels_[static_cast<size_t>(selection_.row)]);
}

void LiveEpgGridModel::cancelHold() {
  holdTimer_.reset();
  heldKey_.reset();
}

// An on-air programme opens its channel; a past or upcoming one opens its details. The slot's end
// is exclusive, so at that very instant the programme counts as past.
void LiveEpgGridModel::openProgram(const Channel& channel, const LiveEpgGridSlot& slot) {
  if (suppressTaps_) return;
  const DateTime now = clock_.now().toUtc();
  if (slot.contains(msOf(now))) {
    if (services_.openChannel) services_.openChannel(channel);
    return;
  }
  if (services_.openProgramme) {
    detach(services_.openProgramme(channel, now, slot.program), "guide_grid");
    return;
  }
  detach(showLiveProgramDetails(this, services_.liveCategoryId, channel, now, slot.program),
         "guide_grid");
}

// Hands over the channel with the on-air programme the grid shows, which may differ from the
// embedded one. The change is made on a copy that keeps the embedded past and future programmes;
// with nothing on air the channel goes unchanged.
void LiveEpgGridModel::openQuickActions(const Channel& channel) {
  const double nowMs = msOf(clock_.now());
  std::optional<EpgProgram> onAir;
  for (const LiveEpgGridSlot& s : slotsFor(channel)) {
    if (s.contains(nowMs)) onAir = s.program;
  }
  Channel handed = channel;
  const bool embedded = channel.epg && channel.epg->currentProgram && onAir &&
                        channel.epg->currentProgram->hasSameScheduleData(*onAir);
  if (onAir && !embedded) {
    ChannelEpg epg;
    epg.currentProgram = onAir;
    if (channel.epg) {
      epg.pastPrograms = channel.epg->pastPrograms;
      epg.futurePrograms = channel.epg->futurePrograms;
    }
    handed = channel.copyWith({.epg = std::move(epg)});
  }
  if (services_.channelActions) {
    services_.channelActions(handed);
    return;
  }
  detach(showLiveChannelQuickActions(this, services_.liveCategoryId, handed), "guide_grid");
}

void LiveEpgGridModel::pressed() {
  stopFling();
  suppressTaps_ = false;
  pinched_ = false;
}

// Here scale is in pixels per minute, limited so that the time area spans 45 to 360 minutes: 2 to
// 16 px per minute at 720 px. The start is then solved to keep the focal instant under the
// pointer. For 20:00 at 180 px, 4 px per minute gives a 19:15 start and 6 gives 19:30, before
// clamping.
void LiveEpgGridModel::pinchTo(double scale, double px) {
  const double ppm = std::clamp(scale, timeWidth_ / 360, timeWidth_ / 45);
  pixelsPerMinute_ = ppm;
  setStart(clampStart(pinchFocalMs_ - timeX(px) / ppm * kGuideMinuteMs));
}

void LiveEpgGridModel::pinchStarted(double px) {
  if (pixelsPerMinute_ == 0) return;
  stopFling();
  // Updates carry the scale since the pinch began, so each one multiplies this starting value and
  // not the current one.
  pinchStartPixelsPerMinute_ = pixelsPerMinute_;
  pinchFocalMs_ = startMs_ + timeX(px) / pixelsPerMinute_ * kGuideMinuteMs;
  pinching_ = pinched_ = suppressTaps_ = true;
  emit pinchingChanged();
}

void LiveEpgGridModel::pinchUpdated(double scale, double px) {
  if (!pinching_) return;
  pinchTo(pinchStartPixelsPerMinute_ * scale, px);
}

// Leaves pinched_ and suppressTaps_ set, so lifting the fingers neither flings nor taps; pressed()
// clears both.
void LiveEpgGridModel::pinchFinished() {
  if (!pinching_) return;
  pinching_ = false;
  emit pinchingChanged();
}

bool LiveEpgGridModel::wheel(double dx, double dy, bool zoom, double px) {
  if (pixelsPerMinute_ == 0) return false;
  if (zoom && dy != 0) {
    stopFling();
    // Taken anew for each event, since the pointer may have moved between two of them.
    pinchFocalMs_ = startMs_ + timeX(px) / pixelsPerMinute_ * kGuideMinuteMs;
    // A delta of 120 zooms in by about 1.2, and -120 undoes it unless a limit was reached.
    pinchTo(pixelsPerMinute_ * std::pow(1.0015, dy), px);
    return true;
  }
  // A purely vertical delta without zoom is reported as unhandled.
  if (dx == 0) return false;
  stopFling();
  moveTo(startMs_ + dx * (rtl_ ? -1 : 1) / pixelsPerMinute_ * kGuideMinuteMs);
  return true;
}

void LiveEpgGridModel::dragStarted() {
  stopFling();
  suppressTaps_ = true;
}

// The delta is the movement since the last update, as it is applied to the current start. Content
// follows the finger: at 4 px per minute, 40 px to the right shows 10 minutes earlier in a
// left-to-right layout.
void LiveEpgGridModel::dragUpdated(double dx) {
  if (pinching_ || pixelsPerMinute_ == 0) return;
  moveTo(startMs_ - dx * (rtl_ ? -1 : 1) / pixelsPerMinute_ * kGuideMinuteMs);
}

void LiveEpgGridModel::dragEnded(double velocityX) {
  if (pinching_ || pinched_ || pixelsPerMinute_ == 0) return;
  // Converts pixels per second to guide milliseconds per second, with the same sign as the drag.
  startFling(-velocityX * (rtl_ ? -1 : 1) / pixelsPerMinute_ * kGuideMinuteMs);
}

void LiveEpgGridModel::startFling(double velocity) {
  stopFling();
  // Below one pixel per second the fling is over.
  const double tolerance = kGuideMinuteMs / pixelsPerMinute_;
  if (std::abs(velocity) < tolerance) return;
  flingFrom_ = startMs_;
  flingVelocity_ = velocity;
  flingStart_ = clock_.monotonic();
  fling_ = clock_.schedule(
      kGuideFlingFrame,
      [this, tolerance] {
        const double t = std::chrono::duration<double>(clock_.monotonic() - flingStart_).count();
        const double decay = std::pow(kGuideFlingDrag, t);
        // The decaying speed summed over the elapsed time, so late frames do not alter the path. A
        // fling of 100 guide minutes per second covers about 36 in the first second and approaches
        // 40 in total.
        const double position =
            flingFrom_ + flingVelocity_ * (decay - 1) / std::log(kGuideFlingDrag);
        const bool moved = moveTo(position);
        // Also ends when moveTo() reports no movement, as there is nothing left to animate.
        if (std::abs(flingVelocity_ * decay) < tolerance || !moved) stopFling();
      },
      true);
}

void LiveEpgGridModel::stopFling() {
  if (!fling_) return;
  // The timer may be the caller: let it go once its callback returned.
  std::shared_ptr<ClockTimer> ended(std::move(fling_));
  QMetaObject::invokeMethod(
      this, [ended] {}, Qt::QueuedConnection);
}

void LiveEpgGridModel::tapChannel(int row) {
  if (suppressTaps_ || row < 0 || row >= static_cast<int>(channels_.size())) return;
  if (services_.openChannel) services_.openChannel(channels_[static_cast<size_t>(row)]);
}

void LiveEpgGridModel::longPressChannel(int row) {
  if (suppressTaps_ || row < 0 || row >= static_cast<int>(channels_.size())) return;
  openQuickActions(channels_[static_cast<size_t>(row)]);
}

// Suppressed taps are left to openProgram(). The slot index is checked against slots computed now,
// as the row may have changed since its cells were drawn.
void LiveEpgGridModel::tapCell(int row, int slot) {
  if (row < 0 || row >= static_cast<int>(channels_.size())) return;
  const Channel& channel = channels_[static_cast<size_t>(row)];
  const std::vector<LiveEpgGridSlot> rowSlots = slotsFor(channel);
  if (slot < 0 || slot >= static_cast<int>(rowSlots.size())) return;
  openProgram(channel, rowSlots[static_cast<size_t>(slot)]);
}

void LiveEpgGridModel::longPressCell(int row) { longPressChannel(row); }

}  // namespace ombrix
