#include "app/smart_search/smart_avatar_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <emmintrin.h>

#include <QPaintEngine>
#include <QPainter>
#include <QRadialGradient>

#include "app/kit/app_mark.h"
#include "app/smart_search/clock_tween.h"

namespace ombrix {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDesign = 120;

// The fixed shades of the assistant.
const QColor kInk(0x10, 0x16, 0x2A);
const QColor kBlueViolet(0x6A, 0x5C, 0xF0);
const QColor kDeepViolet(0x3B, 0x2A, 0x9E);
const QColor kPaleGold(0xFF, 0xF1, 0xC4);

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
QPointF clampGaze(QPointF g) {
  return {std::clamp(g.x(), -1.0, 1.0), std::clamp(g.y(), -1.0, 1.0)};
}
QColor op(const QColor& c, double o) { return SmartPalette::withOpacity(c, o); }

// The body at t = 1: a start point and five cubics (c1, c2, end).
constexpr std::array<QPointF, 16> kBody{{{21, 65},
                                         {21, 48},
                                         {29, 31},
                                         {45, 29},
                                         {59, 26},
                                         {80, 39},
                                         {95, 51},
                                         {112, 65},
                                         {110, 82},
                                         {96, 92},
                                         {84, 101},
                                         {57, 110},
                                         {42, 107},
                                         {27, 105},
                                         {19, 93},
                                         {21, 65}}};

// The mark's design units into the assistant's box at full size.
QPointF markToBox(QPointF p) { return {63 + 0.37 * p.x() - 38.28, 63 + 0.37 * p.y() - 40.47}; }

const QPainterPath& starPath() {
  static const QPainterPath p = [] {
    QPainterPath s(QPointF(0, -1));
    s.quadTo(0.24, -0.24, 1, 0);
    s.quadTo(0.24, 0.24, 0, 1);
    s.quadTo(-0.24, 0.24, -1, 0);
    s.quadTo(-0.24, -0.24, 0, -1);
    s.closeSubpath();
    return s;
  }();
  return p;
}

const QPainterPath& cloudPath() {
  static const QPainterPath p = [] {
    QPainterPath c(QPointF(79, 31));
    c.cubicTo(69, 31, 68, 18, 78, 16);
    c.cubicTo(79, 5, 94, 3, 100, 13);
    c.cubicTo(111, 10, 118, 22, 111, 28);
    c.cubicTo(108, 31, 104, 31, 99, 31);
    c.closeSubpath();
    return c;
  }();
  return p;
}

// A laughing eye's arc about the eye's centre.
const QPainterPath& laughArcPath() {
  static const QPainterPath p = [] {
    QPainterPath a(QPointF(-4.5, 1.5));
    a.quadTo(0, -4.5, 4.5, 1.5);
    return a;
  }();
  return p;
}

const QPainterPath& rimPath() {
  static const QPainterPath p = [] {
    QPainterPath r(QPointF(27, 56));
    r.cubicTo(31, 41, 38, 33, 48, 33);
    r.cubicTo(59, 33, 66, 36, 74, 41);
    return r;
  }();
  return p;
}

const QPainterPath& bodyPath() {
  static const QPainterPath p = [] {
    QPainterPath b;
    SmartAvatarPainter::traceContour(b, 1);
    return b;
  }();
  return p;
}

// The ground shadow's ellipse.
constexpr QRectF kShadow(QPointF(21, 96), QPointF(106, 117));
// The thought cloud's two small bubbles: centre and radius.
constexpr std::array<std::pair<QPointF, double>, 2> kBubbles{
    {{QPointF(80, 36), 2.0}, {QPointF(75, 41), 1.15}}};
// The rows one band of a resampled layer may cover in the device: the
// raster engine hands a fill of 96 spans or more to its thread pool, and a
// band is one span a row.
constexpr double kBandRows = 94;
// The resolution of a resampled layer against the device's. Below 1, every
// frame enlarges it a little (the body shrinks by at most 3.5 %): the
// raster engine's bilinear texture fill, used where the layer cannot be
// blended directly, samples a shrinking texture coarsely.
constexpr double kLayerResolution = 0.96;

// One premultiplied ARGB32 pixel sampled bilinearly from the 2 × 2 pixels
// at `row` (the next row `stride` pixels on) at the fractions `fx`, `fy`
// (0 … 255), blended over `*out`. The channels are worked in 16 bits: a
// weighted sum of two bytes with weights adding up to 256 stays in range.
// Without branches: an opaque sample leaves nothing of `*out` (255 − alpha
// is 0) and a transparent one all of it (x × 255 / 255, rounded, is x), so
// the blend needs no tests, which the pixels of an edge would keep failing.
inline void blendSample(const uint* row, qsizetype stride, int fx, int fy, uint* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)), zero);
  const __m128i bottom =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + stride)), zero);
  const __m128i column = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - fy))),
                    _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fy)))),
      8);
  const auto left = static_cast<short>(256 - fx);
  const auto right = static_cast<short>(fx);
  const __m128i weighted =
      _mm_mullo_epi16(column, _mm_set_epi16(right, right, right, right, left, left, left, left));
  const __m128i src = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
  // dst × (255 − alpha) / 255, rounded.
  const __m128i rest =
      _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)));
  const __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*out)), zero);
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(dst, rest), _mm_set1_epi16(128));
  t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  *out = static_cast<uint>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(src, t), zero)));
}

