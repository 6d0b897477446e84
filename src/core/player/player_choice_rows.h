#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>

namespace ombrix {

// One row of a player picker: what it shows, the value it stands for and
// the kind of symbol in front of it.
struct PlayerChoiceRow {
  QString label;
  QString value;
  QString icon;
};

// The rows of a player picker with the chosen one marked (roles: label,
// value, icon, selected). The choice follows `setSelectedValue`; a value no
// row has marks none.
//
// Thread affinity: the UI thread.
class PlayerChoiceRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player picker")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)

 public:
  enum Role { LabelRole = Qt::UserRole + 1, ValueRole, IconRole, SelectedRole };
  using QAbstractListModel::QAbstractListModel;

  void setRows(std::vector<PlayerChoiceRow> rows);
  const std::vector<PlayerChoiceRow>& rows() const { return rows_; }
  void setSelectedValue(const QString& value);
  const QString& selectedValue() const { return selected_; }
  bool hasSelection() const { return hasSelection_; }
  void clearSelection();
  int count() const { return static_cast<int>(rows_.size()); }
  // -1 when no row is chosen.
  int selectedRow() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void selectionChanged();

 private:
  std::vector<PlayerChoiceRow> rows_;
  QString selected_;
  bool hasSelection_ = false;
};

}  // namespace ombrix
