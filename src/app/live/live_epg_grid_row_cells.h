#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>

namespace ombrix {

// The programme cells of one guide grid row as a list model, from the cell
// maps of `LiveEpgGridModel` (its `cells` role). A new list for the same
// channel keeps every cell whose key (source, channel, programme, start) it
// still holds, so panning moves the cells without making them again; a list
// for another channel (a row item reused for another row) refills the cells
// it has in place and makes only the ones it lacks. Cells a row does not
// need stay as spares (their map's "spare" set) for the next row, so rows
// scrolled in before their programmes arrive make no cells twice.
//
// Thread affinity: the UI thread.
class LiveEpgGridRowCells : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList cells READ cells WRITE setCells NOTIFY cellsChanged)

 public:
  enum Role { CellRole = Qt::UserRole + 1 };

  explicit LiveEpgGridRowCells(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  QVariantList cells() const { return cells_; }
  void setCells(const QVariantList& cells);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void cellsChanged();

 private:
  void refill(const QVariantList& cells);
  void follow(const QVariantList& cells);

  // The channel of the cells shown (their "channel").
  QString shownChannel_;
  // The cells shown, then the spares.
  QVariantList cells_;
  int shown_ = 0;
};

}  // namespace ombrix
