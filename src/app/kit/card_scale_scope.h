#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace ombrix {

// Carries the user's card scale down the view tree: the page wrapper places
// one with the profile's setting, and a view may nest one with a scale of
// its own. `CardScaleScope.of(item)` is the nearest enclosing scope's scale,
// 1.0 without one.
//
//   CardScaleScope { cardScale: settings.cardScale; Page { … } }
//   width: Responsive.cardWidth(window.width, CardScaleScope.of(this))
//
// Thread affinity: the UI thread.
class CardScaleScope : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal cardScale READ cardScale WRITE setCardScale NOTIFY cardScaleChanged)

 public:
  explicit CardScaleScope(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  qreal cardScale() const { return cardScale_; }
  void setCardScale(qreal scale);

  Q_INVOKABLE static qreal of(const QQuickItem* item);

 signals:
  void cardScaleChanged();

 private:
  qreal cardScale_ = 1.0;
};

}  // namespace ombrix
