#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include <QCoro/QCoroTask>

#include "core/tracking_services/device_sync_records.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The two services that sync through backend jobs. They differ only in the
// path and in how a status answered 404 or without a body reads.
enum class DeviceSyncServiceKind { simkl, seenr };

// A profile's SIMKL or Seenr link through the backend, under
// "/profiles/<id>/simkl" or ".../seenr". Reads the backend client at every
// call. Failures are the client's (http::HttpException) or FormatException
// for a reply of the wrong shape, except `syncForeground`, which never
// fails.
//
// Thread affinity: the UI thread; every wait is on the container's clock.
class DeviceSyncService : public std::enable_shared_from_this<DeviceSyncService> {
 public:
  static constexpr int kMaxForegroundResults = 150;
  static constexpr std::chrono::seconds kResultPause{2};

  DeviceSyncService(DeviceSyncServiceKind kind, state::ContainerHandle container)
      : kind_(kind), container_(std::move(container)) {}

  DeviceSyncServiceKind kind() const { return kind_; }
  // "/profiles/<id>/simkl" or "/profiles/<id>/seenr".
  std::string path(const std::string& profileId) const;

  // Bypasses the response cache. SIMKL: an empty body or a 404 fails.
  // Seenr: an empty body reads as {} and a 404 as the empty status (not
  // configured: "not available").
  QCoro::Task<DeviceSyncStatus> status(std::string profileId);
  QCoro::Task<DeviceSyncDeviceCode> requestDeviceCode(std::string profileId);
  // Any answer below 500 is a kind; 500 and above, or none, throws. A
  // success invalidates the status cell when the profile is still current.
  QCoro::Task<DeviceSyncPollKind> pollDevice(std::string profileId, std::string authSessionId);
  // Both invalidate the status cell afterwards when the profile is current.
  QCoro::Task<void> toggleAutoSync(std::string profileId, bool enabled);
  QCoro::Task<void> disconnect(std::string profileId);
  // The job id ("job_id"), none when the body or the value is null.
  QCoro::Task<std::optional<std::string>> startSync(std::string profileId, bool foreground = false);
  QCoro::Task<DeviceSyncResult> syncResult(std::string profileId, std::string jobId);

  // False once disposed or while the current profile loads or failed;
  // otherwise whether it is `profileId`.
  bool isCurrentProfile(const std::string& profileId) const;
  // When the profile is current: invalidates the status cell, the
  // favourites and the watch history cells.
  void refreshUserState(const std::string& profileId);

  // The automatic synchronisation: when in front, the profile current and
  // its automatic sync on (and the link valid), starts one job and follows
  // it, at most 150 results 2 s apart, then refreshes the profile's cells
  // once the job ended. A second call for a profile whose run is going on
  // returns at once. Stops at its next check when the application leaves
  // the foreground or the profile changes. Never fails.
  QCoro::Task<void> syncForeground(std::string profileId);

  // Whether the application is in front (resumed); written by the shell.
  bool appInForeground() const { return appInForeground_; }
  void setAppInForeground(bool inForeground) { appInForeground_ = inForeground; }
  // Profiles whose foreground run is going on.
  const std::set<std::string>& foregroundProfiles() const { return _foregroundProfiles; }
  void dispose() { _disposed = true; }
  bool disposed() const { return _disposed; }

 private:
  const state::FutureProvider<DeviceSyncStatus>& statusCell() const;

  DeviceSyncServiceKind kind_;
  state::ContainerHandle container_;
  std::set<std::string> _foregroundProfiles;
  bool _disposed = false;
  bool appInForeground_ = true;
};
using SimklService = DeviceSyncService;
using SeenrService = DeviceSyncService;

// One service per container; disposal marks it disposed, so a running
// foreground synchronisation stops at its next check.
extern const state::Provider<std::shared_ptr<DeviceSyncService>> simklServiceProvider;
extern const state::Provider<std::shared_ptr<DeviceSyncService>> seenrServiceProvider;

// The current profile's status; recomputes on a profile change and when
// invalidated.
extern const state::FutureProvider<DeviceSyncStatus> simklStatusProvider;
extern const state::FutureProvider<DeviceSyncStatus> seenrStatusProvider;

// Watched by the shell for the application's life: each time the current
// profile is known anew, starts `syncForeground` for it after the current
// event (skipped when the cell rebuilt or went meanwhile).
extern const state::Provider<std::monostate> simklForegroundSyncProvider;
extern const state::Provider<std::monostate> seenrForegroundSyncProvider;

}  // namespace ombrix
