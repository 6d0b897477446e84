/*
 * Turns drag distances into a clamped height fraction and asks for dismissal when a downward drag
 * leaves the sheet at its minimum.
 */
#include "app/kit/draggable_sheet_extent.h"

#include <algorithm>

namespace ombrix {

void DraggableSheetExtent::setInitial(qreal v) {
  if (initial_ == v) return;
  initial_ = v;
  fraction_ = std::clamp(v, minimum_, maximum_);
  emit changed();
}

void DraggableSheetExtent::setMinimum(qreal v) {
  if (minimum_ == v) return;
  minimum_ = v;
  emit changed();
}

void DraggableSheetExtent::setMaximum(qreal v) {
  if (maximum_ == v) return;
  maximum_ = v;
  emit changed();
}

void DraggableSheetExtent::restart() {
  fraction_ = std::clamp(initial_, minimum_, maximum_);
  emit changed();
}

void DraggableSheetExtent::dragBy(qreal dy, qreal available) {
  if (available <= 0) return;
  // Dragging down shrinks the sheet: 80 pixels in a window of 800 take 0.6 to 0.5.
  const qreal next = std::clamp(fraction_ - dy / available, minimum_, maximum_);
  if (next != fraction_) {
    fraction_ = next;
    emit changed();
  }
  // Tested even when the fraction did not change, so further downward moves at the minimum ask
  // again.
  if (dy > 0 && fraction_ <= minimum_) emit dismissRequested();
}

}  // namespace ombrix
