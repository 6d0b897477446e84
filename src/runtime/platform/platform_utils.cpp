/*
 * Answers what the device is from one profile, built at the first probe and kept under a mutex.
 * The launch flag goes into that stored profile, while the override is laid over it each time the
 * TV flag is read. The cached reads never build the profile.
 */
#include "runtime/platform/platform_utils.h"

#include <mutex>

namespace ombrix {

namespace {

std::mutex profileMutex;
std::optional<PlaybackDeviceProfile> storedProfile;  // guarded by profileMutex
std::optional<bool> tvOverride;                      // guarded by profileMutex
bool launchTv = false;                               // guarded by profileMutex

// Works on a copy, so the stored profile keeps its own flag for when the override is lifted. The
// caller must hold `profileMutex`.
PlaybackDeviceProfile applyOverride(PlaybackDeviceProfile profile) {
  if (tvOverride) profile.isTV = *tvOverride;
  return profile;
}

}  // namespace

QCoro::Task<PlaybackDeviceProfile> PlatformUtils::playbackProfile() {
  // Nothing is awaited while this lock is held, so it is released on the thread that took it.
  std::lock_guard lock(profileMutex);
  // Desktop Linux has one constant profile.
  if (!storedProfile) storedProfile = PlaybackDeviceProfile{.isTV = launchTv};
  co_return applyOverride(*storedProfile);
}

QCoro::Task<bool> PlatformUtils::isTV() {
  const PlaybackDeviceProfile profile = co_await playbackProfile();
  co_return profile.isTV;
}

bool PlatformUtils::isTVCached() {
  std::lock_guard lock(profileMutex);
  // The override answers even before the first probe, whereas `playbackProfileCached` still gives
  // none then.
  if (tvOverride) return *tvOverride;
  return storedProfile && storedProfile->isTV;
}

bool PlatformUtils::useUltraSafePlaybackCached() {
  std::lock_guard lock(profileMutex);
  return storedProfile && storedProfile->useUltraSafePlayback;
}

std::optional<PlaybackDeviceProfile> PlatformUtils::playbackProfileCached() {
  std::lock_guard lock(profileMutex);
  if (!storedProfile) return std::nullopt;
  return applyOverride(*storedProfile);
}

// The flag is read only while the profile is being built, so it must be set before the first
// `playbackProfile()`; a later call leaves the stored profile as it is.
void PlatformUtils::setLaunchTvFlag(bool isTV) {
  std::lock_guard lock(profileMutex);
  launchTv = isTV;
}

bool PlaybackDeviceProfile::isChromecastLike() const {
  for (const QString& text : deviceTexts) {
    const QString lower = text.toLower();
    // "AFTMM" becomes "aftmm" and matches by its start, while "craft" does not match.
    if (lower.contains(QLatin1String("chromecast")) || lower.contains(QLatin1String("fire tv")) ||
        lower.contains(QLatin1String("firetv")) || lower.startsWith(QLatin1String("aft"))) {
      return true;
    }
  }
  return false;
}

QCoro::Task<bool> PlatformUtils::isTvVoiceSearchAvailable() { co_return false; }

QCoro::Task<std::optional<MemorySnapshot>> PlatformUtils::memorySnapshot() {
  co_return std::nullopt;
}

void PlatformUtils::setTVOverride(std::optional<bool> isTV) {
  std::lock_guard lock(profileMutex);
  tvOverride = isTV;
}

}  // namespace ombrix
