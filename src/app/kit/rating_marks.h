#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// How an outside rating service is drawn, and the grouping of the ratings
// panel (QML: `RatingMarks`).
//
// Thread affinity: the UI thread.
class RatingMarks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  static RatingMarks* create(QQmlEngine*, QJSEngine*);

  // {"name", "shortText", "background", "foreground", "letterSpacing",
  // "asset" (a resource address, "" without a logo), "iconColor"}; the
  // neutral "Rating provider" mark for a service outside the table.
  Q_INVOKABLE static QVariantMap brand(const QString& provider);
  // The letters' size in a mark of `size`: 0.48 for one or two letters,
  // 0.34 for three, 0.27 for more.
  Q_INVOKABLE static double letterSize(const QString& shortText, double size);
  // The panel's groups: ratings whose "kind" is not "critics", or those
  // that are, each in list order.
  Q_INVOKABLE static QVariantList audience(const QVariantList& ratings);
  Q_INVOKABLE static QVariantList critics(const QVariantList& ratings);
  // The panel's width on a screen: its width minus 32, at most 340.
  Q_INVOKABLE static double panelWidth(double screenWidth);
  // The TV strip's accessible label: "TMDB 7.3/10, Rotten Tomatoes 87%".
  Q_INVOKABLE static QString stripLabel(const QVariantList& ratings);
};

}  // namespace ombrix
