/*
 * Hands QML a fixed set of colours through one singleton. The properties are CONSTANT and have no
 * change signal, so bindings read them without watching for updates, and a getter has to return
 * the same colour on each call. Most of the getters are white at some opacity, made by white();
 * the others spell out their channels.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace ombrix {

// The fixed look of the panels drawn over the video (subtitle editor, track
// pickers): they sit on the picture, so they keep one dark look whatever the
// visual theme.
class PlayerPanelPalette : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor accentBlue READ accentBlue CONSTANT)
  Q_PROPERTY(QColor panelBackground READ panelBackground CONSTANT)
  Q_PROPERTY(QColor previewBackground READ previewBackground CONSTANT)
  Q_PROPERTY(QColor caption READ caption CONSTANT)
  Q_PROPERTY(QColor text READ text CONSTANT)
  Q_PROPERTY(QColor chipFill READ chipFill CONSTANT)
  Q_PROPERTY(QColor chipBorder READ chipBorder CONSTANT)
  Q_PROPERTY(QColor chipText READ chipText CONSTANT)
  Q_PROPERTY(QColor focusHighlight READ focusHighlight CONSTANT)
  Q_PROPERTY(QColor unselectedMark READ unselectedMark CONSTANT)
  Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)

 public:
  using QObject::QObject;

  // Takes an opacity from 0 to 1 and rounds it to an 8-bit alpha: 0.54 * 255 = 137.7 gives 138.
  // Outside that range the QColor is invalid.
  static QColor white(double opacity) { return QColor(255, 255, 255, qRound(opacity * 255)); }
  QColor accentBlue() const { return QColor(0x21, 0x96, 0xF3); }
  // Alpha comes last here: 0xF2 is 242 of 255, about 95% opaque.
  QColor panelBackground() const { return QColor(0x12, 0x12, 0x18, 0xF2); }
  QColor previewBackground() const { return QColor(0x1A, 0x1A, 0x2E); }
  QColor caption() const { return white(0.54); }
  QColor text() const { return white(1.0); }
  QColor chipFill() const { return white(0.10); }
  QColor chipBorder() const { return white(0.20); }
  QColor chipText() const { return white(0.80); }
  QColor focusHighlight() const { return white(0.24); }
  QColor unselectedMark() const { return white(0.30); }
  QColor secondaryText() const { return white(0.60); }
};

}  // namespace ombrix
