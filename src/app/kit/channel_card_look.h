#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace ombrix {

// The fixed colours of the poster card (QML: `ChannelCardLook`), made once
// for every card instead of by each card's own bindings.
//
// Thread affinity: the UI thread.
class ChannelCardLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor shadow READ shadow CONSTANT FINAL)
  Q_PROPERTY(QColor placeholder READ placeholder CONSTANT FINAL)
  Q_PROPERTY(QColor scrim READ scrim CONSTANT FINAL)
  Q_PROPERTY(QColor ratingBackground READ ratingBackground CONSTANT FINAL)
  Q_PROPERTY(QColor ratingBorder READ ratingBorder CONSTANT FINAL)

 public:
  explicit ChannelCardLook(QObject* parent = nullptr) : QObject(parent) {}

  // Under the artwork outside TV mode.
  static QColor shadow() { return QColor::fromRgbF(0, 0, 0, 0.3f); }
  // The glyph shown while there is no picture.
  static QColor placeholder() { return QColor::fromRgbF(1, 1, 1, 0.12f); }
  // The foot of the gradient along the artwork's lower edge.
  static QColor scrim() { return QColor::fromRgbF(0, 0, 0, 0.6f); }
  static QColor ratingBackground() { return QColor::fromRgbF(0, 0, 0, 0.75f); }
  static QColor ratingBorder() { return QColor::fromRgbF(1, 1, 1, 0.16f); }
};

}  // namespace ombrix
