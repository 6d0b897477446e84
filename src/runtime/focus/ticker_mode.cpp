#include "runtime/focus/ticker_mode.h"

namespace ombrix {

namespace {

// The QML types whose running this scope controls, and their properties.
constexpr const char* kAnimationClass = "QQuickAbstractAnimation";
constexpr const char* kTimerClass = "QQmlTimer";
constexpr const char* kRunning = "running";
constexpr const char* kPaused = "paused";

}  // namespace

void TickerMode::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (isComponentComplete()) {
    if (active_) {
      resume();
    } else {
      pause();
    }
  }
  emit activeChanged();
}

void TickerMode::componentComplete() {
  QQuickItem::componentComplete();
  if (!active_) pause();
}

void TickerMode::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemChildAddedChange && !active_ && isComponentComplete()) pauseUnder(data.item);
}

void TickerMode::pauseUnder(QObject* object) {
  for (QObject* child : object->children()) {
    if (child->inherits(kAnimationClass)) {
      // A group drives its members: only the outermost animation is paused.
      if (child->property(kRunning).toBool() && !child->property(kPaused).toBool()) {
        child->setProperty(kPaused, true);
        paused_.emplace_back(child);
      }
      continue;
    }
    if (child->inherits(kTimerClass)) {
      if (child->property(kRunning).toBool()) {
        child->setProperty(kRunning, false);
        stopped_.emplace_back(child);
      }
      continue;
    }
    pauseUnder(child);
  }
  // Items created by views (delegates) are children in the item tree only.
  if (auto* item = qobject_cast<QQuickItem*>(object)) {
    for (QQuickItem* child : item->childItems()) {
      if (child->parent() != object) pauseUnder(child);
    }
  }
}

void TickerMode::pause() {
  resume();  // never pause twice
  pauseUnder(this);
}

void TickerMode::resume() {
  for (const QPointer<QObject>& animation : paused_) {
    if (animation) animation->setProperty(kPaused, false);
  }
  for (const QPointer<QObject>& timer : stopped_) {
    if (timer) timer->setProperty(kRunning, true);
  }
  paused_.clear();
  stopped_.clear();
}

}  // namespace ombrix
