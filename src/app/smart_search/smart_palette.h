#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QMetaType>
#include <QObject>

namespace ombrix {

// The colour set of every smart search view (the page, the assistant, the
// backdrop, the entry tile, the composer, the mark), chosen by the theme's
// brightness. Both sets are constants, so a palette changes exactly when
// the brightness does.
struct SmartPalette {
  Q_GADGET
  QML_VALUE_TYPE(smartPalette)
  Q_PROPERTY(QColor background MEMBER background CONSTANT)
  Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
  Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
  Q_PROPERTY(QColor muted MEMBER muted CONSTANT)
  Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
  Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
  Q_PROPERTY(QColor highlight MEMBER highlight CONSTANT)
  Q_PROPERTY(bool dark MEMBER dark CONSTANT)

 public:
  QColor background;  // page colour, base of the backdrop, the submit icon
  QColor surface;     // composer fill, greeting bubble
  QColor foreground;  // titles and body text, the submit button's fill
  QColor muted;       // hint, description, suggestions, notices
  QColor outline;     // neutral edges
  QColor accent;      // glows, the assistant's shadow, thought cloud, focus fill
  QColor highlight;   // TV focus ring, stars, thinking dots
  bool dark = true;

  static const SmartPalette& of(bool dark);
  bool operator==(const SmartPalette& other) const { return dark == other.dark; }

  // `color` at `opacity` (0 … 1) of its own alpha.
  static QColor withOpacity(QColor color, double opacity);
  // `from` mixed `t` of the way toward `to`, alpha included.
  static QColor mix(const QColor& from, const QColor& to, double t);
};

// QML: `SmartPalettes.of(Theme.dark)`.
class SmartPalettes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE static ombrix::SmartPalette of(bool dark) { return SmartPalette::of(dark); }
  // `color` at `opacity` of its alpha.
  Q_INVOKABLE static QColor alpha(const QColor& color, double opacity) {
    return SmartPalette::withOpacity(color, opacity);
  }
};

}  // namespace ombrix
