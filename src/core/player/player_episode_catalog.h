#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/player/playback_request.h"
#include "core/player/player_session.h"
#include "models/batch_progress_entry.h"

namespace ombrix {

// One row of the episode browser: a catalog entry of the shown season with
// its watched state.
struct EpisodeBrowserRow {
  std::string key;
  int64_t season = 0;
  int64_t episode = 0;
  QString title;
  QString plot;
  QString coverUrl;
  bool watched = false;
};

// The rows of the season the browser shows (roles: key, label, title, plot,
// coverUrl, watched, playing, masked). Rows are plain values; the view
// builds delegates only for the rows it shows.
//
// Thread affinity: the UI thread.
class EpisodeBrowserModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    LabelRole,
    TitleRole,
    PlotRole,
    CoverRole,
    WatchedRole,
    PlayingRole,
    MaskedRole
  };

  using QAbstractListModel::QAbstractListModel;

  void reset(std::vector<const EpisodeBrowserRow*> rows, std::string playingKey, bool spoilers);
  const std::vector<const EpisodeBrowserRow*>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // "S01 · E02".
  static QString episodeLabel(int64_t season, int64_t episode);

 private:
  std::vector<const EpisodeBrowserRow*> rows_;
  std::string playingKey_;
  bool spoilerProtection_ = false;
};

// The episode catalog of the playing series and the browser panel that lists
// it by season: where the catalog comes from when the request brought none
// (the series' seasons, its add-on episodes or its details), the watched
// state of each entry, and the choice that hands an episode to the in-place
// switch. While the browser is open the end-of-content, auto-play and
// skip-segment checks stand still and the popup's countdown pauses.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerEpisodeCatalog : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(Status status READ status NOTIFY changed)
  Q_PROPERTY(ombrix::EpisodeBrowserModel* episodes READ episodes CONSTANT)
  Q_PROPERTY(QStringList seasonLabels READ seasonLabels NOTIFY changed)
  Q_PROPERTY(int seasonIndex READ seasonIndex NOTIFY changed)
  Q_PROPERTY(QString seasonLabel READ seasonLabel NOTIFY changed)
  Q_PROPERTY(QString episodeCountText READ episodeCountText NOTIFY changed)
  // The row of the playing episode in the shown season (0 when elsewhere).
  Q_PROPERTY(int playingRow READ playingRow NOTIFY changed)
  Q_PROPERTY(bool spoilerProtection READ spoilerProtection NOTIFY changed)

 public:
  // The catalog of the panel: being read, read, or the read failed.
  enum class Status { Loading, Loaded, Failed };
  Q_ENUM(Status)

  explicit PlayerEpisodeCatalog(PlayerSession& state);
  ~PlayerEpisodeCatalog() override;

  bool hasEpisodeBrowser() const;
  bool isOpen() const { return open_; }
  // The loaded catalog, else the played request's.
  EpisodeCatalogRef episodeCatalog() const;

  // Opens the browser panel; completes when it has closed and the switch it
  // started (if any) has ended.
  QCoro::Task<void> showEpisodeBrowser();
  Q_INVOKABLE void open();
  // The catalog, loading it when the request brought none (possibly empty).
  QCoro::Task<EpisodeCatalogRef> loadEpisodeCatalog();

  // ---- The panel ----
  Q_INVOKABLE void choose(int row);
  Q_INVOKABLE void selectSeason(int index);
  Q_INVOKABLE void retry();

  Status status() const { return status_; }
  EpisodeBrowserModel* episodes() const { return model_; }
  QStringList seasonLabels() const;
  int seasonIndex() const;
  int64_t season() const { return season_; }
  const std::vector<int64_t>& seasons() const { return seasons_; }
  QString seasonLabel() const;
  QString episodeCountText() const;
  int playingRow() const;
  bool spoilerProtection() const { return spoilerProtection_; }
  const std::vector<EpisodeBrowserRow>& allRows() const { return rows_; }

  // 360 on TV, else 300 when the screen's shortest side is below 600, else 360.
  static double panelWidth(double shortestSide, bool tv);

 signals:
  void changed();

 private:
  QCoro::Task<void> loadForPanel();
  // The browser rows of the catalog with their watched state.
  QCoro::Task<std::vector<EpisodeBrowserRow>> catalogWithWatchedState(EpisodeCatalogRef catalog);
  void showSeason(int64_t season);
  std::string currentKey() const;

  PlayerSession& s_;
  EpisodeBrowserModel* model_;  // child
  bool open_ = false;
  EpisodeCatalogRef loaded_;
  Status status_ = Status::Loading;
  uint64_t loadGeneration_ = 0;
  std::vector<EpisodeBrowserRow> rows_;
  std::vector<int64_t> seasons_;
  int64_t season_ = 1;
  bool spoilerProtection_ = true;
  std::optional<std::string> chosenKey_;
};

}  // namespace ombrix
