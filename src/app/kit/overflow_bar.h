#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace ombrix {

// The button bar of dialogs: its visible children in a row aligned to the
// end, `spacing` apart, while they fit its width; otherwise stacked in a
// column aligned to the start, `spacing` apart. Its implicit size is that of
// the row (so a parent can offer it the row's width) or, once stacked, of the
// column.
//
// Thread affinity: the UI thread.
class OverflowBar : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(bool stacked READ stacked NOTIFY stackedChanged)

 public:
  explicit OverflowBar(QQuickItem* parent = nullptr);

  qreal spacing() const { return spacing_; }
  void setSpacing(qreal spacing);
  bool stacked() const { return stacked_; }

  // Whether items of these widths fit in a row of `available` width.
  static bool fitsInRow(const std::vector<qreal>& widths, qreal spacing, qreal available);

 signals:
  void spacingChanged();
  void stackedChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void updatePolish() override;

 private:
  std::vector<QQuickItem*> shown() const;

  qreal spacing_ = 8;
  bool stacked_ = false;
};

}  // namespace ombrix
