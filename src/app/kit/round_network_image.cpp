/*
 * Loads a picture by address and paints it, cropped and clipped, over an optional fill. The
 * address setter, component completion and geometry changes all call load(), which sends one
 * request per address once its conditions are met. The reply comes back through an ImageDelivery
 * callback that stores the picture, moves the status on and asks for a repaint.
 */
#include "app/kit/round_network_image.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>

#include "runtime/images/network_image_provider.h"

namespace ombrix {

RoundNetworkImage::RoundNetworkImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

RoundNetworkImage::~RoundNetworkImage() {
  // Withdraws a request still under way when the item goes.
  if (pending_) pending_->cancel();
}

void RoundNetworkImage::setAddress(const QString& address) {
  if (address == address_) return;
  address_ = address;
  if (pending_) pending_->cancel();
  pending_.reset();
  picture_ = {};
  // Must be cleared before load() below, which otherwise returns at once. The signal also comes
  // first, so a handler that sets the decode width still affects this request.
  requested_ = false;
  setStatus(Status::Null);
  emit addressChanged();
  update();
  load();
}

void RoundNetworkImage::setRadius(qreal radius) {
  if (qFuzzyCompare(radius, radius_)) return;
  radius_ = radius;
  emit radiusChanged();
  update();
}

void RoundNetworkImage::setFill(const QColor& color) {
  if (color == fill_) return;
  fill_ = color;
  emit fillChanged();
  update();
}

void RoundNetworkImage::setFillEnd(const QColor& color) {
  if (color == fillEnd_) return;
  fillEnd_ = color;
  emit fillChanged();
  update();
}

void RoundNetworkImage::componentComplete() {
  QQuickPaintedItem::componentComplete();
  load();
}

void RoundNetworkImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  load();
}

void RoundNetworkImage::setStatus(Status status) {
  if (status == status_) return;
  status_ = status;
  emit statusChanged();
}

// Takes effect with the next request; a picture already asked for is not loaded again.
void RoundNetworkImage::setDecodeWidth(int width) {
  if (width == decodeWidth_) return;
  decodeWidth_ = width;
  emit decodeWidthChanged();
}

void RoundNetworkImage::load() {
  // Whichever of address, completion and width arrives last starts the request. The flag stays set
  // after an error too, so the same address is not retried.
  if (requested_ || address_.isEmpty() || !isComponentComplete() || width() <= 0) return;
  requested_ = true;
  setStatus(Status::Loading);
  const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // Without a decode width the longer side counts: a 100 by 150 item at pixel ratio 2 asks for
  // 300.
  const QSize requested(decodeWidth_ > 0
                            ? decodeWidth_
                            : static_cast<int>(std::ceil(std::max(width(), height()) * ratio)),
                        0);
  // The callback may outlive the item or its address, so it holds a weak pointer and its own copy
  // of the address to compare.
  QPointer<RoundNetworkImage> self(this);
  const QString forAddress = address_;
  auto delivery = std::make_shared<ImageDelivery>(
      [self, forAddress](const QImage& image, const QString& error) {
        // Delivered on the UI thread.
        if (!self || self->address_ != forAddress) return;
        self->pending_.reset();
        if (!error.isEmpty() || image.isNull()) {
          self->setStatus(Status::Error);
          return;
        }
        self->picture_ = image;
        self->setStatus(Status::Ready);
        self->update();
      });
  // Stored before the request, so that a delivery made during request() would still find it and
  // clear it.
  pending_ = delivery;
  NetworkImageLoader& loader = loader_ ? *loader_ : NetworkImageLoader::shared();
  loader.request(address_.toStdString(), requested, std::move(delivery));
}

void RoundNetworkImage::paint(QPainter* painter) {
  // A default QColor is invalid yet reports full alpha, so without the isValid test an unset end
  // colour would count as a fill.
  const bool filled = fill_.alpha() > 0 || (fillEnd_.isValid() && fillEnd_.alpha() > 0);
  if ((picture_.isNull() && !filled) || width() <= 0 || height() <= 0) return;
  const QRectF bounds(0, 0, width(), height());
  const qreal side = std::min(width(), height());
  // Capped at half the shorter side: a 100 by 60 item with radius 50 gets 30.
  const qreal r = radius_ < 0 ? side / 2 : std::min(radius_, side / 2);
  QPainterPath clip;
  clip.addRoundedRect(bounds, r, r);
  painter->setRenderHint(QPainter::Antialiasing);
  if (filled) {
    if (fillEnd_.isValid()) {
      QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
      gradient.setColorAt(0, fill_);
      gradient.setColorAt(1, fillEnd_);
      painter->fillPath(clip, gradient);
    } else {
      painter->fillPath(clip, fill_);
    }
  }
  if (picture_.isNull()) return;
  // The largest part of the picture with the item's proportions, centred.
  const qreal scale = std::max(width() / picture_.width(), height() / picture_.height());
  // The larger scale makes the picture cover the item. For a 100 by 100 item and a 200 by 300
  // picture the scale is 0.5, so a 200 by 200 part starting at (0, 50) is drawn.
  const QSizeF shown(width() / scale, height() / scale);
  const QRectF source((picture_.width() - shown.width()) / 2,
                      (picture_.height() - shown.height()) / 2, shown.width(), shown.height());
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setClipPath(clip);
  painter->drawImage(bounds, picture_, source);
}

}  // namespace ombrix
