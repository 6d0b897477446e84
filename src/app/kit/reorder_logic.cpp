/*
 * Turns move keys and drops into index pairs and emits them through reordered. It knows the item
 * count but not the items, so the listener has to carry out the move, and count must be current
 * for the range checks to hold.
 */
#include "app/kit/reorder_logic.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

void ReorderLogic::setCount(int v) {
  if (v == count_) return;
  count_ = v;
  emit countChanged();
}

bool ReorderLogic::keyPressed(int index, int key, int modifiers) {
  // Arrow keys can carry the keypad flag, so it is masked out; Alt+Shift still fails.
  if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  const int to = key == Qt::Key_Up ? index - 1 : index + 1;
  if (index >= 0 && index < count_ && to >= 0 && to < count_) move(index, to, true);
  return true;
}

void ReorderLogic::beginDrag() {
  if (dragging_) return;
  dragging_ = true;
  emit draggingChanged();
}

void ReorderLogic::endDrag(int from, int hit, bool beforeStart) {
  if (dragging_) {
    // Cleared before the index check, so a bad index still ends the drag.
    dragging_ = false;
    emit draggingChanged();
  }
  if (from < 0 || from >= count_) return;
  const int to = dropIndex(from, hit, beforeStart);
  if (to != from) move(from, to, false);
}

int ReorderLogic::dropIndex(int from, int hit, bool beforeStart) const {
  if (hit >= 0 && hit < count_) return hit;
  if (count_ <= 0) return from;
  return beforeStart ? 0 : count_ - 1;
}

void ReorderLogic::move(int from, int to, bool announce) {
  emit reordered(from, to);
  if (!announce) return;
  announcement_ = AppLocalizations::instance().reorderMovedToPosition(to + 1, count_);
  emit announcementChanged();
}

}  // namespace ombrix
