#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/kit/content_model.h"
#include "core/player/playback_request.h"
#include "core/stremio/stremio_detail_rules.h"
#include "core/stremio/stremio_stream_picker.h"
#include "models/channel.h"
#include "models/stremio_stream.h"
#include "runtime/state/container.h"

namespace ombrix {

// The enums of the add-on detail page (QML: `StremioDetailView.MetaState` …).
namespace stremio_detail_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(StremioDetailView)
// The whole body: the metadata loads, failed, or is shown.
enum class MetaState { loading, failed, content };
Q_ENUM_NS(MetaState)
// The stream section alone.
enum class StreamsState { loading, failed, empty, list };
Q_ENUM_NS(StreamsState)
// The film's download button (none: not shown).
enum class DownloadAction { none, download, cancel, completed };
Q_ENUM_NS(DownloadAction)
// A stream chip: plays, needs a debrid service, or has an address the
// player does not open; only playable chips take the focus.
enum class ChipKind { playable, debrid, unsupported };
Q_ENUM_NS(ChipKind)
}  // namespace stremio_detail_view

// What the add-on detail page does outside itself.
struct StremioDetailServices {
  state::ProviderContainer* container = nullptr;
  // Hands the title and its request to the play launcher.
  std::function<void(Channel title, PlaybackRequest request)> launch;
  // Pushes a route over this page.
  std::function<void(const std::string& route)> push;
  // Back, else "/home".
  std::function<void()> leave;
  // Starts an add-on download of the title (the download list's own
  // start): whether it was queued.
  std::function<QCoro::Task<bool>(std::string channelId, StremioStreamEntry entry,
                                  std::string posterUrl, std::string title, std::string type)>
      startDownload;
  // A short message (a download that could not start).
  std::function<void(const QString& message)> showMessage;
  bool tv = false;
};

class AppContext;
// Fills what is unset with the application's router, launcher and snack bar.
void completeStremioDetailServices(StremioDetailServices& services, AppContext& content,
                                   QObject* view);

// The stream chips in list order. Roles: chipLabel, chipKind (ChipKind),
// chipPlayable.
class StremioDetailStreamsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { label = Qt::UserRole + 1, kind, playable };
  explicit StremioDetailStreamsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(entries_.size()); }
  void setEntries(std::vector<StremioStreamEntry> entries);
  const std::vector<StremioStreamEntry>& entries() const { return entries_; }

 signals:
  void countChanged();

 private:
  std::vector<StremioStreamEntry> entries_;
};

// The title's videos in the metadata's order. Roles: videoTitle,
// videoOverview, videoThumbnail, videoOpens (whether it leads anywhere).
class StremioDetailVideosModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { title = Qt::UserRole + 1, overview, thumbnail, opens };
  explicit StremioDetailVideosModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(videos_.size()); }
  void setVideos(std::vector<StremioDetailVideo> videos);
  const std::vector<StremioDetailVideo>& videos() const { return videos_; }

 signals:
  void countChanged();

 private:
  std::vector<StremioDetailVideo> videos_;
};

