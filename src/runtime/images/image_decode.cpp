/*
 * Works out how many pixels an image is decoded to, and decodes it at that size. The reader's size
 * is turned to the shown orientation, decodedImageSize picks the target from it, and the target
 * must be set on the reader before its single read. The two width functions touch no file: they
 * turn a logical size and a pixel ratio into a decode width.
 */
#include "runtime/images/image_decode.h"

#include <algorithm>
#include <cmath>

#include <QImageReader>
#include <QString>

namespace ombrix {

QSize decodedImageSize(QSize source, QSize requested) {
  if (source.isEmpty()) return source;
  const int w = requested.width() > 0 ? requested.width() : 0;
  const int h = requested.height() > 0 ? requested.height() : 0;
  double scale = 1.0;
  if (w > 0 && h > 0) {
    // The larger ratio makes both sides cover the request: 4000×3000 asked for at 400×400 gives
    // 0.1 and 0.133, so 533×400. The smaller would give 400×300, too low.
    scale = std::max(double(w) / source.width(), double(h) / source.height());
  } else if (w > 0) {
    scale = double(w) / source.width();
  } else if (h > 0) {
    scale = double(h) / source.height();
  }
  if (scale >= 1.0) return source;
  // A very flat image can round to nothing: 1000×1 at width 100 has a height of 0.1, kept at 1.
  return {std::max(1, int(std::lround(source.width() * scale))),
          std::max(1, int(std::lround(source.height() * scale)))};
}

QImage decodeImageFile(const std::filesystem::path& path, QSize requested) {
  QImageReader reader(QString::fromStdString(path.string()));
  reader.setAutoTransform(true);
  QSize source = reader.size();
  // Orientation tags turn the stored size; the request is for the shown one.
  if (source.isValid() &&
      reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
    source.transpose();
  }
  if (source.isValid()) {
    const QSize target = decodedImageSize(source, requested);
    if (target != source) {
      // The reader scales before it applies the orientation, so the target goes back to the stored
      // axes here.
      reader.setScaledSize(reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
                               ? target.transposed()
                               : target);
    }
  }
  QImage image = reader.read();
  if (image.isNull()) throw ImageUndecodable();
  return image;
}

int imageMemCacheWidth(double logicalWidth, double devicePixelRatio, int maxSourceWidth) {
  const double product = std::round(logicalWidth * devicePixelRatio);
  const double limit = std::max(1, maxSourceWidth);
  if (!(product >= 1.0)) return 1;  // also NaN
  // Clamped while still a double, since converting a value beyond the range of int is undefined.
  return int(std::min(product, limit));
}

int imageCoverMemCacheWidth(double devicePixelRatio, double aspectRatio, double height,
                            double width) {
  constexpr double kWidest = 1920;
  const double atHeight = aspectRatio * height;
  const double needed = width > atHeight ? width : atHeight;
  const double pixels = std::round(needed * devicePixelRatio);
  if (!(pixels >= 1.0)) return 1;  // also NaN
  return int(std::min(pixels, kWidest));
}

}  // namespace ombrix
