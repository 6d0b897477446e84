#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include "core/player/subtitle_style.h"

namespace ombrix {

// How the video view's subtitle layer draws a line in a subtitle style.
struct SubtitleViewConfiguration {
  Q_GADGET
  QML_VALUE_TYPE(subtitleViewConfiguration)
  Q_PROPERTY(QColor textColor MEMBER textColor)
  Q_PROPERTY(bool hasBackground MEMBER hasBackground)
  Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor)
  Q_PROPERTY(QColor edgeColor MEMBER edgeColor)
  Q_PROPERTY(QList<QPointF> shadowOffsets MEMBER shadowOffsets)
  Q_PROPERTY(QColor shadowColor MEMBER shadowColor)
  Q_PROPERTY(QString fontFamily MEMBER fontFamily)
  Q_PROPERTY(double fontSize MEMBER fontSize)
  Q_PROPERTY(int fontWeight MEMBER fontWeight)
  Q_PROPERTY(double lineHeight MEMBER lineHeight)
  Q_PROPERTY(double paddingSide MEMBER paddingSide)
  Q_PROPERTY(double paddingBottom MEMBER paddingBottom)

 public:
  static constexpr double kBaseFontSize = 32;
  static constexpr double kMinFontSize = 8;
  static constexpr double kMaxFontSize = 96;

  QColor textColor{0xFF, 0xFF, 0xFF};
  bool hasBackground = false;
  QColor backgroundColor{Qt::transparent};
  QColor edgeColor{Qt::black};
  // Copies of the line drawn behind it (outline or drop shadow), no blur.
  QList<QPointF> shadowOffsets;
  QColor shadowColor{Qt::black};
  QString fontFamily;  // empty: the default font
  double fontSize = kBaseFontSize;
  int fontWeight = 400;
  double lineHeight = 1.4;
  double paddingSide = 16;
  double paddingBottom = 24;

  static SubtitleViewConfiguration fromStyle(const SubtitleStyle& style);
  // "#AARRGGBB" to a colour.
  static QColor hexToColor(const std::string& text);

  friend bool operator==(const SubtitleViewConfiguration&,
                         const SubtitleViewConfiguration&) = default;
};

}  // namespace ombrix
