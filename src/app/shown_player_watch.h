#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"

namespace ombrix {

// Follows the player screen that the presentation shows, for the desktop's
// side of playback (the screen-saver lock, the media controls): `changed`
// fires when another screen (or none) is shown, when the shown one is
// minimised or restored, and whenever its playback state (or what it knows
// of the title played) changes.
//
// Thread affinity: the UI thread. The presentation outlives this object.
class ShownPlayerWatch : public QObject {
  Q_OBJECT

 public:
  explicit ShownPlayerWatch(PersistentPlayerPresentation& presentation, QObject* parent = nullptr);

  PersistentPlayerPresentation& presentation() const { return presentation_; }
  // The screen shown; null when none is, or when it is being torn down.
  PlayerScreenState* player() const;

 signals:
  void changed();

 private:
  void follow();

  PersistentPlayerPresentation& presentation_;
  QPointer<PlayerScreenState> followed_;
  QMetaObject::Connection playerChanged_;
  QMetaObject::Connection titleChanged_;
};

}  // namespace ombrix
