#pragma once

#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>

namespace ombrix {

// The cubic Bézier easing through (x1, y1) and (x2, y2) at `t` (0 … 1).
double cubicBezierEase(double x1, double y1, double x2, double y2, double t);

// A rectangle clipper that trims a sliver of 1 % from the side (or sides)
// its alignment (x and y from −1 to 1) points to; a centred alignment trims
// nothing.
struct ArtworkFadeEdge {
  double alignmentX = 0;
  double alignmentY = 0;

  QRectF getClip(QSizeF size) const;
};

// The fanned spread of a collection card's posters.
namespace poster_fan {

// The URLs without empty ones and repeats (first kept), at most five.
std::vector<std::string> posters(const std::vector<std::string>& urls);

struct Placement {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double rotation = 0;  // radians, about the poster's centre
};
// Where each of `count` posters goes in a box of `width` × `height`: centred,
// the outer ones lower and turned outwards (the other way under
// right-to-left text); later posters are drawn over earlier ones.
std::vector<Placement> layout(double width, double height, int count, bool rightToLeft);
// The decode width of a poster: device pixel ratio × width, rounded, 1 … 500.
int decodeWidth(double posterWidth, double devicePixelRatio);

}  // namespace poster_fan

// The rules of CollectionPosterFan for QML: `posters` (the cleaned list) and
// `placements` (one map {x, y, width, height, rotation in degrees} per poster).
class CollectionPosterFanLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList urls READ urls WRITE setUrls NOTIFY changed)
  Q_PROPERTY(qreal boxWidth READ boxWidth WRITE setBoxWidth NOTIFY changed)
  Q_PROPERTY(qreal boxHeight READ boxHeight WRITE setBoxHeight NOTIFY changed)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY changed)
  Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY changed)
  Q_PROPERTY(QStringList posters READ posters NOTIFY changed)
  Q_PROPERTY(QVariantList placements READ placements NOTIFY changed)
  Q_PROPERTY(int decodeWidth READ decodeWidth NOTIFY changed)

 public:
  using QObject::QObject;

  QStringList urls() const { return urls_; }
  void setUrls(const QStringList& v);
  qreal boxWidth() const { return width_; }
  void setBoxWidth(qreal v);
  qreal boxHeight() const { return height_; }
  void setBoxHeight(qreal v);
  bool rightToLeft() const { return rightToLeft_; }
  void setRightToLeft(bool v);
  qreal devicePixelRatio() const { return dpr_; }
  void setDevicePixelRatio(qreal v);

  QStringList posters() const;
  QVariantList placements() const;
  int decodeWidth() const;

 signals:
  void changed();

 private:
  QStringList urls_;
  qreal width_ = 0;
  qreal height_ = 0;
  bool rightToLeft_ = false;
  qreal dpr_ = 1;
};

}  // namespace ombrix
