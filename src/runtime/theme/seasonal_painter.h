#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include "runtime/theme/seasonal_ornament_frame.h"

class QPainter;

namespace ombrix {

// Draws the seasonal ornament of one theme: vector shapes only, anti-aliased,
// built afresh on every paint (nothing is cached). Each motif draws in a
// design area W × 100 units with its origin at the box's top-left corner
// (see `ornamentDesignWidth`); halloween, christmas, newYear, valentine,
// easter, spring and autumn reach a few units left of and above it.
class SeasonalPainter {
 public:
  explicit SeasonalPainter(const SeasonalPainterInputs& inputs) : in_(inputs) {}

  // Draws into `canvas` pixels from the painter's current origin. The
  // painter's state is left as it was.
  void paint(QPainter& painter, QSizeF canvas) const;

  // The four-pointed sparkle around `centre` with half-extent `s`.
  static QPainterPath sparkPath(QPointF centre, double s);

 private:
  // The first colour on a dark scheme, the second on a light one.
  QColor pick(QColor dark, QColor light) const;
  bool dark() const { return in_.brightness == Brightness::dark; }

  void motif(QPainter& p) const;
  // The sidebar form's join from one repeated motif to the next.
  void link(QPainter& p, double designWidth) const;
  void spark(QPainter& p, QPointF centre, double s, const QColor& color) const;

  void halloween(QPainter& p) const;
  void christmas(QPainter& p) const;
  void newYear(QPainter& p) const;
  void valentine(QPainter& p) const;
  void floweringBough(QPainter& p, bool eggs) const;
  void pride(QPainter& p) const;
  void summer(QPainter& p) const;
  void autumn(QPainter& p) const;
  void winter(QPainter& p) const;

  SeasonalPainterInputs in_;
};

// Colour helpers of the motifs.
namespace ornament {
// `c` with opacity `alpha` (replacing its own).
QColor at(const QColor& c, double alpha);
// Per-channel linear interpolation, opacity included.
QColor mix(const QColor& a, const QColor& b, double t);
}  // namespace ornament

}  // namespace ombrix