// "/stremio-detail/:type/:id" (query "addon"): the page of a title that only
// the user's add-ons know. It follows the title's metadata
// (`stremioMetaProvider`), its streams from every suitable add-on
// (`stremioStreamsProvider`) and the device's download list: the header and
// description, one chip per stream (playable ones play, debrid and other
// inert ones cannot be focused), a download button for films with a
// downloadable stream (its picker sheet, or Cancel while the download runs)
// and the videos, each leading to its own page. It keeps no state beyond
// what those cells hold.
//
// Thread affinity: the UI thread.
class StremioDetailScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString type READ type WRITE setType NOTIFY argsChanged)
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY argsChanged)
  Q_PROPERTY(QString addon READ addon WRITE setAddon NOTIFY argsChanged)
  Q_PROPERTY(ombrix::stremio_detail_view::MetaState metaState READ metaState NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
  Q_PROPERTY(QString factsLine READ factsLine NOTIFY changed)
  Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(
      ombrix::stremio_detail_view::StreamsState streamsState READ streamsState NOTIFY changed)
  Q_PROPERTY(ombrix::StremioDetailStreamsModel* streams READ streams CONSTANT)
  Q_PROPERTY(ombrix::StremioDetailVideosModel* videos READ videos CONSTANT)
  Q_PROPERTY(
      ombrix::stremio_detail_view::DownloadAction downloadAction READ downloadAction NOTIFY changed)
  Q_PROPERTY(ombrix::StremioStreamPickerModel* picker READ picker CONSTANT)
  Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
  Q_PROPERTY(bool tv READ tv CONSTANT)

 public:
  using MetaState = stremio_detail_view::MetaState;
  using StreamsState = stremio_detail_view::StreamsState;
  using DownloadAction = stremio_detail_view::DownloadAction;

  explicit StremioDetailScreenModel(QObject* parent = nullptr);
  StremioDetailScreenModel(StremioDetailServices services, std::string type, std::string id,
                           std::optional<std::string> addon, QObject* parent = nullptr);
  ~StremioDetailScreenModel() override;
  void componentComplete() override;
  void start();

  QString type() const { return QString::fromStdString(type_); }
  void setType(const QString& v) { type_ = v.toStdString(); }
  QString itemId() const { return QString::fromStdString(id_); }
  void setItemId(const QString& v) { id_ = v.toStdString(); }
  QString addon() const { return QString::fromStdString(addon_.value_or("")); }
  void setAddon(const QString& v);

  MetaState metaState() const { return metaState_; }
  QString title() const { return QString::fromStdString(meta_.title); }
  QString posterUrl() const { return QString::fromStdString(meta_.poster.value_or("")); }
  QString factsLine() const { return QString::fromStdString(meta_.factsLine); }
  QStringList genres() const;
  QString description() const { return QString::fromStdString(meta_.description.value_or("")); }
  StreamsState streamsState() const { return streamsState_; }
  StremioDetailStreamsModel* streams() { return &streams_; }
  StremioDetailVideosModel* videos() { return &videos_; }
  DownloadAction downloadAction() const { return downloadAction_; }
  StremioStreamPickerModel* picker() { return picker_; }
  bool sheetOpen() const { return sheetOpen_; }
  bool tv() const { return services_.tv; }
  // The id the title is played and downloaded under.
  const std::string& channelId() const { return channelId_; }

  // Plays a playable chip; other chips do nothing.
  Q_INVOKABLE void play(int row);
  // The download button: the picker of the downloadable streams, the
  // download's cancellation while it runs, nothing once completed.
  Q_INVOKABLE void pressDownload();
  // Opens a video's page (nothing for a video without id).
  Q_INVOKABLE void openVideo(int row);
  Q_INVOKABLE void dismissSheet();
  Q_INVOKABLE void leave();

 signals:
  void argsChanged();
  void changed();
  void sheetChanged();

 private:
  void onMeta();
  void onStreams();
  void updateDownloadAction();
  QCoro::Task<void> runDownload(StremioStreamEntry entry);

  StremioDetailServices services_;
  std::string type_;
  std::string id_;
  std::optional<std::string> addon_;
  std::string channelId_;
  MetaState metaState_ = MetaState::loading;
  StremioDetailMeta meta_;
  StreamsState streamsState_ = StreamsState::loading;
  StremioDetailStreamsModel streams_;
  StremioDetailVideosModel videos_;
  std::vector<StremioStreamEntry> downloadable_;
  DownloadAction downloadAction_ = DownloadAction::none;
  StremioStreamPickerModel* picker_;
  bool sheetOpen_ = false;
  state::ProviderSubscription metaSubscription_;
  state::ProviderSubscription streamsSubscription_;
  state::ProviderSubscription downloadsSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
