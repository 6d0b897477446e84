#pragma once

#include <memory>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>

#include "app/kit/snack_bar_host.h"
#include "base/async/clock.h"

namespace ombrix {

class Toaster;

// A shown toast, as its caller keeps it. Dismissing a toast that has gone
// (or whose toaster has gone) does nothing.
struct ToastHandle {
  QPointer<Toaster> toaster;
  int id = 0;

  void dismiss() const;
};

// The toasts on screen, oldest first. Roles: `toastId`, `title`, `icon` (a
// glyph, may be empty) and `actionLabel` (empty without an action).
class ToastListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { ToastIdRole = Qt::UserRole + 1, TitleRole, IconRole, ActionLabelRole };

  struct Entry {
    int id;
    QString title;
    QString icon;
    std::optional<SnackBarAction> action;
    std::unique_ptr<ClockTimer> timer;
  };

  using QAbstractListModel::QAbstractListModel;

  int count() const { return static_cast<int>(entries_.size()); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const Entry* find(int id) const;
  void append(Entry entry);
  // Removes the toast and gives it back; none when it has gone.
  std::optional<Entry> take(int id);

 signals:
  void countChanged();

 private:
  std::vector<Entry> entries_;
};

// The toaster of the application content: it stacks the toasts that overlap
// in time, each for its own duration. The toaster placed last is the mounted
// one (messages go there) until it is destroyed; at most one is mounted.
//
//   Toaster { id: toaster; Repeater { model: toaster.toasts … } }
//
// Thread affinity: the UI thread.
class Toaster : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::ToastListModel* toasts READ toasts CONSTANT)

 public:
  explicit Toaster(QQuickItem* parent = nullptr);
  explicit Toaster(Clock& clock, QQuickItem* parent = nullptr);
  ~Toaster() override;

  // The mounted toaster, or null.
  static Toaster* mounted();

  ToastListModel* toasts() { return &toasts_; }

  // Shows `bar` as a toast for its duration.
  ToastHandle show(const SnackBar& bar, const QString& icon = {});
  Q_INVOKABLE void dismiss(int toastId);
  // The toast's action button: dismisses the toast, then runs the action.
  Q_INVOKABLE void pressAction(int toastId);

 private:
  void retire(std::optional<ToastListModel::Entry> entry);

  Clock& clock_;
  ToastListModel toasts_;
  std::vector<std::unique_ptr<ClockTimer>> retired_;
  int nextId_ = 1;
};

}  // namespace ombrix
