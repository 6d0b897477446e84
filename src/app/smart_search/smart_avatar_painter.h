#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QBrush>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include "app/smart_search/smart_palette.h"

class QPainter;

namespace ombrix {

// QML: `SmartAvatarPose.thinking` ….
namespace smart_avatar_pose {
Q_NAMESPACE
QML_NAMED_ELEMENT(SmartAvatarPose)
enum class SmartAvatarPose { idle, greeting, laughing, thinking, success, error };
Q_ENUM_NS(SmartAvatarPose)
}  // namespace smart_avatar_pose
using SmartAvatarPose = smart_avatar_pose::SmartAvatarPose;

// One face of the assistant: where it looks (each axis in −1 … 1) and six
// weights in 0 … 1.
struct SmartExpression {
  QPointF gaze;
  double thinking = 0;
  double smile = 0;
  double success = 0;
  double error = 0;
  double greeting = 0;
  double laughing = 0;

  // The target face of a pose, the gaze clamped to −1 … 1.
  static SmartExpression forPose(SmartAvatarPose pose, QPointF gaze);
  static SmartExpression lerp(const SmartExpression& a, const SmartExpression& b, double t);
  // The face a success or an error settles into: the gaze and `thinking`
  // kept, a faint smile after a success, every other weight 0.
  static SmartExpression afterReaction(const SmartExpression& e);
  SmartExpression withGaze(QPointF gaze) const;
  bool operator==(const SmartExpression&) const = default;
};

// What one frame of the assistant shows.
struct SmartAvatarFrame {
  SmartExpression expression;
  double life = 0;        // the 12 s idle loop, 0 … 1
  double laughPhase = 0;  // `life` when the last laugh began
  bool lifeRunning = false;
  double reveal = 1;  // 0: the application's mark alone; 1: the assistant
};

// Paints the assistant in a 120 × 120 design box scaled uniformly to the
// shortest side and centred. Paints and paths are made once (or on first
// use) and reused: the mouth and, while revealing, the body contour are
// rebuilt in place only when their shape changes; solid colours
// come from a pool of brushes recoloured in place; the painter's state is
// put back by hand rather than through save and restore, which allocate.
//
// Once revealed, the parts that only move as a whole (the ground shadow,
// the body with its rim, the settled thought cloud) are rendered once per
// device scale into images and each frame places them: the shadow and the
// cloud (which only rises and falls, drawn at the nearest eighth of a
// pixel) copied pixel for pixel, the body resampled under its frame's
// transform. The face, the thinking dots and the stars are drawn shape by
// shape every frame, as is every frame of the reveal.
//
// Thread affinity: the thread that paints.
class SmartAvatarPainter {
 public:
  // How a revealed frame is drawn: from the cached layers, or shape by
  // shape as the reveal is (the reference the layers are compared with).
  enum class Layers { cached, none };

  explicit SmartAvatarPainter(const SmartPalette& palette, Layers layers = Layers::cached);

  const SmartPalette& palette() const { return palette_; }
  void paint(QPainter& painter, QSizeF size, const SmartAvatarFrame& frame);

  // The blink of the idle loop at `loop` (0 … 0.96).
  static double blinkAmount(double loop);
  // A glance of the idle loop that begins at `start`.
  static double glance(double loop, double start);
  // The body's contour at `t`: the mark's play shape at 0, the body at 1.
  static void traceContour(QPainterPath& path, double t);
  // The mark's play shape in the assistant's box.
  static const std::array<QPointF, 16>& markInnerPoints();

 private:
  // One part rendered once at a device scale: its image, that image as a
  // texture and the design point of its top left corner (the shadow's: the
  // device pixel it is copied to).
  struct Layer {
    QImage image;
    QBrush texture;
    QPointF origin;
    // The image split for a plain image device: its smooth opaque inside,
    // taken nearest, and the band round its edges and sharp changes,
    // resampled over it.
    QImage opaque;
    QImage edges;
    // From each sample of `edges`, how far the nearest that reads a pixel.
    std::vector<uint8_t> reach;
  };

  // Whether this frame can use the layers: revealed, and drawn to the
  // device without rotation or shear. Renders them when the device scale
  // or the box's sub-pixel position has changed.
  bool prepareLayers(const QPainter& p, double reveal);
  void renderLayers(const QTransform& boxToDevice);
  // `layer` through the painter's transform, bilinear: into a plain image
  // its nearest and resampled parts, elsewhere as a texture filled in
  // bands of under 96 device rows.
  void placeLayer(QPainter& p, const Layer& layer) const;
  void paintOutline(QPainter& p, double fade);
  void paintBody(QPainter& p, double r, double bodyIn);
  void paintFace(QPainter& p, const SmartExpression& e, double lookX, double blink, double sparkle,
                 double d);
  void paintThought(QPainter& p, double a, double c, double bob, bool layered);
  void drawStar(QPainter& p, QPointF centre, const QColor& colour, double radius);
  QLinearGradient bodyShader(const std::array<QColor, 3>& colours) const;
  // A solid brush of `colour`: a pooled one of that colour, else a pooled
  // one nothing else holds, recoloured; the spare (made anew) when every
  // pooled brush is held.
  const QBrush& solid(const QColor& colour);
  // `pen` drawing in `colour`, recoloured without a new brush.
  void recolour(QPen& pen, const QColor& colour);

  SmartPalette palette_;
  Layers layers_;
  // The layers and what they were rendered for: the box's device scale,
  // its top left corner's device position.
  Layer shadowLayer_;
  Layer bodyLayer_;
  // The settled cloud at each eighth of a device pixel down, and the
  // device pixel the first is copied to when the cloud is at rest.
  std::array<QImage, 8> cloudPhases_;
  QPoint cloudAt_;
  double layerScale_ = 0;
  QPointF layerCorner_;
  QTransform boxToDevice_;
  QColor ink_;
  QColor logoBlue_;
  std::array<QColor, 3> bodyColors_;
  QColor rimColor_;
  QColor cloudFill_;
  QColor starEye_;
  QBrush shadowBrush_;
  QBrush bodyBrush_;
  QPen rimPen_;
  QPen crossPen_;
  QPen laughPen_;
  QPen mouthPen_;
  QPen cloudPen_;
  std::array<QBrush, 12> solids_;
  QBrush spare_;
  QPainterPath revealBody_;
  double revealMorph_ = -1;
  // The open mouth and the mouth's line about the mouth's centre, with
  // what they were built for (compared exactly: QPointF's own comparison
  // is fuzzy).
  QPainterPath mouth_;
  std::array<double, 3> mouthKey_{};
  QPainterPath mouthLine_;
  std::array<double, 3> mouthLineKey_{};
};

}  // namespace ombrix
