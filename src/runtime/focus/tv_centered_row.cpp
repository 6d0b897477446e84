/*
 * Picks where focus goes when up or down leaves a row of cards, working on scene rectangles. A key
 * press reaches moveVertically, which gathers the focusables of the surrounding scope and lets
 * tvRowVerticalTarget choose. If nothing qualifies, it scrolls the enclosing list and, after a
 * delay, searches again with nearestBeyondRow. Focus entering the row in TV mode also triggers the
 * centring scroll.
 */
#include "runtime/focus/tv_centered_row.h"

#include <chrono>
#include <cmath>
#include <limits>

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTimer>

#include "runtime/focus/flickable_scroll.h"
#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/focus_utilities.h"

namespace ombrix {

namespace {

// Within this many pixels of the nearest row, the horizontally closest
// card wins over a slightly nearer one.
constexpr double kRowBand = 50;
constexpr double kScrollGap = 8;
constexpr std::chrono::milliseconds kScrollDuration{200};

bool overlapsHorizontally(const QRectF& a, const QRectF& b) {
  return a.right() >= b.left() && a.left() <= b.right();
}

// The candidates of the scope around `row`, `focused` left out.
focus::Focusables focusablesAround(QQuickItem* row, const QQuickItem* focused) {
  focus::Focusables out;
  if (QQuickItem* scope = focus::enclosingScope(row)) focus::collectFocusables(scope, focused, out);
  return out;
}

}  // namespace

std::optional<size_t> tvRowVerticalTarget(const QRectF& row, const QRectF& focused,
                                          std::span<const QRectF> candidates, bool down) {
  std::optional<size_t> best;
  double bestGap = std::numeric_limits<double>::infinity();
  double bestOffset = std::numeric_limits<double>::infinity();
  // The first qualifying candidate is taken because bestGap starts at infinity. Afterwards a gap
  // more than 50 smaller replaces the choice outright, whatever its horizontal offset.
  for (size_t i = 0; i < candidates.size(); ++i) {
    const QRectF& c = candidates[i];
    if (!overlapsHorizontally(c, row)) continue;
    // The 1 px slack admits edges that touch or overlap by a rounding error: with the focus's
    // bottom at 300, a top of 299.5 still counts as below.
    const bool beyond = down ? c.top() >= focused.bottom() - 1 : c.bottom() <= focused.top() + 1;
    if (!beyond) continue;
    const double gap = down ? c.top() - focused.bottom() : focused.top() - c.bottom();
    const double offset = std::abs(c.center().x() - focused.center().x());
    if (gap < bestGap - kRowBand) {
      best = i;
      bestGap = gap;
      bestOffset = offset;
    } else if (gap < bestGap + kRowBand && offset < bestOffset) {
      // bestGap stays as it was, so the band cannot drift. After a card with gap 100, one with gap
      // 130 and a smaller offset wins, but one with gap 170 is still measured against 100 + 50 and
      // loses.
      best = i;
      bestOffset = offset;
    }
  }
  return best;
}

std::optional<size_t> nearestBeyondRow(const QRectF& row, std::span<const QRectF> candidates,
                                       bool down) {
  std::optional<size_t> best;
  double bestGap = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const QRectF& c = candidates[i];
    const bool beyond = down ? c.top() >= row.bottom() - 1 : c.bottom() <= row.top() + 1;
    if (!beyond) continue;
    const double gap = down ? c.top() - row.bottom() : row.top() - c.bottom();
    // Horizontal position plays no part here, and on equal gaps the earlier candidate stays. With
    // the row's bottom at 500, tops of 508 and 760 give gaps 8 and 260, so the first is chosen.
    if (gap < bestGap) {
      best = i;
      bestGap = gap;
    }
  }
  return best;
}

TvCenteredRow::TvCenteredRow(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemIsFocusScope); }

void TvCenteredRow::setTv(bool tv) {
  if (tv_ == tv) return;
  tv_ = tv;
  emit tvChanged();
}

void TvCenteredRow::setReducedMotion(bool reducedMotion) {
  if (reducedMotion_ == reducedMotion) return;
  reducedMotion_ = reducedMotion;
  emit reducedMotionChanged();
}

void TvCenteredRow::setHandlesFirstRowUp(bool handles) {
  if (handlesFirstRowUp_ == handles) return;
  handlesFirstRowUp_ = handles;
  emit handlesFirstRowUpChanged();
}

void TvCenteredRow::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  // A focus scope has active focus while a descendant holds it, so this reacts to focus arriving
  // on a card inside the row.
  if (change == ItemActiveFocusHasChanged && data.boolValue && tv_) {
    centerTvFocusedRow(this, reducedMotion_);
  }
}

void TvCenteredRow::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Qt can flag arrow keys as keypad keys, as on macOS, so that modifier is masked out; with
  // Shift, Ctrl or another modifier the key is passed on.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (!tv_ || modifiers != Qt::NoModifier || (key != Qt::Key_Up && key != Qt::Key_Down)) {
    event->ignore();
    return;
  }
  if (key == Qt::Key_Up && handlesFirstRowUp_) {
    emit firstRowUp();
    event->accept();
    return;
  }
  if (moveVertically(key == Qt::Key_Down)) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TvCenteredRow::moveVertically(bool down) {
  QQuickWindow* win = window();
  QQuickItem* focused = win ? win->activeFocusItem() : nullptr;
  // Returning false leaves the key ignored, so a parent item can handle it.
  if (!focused || width() <= 0 || height() <= 0 || !focus::enclosingScope(this)) return false;
  const QRectF row = focus::sceneRect(this);
  const QRectF from = focus::sceneRect(focused);
  const focus::Focusables candidates = focusablesAround(this, focused);
  if (const auto target = tvRowVerticalTarget(row, from, candidates.rects, down)) {
    focus::focusItem(candidates.items[*target]);
    return true;
  }

  // Nothing built beyond the row: scroll the list on, then look again.
  QQuickItem* flick = flickable::enclosing(this);
  if (!flick || !flickable::hasExtents(flick, Qt::Vertical)) return false;
  const double offset = flickable::offset(flick, Qt::Vertical);
  // At the top the key is still reported as handled, so it goes no further and focus stays put.
  // The 0.5 absorbs fractional offsets.
  if (!down && offset <= flickable::minExtent(flick, Qt::Vertical) + 0.5) return true;
  const double step = height() + kScrollGap;
  // With a row 240 high the step is 248, so an offset of 600 animates to 848 going down or 352
  // going up.
  flickable::animateTo(flick, Qt::Vertical, offset + (down ? step : -step), kScrollDuration,
                       QEasingCurve::OutCubic);
  // The delay outlasts the 200 ms scroll by 20 ms, so positions are read after it ends. Passing
  // this as context drops the callback if the row is destroyed, and the focus check keeps it from
  // overriding a move made meanwhile.
  QTimer::singleShot(
      kFollowScrollMs, this, [this, focusedThen = QPointer<QQuickItem>(focused), down] {
        QQuickWindow* now = window();
        if (!now || !focusedThen || now->activeFocusItem() != focusedThen) return;
        // The row's box where the scroll left it: the rows it brought in lie
        // beyond it.
        const focus::Focusables after = focusablesAround(this, nullptr);
        if (const auto target = nearestBeyondRow(focus::sceneRect(this), after.rects, down)) {
          focus::focusItem(after.items[*target]);
        }
      });
  return true;
}

}  // namespace ombrix
