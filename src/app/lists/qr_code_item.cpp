/*
 * Turns a text into a QR matrix when the text changes and paints from the stored matrix, so a
 * repaint encodes nothing.
 */
#include "app/lists/qr_code_item.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace ombrix {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(false); }

void QrCodeItem::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  matrix_ = qrMatrix(text.toStdString());
  emit textChanged();
  update();
}

void QrCodeItem::paint(QPainter* painter) {
  painter->fillRect(QRectF(0, 0, width(), height()), Qt::white);
  if (matrix_.size <= 0) return;
  const qreal side = std::min(width(), height());
  // Whole pixels per module keep the code sharp for cameras and decoders.
  const qreal module = std::max<qreal>(1, std::floor(side / matrix_.size));
  // A 25-module code in a 110 by 110 item gets floor(4.4) = 4 pixels a module: 100 drawn, with a
  // margin of 5. An item smaller than the matrix still gets 1 pixel a module, so the code runs
  // past its edges.
  const qreal drawn = module * matrix_.size;
  const qreal left = std::floor((width() - drawn) / 2);
  const qreal top = std::floor((height() - drawn) / 2);
  for (int row = 0; row < matrix_.size; ++row) {
    for (int column = 0; column < matrix_.size; ++column) {
      if (!matrix_.dark(row, column)) continue;
      painter->fillRect(QRectF(left + column * module, top + row * module, module, module),
                        Qt::black);
    }
  }
}

}  // namespace ombrix
