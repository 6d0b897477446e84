#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/shared_completion.h"
#include "core/player/player_session.h"
#include "models/quality_variant.h"
#include "models/stremio_stream.h"

namespace ombrix {

// One row of the add-on stream sheet: the version's name (else the add-on's),
// the add-on, the stream's own name when it says more, its description and
// the quality badge. Only a stream with a URL can be chosen.
struct AddonStreamTile {
  QString title;
  QString addonName;
  QString streamName;
  QString description;
  QString quality;
  bool playable = false;

  static AddonStreamTile of(const StremioStreamEntry& entry);
};

// The rows of the add-on stream sheet (roles: title, addonName, streamName,
// description, quality, playable).
class AddonStreamRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role {
    TitleRole = Qt::UserRole + 1,
    AddonNameRole,
    StreamNameRole,
    DescriptionRole,
    QualityRole,
    PlayableRole
  };
  using QAbstractListModel::QAbstractListModel;

  void setTiles(std::vector<AddonStreamTile> tiles);
  const std::vector<AddonStreamTile>& tiles() const { return tiles_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  std::vector<AddonStreamTile> tiles_;
};

// The add-on streams of what plays: reading them (a live channel's, an
// episode's by its "stremio:ep:" id, a film's by its IMDb id), the add-on
// quality picker of the options panel, and the sheet that lets the user
// pick one stream (also used for a next episode with several streams).
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerAddonStreams : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
  Q_PROPERTY(QString sheetTitle READ sheetTitle CONSTANT)
  Q_PROPERTY(ombrix::AddonStreamRowsModel* rows READ rows CONSTANT)
  // The row that takes the focus when the sheet opens: the first in TV
  // mode, none (-1) elsewhere.
  Q_PROPERTY(int initialFocusRow READ initialFocusRow NOTIFY sheetChanged)

 public:
  // An add-on episode id "stremio:ep:<item>:<season>:<episode>[:…]".
  struct EpisodeRef {
    std::string itemId;
    int season = 0;
    int episode = 0;
  };
  static std::optional<EpisodeRef> parseEpisodeId(const std::string& id);

  explicit PlayerAddonStreams(PlayerSession& state);
  ~PlayerAddonStreams() override;

  QCoro::Task<void> showStremioQualityPicker();
  QCoro::Task<std::vector<StremioStreamEntry>> resolveStremioQualityStreams();
  QCoro::Task<std::optional<std::string>> stremioMovieId(std::string channelId);
  // Answers the entry chosen, none when dismissed.
  QCoro::Task<std::optional<StremioStreamEntry>> showStremioQualitySheet(
      std::vector<StremioStreamEntry> entries);
  Q_INVOKABLE void chooseSheetRow(int row);
  Q_INVOKABLE void dismissSheet();

  bool sheetOpen() const { return sheetOpen_; }
  QString sheetTitle() const;
  AddonStreamRowsModel* rows() const { return rows_; }
  int initialFocusRow() const { return initialFocusRow_; }

 signals:
  void sheetChanged();

 private:
  PlayerSession& s_;
  AddonStreamRowsModel* rows_;  // child
  std::vector<StremioStreamEntry> sheetEntries_;
  std::optional<StremioStreamEntry> sheetChoice_;
  std::shared_ptr<SharedCompletion> sheetClosed_;
  bool sheetOpen_ = false;
  int initialFocusRow_ = -1;
};

}  // namespace ombrix
