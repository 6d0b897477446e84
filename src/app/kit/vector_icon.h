#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

namespace ombrix {

// An SVG icon drawn like a font icon (QML: `OmbrixVectorIcon`): the picture
// fills the item's square, every painted pixel takes `color` (transparent
// ones stay transparent). With `outline`, every fill of the file is made
// transparent while it is read, so only its strokes show.
//
// Thread affinity: the UI thread.
class VectorIcon : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(OmbrixVectorIcon)
  // A resource path (":/…" or "qrc:/…") or a file path.
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(bool outline READ outline WRITE setOutline NOTIFY outlineChanged)

 public:
  explicit VectorIcon(QQuickItem* parent = nullptr);

  QString source() const { return source_; }
  void setSource(const QString& source);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  bool outline() const { return outline_; }
  void setOutline(bool outline);

  void paint(QPainter* painter) override;

  // The SVG text with every fill made transparent (the outline's mapper).
  static QByteArray withoutFills(const QByteArray& svg);
  // The picture of `svg` at `size` pixels, tinted with `color`.
  static QImage render(const QByteArray& svg, int size, const QColor& color);

 signals:
  void sourceChanged();
  void colorChanged();
  void outlineChanged();

 private:
  void reload();

  QString source_;
  QColor color_ = Qt::black;
  bool outline_ = false;
  QByteArray svg_;
};

}  // namespace ombrix
