#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>

namespace ombrix {

// The rows of a player picker with the chosen one marked (roles: label,
// value, icon as the number of its Icon, selected). The choice follows `setSelectedValue`; a value
// no row has marks none.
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
  // The kind of symbol in front of a row: none, the version that plays or
  // another one (the quality picker), a countdown, the end of the content or
  // off (the sleep timer).
  enum class Icon { None, Current, Other, Clock, EndOfContent, Off };
  Q_ENUM(Icon)

  // One row: what it shows, the value it stands for and its symbol.
  struct Row {
    QString label;
    QString value;
    Icon icon = Icon::None;
  };

  using QAbstractListModel::QAbstractListModel;

  void setRows(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return rows_; }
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
  std::vector<Row> rows_;
  QString selected_;
  bool hasSelection_ = false;
};

using PlayerChoiceRow = PlayerChoiceRowsModel::Row;

}  // namespace ombrix