// For each sample position of `image` (a sample at (x, y), for x and y in
// [0, width − 1) and [0, height − 1), reads the pixels up to (x + 1, y + 1)):
// how many positions away, in rows or columns (whichever is more), lies the
// nearest one reading a pixel that is not transparent, at most 255; 0 where
// that sample itself reads one.
std::vector<uint8_t> reachOf(const QImage& image) {
  const int wide = std::max(0, image.width() - 1);
  const int high = std::max(0, image.height() - 1);
  std::vector<uint8_t> reach(static_cast<size_t>(wide) * high, 255);
  const auto at = [wide](int x, int y) { return static_cast<size_t>(y) * wide + x; };
  for (int y = 0; y < high; ++y) {
    const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const auto* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
    for (int x = 0; x < wide; ++x)
      if ((top[x] | top[x + 1] | bottom[x] | bottom[x + 1]) != 0) reach[at(x, y)] = 0;
  }
  // Chessboard distances in two passes: from the top left, then from the
  // bottom right, each position taking the nearer of its neighbours' plus 1.
  const auto relax = [&](int x, int y, int dx, int dy) {
    uint8_t& r = reach[at(x, y)];
    const auto from = [&](int nx, int ny) {
      if (nx >= 0 && nx < wide && ny >= 0 && ny < high)
        r = static_cast<uint8_t>(std::min<int>(r, reach[at(nx, ny)] + 1));
    };
    from(x - dx, y);
    from(x - dx, y - dy);
    from(x, y - dy);
    from(x + dx, y - dy);
  };
  for (int y = 0; y < high; ++y)
    for (int x = 0; x < wide; ++x) relax(x, y, 1, 1);
  for (int y = high - 1; y >= 0; --y)
    for (int x = wide - 1; x >= 0; --x) relax(x, y, -1, -1);
  return reach;
}

// Blends `layer` over `target` (both premultiplied ARGB32) through
// `toTarget` (layer pixels to target pixels), sampling bilinearly at each
// target pixel's centre. `reach` is the layer's (`reachOf`): from a sample
// that reads nothing, the pixels whose samples cannot reach a drawn one are
// passed over at once. The layer's outermost pixels must be transparent.
void compositeLayer(QImage& target, const QImage& layer, const std::vector<uint8_t>& reach,
                    const QTransform& toTarget) {
  bool invertible = false;
  const QTransform back = toTarget.inverted(&invertible);
  if (!invertible) return;
  const QRect area = toTarget.mapRect(QRectF(layer.rect())).toAlignedRect() & target.rect();
  const int lastX = layer.width() - 1;
  const int lastY = layer.height() - 1;
  if (lastX < 1 || lastY < 1) return;
  const qsizetype stride = layer.bytesPerLine() / 4;
  const auto* pixels = reinterpret_cast<const uint*>(layer.constBits());
  constexpr double kFixed = 65536;
  const double du = back.m11();
  const double dv = back.m12();
  const auto fdu = static_cast<qint64>(du * kFixed);
  const auto fdv = static_cast<qint64>(dv * kFixed);
  // How many pixels after one at `reach` d > 0 sample no nearer than d − 1
  // positions in either axis, so read nothing: the most k with
  // k × step ≤ (d − 1) × one position, the step being the larger of the two.
  const qint64 pace = std::max<qint64>({std::abs(fdu), std::abs(fdv), 1});
  std::array<int, 256> passed{};
  for (int d = 1; d < 256; ++d)
    passed[static_cast<size_t>(d)] =
        static_cast<int>(std::min<qint64>((static_cast<qint64>(d - 1) << 16) / pace, 1 << 20));
  // Once: each non-const access to the target checks whether to detach.
  uchar* bits = target.bits();
  const qsizetype targetStride = target.bytesPerLine();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // The layer point of this row's first pixel centre, less half a pixel:
    // samples at [0, last) in both axes read four pixels of the layer.
    const QPointF start = back.map(QPointF(area.left() + 0.5, y + 0.5)) - QPointF(0.5, 0.5);
    double from = area.left();
    double to = area.right() + 1.0;
    const auto within = [&](double origin, double step, int last) {
      if (std::abs(step) < 1e-12) {
        if (origin < 0 || origin >= last) to = from;
        return;
      }
      double a = (0 - origin) / step;
      double b = (last - origin) / step;
      if (a > b) std::swap(a, b);
      from = std::max(from, area.left() + std::ceil(a));
      to = std::min(to, area.left() + std::ceil(b));
    };
    within(start.x(), du, lastX);
    within(start.y(), dv, lastY);
    if (to <= from) continue;
    const int x0 = static_cast<int>(from);
    const int x1 = static_cast<int>(to);
    const double steps = x0 - area.left();
    auto u = static_cast<qint64>((start.x() + du * steps) * kFixed);
    auto v = static_cast<qint64>((start.y() + dv * steps) * kFixed);
    uint* out = reinterpret_cast<uint*>(bits + y * targetStride);
    for (int x = x0; x < x1;) {
      const int iu = std::clamp(static_cast<int>(u >> 16), 0, lastX - 1);
      const int iv = std::clamp(static_cast<int>(v >> 16), 0, lastY - 1);
      const uint8_t d = reach[static_cast<size_t>(iv) * lastX + iu];
      if (d != 0) {
        const int n = passed[d] + 1;
        x += n;
        u += n * fdu;
        v += n * fdv;
        continue;
      }
      blendSample(pixels + iv * stride + iu, stride, static_cast<int>((u >> 8) & 0xff),
                  static_cast<int>((v >> 8) & 0xff), out + x);
      ++x;
      u += fdu;
      v += fdv;
    }
  }
}

