#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The small rules of the community rating views (stars, summary, numbers),
// for QML and the view models alike.
//
// Thread affinity: the UI thread.
class OmbrixPointStyle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Lucide glyphs of these views that the kit does not name.
  Q_PROPERTY(QString languages READ languages CONSTANT)
  Q_PROPERTY(QString arrowUpDown READ arrowUpDown CONSTANT)
  Q_PROPERTY(QString messageSquare READ messageSquare CONSTANT)
  Q_PROPERTY(QString thumbsUp READ thumbsUp CONSTANT)
  Q_PROPERTY(QString ellipsisVertical READ ellipsisVertical CONSTANT)

 public:
  using QObject::QObject;
  static OmbrixPointStyle* create(QQmlEngine*, QJSEngine*);

  static QString languages() { return glyph(0xE0FE); }
  static QString arrowUpDown() { return glyph(0xE37D); }
  static QString messageSquare() { return glyph(0xE117); }
  static QString thumbsUp() { return glyph(0xE18A); }
  static QString ellipsisVertical() { return glyph(0xE0B7); }

  // The five fills of `value` (OmbrixStarFill: 0 full, 1 half, 2 empty).
  Q_INVOKABLE static QVariantList starFills(double value);
  // Whether star i (1 … 5) of `value` takes the primary colour.
  Q_INVOKABLE static bool starLit(double value, int star) { return value >= star - 0.5; }
  // "3.5 / 5" in the application's decimal format; "No ratings yet" for 0.
  Q_INVOKABLE static QString starsLabel(double value);
  // `value` with exactly one fraction digit, in the application's locale.
  Q_INVOKABLE static QString oneDecimal(double value);
  // The summary stacks its blocks below 280 pixels or above text scale 1.5.
  Q_INVOKABLE static bool summaryStacked(double width, double textScale) {
    return width < 280 || 16 * textScale > 24;
  }
  // "Good · 3/5" for 3; "How would you rate it?" without a value.
  Q_INVOKABLE static QString ratingCaption(int value);
  // The first user-perceived character of a name, upper-cased.
  Q_INVOKABLE static QString initialOf(const QString& name);

 private:
  static QString glyph(char32_t codePoint);
};

}  // namespace ombrix
