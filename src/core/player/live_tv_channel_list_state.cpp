/*
 * Moves a cursor over the shared entries model and turns keys and taps into the two callbacks
 * given at construction. The model is asked for its count at each key or tap, so a list that grows
 * while the panel is open needs no copy here. Scrolling is calculated from the cursor alone and
 * changes no state.
 */
#include "core/player/live_tv_channel_list_state.h"

#include <algorithm>

#include "runtime/focus/key_names.h"

namespace ombrix {

LiveTvChannelListState::LiveTvChannelListState(LiveChannelEntriesModel* entries,
                                               std::function<void(int)> onSelect,
                                               std::function<void()> onClose, QObject* parent)
    : QObject(parent),
      entries_(entries),
      onSelect_(std::move(onSelect)),
      onClose_(std::move(onClose)),
      cursor_(entries->currentIndex()) {}

void LiveTvChannelListState::reset() {
  cursor_ = entries_->currentIndex();
  emit cursorChanged();
}

bool LiveTvChannelListState::handleKey(int qtKey, bool isRepeat) {
  const LogicalKey key = logicalKey(qtKey);
  const int count = entries_->count();
  if (key == LogicalKey::arrowUp || key == LogicalKey::arrowDown) {
    const int next = cursor_ + (key == LogicalKey::arrowUp ? -1 : 1);
    if (next >= 0 && next < count) {
      cursor_ = next;
      emit cursorChanged();
    }
    return true;
  }
  if (isSelectKey(key)) {
    // The clamp covers a list now shorter than the cursor: cursor 9 with 5 rows picks row 4.
    if (!isRepeat && count > 0 && onSelect_) onSelect_(std::clamp(cursor_, 0, count - 1));
    return true;
  }
  if (isBackKey(key) || qtKey == Qt::Key_Guide) {
    if (!isRepeat && onClose_) onClose_();
    return true;
  }
  return false;
}

void LiveTvChannelListState::tapRow(int row) {
  if (row >= 0 && row < entries_->count() && onSelect_) onSelect_(row);
}

double LiveTvChannelListState::cursorScrollOffset(double offset, double viewport,
                                                  double maxOffset) const {
  // With rows of 68, cursor 10 spans 680 to 748; from offset 0 with a viewport of 600 the target
  // is 148.
  const double top = cursor_ * kRowHeight;
  const double bottom = top + kRowHeight;
  double target = offset;
  if (top < offset) {
    target = top;
  } else if (bottom > offset + viewport) {
    target = bottom - viewport;
  }
  return std::clamp(target, 0.0, std::max(0.0, maxOffset));
}

}  // namespace ombrix
