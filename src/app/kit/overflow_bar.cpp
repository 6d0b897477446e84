/*
 * Lays out its visible children in updatePolish, the one place that sets their size and position.
 * Added, removed, shown, hidden or resized children and a new bar size or spacing only ask for a
 * polish, so several changes before a frame lead to one layout. The layout reads the children's
 * implicit sizes and writes their actual ones, so these writes do not start it again.
 */
#include "app/kit/overflow_bar.h"

#include <algorithm>

#include <QGuiApplication>

namespace ombrix {

OverflowBar::OverflowBar(QQuickItem* parent) : QQuickItem(parent) {}

void OverflowBar::setSpacing(qreal spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  emit spacingChanged();
  polish();
}

bool OverflowBar::fitsInRow(const std::vector<qreal>& widths, qreal spacing, qreal available) {
  // size() is unsigned, so an empty list must leave before 1 is taken from it.
  if (widths.empty()) return true;
  // Widths of 100 and 120 with a spacing of 8 need 228, which still fits 227.6 but not 227.4.
  qreal total = spacing * static_cast<qreal>(widths.size() - 1);
  for (qreal w : widths) total += w;
  // A hair of tolerance for rounding in the children's implicit widths.
  return total <= available + 0.5;
}

std::vector<QQuickItem*> OverflowBar::shown() const {
  std::vector<QQuickItem*> items;
  for (QQuickItem* child : childItems()) {
    if (child->isVisible()) items.push_back(child);
  }
  return items;
}

void OverflowBar::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemChildAddedChange) {
    QQuickItem* child = data.item;
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange) {
    // Otherwise a child moved to another parent would go on triggering layouts here.
    disconnect(data.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, data);
}

void OverflowBar::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) polish();
}

void OverflowBar::updatePolish() {
  const std::vector<QQuickItem*> items = shown();
  std::vector<qreal> widths;
  qreal rowHeight = 0;
  qreal columnHeight = 0;
  for (QQuickItem* item : items) {
    widths.push_back(item->implicitWidth());
    rowHeight = std::max(rowHeight, item->implicitHeight());
    columnHeight += item->implicitHeight();
  }
  if (!items.empty()) columnHeight += spacing_ * static_cast<qreal>(items.size() - 1);
  qreal rowWidth = items.empty() ? 0 : spacing_ * static_cast<qreal>(items.size() - 1);
  for (qreal w : widths) rowWidth += w;

  // Without a set width the bar takes the row's own width, so the row fits and nothing is stacked.
  const qreal available = widthValid() ? width() : rowWidth;
  const bool stack = !fitsInRow(widths, spacing_, available);
  const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
  if (stack) {
    qreal y = 0;
    for (QQuickItem* item : items) {
      const qreal w = std::min(item->implicitWidth(), available);
      item->setSize({w, item->implicitHeight()});
      item->setPosition({rtl ? available - w : 0, y});
      y += item->implicitHeight() + spacing_;
    }
  } else {
    // Aligned to the end: the last item at the end edge.
    qreal x = rtl ? 0 : available - rowWidth;
    for (QQuickItem* item : items) {
      item->setSize({item->implicitWidth(), item->implicitHeight()});
      item->setPosition({rtl ? available - x - item->implicitWidth() : x,
                         (rowHeight - item->implicitHeight()) / 2});
      x += item->implicitWidth() + spacing_;
    }
  }
  // Stays the row's width even when stacked, so a parent that can give that much lets the bar
  // return to a row.
  setImplicitWidth(rowWidth);
  setImplicitHeight(stack ? columnHeight : rowHeight);
  // Signalled last, when positions and implicit sizes already match the new state.
  if (stack != stacked_) {
    stacked_ = stack;
    emit stackedChanged();
  }
}

}  // namespace ombrix
