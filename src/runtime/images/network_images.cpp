/*
 * Gives QML and C++ views their image sources, sending web addresses to the network provider, and
 * passes decode widths through to the image_decode functions.
 */
#include "runtime/images/network_images.h"

#include "runtime/images/image_decode.h"
#include "runtime/images/network_image_provider.h"

namespace ombrix {

QUrl networkImageSourceOf(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return {};
  if (trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
      trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    return networkImageSource(trimmed);
  }
  return QUrl(trimmed);
}

int NetworkImages::decodeWidth(qreal logicalWidth, qreal devicePixelRatio,
                               int maxSourceWidth) const {
  return imageMemCacheWidth(logicalWidth, devicePixelRatio, maxSourceWidth);
}

int NetworkImages::coverDecodeWidth(qreal devicePixelRatio, qreal aspectRatio, qreal height,
                                    qreal width) const {
  return imageCoverMemCacheWidth(devicePixelRatio, aspectRatio, height, width);
}

}  // namespace ombrix
