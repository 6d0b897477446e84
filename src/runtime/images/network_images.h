#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

namespace ombrix {

// The image source of an address: an http(s) address through the image
// cache; another address (a resource, a local file) as it is; none for an
// empty one. What `NetworkImages.source` gives, for C++ that hands views a
// ready source.
QUrl networkImageSourceOf(const QString& address);

// Network images for QML: `source: NetworkImages.source(model.posterUrl)`
// loads an http(s) address through the image cache (the disk cache, its size
// limit and the shared memory cache) instead of Qt's own network loader;
// `sourceSize.width: NetworkImages.decodeWidth(width, Screen.devicePixelRatio)`
// decodes it at its display size. Views set `cache: false`: the memory cache
// is the image cache's.
class NetworkImages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit NetworkImages(QObject* parent = nullptr) : QObject(parent) {}

  // networkImageSourceOf.
  Q_INVOKABLE QUrl source(const QString& address) const { return networkImageSourceOf(address); }
  // imageMemCacheWidth (image_decode.h).
  Q_INVOKABLE int decodeWidth(qreal logicalWidth, qreal devicePixelRatio,
                              int maxSourceWidth = 500) const;
  // imageCoverMemCacheWidth (image_decode.h).
  Q_INVOKABLE int coverDecodeWidth(qreal devicePixelRatio, qreal aspectRatio, qreal height,
                                   qreal width) const;
};

}  // namespace ombrix
