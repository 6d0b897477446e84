#pragma once

#include <chrono>
#include <functional>

#include <QEasingCurve>
#include <QRectF>
#include <Qt>

class QQuickItem;

namespace ombrix {

// Reads and moves the scroll position of a Qt Quick Flickable (ListView,
// GridView, Flickable) along one axis, through its public properties.
//
// Thread affinity: the UI thread.
namespace flickable {

// Whether `item` is a Flickable (or a view built on one).
bool isFlickable(const QQuickItem* item);
// The nearest Flickable above `item` (not `item` itself), or null.
QQuickItem* enclosing(const QQuickItem* item);
// The nearest enclosing Flickable that scrolls along `axis` (its content is
// larger than its viewport that way), or null.
QQuickItem* enclosingScrolling(const QQuickItem* item, Qt::Orientation axis);

// contentX / contentY.
double offset(const QQuickItem* flick, Qt::Orientation axis);
// The smallest and largest offset (originX … originX + contentWidth − width;
// the maximum never below the minimum).
double minExtent(const QQuickItem* flick, Qt::Orientation axis);
double maxExtent(const QQuickItem* flick, Qt::Orientation axis);
// Whether the content size along `axis` is known (above zero).
bool hasExtents(const QQuickItem* flick, Qt::Orientation axis);
// Jumps to `value` clamped to the extents.
void jumpTo(QQuickItem* flick, Qt::Orientation axis, double value);
// Animates to `value` (clamped) over `duration` with `curve`; `done` runs
// when it ends (not when the Flickable is destroyed first). A zero duration
// jumps and calls `done` at once.
void animateTo(QQuickItem* flick, Qt::Orientation axis, double value,
               std::chrono::milliseconds duration, QEasingCurve::Type curve,
               std::function<void()> done = {});

// The offset along `axis` that shows `rect` (in the Flickable's own
// coordinates, i.e. its viewport) with its leading edge at `alignment` of
// the viewport (0: start, 0.5: centred), clamped to the extents.
double alignedOffset(const QQuickItem* flick, Qt::Orientation axis, const QRectF& rect,
                     double alignment);
// Scrolls every enclosing Flickable by the least amount that brings `item`
// into its viewport (an item larger than the viewport shows its start).
void reveal(QQuickItem* item);

}  // namespace flickable
}  // namespace ombrix
