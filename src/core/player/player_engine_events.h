#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QMetaObject>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/unified_tracks.h"

namespace ombrix {

class PlayerScreenState;

// The engine's event listeners of a player screen (position, duration,
// playing, buffering, tracks, errors) and the debounced media labels.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerEngineEvents {
 public:
  explicit PlayerEngineEvents(PlayerScreenState& state) : s_(state) {}

  // The six listeners, in the order position, duration, playing, buffering,
  // tracks, error.
  void subscribe();
  // (Re)subscribes the media-info streams with cleared labels.
  void subscribeMediaInfo();

  void onPosition(Duration position);
  void onDuration(Duration duration);
  void onPlaying(bool playing);
  void onTracks(const UnifiedTracks& tracks);
  void onError(const std::string& text);

  // Whether an engine error text reports an HTTP 520 answer.
  static bool isSourceHttp520(std::string_view text);

  const std::vector<std::string>& mediaInfo() const { return mediaInfo_; }
  const std::optional<int>& videoWidth() const { return videoWidth_; }
  const UnifiedAudioParams& audioParams() const { return audioParams_; }
  const std::optional<int>& videoHeight() const { return videoHeight_; }
  bool mediaInfoComplete() const { return mediaInfoComplete_; }
  // The engine's active tracks as last reported.
  const UnifiedActiveTrack& activeTrack() const { return activeTrack_; }

 private:
  void debouncedMediaInfo();
  void cancelMediaInfo();

  PlayerScreenState& s_;
  UnifiedActiveTrack activeTrack_;
  UnifiedAudioParams audioParams_;
  std::optional<int> videoWidth_;
  std::optional<int> videoHeight_;
  std::vector<std::string> mediaInfo_;
  bool mediaInfoComplete_ = false;
  std::unique_ptr<ClockTimer> mediaInfoDebounce_;
  std::vector<QMetaObject::Connection> mediaInfoSubscriptions_;
  QMetaObject::Connection activeTrackSubscription_;
};

}  // namespace ombrix
