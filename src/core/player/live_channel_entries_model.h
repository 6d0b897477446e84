#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "models/channel.h"

namespace ombrix {

// A card's or row's time of day: local hours and minutes on the 24-hour
// clock, zero-padded ("09:05"); empty for no time.
QString channelCardTime(const std::optional<DateTime>& time);
// The picture of a channel entry: its logo, else its cover, else its TMDB
// poster; empty when none is set.
QString channelEntryImageUrl(const Channel& channel);

// The player's zapping list as rows for the channel list overlay and the
// channel row's cards (roles: number, title, programme, programmeLine,
// imageUrl, startText, endText, hasTimes, playing). Views build delegates
// only for the rows they show. `sync()` follows the list after it grew,
// an entry changed or the playing index moved.
//
// Thread affinity: the UI thread.
class LiveChannelEntriesModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)

 public:
  enum Role {
    NumberRole = Qt::UserRole + 1,
    TitleRole,
    ProgrammeRole,
    ProgrammeLineRole,
    ImageUrlRole,
    StartTextRole,
    EndTextRole,
    HasTimesRole,
    PlayingRole,
  };

  using ListSource = std::function<const std::vector<Channel>&()>;
  using IndexSource = std::function<size_t()>;

  LiveChannelEntriesModel(ListSource channels, IndexSource current, Clock& clock,
                          QObject* parent = nullptr);

  int count() const { return static_cast<int>(channels_().size()); }
  int currentIndex() const { return static_cast<int>(current_()); }
  // The current programme's elapsed share (0 .. 1; 0 without one) now.
  Q_INVOKABLE double progress(int row) const;
  // Tells the views what changed since the last call.
  void sync();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void currentIndexChanged();

 private:
  ListSource channels_;
  IndexSource current_;
  Clock& clock_;
  size_t knownCount_ = 0;
  size_t knownCurrent_ = 0;
  std::string knownCurrentId_;
};

}  // namespace ombrix