// A transparent image of `size` device pixels for a layer.
QImage layerImage(QSize size) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The most a pixel of a layer's smooth part differs from its neighbours in
// any channel: sampling it nearest is off by no more.
constexpr int kSmoothStep = 3;

// Splits `image` into a part sampled nearest and a part resampled over
// it. Rough pixels are those not opaque or differing from a neighbour by
// more than `kSmoothStep`. The nearest part holds the pixels more than one
// from a rough one: where a target pixel's nearest pixel is among them, so
// are the other three a bilinear sample reads, all opaque and within that
// step. The resampled part holds every pixel up to two from a rough one,
// so where the nearest part has nothing it has all four.
void splitLayer(const QImage& image, QImage& opaque, QImage& edges) {
  const int w = image.width();
  const int h = image.height();
  const auto at = [&image](int x, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
  };
  const auto differs = [](QRgb a, QRgb b) {
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                     std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > kSmoothStep;
  };
  std::vector<char> rough(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb c = at(x, y);
      bool r = qAlpha(c) != 255;
      if (!r && x + 1 < w) r = differs(c, at(x + 1, y));
      if (!r && y + 1 < h) r = differs(c, at(x, y + 1));
      if (!r && x > 0) r = differs(c, at(x - 1, y));
      if (!r && y > 0) r = differs(c, at(x, y - 1));
      rough[static_cast<size_t>(y) * w + x] = static_cast<char>(r);
    }
  // Within `reach` pixels of a rough one.
  const auto near = [&](int x, int y, int reach) {
    for (int ny = std::max(0, y - reach); ny <= std::min(h - 1, y + reach); ++ny)
      for (int nx = std::max(0, x - reach); nx <= std::min(w - 1, x + reach); ++nx)
        if (rough[static_cast<size_t>(ny) * w + nx]) return true;
    return false;
  };
  opaque = layerImage(image.size());
  edges = layerImage(image.size());
  for (int y = 0; y < h; ++y) {
    auto* o = reinterpret_cast<QRgb*>(opaque.scanLine(y));
    auto* e = reinterpret_cast<QRgb*>(edges.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb c = at(x, y);
      if (!near(x, y, 1)) o[x] = c;
      if (near(x, y, 2)) e[x] = c;
    }
  }
}

// The mark's frame: its square less an inner square, one band.
const QPainterPath& markOutline() {
  static const QPainterPath p = [] {
    const double side = app_mark::kSide;
    const double band = 0.13 * side;
    QPainterPath ring = app_mark::outline();
    QPainterPath inner;
    const double r = app_mark::kCornerRatio * (side - 2 * band);
    inner.addRoundedRect(QRectF(band, band, side - 2 * band, side - 2 * band), r, r);
    ring.addPath(inner);
    ring.setFillRule(Qt::OddEvenFill);
    return ring;
  }();
  return p;
}

}  // namespace

