#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace ombrix {

// What the playback device is. On desktop Linux: not a TV, ultra-safe
// playback off, no device texts.
struct PlaybackDeviceProfile {
  bool isTV = false;
  bool useUltraSafePlayback = false;
  // Device description texts (manufacturer, model …) used to recognise
  // streaming sticks; empty on desktop.
  QStringList deviceTexts;

  // A streaming stick (low memory): a device text that, lower-cased,
  // contains "chromecast", "fire tv" or "firetv", or starts with "aft".
  bool isChromecastLike() const;
};

// Available memory; desktop Linux reports none.
struct MemorySnapshot {
  std::optional<int> availableMiB;
  bool isLowMemory = false;
};

// Platform probes. The profile is determined at the first `playbackProfile()`
// and kept for the process; the *Cached reads give false before that.
// Thread-safe.
class PlatformUtils {
 public:
  static QCoro::Task<PlaybackDeviceProfile> playbackProfile();
  static QCoro::Task<bool> isTV();
  static bool isTVCached();
  static bool useUltraSafePlaybackCached();
  // The profile of the first probe; none before it.
  static std::optional<PlaybackDeviceProfile> playbackProfileCached();
  static QCoro::Task<bool> isTvVoiceSearchAvailable();
  static QCoro::Task<std::optional<MemorySnapshot>> memorySnapshot();

  // Forces the TV flag (tests, TV layouts under development); none restores
  // the platform's own answer. Takes effect at once for every read.
  static void setTVOverride(std::optional<bool> isTV);

  // The desktop's stand-in for TV detection: the flag the user started the
  // application with (`--tv`, OMBRIX_TV=1), read once by `main` before the
  // start-up probe, which then answers it for the whole run.
  static void setLaunchTvFlag(bool isTV);
};

}  // namespace ombrix
