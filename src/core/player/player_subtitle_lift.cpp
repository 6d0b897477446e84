// The subtitle line clears the bottom bar while the controls show: the
// view's own line moves up by the lift, and the engine (which draws image
// subtitles itself) gets the matching subtitle position.
#include <memory>

#include "base/async/async.h"
#include "core/player/mpv_names.h"
#include "core/player/player_controls.h"
#include "core/player/player_view_rules.h"
#include "core/player/unified_player.h"

namespace ombrix {

namespace {

QCoro::Task<void> setEngineSubtitlePosition(std::shared_ptr<UnifiedPlayer> engine, int position) {
  const MpvPropertyMap properties{{mpv_names::kSubPosition, std::to_string(position)}};
  co_await engine->applyConfiguration(properties);
}

}  // namespace

void PlayerControls::setBottomBarExtent(double extent) {
  if (extent == bottomBarExtent_) return;
  bottomBarExtent_ = extent;
  emit changed();
}

void PlayerControls::setPlayerHeight(double height) {
  if (height == playerHeight_) return;
  playerHeight_ = height;
  emit changed();
}

double PlayerControls::subtitleLift() const {
  return ombrix::subtitleLift(layerShown() && playerRouteOnTop(), bottomBarExtent_);
}

void PlayerControls::applySubtitlePosition() {
  const std::shared_ptr<UnifiedPlayer>& engine = s_.player();
  if (!mounted() || !engine) return;
  // An engine starts with its subtitles in their usual place.
  if (positionedEngine_.lock() != engine) {
    positionedEngine_ = engine;
    enginePosition_ = 100;
  }
  const int position = subtitleEnginePosition(subtitleLift(), playerHeight_);
  if (position == enginePosition_) return;
  enginePosition_ = position;
  detach(setEngineSubtitlePosition(engine, position), "subtitle_position");
}

}  // namespace ombrix
