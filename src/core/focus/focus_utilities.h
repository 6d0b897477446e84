#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPoint>
#include <QQuickItem>

namespace ombrix {

// True when `item` is in a window and already laid out (has a size).
bool hasLaidOutTvFocusTarget(const QQuickItem* item);

// Puts focus back into the content scope `scope`: its most recently focused
// item, else `preferred`, else its first focusable descendant; each only when
// its enclosing scope is `scope`, it can take focus and it is laid out. The
// item is focused as an arrow key does (focus shows, scrolled into view).
// False, and focus unchanged, when none qualifies.
bool focusLiveContent(QQuickItem* scope, QQuickItem* preferred);

// After the next frame, when `item` still has focus inside a vertical
// scroll view: scrolls so that its top sits at 30 % of the viewport (at the
// top when it is taller than the viewport), over 260 ms ease-out cubic, at
// once under reduced motion.
void centerTvFocusedRow(QQuickItem* item, bool reducedMotion);

// The motion of one tab of a motion tab stack: where it rests (a fraction
// of its width; 0 for the active tab, −0.035 for tabs before it, +0.035
// after, in either layout direction), whether it shows, and how long the
// move to that state takes (220 ms for the tab becoming active, 0 for the
// others and under reduced motion).
struct MotionTabLayer {
  double offsetFraction = 0;
  double opacity = 1;
  int durationMs = 0;
};
MotionTabLayer motionTabLayer(int tab, int activeIndex, bool reducedMotion);
inline constexpr int kMotionTabMs = 220;
inline constexpr double kMotionTabOffset = 0.035;

// The offset a horizontal row jumps to for a Shift-held wheel turn: the
// vertical delta (or the horizontal one when the vertical is zero) added to
// `offset`, clamped to [min, max]. Deltas are in pixels, positive towards
// the end of the row.
double shiftWheelOffset(double offset, double min, double max, QPointF pixelDelta);
// A wheel event's delta in pixels towards the end of the content: its pixel
// delta when it has one (trackpads), else 4 px per degree of turn (a 15°
// notch moves 60 px). Qt reports turning down (towards the end) as negative.
QPointF wheelPixels(QPoint pixelDelta, QPoint angleDelta);

// The focus toolkit for QML: `FocusToolkit.focusFirstIn(page)`, …
class FocusToolkit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Glyphs of the toolkit's views (the back arrow, the check mark).
  Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)
  Q_PROPERTY(QString checkGlyph READ checkGlyph CONSTANT)

 public:
  explicit FocusToolkit(QObject* parent = nullptr) : QObject(parent) {}

  QString backGlyph() const;
  QString checkGlyph() const;
  Q_INVOKABLE bool hasLaidOutTarget(QQuickItem* item) const;
  Q_INVOKABLE bool focusLiveContent(QQuickItem* scope, QQuickItem* preferred) const;
  Q_INVOKABLE void centerFocusedRow(QQuickItem* item, bool reducedMotion) const;
  // Focuses the first focusable item under `root` in reading order.
  Q_INVOKABLE bool focusFirstIn(QQuickItem* root) const;
  // The logical next/previous arrow of the current layout direction.
  Q_INVOKABLE QString nextNavigationKey() const;
  Q_INVOKABLE QString previousNavigationKey() const;
  Q_INVOKABLE double motionTabOffset(int tab, int activeIndex) const;
  Q_INVOKABLE int motionTabDuration(int tab, int activeIndex, bool reducedMotion) const;
  // The row offset after a Shift-held wheel turn (see shiftWheelOffset).
  Q_INVOKABLE double shiftWheelOffset(double offset, double min, double max, QPoint pixelDelta,
                                      QPoint angleDelta) const;
};

}  // namespace ombrix
