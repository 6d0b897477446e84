/*
 * Filters the key events of one window while active, dropping repeats of the confirm keys and
 * turning Select into Return. Both setters end in apply, which keeps the event filter on the right
 * window.
 */
#include "app/lists/list_dialog_key_guard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

namespace ombrix {

ListDialogKeyGuard::~ListDialogKeyGuard() {
  if (filtered_) filtered_->removeEventFilter(this);
}

void ListDialogKeyGuard::setWindow(QQuickWindow* window) {
  if (window == window_) return;
  window_ = window;
  apply();
  emit changed();
}

void ListDialogKeyGuard::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  apply();
  emit changed();
}

// Keeps filtered_ equal to the window that carries the filter, or null when inactive. Going from
// window A to B removes the filter from A first, so it is never left on two windows.
void ListDialogKeyGuard::apply() {
  QQuickWindow* wanted = active_ ? window_.data() : nullptr;
  if (wanted == filtered_) return;
  if (filtered_) filtered_->removeEventFilter(this);
  filtered_ = wanted;
  if (filtered_) filtered_->installEventFilter(this);
}

bool ListDialogKeyGuard::dropsRepeat(const QEvent* event) {
  // The cast below is valid only for key events, so other types leave here. Repeated releases are
  // dropped along with repeated presses.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (!key->isAutoRepeat()) return false;
  switch (key->key()) {
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      return true;
    default:
      return false;
  }
}

bool ListDialogKeyGuard::eventFilter(QObject* watched, QEvent* event) {
  if (!active_) return QObject::eventFilter(watched, event);
  // Must run before the Select mapping, or a held Select would reach the control as a series of
  // Return presses.
  if (dropsRepeat(event)) return true;
  // The remote's Select activates the focused control as Enter does.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Select && filtered_) {
      if (QQuickItem* focused = filtered_->activeFocusItem()) {
        // Press and release are both mapped, so the control sees a complete Return. The event goes
        // straight to the focused item, not through the filtered window.
        QKeyEvent enter(event->type(), Qt::Key_Return, key->modifiers());
        QCoreApplication::sendEvent(focused, &enter);
      }
      // Select is consumed even when no item has the focus.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ombrix
