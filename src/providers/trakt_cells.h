#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/tracking_services/trakt_records.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// Trakt's web host; the activation page is this + "/activate/" + the user
// code. "https://trakt.tv" by default; tests point it at the stand-in.
extern const state::Provider<std::string> traktWebHostProvider;

// A profile's Trakt link through the backend, one operation per endpoint
// under "/profiles/<id>/trakt/". Keeps nothing but its handle on the
// container; reads the backend client at every call, so a rebuilt client
// serves the next call. Failures are the client's (http::HttpException)
// or FormatException for a reply of the wrong shape.
//
// Thread affinity: the UI thread.
class TraktService {
 public:
  explicit TraktService(state::ContainerHandle container) : container_(std::move(container)) {}

  // GET status with the client's default response caching (a kept copy
  // answers when the backend cannot).
  QCoro::Task<TraktStatus> status(std::string profileId);
  QCoro::Task<TraktDeviceCode> requestDeviceCode(std::string profileId);
  // Any answer below 500 is a result; 500 and above, or none, throws. A
  // success invalidates `traktStatusProvider` at once.
  QCoro::Task<TraktPollResult> pollDevice(std::string deviceCode, std::string profileId);
  // Both invalidate `traktStatusProvider` after the request succeeded.
  QCoro::Task<void> toggleAutoSync(bool enabled, std::string profileId);
  QCoro::Task<void> disconnect(std::string profileId);
  // Each waits (up to 600 s) until the backend finished its part; none
  // invalidates a cell.
  QCoro::Task<TraktSyncCounts> syncHistory(std::string profileId);
  QCoro::Task<TraktSyncCounts> syncWatchlist(std::string profileId);
  QCoro::Task<TraktListSyncResult> syncLists(std::string profileId);

  // The activation page of a user code on the configured web host.
  std::string activationUrl(const std::string& userCode) const;

 private:
  state::ContainerHandle container_;
};

extern const state::Provider<std::shared_ptr<TraktService>> traktServiceProvider;

// The current profile's Trakt status; recomputes on a profile change and
// when invalidated. No fallback: a failure is its error state.
extern const state::FutureProvider<TraktStatus> traktStatusProvider;

// Runs history, watchlist and list synchronisation of `profileId` at once,
// a failure of one taking the place of its result. When the profile is
// still current afterwards, refreshes the profile's favourites, custom
// lists and history cells and returns the outcome; otherwise returns none
// and touches nothing. Never throws.
QCoro::Task<std::optional<TraktFullSyncOutcome>> traktFullSync(state::ProviderContainer& container,
                                                               std::string profileId);

}  // namespace ombrix
