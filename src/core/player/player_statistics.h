#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "core/player/playback_diagnostics.h"
#include "core/player/player_session.h"
#include "core/player/unified_tracks.h"

namespace ombrix {

// One line of the statistics panel.
struct PlaybackStatsRow {
  QString label;
  QString value;
  friend bool operator==(const PlaybackStatsRow&, const PlaybackStatsRow&) = default;
};

// Everything one refresh of the statistics panel reads.
struct PlaybackStatsReading {
  std::optional<std::string> sourceName;
  std::optional<std::string> qualityLabel;
  PlaybackDiagnostics diagnostics;
  // The media information's size, used when the engine has no video size.
  std::optional<int> videoWidth;
  std::optional<int> videoHeight;
  UnifiedAudioParams audioParams;
  std::optional<std::string> fileFormat;
  std::optional<std::string> audioCodec;
  std::optional<std::string> videoBitrate;
  std::optional<std::string> audioBitrate;
  std::optional<std::string> deviceLabel;
};

// The rows of a reading, in the panel's order. A row whose value is unknown
// is left out, except the dropped frames (at least "0") and HDR ("Not
// Available" when the engine knows neither primaries nor transfer).
std::vector<PlaybackStatsRow> buildPlaybackStatsRows(const PlaybackStatsReading& reading);

// The sum of two bitrates in bits per second (texts; unreadable counts as
// 0) as "4.6 Mb/s"; none when the sum is not above zero.
std::optional<std::string> formatStatsBitrate(const std::optional<std::string>& video,
                                              const std::optional<std::string>& audio);

// "<device> · <system> <version>", or "<system> <version>" without a
// device name.
std::string statsDeviceLabel(const std::string& deviceName, const std::string& systemName,
                             const std::string& systemVersion);

// The panel's rows (roles: label, value). Rows that keep their place are
// updated in place, so the view keeps its delegates between refreshes.
class PlaybackStatsRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of the statistics panel")

 public:
  enum Role { LabelRole = Qt::UserRole + 1, ValueRole };
  using QAbstractListModel::QAbstractListModel;

  void setRows(std::vector<PlaybackStatsRow> rows);
  const std::vector<PlaybackStatsRow>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<PlaybackStatsRow> rows_;
};

// The playback statistics panel over the video: toggled from the options
// panel, refreshed every 700 ms from the engine while shown. Every engine
// read is asynchronous; a refresh that completes after the panel closed or
// the content changed is dropped.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerStatistics : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(ombrix::PlaybackStatsRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString glyph READ glyph CONSTANT)

 public:
  static constexpr Millis kRefreshInterval{700};

  explicit PlayerStatistics(PlayerSession& state);
  ~PlayerStatistics() override;

  bool shown() const { return shown_; }
  // No rows yet: the panel shows a spinner.
  bool loading() const { return rows_->rowCount() == 0; }
  PlaybackStatsRowsModel* rows() const { return rows_; }
  QString glyph() const;
  const std::optional<std::string>& sourceName() const { return sourceName_; }
  uint64_t generation() const { return generation_; }

  // The options entry and the panel's close button.
  Q_INVOKABLE void toggle();
  // Builds the rows once (the timer calls it every 700 ms).
  QCoro::Task<void> refresh();
  QCoro::Task<void> resolveSourceName();
  // The content changed in place: refreshes under way are dropped.
  void advanceGeneration() { ++generation_; }
  // A switch to another copy: the rows empty until the next refresh, which
  // names the new source.
  void onVariantSwitched(std::optional<std::string> sourceName);

 signals:
  void changed();

 private:
  QCoro::Task<std::optional<std::string>> deviceLabel();
  bool current(uint64_t generation) const;

  PlayerSession& s_;
  bool shown_ = false;
  std::unique_ptr<ClockTimer> timer_;
  PlaybackStatsRowsModel* rows_;  // child
  std::optional<std::string> sourceName_;
  uint64_t generation_ = 0;
  std::optional<std::string> deviceLabelCache_;
};

}  // namespace ombrix
