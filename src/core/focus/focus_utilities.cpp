/*
 * Restores focus inside a content scope, scrolls a focused row into place, and works out tab
 * motion and wheel offsets. The free functions hold the rules, and the FocusToolkit methods at the
 * end forward to them, so QML and C++ callers get the same results. Row centering is the one
 * deferred step: it waits for a frame and then checks its item again before it scrolls.
 */
#include "core/focus/focus_utilities.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPointer>

#include "core/focus/directional_navigation.h"
#include "core/focus/flickable_scroll.h"
#include "core/focus/focus_traversal.h"
#include "core/focus/next_frame.h"
#include "core/theme/lucide_icons.h"

namespace ombrix {

bool hasLaidOutTvFocusTarget(const QQuickItem* item) {
  return item && item->window() && item->width() > 0 && item->height() > 0;
}

namespace {

// The scope test rejects an item that sits in a nested scope, even if it is visible and focusable.
bool qualifies(QQuickItem* candidate, QQuickItem* scope) {
  return candidate && focus::enclosingScope(candidate) == scope && focus::canTakeFocus(candidate) &&
         hasLaidOutTvFocusTarget(candidate);
}

}  // namespace

bool focusLiveContent(QQuickItem* scope, QQuickItem* preferred) {
  if (!scope) return false;
  QQuickItem* chosen = nullptr;
  // The remembered item may have been hidden, disabled or collapsed since it had focus, so it
  // passes the same test as the others.
  if (QQuickItem* remembered = scope->scopedFocusItem(); qualifies(remembered, scope)) {
    chosen = remembered;
  } else if (qualifies(preferred, scope)) {
    chosen = preferred;
  } else if (scope->isVisible() && scope->isEnabled()) {
    focus::Focusables found;
    focus::collectFocusables(scope, nullptr, found);
    for (QQuickItem* item : found.items) {
      if (qualifies(item, scope)) {
        chosen = item;
        break;
      }
    }
  }
  if (!chosen) return false;
  focus::focusItem(chosen);
  return true;
}

void centerTvFocusedRow(QQuickItem* item, bool reducedMotion) {
  if (!item) return;
  // The item can be destroyed before the frame arrives; the guarded pointer then reads as null and
  // the callback returns.
  QPointer<QQuickItem> target = item;
  afterNextFrame(item, item, [target, reducedMotion] {
    // Focus may have moved on in the meantime, and scrolling to the old row would then pull the
    // view away from the new one.
    if (!target || !target->window() || !target->hasActiveFocus()) return;
    QQuickItem* flick = flickable::enclosing(target);
    if (!flick) return;
    const double viewport = flick->height() > 0 ? flick->height() : 1;
    const double own = std::max(0.0, target->height());
    // In a 600 px viewport a 200 px row gets 0.3, while a 700 px row gets 0.0 so that its start is
    // visible.
    const double alignment = own > viewport ? 0.0 : 0.3;
    const QRectF rect = target->mapRectToItem(flick, QRectF(0, 0, target->width(), own));
    const double offset = flickable::alignedOffset(flick, Qt::Vertical, rect, alignment);
    flickable::animateTo(flick, Qt::Vertical, offset,
                         std::chrono::milliseconds(reducedMotion ? 0 : 260),
                         QEasingCurve::OutCubic);
  });
}

// The defaults of MotionTabLayer already describe the active tab, so that branch sets only the
// duration.
MotionTabLayer motionTabLayer(int tab, int activeIndex, bool reducedMotion) {
  MotionTabLayer layer;
  if (tab == activeIndex) {
    layer.durationMs = reducedMotion ? 0 : kMotionTabMs;
    return layer;
  }
  layer.offsetFraction = tab < activeIndex ? -kMotionTabOffset : kMotionTabOffset;
  layer.opacity = 0;
  return layer;
}

double shiftWheelOffset(double offset, double min, double max, QPointF pixelDelta) {
  const double delta = pixelDelta.y() != 0 ? pixelDelta.y() : pixelDelta.x();
  // The inner max keeps the bounds valid for std::clamp when the content is shorter than the row:
  // min 0 and max -20 give 0.
  return std::clamp(offset + delta, min, std::max(min, max));
}

QPointF wheelPixels(QPoint pixelDelta, QPoint angleDelta) {
  if (!pixelDelta.isNull()) return QPointF(-pixelDelta.x(), -pixelDelta.y());
  // angleDelta is in eighths of a degree.
  return QPointF(-angleDelta.x() / 2.0, -angleDelta.y() / 2.0);
}

QString FocusToolkit::backGlyph() const { return lucide::glyph(lucide::arrowLeft); }

QString FocusToolkit::checkGlyph() const { return lucide::glyph(lucide::check); }

bool FocusToolkit::hasLaidOutTarget(QQuickItem* item) const {
  return hasLaidOutTvFocusTarget(item);
}

bool FocusToolkit::focusLiveContent(QQuickItem* scope, QQuickItem* preferred) const {
  // The namespace is needed: the unqualified name would find this method and recurse without end.
  return ombrix::focusLiveContent(scope, preferred);
}

void FocusToolkit::centerFocusedRow(QQuickItem* item, bool reducedMotion) const {
  centerTvFocusedRow(item, reducedMotion);
}

bool FocusToolkit::focusFirstIn(QQuickItem* root) const { return focus::focusFirstIn(root); }

QString FocusToolkit::nextNavigationKey() const {
  return QString::fromStdString(ombrix::nextNavigationKey(QGuiApplication::layoutDirection()));
}

QString FocusToolkit::previousNavigationKey() const {
  return QString::fromStdString(ombrix::previousNavigationKey(QGuiApplication::layoutDirection()));
}

double FocusToolkit::motionTabOffset(int tab, int activeIndex) const {
  // Reduced motion changes only the duration, so passing false here does not affect the offset.
  return motionTabLayer(tab, activeIndex, false).offsetFraction;
}

int FocusToolkit::motionTabDuration(int tab, int activeIndex, bool reducedMotion) const {
  return motionTabLayer(tab, activeIndex, reducedMotion).durationMs;
}

double FocusToolkit::shiftWheelOffset(double offset, double min, double max, QPoint pixelDelta,
                                      QPoint angleDelta) const {
  return ombrix::shiftWheelOffset(offset, min, max, wheelPixels(pixelDelta, angleDelta));
}

}  // namespace ombrix
