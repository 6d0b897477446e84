// The assistant's motion on a fake clock and the painted pieces rendered
// into images: the reveal out of the application's mark, the backdrop, the
// entry surface with its sweeps, the sparkle mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <QImage>
#include <QPainter>

#include "app/kit/app_mark.h"
#include "app/smart_search/smart_avatar.h"
#include "app/smart_search/smart_items.h"
#include "app/smart_search/smart_visuals.h"

namespace ombrix {
namespace {

QImage blank(int w = 144, int h = 144) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage avatarAt(double reveal, SmartAvatarPose pose = SmartAvatarPose::idle,
                QSize size = {144, 144}) {
  QImage image = blank(size.width(), size.height());
  QPainter p(&image);
  SmartAvatarPainter painter(SmartPalette::of(true));
  SmartAvatarFrame frame;
  frame.expression = SmartExpression::forPose(pose, {0, 0.55});
  frame.reveal = reveal;
  painter.paint(p, size, frame);
  return image;
}

// The box's design point (x, y) in a 144 image (scale 1.2).
QColor at(const QImage& image, double x, double y) {
  return image.pixelColor(static_cast<int>(x * 1.2), static_cast<int>(y * 1.2));
}

bool anyPixel(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

int darkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > 200 && c.lightness() < 40) ++n;
    }
  return n;
}

TEST(SmartAvatarPainting, TheRevealStartsFromTheMarkAloneAndEndsWithoutIt) {
  const QImage mark = avatarAt(0);
  // The play shape in the mark's blue, the frame round it, no face, no
  // shadow under it.
  const QPointF inner = SmartAvatarPainter::markInnerPoints()[0] + QPointF(8, 0);
  EXPECT_GT(at(mark, inner.x(), inner.y()).alpha(), 200);
  EXPECT_LT(at(mark, inner.x(), inner.y()).red(), at(mark, inner.x(), inner.y()).blue());
  EXPECT_GT(at(mark, 28, 60).alpha(), 200);  // the frame's left band
  EXPECT_EQ(darkPixels(mark), 0);
  EXPECT_EQ(at(mark, 63, 114).alpha(), 0);

  const QImage avatar = avatarAt(1);
  EXPECT_EQ(at(avatar, 28, 27).alpha(), 0);   // no frame corner left
  EXPECT_GT(darkPixels(avatar), 20);          // eyes and mouth
  EXPECT_GT(at(avatar, 63, 114).alpha(), 0);  // the ground shadow
  EXPECT_FALSE(anyPixel(avatarAt(1, SmartAvatarPose::idle, {0, 144})));
}

// How far two frames of the same size differ: the largest channel
// difference and the share of the drawn pixels off by more than 32.
struct FrameDifference {
  int most = 0;
  double farShare = 0;
};

FrameDifference differenceOf(const QImage& a, const QImage& b) {
  FrameDifference d;
  int drawn = 0;
  int far = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int m = std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                              std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      d.most = std::max(d.most, m);
      if (qAlpha(p) != 0 || qAlpha(q) != 0) ++drawn;
      if (m > 32) ++far;
    }
  d.farShare = drawn ? static_cast<double>(far) / drawn : 0;
  return d;
}

QImage frameWith(SmartAvatarPainter& painter, const SmartAvatarFrame& frame, QSize size,
                 double ratio, const QRect& clip = {}) {
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  if (!clip.isNull()) p.setClipRect(clip);
  painter.paint(p, size, frame);
  return image;
}

