/*
 * Answers questions about the device from one process-wide profile and an optional TV override,
 * both guarded by the same mutex. playbackProfile fills the stored profile on first use; the
 * cached getters only read it, so they can be called where awaiting is not possible. The override
 * is applied to a copy on reading, so removing it brings the profile's own value back.
 */
#include "core/platform/platform_utils.h"

#include <mutex>

namespace ombrix {

namespace {

std::mutex profileMutex;
std::optional<PlaybackDeviceProfile> storedProfile;  // guarded by profileMutex
std::optional<bool> tvOverride;                      // guarded by profileMutex

// The caller must hold profileMutex.
PlaybackDeviceProfile applyOverride(PlaybackDeviceProfile profile) {
  if (tvOverride) profile.isTV = *tvOverride;
  return profile;
}

}  // namespace

QCoro::Task<PlaybackDeviceProfile> PlatformUtils::playbackProfile() {
  // Nothing is awaited while this lock is held, so it never spans a suspension.
  std::lock_guard lock(profileMutex);
  // Desktop Linux has one constant profile.
  if (!storedProfile) storedProfile = PlaybackDeviceProfile{};
  co_return applyOverride(*storedProfile);
}

QCoro::Task<bool> PlatformUtils::isTV() {
  // Takes no lock here: playbackProfile locks the mutex, which is not recursive.
  const PlaybackDeviceProfile profile = co_await playbackProfile();
  co_return profile.isTV;
}

// An override counts even before a profile is stored; with neither, the answer is false.
bool PlatformUtils::isTVCached() {
  std::lock_guard lock(profileMutex);
  if (tvOverride) return *tvOverride;
  return storedProfile && storedProfile->isTV;
}

// False until playbackProfile has run once; the TV override has no effect here.
bool PlatformUtils::useUltraSafePlaybackCached() {
  std::lock_guard lock(profileMutex);
  return storedProfile && storedProfile->useUltraSafePlayback;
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
