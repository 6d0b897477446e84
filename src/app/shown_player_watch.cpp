#include "app/shown_player_watch.h"

#include "core/player/pause_info_overlay_model.h"

namespace ombrix {

ShownPlayerWatch::ShownPlayerWatch(PersistentPlayerPresentation& presentation, QObject* parent)
    : QObject(parent), presentation_(presentation) {
  connect(&presentation_, &PersistentPlayerPresentation::changed, this, [this] {
    follow();
    emit changed();
  });
  follow();
}

PlayerScreenState* ShownPlayerWatch::player() const {
  return followed_ && !followed_->isDisposed() ? followed_.data() : nullptr;
}

void ShownPlayerWatch::follow() {
  auto* shown = qobject_cast<PlayerScreenState*>(presentation_.player());
  if (shown == followed_.data()) return;
  disconnect(playerChanged_);
  disconnect(titleChanged_);
  followed_ = shown;
  if (!shown) return;
  playerChanged_ = connect(shown, &PlayerSession::changed, this, &ShownPlayerWatch::changed);
  // The title's details (its poster) arrive after the screen opened.
  if (PauseInfoOverlayModel* details = shown->pauseInfo())
    titleChanged_ =
        connect(details, &PauseInfoOverlayModel::changed, this, &ShownPlayerWatch::changed);
  // Torn down before the presentation tells: the watchers let go at once.
  connect(shown, &QObject::destroyed, this, [this] {
    if (!followed_) emit changed();
  });
}

}  // namespace ombrix