// The revealed assistant comes from layers rendered once per scale and
// resampled; drawn shape by shape it must look the same: every pose through
// the idle loop, both palettes, three sizes and ratios, into a plain image
// and (through the engine's own resampling) behind a clip. Only edge pixels
// may differ, by what resampling an antialiased edge moves; the reveal is
// drawn shape by shape either way.
TEST(SmartAvatarPainting, CachedLayersLookLikeTheShapesTheyReplace) {
  struct Canvas {
    QSize size;
    double ratio;
  };
  const std::array<Canvas, 3> canvases{{{{144, 144}, 2}, {{108, 108}, 1}, {{150, 120}, 1.5}}};
  for (bool dark : {true, false}) {
    for (const Canvas& canvas : canvases) {
      SmartAvatarPainter cached(SmartPalette::of(dark));
      SmartAvatarPainter shapes(SmartPalette::of(dark), SmartAvatarPainter::Layers::none);
      FrameDifference worst;
      for (int pose = 0; pose <= static_cast<int>(SmartAvatarPose::error); ++pose) {
        for (double life = 0; life < 1; life += 0.09) {
          SmartAvatarFrame frame;
          frame.expression = SmartExpression::forPose(static_cast<SmartAvatarPose>(pose),
                                                      {std::sin(7 * life), 0.5});
          frame.life = life;
          frame.lifeRunning = true;
          const QImage reference = frameWith(shapes, frame, canvas.size, canvas.ratio);
          for (const QRect& clip : {QRect(), QRect(QPoint(0, 0), canvas.size)}) {
            const FrameDifference d =
                differenceOf(reference, frameWith(cached, frame, canvas.size, canvas.ratio, clip));
            worst.most = std::max(worst.most, d.most);
            worst.farShare = std::max(worst.farShare, d.farShare);
          }
          frame.reveal = 0.7;
          EXPECT_EQ(frameWith(cached, frame, canvas.size, canvas.ratio),
                    frameWith(shapes, frame, canvas.size, canvas.ratio));
        }
      }
      SCOPED_TRACE(testing::Message() << "dark " << dark << ", " << canvas.size.width() << "x"
                                      << canvas.size.height() << " at " << canvas.ratio);
      EXPECT_LE(worst.most, 96);
      EXPECT_LT(worst.farShare, 0.04);
    }
  }
}

TEST(SmartAvatarPainting, PosesChangeTheFace) {
  EXPECT_NE(avatarAt(1, SmartAvatarPose::thinking), avatarAt(1, SmartAvatarPose::idle));
  EXPECT_NE(avatarAt(1, SmartAvatarPose::success), avatarAt(1, SmartAvatarPose::error));
  EXPECT_EQ(SmartExpression::forPose(SmartAvatarPose::idle, {3, -4}).gaze, QPointF(1, -1));
  const SmartExpression relaxed =
      SmartExpression::afterReaction(SmartExpression::forPose(SmartAvatarPose::success, {}));
  EXPECT_EQ(relaxed.smile, 0.25);
  EXPECT_EQ(relaxed.success, 0);
  EXPECT_EQ(SmartAvatarPainter::blinkAmount(0.0), 0);
  EXPECT_NEAR(SmartAvatarPainter::blinkAmount(0.105 + 0.36 * 0.015), 0.96, 1e-9);
}

TEST(SmartAvatarMotionTest, TransitionsTakeThePosesDurationsAndReactionsRelax) {
  FakeClock clock;
  SmartAvatarMotion motion(clock, SmartAvatarPose::idle, {0, 0.55});
  motion.setEnvironment(true, false);
  EXPECT_TRUE(motion.lifeRunning());
  EXPECT_EQ(SmartAvatarMotion::poseTransition(SmartAvatarPose::laughing, SmartAvatarPose::idle),
            Millis(320));
  EXPECT_EQ(SmartAvatarMotion::poseTransition(SmartAvatarPose::idle, SmartAvatarPose::greeting),
            Millis(240));
  motion.configure(SmartAvatarPose::error, {0, 0.55}, true, nullptr);
  clock.advance(Millis(130));
  EXPECT_GT(motion.current().error, 0.2);
  EXPECT_LT(motion.current().error, 0.8);
  clock.advance(Millis(2170));  // 2.3 s: the error face relaxes in 340 ms
  clock.advance(Millis(400));
  EXPECT_EQ(motion.current().error, 0);

  // Under reduced motion the face changes at once, the loop stays at its
  // start, a success keeps its stars and an error still relaxes.
  motion.setEnvironment(true, true);
  EXPECT_FALSE(motion.lifeRunning());
  motion.configure(SmartAvatarPose::success, {0, 0.55}, true, nullptr);
  EXPECT_EQ(motion.current().success, 1);
  EXPECT_FALSE(motion.relaxPending());
  motion.configure(SmartAvatarPose::error, {0, 0.55}, true, nullptr);
  EXPECT_TRUE(motion.relaxPending());
  clock.advance(Millis(2300));
  EXPECT_EQ(motion.current().error, 0);

  // Scrolled away (not active): no loop, no relax timer.
  motion.setEnvironment(true, false);
  motion.configure(SmartAvatarPose::success, {0, 0.55}, false, nullptr);
  EXPECT_FALSE(motion.lifeRunning());
  EXPECT_FALSE(motion.relaxPending());
}

