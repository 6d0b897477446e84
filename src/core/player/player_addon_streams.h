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
#include "core/stremio/stremio_stream_picker.h"
#include "models/quality_variant.h"
#include "models/stremio_stream.h"

namespace ombrix {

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
  // The stream picker the sheet shows.
  Q_PROPERTY(ombrix::StremioStreamPickerModel* picker READ picker CONSTANT)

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
  StremioStreamPickerModel* picker() const { return picker_; }

 signals:
  void sheetChanged();

 private:
  PlayerSession& s_;
  StremioStreamPickerModel* picker_;  // child
  std::optional<StremioStreamEntry> sheetChoice_;
  std::shared_ptr<SharedCompletion> sheetClosed_;
  bool sheetOpen_ = false;
};

}  // namespace ombrix
