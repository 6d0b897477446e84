#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "core/downloads/download_item.h"
#include "core/player/playback_request.h"
#include "runtime/state/container.h"

namespace ombrix {

class DownloadNotifier;

// The enums of the downloads views (QML: `DownloadsView.Status` …).
namespace downloads_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(DownloadsView)
enum class Status { pending, downloading, completed, failed };
Q_ENUM_NS(Status)
// The colour of a row's status line.
enum class Tone { muted, success, danger };
Q_ENUM_NS(Tone)
}  // namespace downloads_view

// What the downloads screen needs beside the cells.
struct DownloadsScreenServices {
  state::ProviderContainer* container = nullptr;
  // Pushes "/player" with the request.
  std::function<void(PlaybackRequest)> play;
  // Shows a toast of `message` (and `detail` under it) for `duration`.
  std::function<void(const QString& message, const QString& detail, Millis duration)> toast;
  // Leaves the screen (back, else home).
  std::function<void()> leave;
};

class AppContext;
void completeDownloadsScreenServices(DownloadsScreenServices& services, AppContext& content);

// The "/player" request of a completed download: its local file, title,
// channel id and content type; an add-on episode ("stremio:ep:<id>:<season>:<episode>")
// also carries its episode id, season and number (none where a part is not
// a number).
PlaybackRequest downloadPlaybackRequest(const DownloadItem& item);

// The rows of the downloads screen, one per item in list order, keyed by
// channel id. Roles: channelId, title, posterUrl, status (Status),
// statusLine, tone (Tone), progress (0..1), showsBar.
class DownloadRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  enum Role {
    channelId = Qt::UserRole + 1,
    title,
    posterUrl,
    status,
    statusLine,
    tone,
    progress,
    showsBar
  };
  explicit DownloadRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Replaces the rows; rows whose channel id stays keep their place and
  // only announce changed data.
  void setItems(std::vector<DownloadItem> items);
  const std::vector<DownloadItem>& items() const { return items_; }

  // The status line of a row (what the subtitle shows below the bar).
  static QString statusLineOf(const DownloadItem& item);

 private:
  std::vector<DownloadItem> items_;
};

// "/downloads": every download of the device with its progress or state;
// cancel, retry, delete and play per row, clear all completed, and the
// storage location sheet. Follows `downloadProvider`; keeps no state of its
// own beyond the sheet's options.
//
// Thread affinity: the UI thread.
class DownloadsScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::DownloadRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(bool hasCompleted READ hasCompleted NOTIFY changed)
  // "<size> used" over the completed files; empty without completed items.
  Q_PROPERTY(QString storageUsed READ storageUsed NOTIFY changed)
  // The storage options {path, label, current} once the sheet asked.
  Q_PROPERTY(QVariantList storageOptions READ storageOptions NOTIFY storageOptionsChanged)

 public:
  explicit DownloadsScreenModel(QObject* parent = nullptr);
  DownloadsScreenModel(DownloadsScreenServices services, QObject* parent = nullptr);
  ~DownloadsScreenModel() override;

  void componentComplete() override;
  void start();

  DownloadRowsModel* rows() { return &rows_; }
  bool empty() const { return rows_.items().empty(); }
  bool hasCompleted() const;
  QString storageUsed() const;
  QVariantList storageOptions() const { return storageOptions_; }

  Q_INVOKABLE void cancel(const QString& channelId);
  Q_INVOKABLE void retry(const QString& channelId);
  // After the delete confirmation said yes (a running download is cancelled).
  Q_INVOKABLE void remove(const QString& channelId);
  // A tap: plays a completed download; other rows do nothing.
  Q_INVOKABLE void activate(const QString& channelId);
  // The clear-all confirmation's text with the size it frees.
  Q_INVOKABLE QString clearAllConfirmText() const;
  Q_INVOKABLE void clearAll();
  // Reads the options for the location sheet (then `storageOptionsChanged`).
  Q_INVOKABLE void loadStorageOptions();
  Q_INVOKABLE void chooseStorage(const QString& path);
  Q_INVOKABLE void leave();

 signals:
  void changed();
  void storageOptionsChanged();

 private:
  void refresh();
  DownloadNotifier* notifier();

  DownloadsScreenServices services_;
  DownloadRowsModel rows_;
  state::ProviderSubscription subscription_;
  QVariantList storageOptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
