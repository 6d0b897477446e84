#pragma once

#include <array>

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>

namespace ombrix {

// The application's mark: a rounded square in royal blue holding a white
// play triangle, defined once in its own design units (a square of
// `kSide`). The triangle is kept as five cubic segments from a start
// point, so that other drawings can morph it segment for segment.
namespace app_mark {

inline constexpr double kSide = 207;
inline constexpr double kCornerRatio = 0.28;
// The royal blue of the square.
inline const QColor kBlue{0x24, 0x4C, 0xB7};

struct Cubic {
  QPointF c1, c2, end;
};
struct Contour {
  QPointF start;
  std::array<Cubic, 5> segments;
};

// The square's outline, one closed contour.
const QPainterPath& outline();
// The play triangle: from the middle of its upright edge up to its top
// corner, along the upper edge, round the tip, back along the lower edge to
// the bottom corner and up to the start.
const Contour& triangle();
QPainterPath path(const Contour& contour);

// The mark drawn into `painter` over the square (0, 0, side, side).
void paint(QPainter& painter, double side);
// The mark as a picture `side` pixels square, transparent past the square's
// rounded corners: the window's icon and the desktop's raster icon.
QImage image(int side);
// The mark as an SVG document in its design units: the desktop's scalable
// icon.
QByteArray svg();

}  // namespace app_mark

// The mark drawn at the item's size (QML: `AppMark`).
class AppMark : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit AppMark(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

}  // namespace ombrix