SmartExpression SmartExpression::forPose(SmartAvatarPose pose, QPointF gaze) {
  SmartExpression e{.gaze = clampGaze(gaze)};
  switch (pose) {
    case SmartAvatarPose::idle:
      break;
    case SmartAvatarPose::greeting:
      e.smile = 0.8;
      e.greeting = 1;
      break;
    case SmartAvatarPose::laughing:
      e.smile = 1;
      e.laughing = 1;
      break;
    case SmartAvatarPose::thinking:
      e.thinking = 1;
      break;
    case SmartAvatarPose::success:
      e.smile = 1;
      e.success = 1;
      break;
    case SmartAvatarPose::error:
      e.error = 1;
      break;
  }
  return e;
}

SmartExpression SmartExpression::lerp(const SmartExpression& a, const SmartExpression& b,
                                      double t) {
  const auto l = [t](double x, double y) { return x + (y - x) * t; };
  return {a.gaze + (b.gaze - a.gaze) * t, l(a.thinking, b.thinking), l(a.smile, b.smile),
          l(a.success, b.success),        l(a.error, b.error),       l(a.greeting, b.greeting),
          l(a.laughing, b.laughing)};
}

SmartExpression SmartExpression::afterReaction(const SmartExpression& e) {
  return {.gaze = e.gaze, .thinking = e.thinking, .smile = e.success > 0 ? 0.25 : 0};
}

SmartExpression SmartExpression::withGaze(QPointF g) const {
  SmartExpression e = *this;
  e.gaze = clampGaze(g);
  return e;
}

const std::array<QPointF, 16>& SmartAvatarPainter::markInnerPoints() {
  static const std::array<QPointF, 16> points = [] {
    const app_mark::Contour& c = app_mark::triangle();
    std::array<QPointF, 16> out;
    out[0] = markToBox(c.start);
    for (size_t i = 0; i < c.segments.size(); ++i) {
      out[1 + 3 * i] = markToBox(c.segments[i].c1);
      out[2 + 3 * i] = markToBox(c.segments[i].c2);
      out[3 + 3 * i] = markToBox(c.segments[i].end);
    }
    return out;
  }();
  return points;
}

void SmartAvatarPainter::traceContour(QPainterPath& path, double t) {
  const auto& from = markInnerPoints();
  const auto at = [&](size_t i) { return from[i] + (kBody[i] - from[i]) * t; };
  path.clear();
  path.moveTo(at(15));
  for (size_t s = 0; s < 5; ++s) path.cubicTo(at(1 + 3 * s), at(2 + 3 * s), at(3 + 3 * s));
  path.closeSubpath();
}

double SmartAvatarPainter::blinkAmount(double loop) {
  static constexpr std::array<double, 6> kStarts{0.105, 0.32, 0.538, 0.56, 0.785, 0.942};
  constexpr double kLength = 0.015;
  for (double start : kStarts) {
    if (loop < start || loop > start + kLength) continue;
    const double a = (loop - start) / kLength;
    const double a2 = a < 0.36 ? a / 0.36 : (1 - a) / 0.64;
    return 0.48 * (1 - std::cos(kPi * a2));
  }
  return 0;
}

double SmartAvatarPainter::glance(double loop, double start) {
  const double s = std::sin(kPi * clamp01((loop - start) / 0.13));
  return s * s;
}

SmartAvatarPainter::SmartAvatarPainter(const SmartPalette& palette, Layers layers)
    : palette_(palette), layers_(layers) {
  ink_ = kInk;
  logoBlue_ = SmartPalette::mix(app_mark::kBlue, palette.accent, 0.27);
  bodyColors_ = {SmartPalette::mix(palette.accent, palette.foreground, 0.47),
                 SmartPalette::mix(palette.accent, kBlueViolet, 0.28), kDeepViolet};
  rimColor_ = op(palette.foreground, 0.52);
  cloudFill_ = SmartPalette::mix(palette.surface, palette.accent, 0.2);
  starEye_ = SmartPalette::mix(palette.highlight, kPaleGold, 0.7);
  QRadialGradient shadow(QPointF(63.5, 106.5), 42.5);
  shadow.setColorAt(0, op(palette.accent, 0.28));
  shadow.setColorAt(1, op(palette.accent, 0));
  shadowBrush_ = QBrush(shadow);
  bodyBrush_ = QBrush(bodyShader(bodyColors_));
  const auto roundPen = [](double width) {
    QPen pen;
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
  };
  // Each pooled brush has data of its own, so it can be recoloured alone.
  for (QBrush& b : solids_) b = QBrush(QColor(0, 0, 0, 0));
  rimPen_ = roundPen(1.6);
  crossPen_ = roundPen(2.6);
  laughPen_ = roundPen(2.2);
  mouthPen_ = roundPen(1.9);
  cloudPen_ = roundPen(1.3);
}

