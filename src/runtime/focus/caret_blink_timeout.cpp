/*
 * Stops the text caret's blinking after a spell without input by changing the application-wide
 * cursor flash time. While in a window, the item filters that window's events and watches its
 * focus item; both lead to restart(), which replaces the pending timer. When the timer runs out,
 * rest() sets the flash time to 0, and the next input puts back the value read at construction.
 */
#include "runtime/focus/caret_blink_timeout.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>

#include "base/async/clock.h"

namespace ombrix {

CaretBlinkTimeout::CaretBlinkTimeout(QQuickItem* parent)
    : QQuickItem(parent),
      clock_(&Clock::system()),
      platformFlashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {}

CaretBlinkTimeout::~CaretBlinkTimeout() {
  detach();
  // Written directly, not through setFlashTime(), so no signal is emitted during destruction;
  // detach() has already dropped the window and the timer.
  if (!blinking_) QGuiApplication::styleHints()->setCursorFlashTime(platformFlashTime_);
}

void CaretBlinkTimeout::setClock(Clock& clock) {
  clock_ = &clock;
  if (window_) restart();
}

void CaretBlinkTimeout::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemSceneChange) {
    detach();
    if (data.window) attach(data.window);
  }
  QQuickItem::itemChange(change, data);
}

void CaretBlinkTimeout::attach(QQuickWindow* window) {
  window_ = window;
  window->installEventFilter(this);
  focusConnection_ =
      connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] { restart(); });
  restart();
}

void CaretBlinkTimeout::detach() {
  if (window_) window_->removeEventFilter(this);
  disconnect(focusConnection_);
  window_ = nullptr;
  timer_.reset();
}

bool CaretBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
        restart();
        break;
      default:
        break;
    }
  }
  // Only observes: the event goes on to the window.
  return false;
}

void CaretBlinkTimeout::restart() {
  // Skipped while the caret blinks, so ordinary typing just renews the timer and does not toggle
  // the focused field's caret.
  if (!blinking_) setFlashTime(platformFlashTime_);
  timer_ = clock_->schedule(kTimeout, [this] { rest(); });
}

void CaretBlinkTimeout::rest() {
  timer_.reset();
  setFlashTime(0);
}

void CaretBlinkTimeout::setFlashTime(int ms) {
  QGuiApplication::styleHints()->setCursorFlashTime(ms);
  blinking_ = ms > 0;
  emit blinkingChanged();
  // A field reads the flash time when its caret is shown: the focused one
  // shows its caret again to take the new one (steady at 0).
  QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
  if (focused && focused->property("cursorVisible").toBool()) {
    focused->setProperty("cursorVisible", false);
    focused->setProperty("cursorVisible", true);
  }
}

}  // namespace ombrix
