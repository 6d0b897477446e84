#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QQuickItem>
#include <QVariant>

namespace ombrix {

// The popups (dialogs, menus) whose keys a window-wide key handler watches:
// a popup keeps every key that reaches it, so a handler that filters the
// window's content item also filters the content of each popup that focus
// has been in. `follow` adds the popups around the focused item; `clear`
// removes the filter from all of them. Destroyed popups drop out.
//
// Thread affinity: the UI thread.
class PopupKeyWatch {
 public:
  explicit PopupKeyWatch(QObject* filter) : filter_(filter) {}
  PopupKeyWatch(const PopupKeyWatch&) = delete;
  PopupKeyWatch& operator=(const PopupKeyWatch&) = delete;
  ~PopupKeyWatch() { clear(); }

  void follow(const QQuickItem* focused);
  void clear();

 private:
  QObject* filter_;
  std::vector<QPointer<QQuickItem>> popups_;
};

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

// The scroll offset along `axis` that shows `rect` (in the Flickable's
// viewport coordinates) at `alignment`: 0 puts its leading edge at the
// viewport's start, 1 its trailing edge at the viewport's end, 0.5 centres
// it; clamped to the extents.
double ensureVisibleOffset(const QQuickItem* flick, Qt::Orientation axis, const QRectF& rect,
                           double alignment);

// TV mode only (`tv`): after the next frame, when `item` is still in a
// window inside a horizontally scrolling view, centres it there over
// 150 ms ease-out cubic. For the cards of horizontal rows gaining focus.
void centerTvFocusedElement(QQuickItem* item, bool tv);

// TV mode only: after the next frame, when `item` is laid out, scrolls its
// vertical scroll view to show it at `alignment` over 150 ms ease-out cubic.
void ensureVerticalFocusVisible(QQuickItem* item, bool tv, double alignment = 0.15);

// TV mode only: after the next frame, while `item` still holds the active
// focus, scrolls its vertical scroll view so that its top lines up with the
// view's top over 160 ms ease-out cubic. For a grid's sort selector.
void alignFocusedToStart(QQuickItem* item, bool tv);

// After the next frame, scrolls `item` into its vertical scroll view (a
// side rail's entries): nothing when it is fully visible, else its bottom
// to the view's bottom when it lies below, its top to the top otherwise,
// over 140 ms ease-out cubic (at once under reduced motion).
void revealInScrollView(QQuickItem* item, bool reducedMotion);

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
// The offset a horizontal row jumps to for a sideways wheel turn without
// Shift: the horizontal delta added to `offset`, clamped to [min, max].
double sidewaysWheelOffset(double offset, double min, double max, QPointF pixelDelta);
// The offset of a row dragged by `translation` pixels since the drag began
// at `startOffset` (the content follows the pointer), clamped to [min, max].
double rowDragOffset(double startOffset, double min, double max, double translation);
// A wheel event's delta in pixels towards the end of the content: its pixel
// delta when it has one (trackpads), else 4 px per degree of turn (a 15°
// notch moves 60 px). Qt reports turning down (towards the end) as negative.
QPointF wheelPixels(QPoint pixelDelta, QPoint angleDelta);

// The TV dialog button style: while a dialog's button has focus in TV mode,
// the primary colour at 16 % behind it and a solid primary outline 2.5 wide
// inside its edge; none outside TV mode or unfocused (the button keeps its
// own style).
struct TvDialogButtonStyle {
  QColor background;
  double outlineWidth = 0;
  QColor outline;
};
std::optional<TvDialogButtonStyle> tvDialogButtonStyle(bool tv, bool focused,
                                                       const QColor& primary);

// A key on the TV slider: the previous- and next-direction arrows ("ArrowLeft"
// and "ArrowRight", swapped right to left) step by (max − min) / divisions,
// clamped to the range, and are used up even at its ends; `value` is the new
// value, none when it would not change. Every other key is not used.
struct TvSliderKeyOutcome {
  bool handled = false;
  std::optional<double> value;
};
TvSliderKeyOutcome tvSliderKey(const std::string& logicalKey, Qt::LayoutDirection layout,
                               double value, double min, double max, int divisions);

// The focus toolkit for QML: `FocusToolkit.focusFirstIn(page)`, …
class FocusToolkit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Glyphs of the toolkit's views (the back arrow, the check mark).
  Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)
  Q_PROPERTY(QString checkGlyph READ checkGlyph CONSTANT)
  // The TV flag of the platform (fixed for the run).
  Q_PROPERTY(bool tv READ tv CONSTANT)

 public:
  explicit FocusToolkit(QObject* parent = nullptr) : QObject(parent) {}

  QString backGlyph() const;
  QString checkGlyph() const;
  bool tv() const;
  // The logical key of a Qt key code ("Enter", "GoBack", "ArrowLeft", …;
  // empty for keys the toolkit does not name).
  Q_INVOKABLE QString logicalKey(int qtKey) const;
  // The TV slider's key rule: the new value (a number), `true` for a key
  // used without a change, or `false` for a key not used.
  Q_INVOKABLE QVariant sliderKey(int qtKey, double value, double min, double max,
                                 int divisions) const;
  // The TV dialog button style's parts (transparent and 0 when it does not
  // apply).
  Q_INVOKABLE QColor tvDialogButtonBackground(bool focused) const;
  Q_INVOKABLE qreal tvDialogButtonOutlineWidth(bool focused) const;
  Q_INVOKABLE bool hasLaidOutTarget(QQuickItem* item) const;
  Q_INVOKABLE bool focusLiveContent(QQuickItem* scope, QQuickItem* preferred) const;
  Q_INVOKABLE void centerFocusedRow(QQuickItem* item, bool reducedMotion) const;
  Q_INVOKABLE void centerFocusedElement(QQuickItem* item) const;
  Q_INVOKABLE void ensureVerticalFocusVisible(QQuickItem* item, double alignment = 0.15) const;
  Q_INVOKABLE void alignFocusedToStart(QQuickItem* item) const;
  Q_INVOKABLE void revealInScrollView(QQuickItem* item, bool reducedMotion) const;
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
  // The row offset after a sideways wheel turn (see sidewaysWheelOffset).
  Q_INVOKABLE double sidewaysWheelOffset(double offset, double min, double max, QPoint pixelDelta,
                                         QPoint angleDelta) const;
  Q_INVOKABLE double rowDragOffset(double startOffset, double min, double max,
                                   double translation) const;
};

}  // namespace ombrix
