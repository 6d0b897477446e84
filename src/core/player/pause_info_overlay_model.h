#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "core/player/player_series_services.h"
#include "core/player/player_session.h"
#include "models/channel.h"

namespace ombrix {

// What is being watched, shown 5 s after a film or an episode was paused
// with the controls hidden: "You’re watching", the title (or its logo), the
// episode title and the synopsis in the user's language. Never for live
// content or replays. The wait runs on the screen's clock and restarts when
// the overlay's state or the episode title changes, or the application comes
// back.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PauseInfoOverlayModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString label READ label CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)

 public:
  static constexpr Millis kDelay{5000};

  explicit PauseInfoOverlayModel(PlayerSession& state);
  ~PauseInfoOverlayModel() override;

  // The player is in the state in which the overlay may show.
  bool active() const;
  bool applies() const;
  bool shown() const { return visible_; }
  QString label() const;
  QString title() const;
  QString subtitle() const;
  QString description() const;
  QString logoUrl() const;
  // The title's poster in the user's language (empty: none is known).
  QString posterUrl() const;

  // The metadata key of the current content.
  PauseMetadataKey metadataKey() const;
  // Reads the metadata of the current content (at start and after a switch).
  void loadMetadata();
  // The screen changed: restarts the wait when `active` or the subtitle did.
  void evaluate();

 signals:
  void changed();

 private:
  bool nextEpisodePopupVisible() const;
  void schedule();
  std::string language() const;

  PlayerSession& s_;
  std::unique_ptr<ClockTimer> timer_;
  bool visible_ = false;
  bool lastActive_ = false;
  bool lastAppResumed_ = true;
  QString lastSubtitle_;
  uint64_t generation_ = 0;
  std::optional<Channel> metadata_;
};

// A copy of `channel` with the TMDB texts and logos of a details map (each
// taken only when it is a text that is not blank).
Channel mergePlayerPauseMetadata(const Channel& channel, const nlohmann::json& details);

}  // namespace ombrix
