#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/update/update_info.h"
#include "core/update/update_repository.h"
#include "runtime/state/state.h"

namespace ombrix {

// Plain preference store keys (device-wide, not per profile). The sign-out
// wipe removes the two cache keys and keeps the notification receipt.
inline constexpr const char* kUpdateLastCheckKey = "update_last_check_ms";
inline constexpr const char* kUpdateCachedPayloadKey = "update_cached_payload";
inline constexpr const char* kUpdateNotificationVersionCodeKey = "update_notification_version_code";
// A manifest read is reused for this long.
inline constexpr int64_t kUpdateCacheMs = int64_t{6} * 60 * 60 * 1000;

enum class UpdateAvailability { none, upToDate, available, error };

struct UpdateStatus {
  UpdateAvailability availability = UpdateAvailability::none;
  std::optional<UpdateInfo> info;  // absent for none and error

  bool operator==(const UpdateStatus&) const = default;
};

// One repository per state container.
extern const state::Provider<std::shared_ptr<UpdateRepository>> updateRepositoryProvider;
// The running build's version pair (tests replace it).
extern const state::Provider<InstalledVersion> installedVersionProvider;
// Opens a folder in the file manager; throws when it cannot (tests replace it).
using FolderOpener = std::function<void(const std::filesystem::path& folder)>;
extern const state::Provider<FolderOpener> updateFolderOpenerProvider;

// Always true on this build.
extern const state::FutureProvider<bool> updaterEnabledProvider;

// Raised by one each time the user asks for a new check or a retry; above 0
// the status skips the manifest cache for the rest of the run.
class ForceUpdateCheck : public state::Notifier<int> {
 public:
  int build(state::Ref&) override { return 0; }
  void increment() { setState(state() + 1); }
};
extern const state::NotifierProvider<ForceUpdateCheck> forceUpdateCheckProvider;

// The update status: the manifest read at most once in 6 hours (the last
// read is cached in the preference store; a forced check skips the cache),
// compared with the installed build. A failed read falls back to the cache
// of any age, else `error`. Never fails itself.
extern const state::FutureProvider<UpdateStatus> updateStatusProvider;

enum class DownloadPhase { idle, downloading, readyToInstall, installing, error };

struct DownloadState {
  DownloadPhase phase = DownloadPhase::idle;
  double progress = 0;  // 0 to 1
  std::optional<std::filesystem::path> filePath;

  // Replaces the phase always, progress and file path only when given.
  DownloadState copyWith(DownloadPhase nextPhase, std::optional<double> nextProgress = {},
                         std::optional<std::filesystem::path> nextFilePath = {}) const;
  bool operator==(const DownloadState&) const = default;
};

// The artifact download and the "open folder" step. Lives as long as its
// container: a download goes on when the views that show it go away. Does
// not guard against a second `download` while one runs (the views disable
// the action while downloading). Thread affinity: the UI thread.
class UpdateDownloadNotifier : public state::Notifier<DownloadState> {
 public:
  DownloadState build(state::Ref&) override { return {}; }
  // downloading (progress in whole-percent steps, at most 101 changes), then
  // readyToInstall with the file, or error without one.
  QCoro::Task<void> download(UpdateInfo info);
  // With a file: installing, the folder opened, then readyToInstall again
  // (error, file kept, when the folder cannot be opened).
  QCoro::Task<void> apply();

 private:
  std::optional<int> lastPercent_;
  uint64_t generation_ = 0;
};
extern const state::NotifierProvider<UpdateDownloadNotifier> updateDownloadProvider;

// Shows the system notification of a new release `version`; yields whether
// it was shown (the notification service; never on this build).
using AppUpdateNotifier = std::function<QCoro::Task<bool>(std::string version)>;
extern const state::Provider<AppUpdateNotifier> appUpdateNotifierProvider;

// The work of the background task "com.ombrix.ombrix.updateCheck" (nothing
// schedules it on this build). In a state container of its own (`overrides`
// replace its cells): reads the update status and, for an available release
// whose version code is above the last one announced (the store is reloaded
// first: another process may have written it), asks for a notification and,
// when one was shown, records that version code, so a release is announced
// once. Failures print "[update-notification] background check skipped: …".
// Always yields true (the task counts as done).
QCoro::Task<bool> runUpdateBackgroundCheck(std::vector<state::ProviderOverride> overrides = {},
                                           Clock& clock = Clock::system());

// Whether the update badge shows its dot: only for a settled `available`.
bool updateBadgeVisible(const state::AsyncValue<UpdateStatus>& status);

}  // namespace ombrix
