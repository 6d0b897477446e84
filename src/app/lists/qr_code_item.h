#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>
#include <QString>

#include "core/lists/shared_list_link.h"

namespace ombrix {

// A QR code of `text` (error correction M): dark modules on white, scaled to
// the item's smaller side and centred.
//
// Thread affinity: the UI thread (painting on the render thread's copy).
class QrCodeItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(int modules READ modules NOTIFY textChanged)

 public:
  explicit QrCodeItem(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  int modules() const { return matrix_.size; }
  void paint(QPainter* painter) override;

 signals:
  void textChanged();

 private:
  QString text_;
  QrMatrix matrix_;
};

}  // namespace ombrix
