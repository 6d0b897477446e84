#pragma once

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>

namespace ombrix {

class CardScaleScope;

// The card scale in effect at an item (`CardScaleScope.cardScale` in QML):
// its nearest enclosing scope's, followed while that scope's scale changes
// and when the item itself is given another parent. A binding that sizes
// cards reads it so the cards follow a scope that changes later.
class CardScaleScopeAttached : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(qreal cardScale READ cardScale NOTIFY cardScaleChanged)

 public:
  explicit CardScaleScopeAttached(QObject* object);

  qreal cardScale() const { return cardScale_; }

 signals:
  void cardScaleChanged();

 private:
  void follow();
  void update();

  QPointer<QQuickItem> item_;
  QPointer<const CardScaleScope> scope_;
  QMetaObject::Connection scopeChanges_;
  qreal cardScale_ = 1.0;
};

// Carries the user's card scale down the view tree: the page wrapper places
// one with the profile's setting, and a view may nest one with a scale of
// its own. `CardScaleScope::of(item)` is the nearest enclosing scope's
// scale, 1.0 without one; QML reads it, and follows it, through the
// attached property.
//
//   CardScaleScope { cardScale: settings.cardScale; Page { … } }
//   width: Responsive.cardWidth(window.width, item.CardScaleScope.cardScale)
//
// Thread affinity: the UI thread.
class CardScaleScope : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  QML_ATTACHED(ombrix::CardScaleScopeAttached)
  Q_PROPERTY(qreal cardScale READ cardScale WRITE setCardScale NOTIFY cardScaleChanged)

 public:
  explicit CardScaleScope(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  qreal cardScale() const { return cardScale_; }
  void setCardScale(qreal scale);

  static qreal of(const QQuickItem* item);
  // The nearest scope enclosing `item` (itself included), if any.
  static const CardScaleScope* enclosing(const QQuickItem* item);

  static CardScaleScopeAttached* qmlAttachedProperties(QObject* object) {
    return new CardScaleScopeAttached(object);
  }

 signals:
  void cardScaleChanged();

 private:
  qreal cardScale_ = 1.0;
};

}  // namespace ombrix
