#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ombrix {

// One text style. QML: `font: Theme.bodyMedium.font`,
// `lineHeight: Theme.bodyMedium.lineHeight` (a multiple of the font size),
// `color: Theme.bodyMedium.color`.
struct TextStyle {
  Q_GADGET
  QML_VALUE_TYPE(ombrixTextStyle)
  Q_PROPERTY(QFont font READ qfont CONSTANT)
  Q_PROPERTY(QColor color READ qcolor CONSTANT)
  Q_PROPERTY(qreal lineHeight MEMBER lineHeight CONSTANT)

 public:
  QString family;
  int pixelSize = 14;
  int weight = 400;           // 100…900
  double letterSpacing = 0;   // logical pixels
  double lineHeight = 1.0;    // multiple of the size
  QColor color;
  bool tabularFigures = false;

  QFont qfont() const;
  QColor qcolor() const { return color; }

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The fifteen styles of the application.
struct TextStyles {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;
};

struct TextTheme {
  // The player's variant uses "BricolageGrotesque" for display styles and
  // "Onest" for the rest; the application uses "PlusJakartaSans" for both.
  static TextStyles build(bool preservePlayback, QColor color, double bodyHeight);
  // A large glyph: weight 600, letter spacing −0.05 × size, line height 1.
  static TextStyle displayGlyph(QColor color, int size);
  // The same style with tabular figures.
  static TextStyle tabular(TextStyle style);
};

}  // namespace ombrix
