/*
 * Keeps the cursor, the progress counter and the scroll arithmetic of a horizontal row of cards,
 * and turns keys and taps into a select and a close callback. Select keys and card taps both end
 * in `tapCard`, whose range check guards the select callback. The card count is read from the
 * entries model on each use, not cached.
 */
#include "core/player/player_channel_row_state.h"

#include <algorithm>
#include <cmath>

#include "runtime/focus/key_names.h"

namespace ombrix {

PlayerChannelRowState::PlayerChannelRowState(LiveChannelEntriesModel* entries, Clock& clock,
                                             std::function<void(int)> onSelect,
                                             std::function<void()> onClose, QObject* parent)
    : QObject(parent),
      entries_(entries),
      clock_(clock),
      onSelect_(std::move(onSelect)),
      onClose_(std::move(onClose)),
      cursor_(entries->currentIndex()) {}

void PlayerChannelRowState::start(bool cascade) {
  cascade_ = cascade;
  cursor_ = entries_->currentIndex();
  progressTick_ = 0;
  // Starting again replaces the earlier timer, so two tickers never feed one counter.
  progressTicker_ = clock_.schedule(
      kProgressTick,
      [this] {
        ++progressTick_;
        emit progressTickChanged();
      },
      true);
  emit startedChanged();
  emit cursorChanged();
  emit progressTickChanged();
}

double PlayerChannelRowState::sideInset(double viewWidth) const {
  return std::max(0.0, (viewWidth - kSlotExtent) / 2);
}

double PlayerChannelRowState::centredOffset(int index) const {
  // Five cards give a range of 0 to 4 × 152 = 608; an empty list gives 0 to 0, which keeps the
  // clamp bounds in order.
  const double maxOffset = std::max(0, entries_->count() - 1) * kSlotExtent;
  return std::clamp(index * kSlotExtent, 0.0, maxOffset);
}

int PlayerChannelRowState::nearestIndex(double offset) const {
  const int last = std::max(0, entries_->count() - 1);
  // Offset 400 is 2.63 slots and rounds to card 3. An empty list also yields 0, so the result
  // alone does not prove that a card exists.
  return std::clamp(static_cast<int>(std::round(offset / kSlotExtent)), 0, last);
}

int PlayerChannelRowState::cascadeDelay(int index) const {
  // Card 5 waits 5 × 45 = 225 ms; card 6 would wait 270 and is held at 250, like those after it.
  return static_cast<int>(
      std::clamp<int64_t>(index * kCascadeStep.count(), 0, kCascadeMaxDelay.count()));
}

bool PlayerChannelRowState::handleKey(int qtKey, bool isRepeat) {
  const LogicalKey key = logicalKey(qtKey);
  const int count = entries_->count();
  if (key == LogicalKey::arrowLeft || key == LogicalKey::arrowRight) {
    const int next = cursor_ + (key == LogicalKey::arrowLeft ? -1 : 1);
    // At either end the cursor stays put, yet the key still counts as taken.
    if (next >= 0 && next < count) {
      cursor_ = next;
      emit cursorChanged();
    }
    return true;
  }
  if (isSelectKey(key)) {
    // A held key is swallowed without selecting again.
    if (!isRepeat) tapCard(cursor_);
    return true;
  }
  if (isBackKey(key)) {
    if (!isRepeat && onClose_) onClose_();
    return true;
  }
  return false;
}

void PlayerChannelRowState::tapCard(int index) {
  if (index >= 0 && index < entries_->count() && onSelect_) onSelect_(index);
}

void PlayerChannelRowState::tapBesideCards() {
  if (onClose_) onClose_();
}

}  // namespace ombrix