QLinearGradient SmartAvatarPainter::bodyShader(const std::array<QColor, 3>& colours) const {
  QLinearGradient g(QPointF(20, 28), QPointF(108, 108));
  g.setColorAt(0, colours[0]);
  g.setColorAt(0.53, colours[1]);
  g.setColorAt(1, colours[2]);
  return g;
}

const QBrush& SmartAvatarPainter::solid(const QColor& colour) {
  for (QBrush& b : solids_) {
    if (b.color() == colour) return b;
  }
  for (QBrush& b : solids_) {
    if (b.isDetached()) {
      b.setColor(colour);
      return b;
    }
  }
  spare_ = QBrush(colour);
  return spare_;
}

void SmartAvatarPainter::recolour(QPen& pen, const QColor& colour) {
  if (pen.color() != colour) pen.setBrush(solid(colour));
}

void SmartAvatarPainter::paint(QPainter& p, QSizeF size, const SmartAvatarFrame& frame) {
  if (size.width() <= 0 || size.height() <= 0) return;
  // What this paint changes, put back at its end.
  const QTransform callerTransform = p.transform();
  const bool callerAntialiasing = p.testRenderHint(QPainter::Antialiasing);
  const bool callerSmooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
  const double callerOpacity = p.opacity();
  const QPen callerPen = p.pen();
  const QBrush callerBrush = p.brush();
  p.setRenderHint(QPainter::Antialiasing);
  const double scale = std::min(size.width(), size.height()) / kDesign;
  p.translate((size.width() - kDesign * scale) / 2, (size.height() - kDesign * scale) / 2);
  p.scale(scale, scale);

  const double r = clamp01(frame.reveal);
  const bool layered = prepareLayers(p, r);
  const double bodyIn = intervalOf(r, 0.54, 1.0, easeInOutCubic);
  const double fade = intervalOf(r, 0.06, 0.58, easeInOutCubic);
  paintOutline(p, fade);

  const SmartExpression& e = frame.expression;
  const double life = frame.life;
  const double c = 2 * kPi * life;
  const double bob = std::sin(3 * c);
  const double sway = std::sin(2 * c);
  const double lookX =
      std::clamp(e.gaze.x() + (glance(life, 0.57) - glance(life, 0.15)) * 0.85 *
                                  (1 - 0.8 * e.thinking) * (1 - 0.45 * std::abs(e.gaze.x())),
                 -1.0, 1.0);
  const double sparkle = e.success > 0 ? std::sin(10 * c) : 0;
  const double shake = e.laughing > 0 && frame.lifeRunning
                           ? e.laughing * std::sin(72 * kPi * (life - frame.laughPhase))
                           : 0;

  const QTransform box = p.transform();
  if (layered) {
    // Copied pixel for pixel: the world transform that lands on the
    // device pixel of the shadow's corner.
    p.setTransform(QTransform::fromTranslate(shadowLayer_.origin.x(), shadowLayer_.origin.y()) *
                   boxToDevice_.inverted() * box);
    p.drawImage(QPointF(0, 0), shadowLayer_.image);
    p.setTransform(box);
  } else if (bodyIn > 0) {
    p.setOpacity(bodyIn);
    p.setPen(Qt::NoPen);
    p.setBrush(shadowBrush_);
    p.drawEllipse(kShadow);
    p.setOpacity(1);
  }

  p.translate(
      (1.65 * lookX + sway + 2 * shake) * bodyIn + 60,
      (2 * bob + 2.7 * e.thinking - 2.7 * e.smile - 2.5 * e.greeting - 2.5 * shake) * bodyIn + 70);
  p.rotate((0.04 * lookX + 0.021 * sway - 0.105 * e.thinking + 0.1 * e.greeting + 0.075 * shake) *
           bodyIn * 180 / kPi);
  const double grow = 1 + (0.009 * bob + 0.026 * shake) * bodyIn;
  p.scale(grow, grow);
  p.translate(-60, -70);
  if (layered)
    placeLayer(p, bodyLayer_);
  else
    paintBody(p, r, bodyIn);
  if (bodyIn > 0) paintFace(p, e, lookX, blinkAmount(life), sparkle, bodyIn);
  p.setTransform(box);

  if (e.thinking > 0 && bodyIn > 0) paintThought(p, e.thinking * bodyIn, c, bob, layered);
  if (e.success > 0 && bodyIn > 0) {
    const double f = 1 - e.success;
    drawStar(p, QPointF(98 - 6 * f, 34 + 10 * f),
             op(palette_.highlight, (0.84 + 0.16 * sparkle) * bodyIn * e.success),
             4.6 + 0.7 * sparkle);
    drawStar(p, QPointF(18 + 5 * f, 53 + 6 * f),
             op(palette_.accent, bodyIn * e.success * (0.85 - 0.15 * sparkle)),
             3.3 - 0.5 * sparkle);
  }
  p.setTransform(callerTransform);
  p.setRenderHint(QPainter::Antialiasing, callerAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform, callerSmooth);
  p.setOpacity(callerOpacity);
  p.setPen(callerPen);
  p.setBrush(callerBrush);
}

