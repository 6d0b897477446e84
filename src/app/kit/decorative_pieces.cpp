/*
 * Computes the geometry of decorative artwork: an easing curve, a clip that trims an edge, and the
 * placement of a fan of posters. The free functions keep no state and, for the fan, use plain C++
 * types. CollectionPosterFanLogic stores the inputs set from QML, converts them for those
 * functions and computes its results anew on each read. Its setters therefore have nothing cached
 * to refresh and only emit the one signal the properties share.
 */
#include "app/kit/decorative_pieces.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include <QVariantMap>

namespace ombrix {

double cubicBezierEase(double x1, double y1, double x2, double y2, double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // One coordinate of the curve at parameter s. The end points are 0 and 1, so the first Bézier
  // term drops out and the last has no factor.
  auto bezier = [](double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
  };
  // Bisection on the curve's x, monotone for control points within 0 … 1.
  double lo = 0;
  double hi = 1;
  double s = t;
  // The curve's parameter is not t itself: the loop finds the s whose x equals t, and y is then
  // read at that s. The fixed 48 halvings narrow s to about 2^-48.
  for (int i = 0; i < 48; ++i) {
    s = (lo + hi) / 2;
    if (bezier(x1, x2, s) < t) {
      lo = s;
    } else {
      hi = s;
    }
  }
  return bezier(y1, y2, s);
}

QRectF ArtworkFadeEdge::getClip(QSizeF size) const {
  // At an alignmentX of 1 a width of 200 gives a dx of 2, so the right edge moves to 198; at -1
  // the left edge moves to 2 instead.
  const double share = 1 - 0.99;
  const double dx = size.width() * share * alignmentX;
  const double dy = size.height() * share * alignmentY;
  const double left = dx < 0 ? -dx : 0;
  const double right = dx > 0 ? size.width() - dx : size.width();
  const double top = dy < 0 ? -dy : 0;
  const double bottom = dy > 0 ? size.height() - dy : size.height();
  return {QPointF(left, top), QPointF(right, bottom)};
}

namespace poster_fan {

std::vector<std::string> posters(const std::vector<std::string>& urls) {
  std::vector<std::string> kept;
  std::set<std::string> seen;
  for (const std::string& url : urls) {
    if (url.empty() || !seen.insert(url).second) continue;
    kept.push_back(url);
    if (kept.size() == 5) break;
  }
  return kept;
}

// Posters keep a 2:3 shape. Five in a 300 × 200 box are 100 × 150 each, 37 apart, starting at x =
// 26; the middle one sits at y = 16 and the outermost at y = 30, turned by 0.17 radians either
// way.
std::vector<Placement> layout(double width, double height, int count, bool rightToLeft) {
  std::vector<Placement> placed;
  if (count <= 0) return placed;
  const double h = std::min(0.75 * height, 0.95 * width);
  const double w = h * 2 / 3;
  const double n = count;
  // A single poster has no step, which also avoids dividing by zero. The second bound squeezes the
  // fan in narrow boxes so that 0.22 × h of the width stays free.
  const double step = count == 1 ? 0 : std::min(0.37 * w, (width - w - 0.22 * h) / (n - 1));
  const double start = (width - (step * (n - 1) + w)) / 2;
  for (int i = 0; i < count; ++i) {
    // Signed distance from the fan's middle: -2 … 2 for five posters, -1.5 … 1.5 for four.
    const double offset = i - (n - 1) / 2;
    Placement p;
    p.x = i * step + start;
    p.y = std::abs(offset) * height * 0.035 + 0.08 * height;
    p.width = w;
    p.height = h;
    p.rotation = offset * 0.085 * (rightToLeft ? -1 : 1);
    placed.push_back(p);
  }
  return placed;
}

int decodeWidth(double posterWidth, double devicePixelRatio) {
  return std::clamp(static_cast<int>(std::lround(posterWidth * devicePixelRatio)), 1, 500);
}

}  // namespace poster_fan

void CollectionPosterFanLogic::setUrls(const QStringList& v) {
  if (urls_ == v) return;
  urls_ = v;
  emit changed();
}

void CollectionPosterFanLogic::setBoxWidth(qreal v) {
  if (width_ == v) return;
  width_ = v;
  emit changed();
}

void CollectionPosterFanLogic::setBoxHeight(qreal v) {
  if (height_ == v) return;
  height_ = v;
  emit changed();
}

void CollectionPosterFanLogic::setRightToLeft(bool v) {
  if (rightToLeft_ == v) return;
  rightToLeft_ = v;
  emit changed();
}

void CollectionPosterFanLogic::setDevicePixelRatio(qreal v) {
  if (dpr_ == v) return;
  dpr_ = v;
  emit changed();
}

QStringList CollectionPosterFanLogic::posters() const {
  std::vector<std::string> urls;
  for (const QString& url : urls_) urls.push_back(url.toStdString());
  QStringList kept;
  for (const std::string& url : poster_fan::posters(urls)) kept << QString::fromStdString(url);
  return kept;
}

QVariantList CollectionPosterFanLogic::placements() const {
  QVariantList list;
  // Counted after cleaning, so that placement i belongs to entry i of `posters`.
  const auto count = static_cast<int>(posters().size());
  for (const poster_fan::Placement& p : poster_fan::layout(width_, height_, count, rightToLeft_)) {
    list << QVariantMap{{"x", p.x},
                        {"y", p.y},
                        {"width", p.width},
                        {"height", p.height},
                        {"rotation", p.rotation * 180 / std::numbers::pi}};
  }
  return list;
}

int CollectionPosterFanLogic::decodeWidth() const {
  // Poster size does not depend on the count, so one placement stands for them all, and a count of
  // 1 ensures that front() exists even without URLs.
  const std::vector<poster_fan::Placement> one = poster_fan::layout(width_, height_, 1, false);
  return poster_fan::decodeWidth(one.front().width, dpr_);
}

}  // namespace ombrix
