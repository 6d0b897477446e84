#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

#include "runtime/theme/icon_theme.h"
#include "runtime/theme/item_ancestry.h"

namespace ombrix {

// An SVG icon drawn like a font icon (QML: `OmbrixVectorIcon`): a square of
// `size` (its implicit size), every painted pixel taking `color`
// (transparent ones stay transparent). Size and colour not given come from
// the icon theme around it (`IconTheme`, rule: `iconLook`), which also
// gives the opacity and whether the size follows the text scale; it
// follows every change of that theme. With `outline`, every fill of the
// file is made transparent while it is read, so only its strokes show.
//
// Thread affinity: the UI thread.
class VectorIcon : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(OmbrixVectorIcon)
  // A resource path (":/…" or "qrc:/…") or a file path.
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  // Read: the size and colour it draws with; written: given ones (reset
  // with `undefined`).
  Q_PROPERTY(qreal size READ size WRITE setSize RESET resetSize NOTIFY lookChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY lookChanged)
  Q_PROPERTY(bool outline READ outline WRITE setOutline NOTIFY outlineChanged)

 public:
  explicit VectorIcon(QQuickItem* parent = nullptr);

  QString source() const { return source_; }
  void setSource(const QString& source);
  qreal size() const { return look_.size; }
  void setSize(qreal size);
  void resetSize();
  QColor color() const { return look_.color; }
  void setColor(const QColor& color);
  void resetColor();
  bool outline() const { return outline_; }
  void setOutline(bool outline);

  void paint(QPainter* painter) override;

  // The SVG text with every fill made transparent (the outline's mapper).
  static QByteArray withoutFills(const QByteArray& svg);
  // The picture of `svg` at `size` pixels, tinted with `color`.
  static QImage render(const QByteArray& svg, int size, const QColor& color);

 signals:
  void sourceChanged();
  void lookChanged();
  void outlineChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void reload();
  // Watches the way up for the icon themes and takes the look anew.
  void track();
  void refreshLook();

  QString source_;
  std::optional<qreal> givenSize_;
  std::optional<QColor> givenColor_;
  IconLook look_;
  bool outline_ = false;
  QByteArray svg_;
  AncestorChainWatch chain_;
};

}  // namespace ombrix