bool SmartAvatarPainter::prepareLayers(const QPainter& p, double reveal) {
  if (layers_ != Layers::cached || reveal < 1) return false;
  const QTransform d = p.deviceTransform();
  if (d.type() > QTransform::TxScale || d.m11() <= 0 || !qFuzzyCompare(d.m11(), d.m22()))
    return false;
  // The shadow is copied pixel for pixel, so its image holds the box's
  // sub-pixel position.
  const QPointF corner(d.dx() - std::floor(d.dx()), d.dy() - std::floor(d.dy()));
  if (d.m11() != layerScale_ || corner != layerCorner_) {
    layerScale_ = d.m11();
    layerCorner_ = corner;
    renderLayers(d);
  }
  boxToDevice_ = d;
  return true;
}

void SmartAvatarPainter::renderLayers(const QTransform& boxToDevice) {
  const double s = boxToDevice.m11() * kLayerResolution;
  const auto designLayer = [s](Layer& layer, const QRectF& bounds, auto&& paint) {
    const QRectF area = bounds.adjusted(-2, -2, 2, 2);
    layer.image = layerImage(QSize(static_cast<int>(std::ceil(area.width() * s)),
                                   static_cast<int>(std::ceil(area.height() * s))));
    layer.origin = area.topLeft();
    QPainter lp(&layer.image);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setTransform(QTransform::fromTranslate(-area.x(), -area.y()) * QTransform::fromScale(s, s));
    paint(lp);
    lp.end();
    layer.texture = QBrush(layer.image);
    splitLayer(layer.image, layer.opaque, layer.edges);
    layer.reach = reachOf(layer.edges);
  };

  const QRect shadowArea = boxToDevice.mapRect(kShadow).toAlignedRect().adjusted(-1, -1, 1, 1);
  shadowLayer_.image = layerImage(shadowArea.size());
  shadowLayer_.origin = shadowArea.topLeft();
  {
    QPainter lp(&shadowLayer_.image);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setTransform(boxToDevice * QTransform::fromTranslate(-shadowArea.x(), -shadowArea.y()));
    lp.setPen(Qt::NoPen);
    lp.setBrush(shadowBrush_);
    lp.drawEllipse(kShadow);
  }

  designLayer(bodyLayer_, bodyPath().boundingRect().united(rimPath().boundingRect()),
              [this](QPainter& lp) {
                lp.fillPath(bodyPath(), bodyBrush_);
                QPen rim = rimPen_;
                rim.setColor(op(rimColor_, 1));
                lp.strokePath(rimPath(), rim);
              });

  QRectF cloudBounds = cloudPath().boundingRect();
  for (const auto& [centre, radius] : kBubbles)
    cloudBounds |= QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
  // The cloud only rises and falls: one image per eighth of a device
  // pixel, copied pixel for pixel.
  const QRect cloudArea = boxToDevice.mapRect(cloudBounds).toAlignedRect().adjusted(-1, -1, 1, 2);
  cloudAt_ = cloudArea.topLeft();
  for (size_t k = 0; k < cloudPhases_.size(); ++k) {
    QImage& image = cloudPhases_[k];
    image = layerImage(cloudArea.size());
    QPainter lp(&image);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setTransform(
        boxToDevice *
        QTransform::fromTranslate(
            -cloudArea.x(),
            -cloudArea.y() + static_cast<double>(k) / static_cast<double>(cloudPhases_.size())));
    lp.fillPath(cloudPath(), QBrush(op(cloudFill_, 1)));
    QPen edge = cloudPen_;
    edge.setColor(op(palette_.accent, 0.82));
    lp.strokePath(cloudPath(), edge);
    lp.setPen(Qt::NoPen);
    lp.setBrush(op(palette_.accent, 0.65));
    for (const auto& [centre, radius] : kBubbles) lp.drawEllipse(centre, radius, radius);
  }
}

