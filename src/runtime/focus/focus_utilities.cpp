/*
 * Helps keyboard and remote focus along: tracks popups that focus has entered, puts focus back
 * into a scope, scrolls focused items into view, and works out slider, wheel, drag and tab-motion
 * values. The scrolling functions share one path: hold the item in a QPointer, wait for the next
 * frame, check the item again, find its Flickable, then animate to a computed offset. The free
 * functions take the TV flag, layout direction or reduced-motion choice as arguments. The
 * FocusToolkit methods at the end forward QML calls to them and fill in the TV flag and layout
 * direction themselves.
 */
#include "runtime/focus/focus_utilities.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPointer>

#include "runtime/focus/directional_navigation.h"
#include "runtime/focus/flickable_scroll.h"
#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/key_names.h"
#include "runtime/focus/next_frame.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/lucide_icons.h"
#include "runtime/theme/theme.h"

namespace ombrix {

// Popups are only added here. One that focus has left keeps its filter until `clear` runs or it is
// destroyed.
void PopupKeyWatch::follow(const QQuickItem* focused) {
  for (QQuickItem* popup : focus::enclosingPopups(focused)) {
    // Installing the same filter again would move it to the front of the popup's filter order and
    // leave a second entry in the list.
    if (std::find(popups_.begin(), popups_.end(), popup) != popups_.end()) continue;
    popup->installEventFilter(filter_);
    popups_.emplace_back(popup);
  }
  // A QPointer turns null when its item is destroyed. Dropping those entries on each call keeps
  // the list from growing as popups come and go.
  std::erase_if(popups_, [](const QPointer<QQuickItem>& p) { return p.isNull(); });
}

void PopupKeyWatch::clear() {
  for (const QPointer<QQuickItem>& popup : popups_) {
    if (popup) popup->removeEventFilter(filter_);
  }
  popups_.clear();
}

// Size and window only; visibility and the enabled state are not looked at, which is why
// `qualifies` also asks `canTakeFocus`.
bool hasLaidOutTvFocusTarget(const QQuickItem* item) {
  return item && item->window() && item->width() > 0 && item->height() > 0;
}

namespace {

// The null check comes first because `scopedFocusItem` and `preferred` may both be null. The
// nearest scope must be `scope` itself, so an item inside a nested scope fails.
bool qualifies(QQuickItem* candidate, QQuickItem* scope) {
  return candidate && focus::enclosingScope(candidate) == scope && focus::canTakeFocus(candidate) &&
         hasLaidOutTvFocusTarget(candidate);
}

}  // namespace

bool focusLiveContent(QQuickItem* scope, QQuickItem* preferred) {
  if (!scope) return false;
  QQuickItem* chosen = nullptr;
  // A scope remembers its focus item even while focus is elsewhere, so that item may since have
  // been hidden or disabled and has to qualify like the others.
  if (QQuickItem* remembered = scope->scopedFocusItem(); qualifies(remembered, scope)) {
    chosen = remembered;
  } else if (qualifies(preferred, scope)) {
    chosen = preferred;
  } else if (scope->isVisible() && scope->isEnabled()) {
    focus::Focusables found;
    focus::collectFocusables(scope, nullptr, found);
    // The search covers the whole subtree, so items of nested scopes can turn up and are skipped.
    // The first match in collection order wins; the rectangles are not used.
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
  QPointer<QQuickItem> target = item;
  // Geometry is read only after the next frame, when layout has had a chance to settle. The item
  // may be destroyed in the meantime, hence the QPointer instead of a raw pointer.
  afterNextFrame(item, item, [target, reducedMotion] {
    // Focus may have moved on during the wait; scrolling for the old item would then work against
    // the scroll for the new one.
    if (!target || !target->window() || !target->hasActiveFocus()) return;
    QQuickItem* flick = flickable::enclosing(target);
    if (!flick) return;
    const double viewport = flick->height() > 0 ? flick->height() : 1;
    const double own = std::max(0.0, target->height());
    // In a viewport of 600, an item 700 high gets alignment 0, so its start is shown, and one 100
    // high gets 0.3.
    const double alignment = own > viewport ? 0.0 : 0.3;
    const QRectF rect = target->mapRectToItem(flick, QRectF(0, 0, target->width(), own));
    const double offset = flickable::alignedOffset(flick, Qt::Vertical, rect, alignment);
    flickable::animateTo(flick, Qt::Vertical, offset,
                         std::chrono::milliseconds(reducedMotion ? 0 : 260),
                         QEasingCurve::OutCubic);
  });
}

// `rect` is relative to the viewport, so the current offset is added to get a content position.
// With offset 200, viewport 600, a rect at 500 with extent 100 and alignment 0.15, the target is
// 200 + 500 - 0.15 * 500 = 625; a maximum extent of 580 would cut it to 580.
double ensureVisibleOffset(const QQuickItem* flick, Qt::Orientation axis, const QRectF& rect,
                           double alignment) {
  const bool horizontal = axis == Qt::Horizontal;
  const double viewport = horizontal ? flick->width() : flick->height();
  const double lead = horizontal ? rect.left() : rect.top();
  const double extent = horizontal ? rect.width() : rect.height();
  const double target = flickable::offset(flick, axis) + lead - alignment * (viewport - extent);
  return std::clamp(target, flickable::minExtent(flick, axis), flickable::maxExtent(flick, axis));
}

namespace {

// Scrolls `flick` along `axis` so that `target` sits at `alignment`.
void revealAt(QQuickItem* flick, QQuickItem* target, Qt::Orientation axis, double alignment,
              std::chrono::milliseconds duration) {
  // Mapping to the Flickable itself gives viewport coordinates, which change as it scrolls. The
  // rectangle and the current offset must therefore be read together, as here, and not kept from
  // an earlier frame.
  const QRectF rect = target->mapRectToItem(flick, QRectF(0, 0, target->width(), target->height()));
  flickable::animateTo(flick, axis, ensureVisibleOffset(flick, axis, rect, alignment), duration,
                       QEasingCurve::OutCubic);
}

}  // namespace

void centerTvFocusedElement(QQuickItem* item, bool tv) {
  if (!tv || !item) return;
  QPointer<QQuickItem> target = item;
  afterNextFrame(item, item, [target] {
    if (!target || !target->window()) return;
    QQuickItem* flick = flickable::enclosing(target);
    // Both lookups must name the same view. If `enclosing` finds a different Flickable from the
    // horizontally scrolling one, nothing moves.
    if (!flick || flickable::enclosingScrolling(target, Qt::Horizontal) != flick) return;
    revealAt(flick, target, Qt::Horizontal, 0.5, std::chrono::milliseconds(150));
  });
}

// Asks for a laid-out item but not for active focus, so it also works for an item whose child
// holds the focus.
void ensureVerticalFocusVisible(QQuickItem* item, bool tv, double alignment) {
  if (!tv || !item) return;
  QPointer<QQuickItem> target = item;
  afterNextFrame(item, item, [target, alignment] {
    if (!target || !hasLaidOutTvFocusTarget(target)) return;
    QQuickItem* flick = flickable::enclosingScrolling(target, Qt::Vertical);
    if (!flick) return;
    revealAt(flick, target, Qt::Vertical, alignment, std::chrono::milliseconds(150));
  });
}

void alignFocusedToStart(QQuickItem* item, bool tv) {
  if (!tv || !item) return;
  QPointer<QQuickItem> target = item;
  afterNextFrame(item, item, [target] {
    if (!target || !target->window() || !target->hasActiveFocus()) return;
    QQuickItem* flick = flickable::enclosingScrolling(target, Qt::Vertical);
    if (!flick) return;
    // At alignment 0 the sizes drop out of the sum: with offset 300 and the item's top at 120, the
    // target is 420 before clamping.
    revealAt(flick, target, Qt::Vertical, 0, std::chrono::milliseconds(160));
  });
}

void revealInScrollView(QQuickItem* item, bool reducedMotion) {
  if (!item) return;
  QPointer<QQuickItem> target = item;
  afterNextFrame(item, item, [target, reducedMotion] {
    if (!target || !target->window()) return;
    QQuickItem* flick = flickable::enclosing(target);
    if (!flick) return;
    const QRectF r = target->mapRectToItem(flick, QRectF(0, 0, target->width(), target->height()));
    if (r.top() >= 0 && r.bottom() <= flick->height()) return;
    // In a view 400 high, an item from 380 to 430 gets alignment 1 and the offset grows by 380 -
    // (400 - 50) = 30; one from -20 to 30 gets 0 and the offset shrinks by 20. An item sticking
    // out at both ends counts as lying below.
    const double alignment = r.bottom() > flick->height() ? 1.0 : 0.0;
    revealAt(flick, target, Qt::Vertical, alignment,
             std::chrono::milliseconds(reducedMotion ? 0 : 140));
  });
}

// The active tab keeps the struct's defaults and gains only a duration. With `activeIndex` 1, tab
// 0 rests at -0.035 and tab 2 at +0.035, both at opacity 0 and with duration 0.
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
  // `std::clamp` is undefined when its upper bound is below the lower one, so the bound is raised
  // to `min`; a row with `max` below `min` then stays at `min`.
  return std::clamp(offset + delta, min, std::max(min, max));
}

double sidewaysWheelOffset(double offset, double min, double max, QPointF pixelDelta) {
  return std::clamp(offset + pixelDelta.x(), min, std::max(min, max));
}

// Takes the whole translation since the drag began, not the last step. Dragging 40 to the left
// from offset 100 gives 100 - (-40) = 140.
double rowDragOffset(double startOffset, double min, double max, double translation) {
  return std::clamp(startOffset - translation, min, std::max(min, max));
}

// Signs are flipped so that positive means towards the end. One notch down is an `angleDelta` of
// -120, which becomes 60.
QPointF wheelPixels(QPoint pixelDelta, QPoint angleDelta) {
  if (!pixelDelta.isNull()) return QPointF(-pixelDelta.x(), -pixelDelta.y());
  // angleDelta is in eighths of a degree.
  return QPointF(-angleDelta.x() / 2.0, -angleDelta.y() / 2.0);
}

std::optional<TvDialogButtonStyle> tvDialogButtonStyle(bool tv, bool focused,
                                                       const QColor& primary) {
  if (!tv || !focused) return std::nullopt;
  // The alpha is set on a copy, so the outline keeps the primary colour unchanged.
  QColor behind = primary;
  behind.setAlphaF(0.16F);
  return TvDialogButtonStyle{behind, 2.5, primary};
}

TvSliderKeyOutcome tvSliderKey(const std::string& key, Qt::LayoutDirection layout, double value,
                               double min, double max, int divisions) {
  const bool next = key == nextNavigationKey(layout);
  if (!next && key != previousNavigationKey(layout)) return {};
  // The arrow is still used up when there is nothing to step through. This also keeps the division
  // below from a zero divisor and the clamp from reversed bounds.
  if (divisions <= 0 || !(max > min)) return {true, std::nullopt};
  const double step = (max - min) / divisions;
  // On a range of 0 to 100 with 20 divisions the step is 5: from 97 the next key gives 102,
  // clamped to 100. Pressed again at 100, it changes nothing and returns no value.
  const double moved = std::clamp(value + (next ? step : -step), min, max);
  if (moved == value) return {true, std::nullopt};
  return {true, moved};
}

// The result is a bool or a number, so a caller must tell them apart by type: a new value of 0 is
// not the same as `false`.
QVariant FocusToolkit::sliderKey(int qtKey, double value, double min, double max,
                                 int divisions) const {
  const auto outcome = tvSliderKey(std::string(logicalKeyName(ombrix::logicalKey(qtKey))),
                                   QGuiApplication::layoutDirection(), value, min, max, divisions);
  if (!outcome.handled) return false;
  if (!outcome.value) return true;
  return *outcome.value;
}

bool FocusToolkit::tv() const { return PlatformUtils::isTVCached(); }

QString FocusToolkit::logicalKey(int qtKey) const {
  return QString::fromUtf8(logicalKeyName(ombrix::logicalKey(qtKey)).data());
}

QColor FocusToolkit::tvDialogButtonBackground(bool focused) const {
  const auto style = tvDialogButtonStyle(tv(), focused, Theme::instance().primary());
  return style ? style->background : QColor(Qt::transparent);
}

qreal FocusToolkit::tvDialogButtonOutlineWidth(bool focused) const {
  const auto style = tvDialogButtonStyle(tv(), focused, Theme::instance().primary());
  return style ? style->outlineWidth : 0;
}

QString FocusToolkit::backGlyph() const { return lucide::glyph(lucide::arrowLeft); }

QString FocusToolkit::checkGlyph() const { return lucide::glyph(lucide::check); }

bool FocusToolkit::hasLaidOutTarget(QQuickItem* item) const {
  return hasLaidOutTvFocusTarget(item);
}

// The `ombrix::` prefix is needed: inside the class the bare name finds this method, which would
// call itself without end.
bool FocusToolkit::focusLiveContent(QQuickItem* scope, QQuickItem* preferred) const {
  return ombrix::focusLiveContent(scope, preferred);
}

// Not tied to TV mode, unlike the next three methods, which pass `tv()` on.
void FocusToolkit::centerFocusedRow(QQuickItem* item, bool reducedMotion) const {
  centerTvFocusedRow(item, reducedMotion);
}

void FocusToolkit::centerFocusedElement(QQuickItem* item) const {
  centerTvFocusedElement(item, tv());
}

void FocusToolkit::ensureVerticalFocusVisible(QQuickItem* item, double alignment) const {
  ombrix::ensureVerticalFocusVisible(item, tv(), alignment);
}

void FocusToolkit::alignFocusedToStart(QQuickItem* item) const {
  ombrix::alignFocusedToStart(item, tv());
}

void FocusToolkit::revealInScrollView(QQuickItem* item, bool reducedMotion) const {
  ombrix::revealInScrollView(item, reducedMotion);
}

bool FocusToolkit::focusFirstIn(QQuickItem* root) const { return focus::focusFirstIn(root); }

QString FocusToolkit::nextNavigationKey() const {
  return QString::fromStdString(ombrix::nextNavigationKey(QGuiApplication::layoutDirection()));
}

QString FocusToolkit::previousNavigationKey() const {
  return QString::fromStdString(ombrix::previousNavigationKey(QGuiApplication::layoutDirection()));
}

double FocusToolkit::motionTabOffset(int tab, int activeIndex) const {
  // Reduced motion affects only the duration, so any value would do for it here.
  return motionTabLayer(tab, activeIndex, false).offsetFraction;
}

int FocusToolkit::motionTabDuration(int tab, int activeIndex, bool reducedMotion) const {
  return motionTabLayer(tab, activeIndex, reducedMotion).durationMs;
}

double FocusToolkit::shiftWheelOffset(double offset, double min, double max, QPoint pixelDelta,
                                      QPoint angleDelta) const {
  // The raw deltas go through `wheelPixels` first because the free function expects pixels that
  // are positive towards the end.
  return ombrix::shiftWheelOffset(offset, min, max, wheelPixels(pixelDelta, angleDelta));
}

double FocusToolkit::sidewaysWheelOffset(double offset, double min, double max, QPoint pixelDelta,
                                         QPoint angleDelta) const {
  return ombrix::sidewaysWheelOffset(offset, min, max, wheelPixels(pixelDelta, angleDelta));
}

double FocusToolkit::rowDragOffset(double startOffset, double min, double max,
                                   double translation) const {
  return ombrix::rowDragOffset(startOffset, min, max, translation);
}

}  // namespace ombrix
