#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

namespace ombrix {

// What one programme cell of a guide grid row shows, as the grid model
// places it for the current window.
struct LiveEpgGridCellData {
  // The cell's slot among the row's slots (tapping it opens that one).
  int slot = 0;
  // Source, channel, programme and start: the programme the cell shows.
  QString key;
  double x = 0;
  double width = 0;
  QString title;
  QString timeText;
  bool onAir = false;
  bool selected = false;
  QString artworkUrl;
  bool showTitle = false;
  bool showTime = false;
  int padding = 4;
  QString tooltip;
  QString accessibleLabel;
  bool operator==(const LiveEpgGridCellData&) const = default;
};

// The cells of one row in slot order (the grid model's `cells` role).
using LiveEpgGridCellList = std::vector<LiveEpgGridCellData>;

// One cell item's programme, kept by the row for as long as the row item
// lives and handed from programme to programme. Each group of values has
// its own signal, so panning (places) or the clock (states) updates only
// the bindings that read what moved, and the texts are laid out again only
// when the cell shows another programme.
//
// Thread affinity: the UI thread.
class LiveEpgGridCell : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the guide grid's rows")
  Q_PROPERTY(int slot READ slot NOTIFY slotChanged)
  Q_PROPERTY(bool spare READ spare NOTIFY slotChanged)
  Q_PROPERTY(double x READ x NOTIFY placeChanged)
  Q_PROPERTY(double width READ width NOTIFY placeChanged)
  Q_PROPERTY(bool showTitle READ showTitle NOTIFY placeChanged)
  Q_PROPERTY(bool showTime READ showTime NOTIFY placeChanged)
  Q_PROPERTY(int padding READ padding NOTIFY placeChanged)
  Q_PROPERTY(QString title READ title NOTIFY contentChanged)
  Q_PROPERTY(QString timeText READ timeText NOTIFY contentChanged)
  Q_PROPERTY(QString artworkUrl READ artworkUrl NOTIFY contentChanged)
  Q_PROPERTY(QString tooltip READ tooltip NOTIFY contentChanged)
  Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY contentChanged)
  Q_PROPERTY(bool onAir READ onAir NOTIFY stateChanged)
  Q_PROPERTY(bool selected READ selected NOTIFY stateChanged)

 public:
  explicit LiveEpgGridCell(QObject* parent = nullptr) : QObject(parent) {}

  const LiveEpgGridCellData& data() const { return data_; }
  // Shows `data`; signals only the groups that differ.
  void show(const LiveEpgGridCellData& data);
  // Hidden until a row needs the item again; its texts stay (nothing to lay
  // out while it waits).
  void setSpare();

  int slot() const { return data_.slot; }
  bool spare() const { return spare_; }
  double x() const { return data_.x; }
  double width() const { return data_.width; }
  bool showTitle() const { return data_.showTitle; }
  bool showTime() const { return data_.showTime; }
  int padding() const { return data_.padding; }
  QString title() const { return data_.title; }
  QString timeText() const { return data_.timeText; }
  QString artworkUrl() const { return data_.artworkUrl; }
  QString tooltip() const { return data_.tooltip; }
  QString accessibleLabel() const { return data_.accessibleLabel; }
  bool onAir() const { return data_.onAir; }
  bool selected() const { return data_.selected; }

 signals:
  void slotChanged();
  void placeChanged();
  void contentChanged();
  void stateChanged();

 private:
  LiveEpgGridCellData data_;
  bool spare_ = true;
};

// The programme cells of one guide grid row as a list model of cell objects
// (role "programme"), from the grid model's `cells` role (a
// `LiveEpgGridCellList`). A new list keeps each programme on the cell item
// that already shows it (by key), so panning only moves cells, and gives
// the programmes new to the row to the cell items it no longer needs (a row
// item reused for another channel refills its items in place). Items left
// over stay as spares (hidden) for the next list; the item count only grows.
//
// Thread affinity: the UI thread.
class LiveEpgGridRowCells : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant cells READ cells WRITE setCells NOTIFY cellsChanged)

 public:
  enum Role { CellRole = Qt::UserRole + 1 };

  explicit LiveEpgGridRowCells(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  QVariant cells() const { return cells_; }
  void setCells(const QVariant& cells);
  // The cell items in model order (spares included).
  const std::vector<LiveEpgGridCell*>& items() const { return items_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void cellsChanged();

 private:
  QVariant cells_;
  std::vector<LiveEpgGridCell*> items_;
};

}  // namespace ombrix

Q_DECLARE_METATYPE(ombrix::LiveEpgGridCellList)