void SmartAvatarPainter::placeLayer(QPainter& p, const Layer& layer) const {
  const QTransform design = p.transform();
  const double pixel = 1 / (layerScale_ * kLayerResolution);
  p.setTransform(QTransform::fromScale(pixel, pixel) *
                 QTransform::fromTranslate(layer.origin.x(), layer.origin.y()) * design);
  const QTransform d = p.deviceTransform();
  // Into a plain image the layer is blended here: the raster engine's
  // bilinear path for a wrapping texture is slow, and one that does not
  // wrap cannot be drawn in bands without seams.
  QPaintDevice* device = p.device();
  if (p.paintEngine()->type() == QPaintEngine::Raster && device->devType() == QInternal::Image &&
      static_cast<QImage*>(device)->format() == QImage::Format_ARGB32_Premultiplied &&
      !p.hasClipping() && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
      p.opacity() >= 1) {
    // Nearest sampling without antialiasing is the engine's direct path.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(0, 0), layer.opaque);
    p.setRenderHint(QPainter::Antialiasing);
    compositeLayer(*static_cast<QImage*>(device), layer.edges, layer.reach, d);
    p.setTransform(design);
    return;
  }
  // Rows of the device a band of the image covers: its own, stretched,
  // and those its tilt adds across the image's width.
  const int width = layer.image.width();
  const int height = layer.image.height();
  const double tilt = std::abs(d.m12()) * width;
  const int band = std::clamp(
      static_cast<int>((kBandRows - tilt) / std::max(std::abs(d.m22()), 1e-6)), 4, height);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The texture wraps around and every image has a transparent margin, so
  // each band samples its neighbours' rows and bands meet without a seam.
  for (int y = 0; y < height; y += band)
    p.fillRect(QRectF(0, y, width, std::min(band, height - y)), layer.texture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(design);
}

void SmartAvatarPainter::paintOutline(QPainter& p, double fade) {
  if (fade >= 1) return;
  const QTransform box = p.transform();
  p.translate(63, 63);
  p.scale(1 - 0.24 * fade, 1 - 0.24 * fade);
  p.translate(-38.28, -40.47);
  p.scale(0.37, 0.37);
  p.fillPath(markOutline(), solid(op(logoBlue_, 1 - fade)));
  p.setTransform(box);
}

void SmartAvatarPainter::paintBody(QPainter& p, double r, double bodyIn) {
  const double morph = intervalOf(r, 0.13, 0.94, easeInOutCubic);
  const double tint = intervalOf(r, 0.22, 0.90, easeInOut);
  const QPainterPath* path = &bodyPath();
  if (morph < 1) {
    if (morph != revealMorph_) traceContour(revealBody_, morph);
    revealMorph_ = morph;
    path = &revealBody_;
  }
  if (tint >= 1) {
    p.fillPath(*path, bodyBrush_);
  } else if (tint <= 0) {
    p.fillPath(*path, solid(logoBlue_));
  } else {
    std::array<QColor, 3> mixed;
    for (size_t i = 0; i < 3; ++i) mixed[i] = SmartPalette::mix(logoBlue_, bodyColors_[i], tint);
    p.fillPath(*path, QBrush(bodyShader(mixed)));
  }
  if (bodyIn > 0) {
    recolour(rimPen_, op(rimColor_, bodyIn));
    p.strokePath(rimPath(), rimPen_);
  }
}

void SmartAvatarPainter::paintFace(QPainter& p, const SmartExpression& e, double lookX,
                                   double blink, double sparkle, double d) {
  const QPointF o(4.8 * lookX + 1.6 * e.thinking, 2.6 * e.gaze.y() - 2.8 * e.thinking);
  const double b = std::max(blink, 0.86 * (1 - d));
  const double n = (1 - e.success) * d * (1 - e.laughing) * (1 - e.error);
  const double h =
      (1 - b * (1 - e.success)) * 12 * (1 - 0.27 * e.success) * (1 - 0.55 * e.laughing) / 2;
  const double w = (7.5 + b * (1 - e.success)) / 2;
  const std::array<QPointF, 2> bases{QPointF(54, 64), QPointF(76, 63)};
  const QTransform face = p.transform();
  for (size_t i = 0; i < bases.size(); ++i) {
    const QPointF eye = bases[i] + o;
    if (n > 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(solid(op(ink_, n)));
      const double radius = std::min({4.0, w, h});
      p.drawRoundedRect(QRectF(eye.x() - w, eye.y() - h, 2 * w, 2 * h), radius, radius);
    }
    if (e.laughing > 0) {
      recolour(laughPen_, op(ink_, e.laughing * d));
      p.translate(eye);
      p.strokePath(laughArcPath(), laughPen_);
      p.setTransform(face);
    }
    if (e.success > 0)
      drawStar(p, eye, op(starEye_, e.success * d), 5.4 + (1.7 + 0.5 * sparkle) * e.success);
    if (e.error > 0) {
      // The painter lets go of the pen before it is recoloured.
      p.setPen(Qt::NoPen);
      recolour(crossPen_, op(ink_, e.error * d));
      p.setPen(crossPen_);
      p.drawLine(eye - QPointF(4.2, 4.2), eye + QPointF(4.2, 4.2));
      p.drawLine(eye - QPointF(4.2, -4.2), eye + QPointF(4.2, -4.2));
    }
  }
  // The mouth is built about its centre, so a glance only moves it.
  const QPointF m = QPointF(67, 78) + 0.35 * o;
  const double open = 0.45 * e.greeting + e.laughing;
  const double plain = 3 * e.smile + 3.5 - 3 * e.thinking + 6 * open;
  const double depth = plain + (-5.8 - plain) * e.error;
  const double u = 2.3 * e.smile + 3.1 - e.thinking + 2 * e.laughing + e.error;
  const double right = -0.4 * (1 - e.error);
  p.translate(m);
  if (open > 0) {
    const std::array<double, 3> key{u, right, open};
    if (key != mouthKey_ || mouth_.isEmpty()) {
      mouth_.clear();
      mouth_.moveTo(-u, 0);
      mouth_.quadTo(0, 2, u, right);
      mouth_.quadTo(0, 4 + 13 * open, -u, 0);
      mouth_.closeSubpath();
      mouthKey_ = key;
    }
    p.fillPath(mouth_, solid(op(ink_, open * d)));
  }
  const std::array<double, 3> lineKey{u, right, depth};
  if (lineKey != mouthLineKey_ || mouthLine_.isEmpty()) {
    mouthLine_.clear();
    mouthLine_.moveTo(-u, 0);
    mouthLine_.quadTo(0, depth, u, right);
    mouthLineKey_ = lineKey;
  }
  recolour(mouthPen_, op(ink_, d));
  p.strokePath(mouthLine_, mouthPen_);
  p.setTransform(face);
}

void SmartAvatarPainter::paintThought(QPainter& p, double a, double c, double bob, bool layered) {
  const QTransform box = p.transform();
  p.translate(93, 20 + 5 * (1 - a) + 1.5 * bob);
  p.scale(0.88 + 0.12 * a, 0.88 + 0.12 * a);
  p.translate(-93, -20);
  p.setPen(Qt::NoPen);
  if (layered && a >= 1) {
    // Settled, the cloud moves by whole design units times the device
    // scale: the nearest eighth of a pixel picks its image.
    const auto eighths = static_cast<int>(std::lround(1.5 * bob * layerScale_ * 8));
    const int phases = static_cast<int>(cloudPhases_.size());
    const int k = ((eighths % phases) + phases) % phases;
    const int rows = (eighths - k) / phases;
    p.setTransform(QTransform::fromTranslate(cloudAt_.x(), cloudAt_.y() + rows) *
                   boxToDevice_.inverted() * box);
    p.drawImage(QPointF(0, 0), cloudPhases_[static_cast<size_t>(k)]);
    p.setTransform(box);
    p.translate(93, 20 + 1.5 * bob);
    p.translate(-93, -20);
  } else {
    p.fillPath(cloudPath(), solid(op(cloudFill_, a)));
    recolour(cloudPen_, op(palette_.accent, 0.82 * a));
    p.strokePath(cloudPath(), cloudPen_);
    p.setBrush(solid(op(palette_.accent, 0.65 * a)));
    for (const auto& [centre, radius] : kBubbles) p.drawEllipse(centre, radius, radius);
  }
  for (int i = 0; i < 3; ++i) {
    const double s = 0.5 + 0.5 * std::sin(7 * c - 1.3 * i);
    const double radius = 1.35 + 0.45 * s;
    p.setBrush(solid(op(palette_.highlight, (0.6 + 0.4 * s) * a)));
    p.drawEllipse(QPointF(84 + 8 * i, 21 - s), radius, radius);
  }
  p.setTransform(box);
}

void SmartAvatarPainter::drawStar(QPainter& p, QPointF centre, const QColor& colour,
                                  double radius) {
  const QTransform box = p.transform();
  p.translate(centre);
  p.scale(radius, radius);
  p.fillPath(starPath(), solid(colour));
  p.setTransform(box);
}

}  // namespace ombrix
