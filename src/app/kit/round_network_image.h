#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

namespace ombrix {

class ImageDelivery;
class NetworkImageLoader;

// A network picture cropped to fill the item, centred, inside a rounded
// rectangle: a circle when `radius` is half the side (a person's photo).
// Qt Quick has no mask for an Image, so the item paints the decoded picture
// through a rounded clip itself. It loads through the views' image loader
// (disk and memory caches, download slots) at `decodeWidth` pixels wide
// (0: the item's pixel width), and `status` reads as an Image's, so views
// swap their placeholder on it.
//
// A new address drops the picture and loads again; a picture that arrives
// after its address was replaced is dropped. Resizing never downloads again.
//
// `fill` (transparent by default) is painted through the same clip under
// the picture, and alone while there is none: a plain colour, or a
// gradient from the top-left to the bottom-right corner when `fillEnd` is
// set too (a card's colour standing in for its artwork).
//
// Thread affinity: the UI thread.
class RoundNetworkImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
  // The corner radius; negative: a circle (half the shorter side).
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(Status status READ status NOTIFY statusChanged)
  Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)
  Q_PROPERTY(QColor fillEnd READ fillEnd WRITE setFillEnd NOTIFY fillChanged)
  Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)

 public:
  // The values of Image.Status, in its order.
  enum class Status { Null, Ready, Loading, Error };
  Q_ENUM(Status)

  explicit RoundNetworkImage(QQuickItem* parent = nullptr);
  ~RoundNetworkImage() override;

  QString address() const { return address_; }
  void setAddress(const QString& address);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  Status status() const { return status_; }
  QColor fill() const { return fill_; }
  void setFill(const QColor& color);
  QColor fillEnd() const { return fillEnd_; }
  void setFillEnd(const QColor& color);
  int decodeWidth() const { return decodeWidth_; }
  void setDecodeWidth(int width);

  // Tests load through a loader of their own (it must outlive the item).
  void setLoader(NetworkImageLoader* loader) { loader_ = loader; }

  void paint(QPainter* painter) override;

 signals:
  void addressChanged();
  void radiusChanged();
  void statusChanged();
  void fillChanged();
  void decodeWidthChanged();

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void load();
  void setStatus(Status status);

  QString address_;
  qreal radius_ = -1;
  int decodeWidth_ = 0;
  Status status_ = Status::Null;
  QColor fill_ = Qt::transparent;
  QColor fillEnd_;
  QImage picture_;
  NetworkImageLoader* loader_ = nullptr;
  std::shared_ptr<ImageDelivery> pending_;
  bool requested_ = false;  // the current address was asked for
};

}  // namespace ombrix
