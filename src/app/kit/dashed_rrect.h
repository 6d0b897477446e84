#pragma once

#include <utility>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>

namespace ombrix {

// The pieces of a dashed contour `length` long: from 0, a dash of `dash`
// (cut at the contour's end), then a gap of `gap`, while a piece would
// start before the end. Each piece is (start, end) along the contour.
std::vector<std::pair<qreal, qreal>> contourDashes(qreal length, qreal dash = 6, qreal gap = 5);

// The outline of a rectangle with corners of `radius`, as one contour that
// starts at the top edge's left end and runs clockwise.
qreal roundedRectContourLength(const QRectF& rect, qreal radius);
// The part of that contour from `from` to `to` (distances along it).
QPainterPath roundedRectContourPiece(const QRectF& rect, qreal radius, qreal from, qreal to);

// The outline of a card (QML: `DashedRRect`): a rectangle with corners of
// 12, the stroke inside the item (inset by half its width), whole or in
// dashes of 6 with gaps of 5 laid along the contour. It repaints only
// when its colour, stroke width, dash flag or size changes.
//
// Thread affinity: the UI thread.
class DashedRRect : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
  Q_PROPERTY(bool dashed READ dashed WRITE setDashed NOTIFY changed)
  // How many times it painted (tests).
  Q_PROPERTY(int paints READ paints NOTIFY painted)

 public:
  static constexpr qreal kRadius = 12;

  explicit DashedRRect(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(qreal width);
  bool dashed() const { return dashed_; }
  void setDashed(bool dashed);
  int paints() const { return paints_; }

  // The path it strokes in a box of `size`.
  static QPainterPath outline(QSizeF size, qreal strokeWidth, bool dashed);

  void paint(QPainter* painter) override;

 signals:
  void changed();
  void painted();

 private:
  QColor color_ = Qt::white;
  qreal strokeWidth_ = 1;
  bool dashed_ = false;
  int paints_ = 0;
};

}  // namespace ombrix
