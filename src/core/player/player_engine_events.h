#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QMetaObject>
#include <QStringList>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/player_session.h"
#include "core/player/unified_tracks.h"

namespace ombrix {

// The engine's event listeners of a player screen (position, duration,
// playing, buffering, tracks, errors) and the debounced media labels.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerEngineEvents {
 public:
  static constexpr Millis kVodErrorGrace{4000};
  static constexpr Millis kMediaInfoDebounce{200};
  static constexpr Millis kError520Notice{6000};
  static constexpr Millis kLiveErrorRecoveryDelay{300};
  // A film or an episode that has not shown its first frame this long after
  // its open gives up (after the source fallback): a server that accepts and
  // never answers would otherwise keep the player opening for good.
  static constexpr Millis kVodOpeningDeadline{30000};

  explicit PlayerEngineEvents(PlayerSession& state) : s_(state) {}

  // The six listeners, in the order position, duration, playing, buffering,
  // tracks, error; then the end of the media.
  void subscribe();
  // Dispose: no engine event reaches the screen any more.
  void unsubscribe();
  // (Re)subscribes the media-info streams with cleared labels.
  void subscribeMediaInfo();

  void onPosition(Duration position);
  void onDuration(Duration duration);
  void onPlaying(bool playing);
  void onTracks(const UnifiedTracks& tracks);
  void onError(const std::string& text);
  // The media ended: on a live stream (not the archive) the server closed
  // it, a failure the recovery reconnects.
  void onEndReached();

  // Whether an engine error text reports an HTTP 520 answer.
  static bool isSourceHttp520(std::string_view text);

  const std::vector<std::string>& mediaInfo() const { return mediaInfo_; }
  QStringList mediaInfoLabels() const;
  const std::optional<int>& videoWidth() const { return videoWidth_; }
  const UnifiedAudioParams& audioParams() const { return audioParams_; }
  const std::optional<int>& videoHeight() const { return videoHeight_; }
  bool mediaInfoComplete() const { return mediaInfoComplete_; }
  // The engine's active tracks as last reported.
  const UnifiedActiveTrack& activeTrack() const { return activeTrack_; }
  // The engine's track lists as last reported.
  const std::vector<UnifiedAudioTrack>& audioTracks() const { return audioTracks_; }
  const std::vector<UnifiedSubtitleTrack>& subtitleTracks() const { return subtitleTracks_; }
  // New content: no tracks known until the engine reports them.
  void clearTrackLists();

  // ---- Errors of on-demand playback ----
  // The grace and the source fallback after an error gave up.
  bool vodPlaybackFailed() const { return vodPlaybackFailed_; }
  void clearVodPlaybackFailed() { vodPlaybackFailed_ = false; }
  // The 4 s grace after an error stops.
  void cancelVodErrorGrace() { vodErrorTimer_.reset(); }
  // Both: a fresh open starts without the last one's error.
  void clearVodError();
  // An open of on-demand content to play starts (the first, a reopen after
  // buffering, the next episode): until it shows a picture, the opening
  // deadline runs (one deadline over the reopens of one copy; the next copy
  // and the retry after the terminal error get their own).
  void armOpeningDeadline();
  // A picture shows, the user pauses, or the terminal error shows: no
  // deadline runs on.
  void cancelOpeningDeadline() { openingDeadline_.reset(); }

 private:
  void debouncedMediaInfo();
  void cancelMediaInfo();
  // After an error's grace or the opening deadline: the next copy, else the
  // terminal error `code`.
  void fallBackOrGiveUp(uint64_t generation, const char* code);

  PlayerSession& s_;
  std::vector<QMetaObject::Connection> subscriptions_;
  std::vector<UnifiedAudioTrack> audioTracks_;
  std::vector<UnifiedSubtitleTrack> subtitleTracks_;
  bool vodPlaybackFailed_ = false;
  std::unique_ptr<ClockTimer> vodErrorTimer_;
  std::unique_ptr<ClockTimer> openingDeadline_;
  uint64_t openingDeadlineContent_ = 0;  // the content generation it runs for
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
