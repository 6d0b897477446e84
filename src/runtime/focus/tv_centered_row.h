#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>

namespace ombrix {

// The vertical move of a TV row of cards, over scene rectangles: from the
// focused rectangle `focused` inside the row `row`, the candidate that
// overlaps the row horizontally and lies beyond the focus (going down its
// top at least the focus's bottom − 1, going up its bottom at most the
// focus's top + 1). A row clearly nearer (more than 50 px) wins; within
// 50 px of the nearest row, the candidate whose centre is horizontally
// closest to the focus's wins. None when no candidate qualifies.
std::optional<size_t> tvRowVerticalTarget(const QRectF& row, const QRectF& focused,
                                          std::span<const QRectF> candidates, bool down);

// After a row has scrolled the page because nothing lay beyond it: the
// candidate nearest beyond the row's former box `row` (going down the
// smallest top − row bottom among tops at least row bottom − 1; going up
// the smallest row top − bottom among bottoms at most row top + 1).
std::optional<size_t> nearestBeyondRow(const QRectF& row, std::span<const QRectF> candidates,
                                       bool down);

// The wrapper of a horizontal row of cards on TV screens. It is a focus
// scope that never takes focus itself. When focus enters it in TV mode it
// scrolls the enclosing list so that the row sits in view
// (`centerTvFocusedRow`), and it takes the up and down keys its focused card
// leaves unhandled:
// - up, when `handlesFirstRowUp` is set, emits `firstRowUp` (the first row
//   of a list that leads to a header above it);
// - otherwise focus moves to the card `tvRowVerticalTarget` picks among the
//   focusable items of the scope around the row;
// - with none, the enclosing list scrolls by the row's height + 8 over
//   200 ms (nothing going up at the top), and 220 ms later, while the same
//   card still has focus, the item nearest beyond the row's former box
//   takes it (rows below the fold are built by the scroll).
// Outside TV mode it handles no keys.
//
//   TvCenteredRow { tv: cards.tv; ContentRow { … } }
//
// Thread affinity: the UI thread.
class TvCenteredRow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool tv READ tv WRITE setTv NOTIFY tvChanged)
  Q_PROPERTY(
      bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)
  Q_PROPERTY(bool handlesFirstRowUp READ handlesFirstRowUp WRITE setHandlesFirstRowUp NOTIFY
                 handlesFirstRowUpChanged)

 public:
  explicit TvCenteredRow(QQuickItem* parent = nullptr);

  bool tv() const { return tv_; }
  void setTv(bool tv);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reducedMotion);
  bool handlesFirstRowUp() const { return handlesFirstRowUp_; }
  void setHandlesFirstRowUp(bool handles);

  // The delay before the focus follows a fallback scroll.
  static constexpr int kFollowScrollMs = 220;

 signals:
  void tvChanged();
  void reducedMotionChanged();
  void handlesFirstRowUpChanged();
  void firstRowUp();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  bool moveVertically(bool down);

  bool tv_ = false;
  bool reducedMotion_ = false;
  bool handlesFirstRowUp_ = false;
};

}  // namespace ombrix
