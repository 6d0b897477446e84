#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QString>

#include "models/stremio_stream.h"

namespace ombrix {

// What the stream picker shows for a finished load: the entries that can be
// played or need a debrid service, in the loader's order; without any, the
// first unavailable message of all the entries (none: the general message).
struct StremioPickerContent {
  std::vector<StremioStreamEntry> rows;
  std::optional<std::string> message;
};
StremioPickerContent stremioPickerContentOf(const std::vector<StremioStreamEntry>& entries);

// The stream picker: loads the entries once when opened (again only on
// retry), shows a progress indicator, a retry button after a failed load, a
// message when nothing can be offered, or one row per usable stream; a
// playable row hands its entry to the caller. A load overtaken by a retry or
// a new opening is ignored.
//
// Rows (roles): the stream's name, title and description, the add-on's name
// in place of all three when they are empty, and whether it plays.
//
// Thread affinity: the UI thread.
class StremioStreamPickerModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by its caller")
  Q_PROPERTY(View view READ view NOTIFY viewChanged)
  Q_PROPERTY(QString title READ title NOTIFY viewChanged)
  Q_PROPERTY(QString message READ message NOTIFY viewChanged)
  // The row focused when the list shows: the first in TV mode, else none.
  Q_PROPERTY(int initialFocusRow READ initialFocusRow NOTIFY viewChanged)
  Q_PROPERTY(bool tvMode READ tvMode NOTIFY viewChanged)
  Q_PROPERTY(QString retryText READ retryText CONSTANT)

 public:
  enum class View { Loading, Failed, List, Message };
  Q_ENUM(View)
  enum Role {
    NameRole = Qt::UserRole + 1,
    StreamTitleRole,
    DescriptionRole,
    FallbackRole,
    PlayableRole
  };

  using Loader = std::function<QCoro::Task<std::vector<StremioStreamEntry>>()>;
  using Selected = std::function<void(const StremioStreamEntry&)>;

  explicit StremioStreamPickerModel(QObject* parent = nullptr);

  void open(QString title, Loader loader, bool tvMode, Selected onSelected);
  Q_INVOKABLE void retry();
  // Hands a playable row's entry to the caller; other rows do nothing.
  Q_INVOKABLE void choose(int row);

  View view() const { return view_; }
  QString title() const { return title_; }
  QString message() const { return message_; }
  int initialFocusRow() const { return view_ == View::List && tvMode_ ? 0 : -1; }
  bool tvMode() const { return tvMode_; }
  QString retryText() const;
  const std::vector<StremioStreamEntry>& entries() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void viewChanged();

 private:
  QCoro::Task<void> load(uint64_t generation);
  void show(View view, std::vector<StremioStreamEntry> rows, QString message);

  QString title_;
  Loader loader_;
  Selected onSelected_;
  bool tvMode_ = false;
  View view_ = View::Loading;
  QString message_;
  std::vector<StremioStreamEntry> rows_;
  uint64_t generation_ = 0;
};

}  // namespace ombrix