TEST(SmartSearchVisuals, BackdropEntrySurfaceAndMarkPaintInBothPalettes) {
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark);
    const SmartPalette& palette = SmartPalette::of(dark);
    QImage backdrop = blank(320, 200);
    {
      QPainter p(&backdrop);
      paintSmartSearchBackdrop(p, backdrop.size(), palette);
    }
    EXPECT_NE(backdrop.pixelColor(0, 199), backdrop.pixelColor(170, 48));  // a glow
    EXPECT_EQ(backdrop.pixelColor(0, 0).alpha(), 255);

    QImage mark = blank(28, 28);
    {
      QPainter p(&mark);
      paintSmartMark(p, mark.size(), palette);
    }
    EXPECT_GT(mark.pixelColor(11, 16).alpha(), 200);
    EXPECT_EQ(mark.pixelColor(2, 2).alpha(), 0);

    EntrySurfacePainter surface(palette, true, false);
    QImage still = blank(200, 56), swept = blank(200, 56);
    {
      QPainter p(&still);
      surface.paint(p, still.size(), 0);
    }
    {
      QPainter p(&swept);
      surface.paint(p, swept.size(), 0.5);
    }
    EXPECT_NE(still, swept);
    EXPECT_EQ(surface.layouts(), 1);  // the shape is made once per size
    QImage ended = blank(200, 56);
    {
      QPainter p(&ended);
      surface.paint(p, ended.size(), 1);
    }
    EXPECT_EQ(still, ended);
  }
  for (auto paint :
       {+[](QPainter&p, QSizeF s) { paintSmartSearchBackdrop(p, s, SmartPalette::of(true)); },
        +[](QPainter&p, QSizeF s) { paintSmartMark(p, s, SmartPalette::of(true)); }}) {
    QImage image = blank(10, 10);
    QPainter p(&image);
    paint(p, QSizeF(0, 10));
    p.end();
    EXPECT_FALSE(anyPixel(image));
  }
}

TEST(SmartSearchVisuals, EntrySweepsStartLateThenEverySevenSeconds) {
  FakeClock clock;
  SmartEntrySurface surface;
  surface.setClock(clock);
  surface.setMotionAllowed(true);
  clock.advance(Millis(849));
  EXPECT_EQ(surface.sweep(), 0);
  clock.advance(Millis(1 + 525));
  EXPECT_NEAR(surface.sweep(), 0.5, 0.02);
  clock.advance(Millis(540));
  EXPECT_EQ(surface.sweep(), 0);
  clock.advance(Millis(7850 - 1915 - 1));
  EXPECT_EQ(surface.sweep(), 0);
  clock.advance(Millis(100));
  EXPECT_GT(surface.sweep(), 0);
  // Reduced motion or a covered route: no timer, no band.
  surface.setMotionAllowed(false);
  EXPECT_EQ(surface.sweep(), 0);
  EXPECT_FALSE(surface.sweepScheduled());
  surface.setMotionAllowed(true);
  clock.advance(Millis(849));
  EXPECT_EQ(surface.sweep(), 0);
  clock.advance(Millis(20));
  EXPECT_GT(surface.sweep(), 0);
}

TEST(SmartSearchVisuals, TwoQuickActivationsOpenOnePage) {
  SmartSearchEntryGuard guard;
  EXPECT_TRUE(guard.begin());
  EXPECT_FALSE(guard.begin());
  guard.end();
  EXPECT_TRUE(guard.begin());
}

TEST(SmartSearchVisuals, TheFlightBowsAtMostTwentyEightPixels) {
  const QRectF from(0, 0, 100, 100), to(600, 400, 100, 100);
  const QRectF mid = smartAvatarFlightRect(from, to, 0.5);
  EXPECT_NEAR(mid.x(), 300 - 28, 1e-9);
  EXPECT_EQ(smartAvatarFlightRect(from, to, 1), to);
  EXPECT_EQ(smartAvatarFlightRect(std::nullopt, to, 0.3), to);
}

}  // namespace
}  // namespace ombrix
