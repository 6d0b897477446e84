#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The sizes the loading skeletons copy from the views they stand for (QML:
// `SkeletonLayout`). A card style is -1 (none), 0 (poster), 1 (wide) or 2
// (large).
class SkeletonLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  static SkeletonLayout* create(QQmlEngine*, QJSEngine*) { return new SkeletonLayout(); }

  // {width, rowHeight, imageHeight} of one home row's cards in a window
  // `width` wide; the continue-watching variant without a style.
  Q_INVOKABLE static QVariantMap homeCard(qreal width, qreal cardScale, int style,
                                          bool continueWatching, bool tv);
  // The page's horizontal inset.
  Q_INVOKABLE static qreal horizontalPadding(qreal width, bool tv);
  // The columns of a content-card grid.
  Q_INVOKABLE static int gridColumns(qreal width, qreal cardScale, bool tv);
  // The image block's height over its width: 1.5 for posters and no style,
  // 9 / 16 for the wide and large styles.
  Q_INVOKABLE static qreal imageRatio(int style) {
    return style == 1 || style == 2 ? 9.0 / 16 : 1.5;
  }
};

}  // namespace ombrix
