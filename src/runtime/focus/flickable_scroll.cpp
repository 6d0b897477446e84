/*
 * Scrolls Flickables by reading and writing their properties by name. The valid offsets run from
 * minExtent() to maxExtent(), and jumpTo(), animateTo() and alignedOffset() clamp to that range.
 * reveal() climbs from an item through the Flickables around it with enclosing(), moving each with
 * jumpTo() where needed. The functions that read or set an offset or extent expect a non-null
 * Flickable.
 */
#include "runtime/focus/flickable_scroll.h"

#include <algorithm>

#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItem>

namespace ombrix::flickable {

namespace {

// The Flickable properties this file reads and writes.
constexpr const char* kClassName = "QQuickFlickable";
constexpr const char* kContentX = "contentX";
constexpr const char* kContentY = "contentY";
constexpr const char* kOriginX = "originX";
constexpr const char* kOriginY = "originY";
constexpr const char* kContentWidth = "contentWidth";
constexpr const char* kContentHeight = "contentHeight";

const char* offsetName(Qt::Orientation axis) {
  return axis == Qt::Horizontal ? kContentX : kContentY;
}

double number(const QQuickItem* flick, const char* name) {
  return flick->property(name).toDouble();
}

double viewport(const QQuickItem* flick, Qt::Orientation axis) {
  return axis == Qt::Horizontal ? flick->width() : flick->height();
}

double contentSize(const QQuickItem* flick, Qt::Orientation axis) {
  return number(flick, axis == Qt::Horizontal ? kContentWidth : kContentHeight);
}

}  // namespace

bool isFlickable(const QQuickItem* item) { return item && item->inherits(kClassName); }

QQuickItem* enclosing(const QQuickItem* item) {
  for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
    if (isFlickable(p)) return p;
  }
  return nullptr;
}

QQuickItem* enclosingScrolling(const QQuickItem* item, Qt::Orientation axis) {
  // enclosing() starts above the item it is given, so passing `p` back in climbs one Flickable at
  // a time.
  for (QQuickItem* p = enclosing(item); p; p = enclosing(p)) {
    if (maxExtent(p, axis) > minExtent(p, axis)) return p;
  }
  return nullptr;
}

double offset(const QQuickItem* flick, Qt::Orientation axis) {
  return number(flick, offsetName(axis));
}

double minExtent(const QQuickItem* flick, Qt::Orientation axis) {
  return number(flick, axis == Qt::Horizontal ? kOriginX : kOriginY);
}

double maxExtent(const QQuickItem* flick, Qt::Orientation axis) {
  const double min = minExtent(flick, axis);
  // With origin -50, content 1000 and viewport 400 the maximum is 550; with content 200 it would
  // be -250 and is raised to -50, since std::clamp needs its bounds in order.
  return std::max(min, min + contentSize(flick, axis) - viewport(flick, axis));
}

bool hasExtents(const QQuickItem* flick, Qt::Orientation axis) {
  return flick && flick->window() && contentSize(flick, axis) > 0;
}

void jumpTo(QQuickItem* flick, Qt::Orientation axis, double value) {
  const double target = std::clamp(value, minExtent(flick, axis), maxExtent(flick, axis));
  if (offset(flick, axis) != target) flick->setProperty(offsetName(axis), target);
}

void animateTo(QQuickItem* flick, Qt::Orientation axis, double value,
               std::chrono::milliseconds duration, QEasingCurve::Type curve,
               std::function<void()> done) {
  // Fixed when the animation starts: extents that change while it runs do not move the target.
  const double target = std::clamp(value, minExtent(flick, axis), maxExtent(flick, axis));
  if (duration.count() <= 0) {
    jumpTo(flick, axis, target);
    if (done) done();
    return;
  }
  // Owned by the Flickable while it runs; DeleteWhenStopped frees it once it ends.
  auto* animation = new QPropertyAnimation(flick, offsetName(axis), flick);
  animation->setDuration(static_cast<int>(duration.count()));
  animation->setEasingCurve(curve);
  animation->setStartValue(offset(flick, axis));
  animation->setEndValue(target);
  QObject::connect(animation, &QPropertyAnimation::finished, flick, [done = std::move(done)] {
    if (done) done();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double alignedOffset(const QQuickItem* flick, Qt::Orientation axis, const QRectF& rect,
                     double alignment) {
  const double lead = axis == Qt::Horizontal ? rect.left() : rect.top();
  // `rect` is relative to the viewport, hence the current offset is added. At offset 300, a
  // leading edge at 150, centred in a viewport of 400, gives 300 + 150 - 200 = 250 before
  // clamping.
  const double target = offset(flick, axis) + lead - alignment * viewport(flick, axis);
  return std::clamp(target, minExtent(flick, axis), maxExtent(flick, axis));
}

void reveal(QQuickItem* item) {
  if (!item || !item->parentItem()) return;
  const QRectF own(item->x(), item->y(), item->width(), item->height());
  for (QQuickItem* flick = enclosing(item); flick; flick = enclosing(flick)) {
    // Mapped afresh for each Flickable, because scrolling an inner one has moved the item within
    // the outer ones.
    const QRectF r = item->parentItem()->mapRectToItem(flick, own);
    for (const Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
      const double lead = axis == Qt::Horizontal ? r.left() : r.top();
      const double trail = axis == Qt::Horizontal ? r.right() : r.bottom();
      const double size = viewport(flick, axis);
      double shift = 0;
      if (lead < 0) {
        shift = lead;
      } else if (trail > size) {
        // In a viewport of 400, an item from 350 to 450 shifts by 50. One from 100 to 700 would
        // need 300 to show its end, but stops at 100, where its start meets the viewport's.
        shift = std::min(trail - size, lead);
      }
      if (shift != 0) jumpTo(flick, axis, offset(flick, axis) + shift);
    }
  }
}

}  // namespace ombrix::flickable
