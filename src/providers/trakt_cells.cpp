/*
 * Carries a profile's Trakt operations to the backend and keeps the cells that depend on them
 * fresh. A service call builds a request from the profile's path, sends it with the backend client
 * of that moment and turns the reply into a record. The status cell reads through the service, and
 * the calls that change the link invalidate that cell. The full synchronisation starts three
 * service calls, waits for them all and then refreshes the profile's lists, provided the profile
 * is still the current one.
 */
#include "providers/trakt_cells.h"

#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/favorites_cells.h"
#include "providers/profile_cells.h"
#include "providers/watch_history_cells.h"

namespace ombrix {

const state::Provider<std::string> traktWebHostProvider(
    [](state::Ref&) { return std::string("https://trakt.tv"); },
    state::ProviderOptions{}.named("traktWebHostProvider"));

const state::Provider<std::shared_ptr<TraktService>> traktServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<TraktService>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("traktServiceProvider"));

namespace {

std::string traktPath(const std::string& profileId, const char* endpoint) {
  // Profile "p1" with "status" gives "/profiles/p1/trakt/status"; the path names no host.
  return "/profiles/" + profileId + "/trakt/" + endpoint;
}

http::HttpRequest traktRequest(const char* method, std::string path) {
  http::HttpRequest request;
  request.method = method;
  request.url = std::move(path);
  return request;
}

// A POST the backend answers once its synchronisation finished.
http::HttpRequest traktLongRequest(std::string path) {
  http::HttpRequest request = traktRequest("POST", std::move(path));
  // Only the three synchronisation calls get these timeouts; the others keep the client's own.
  ApiTimeouts::longRunning(request);
  return request;
}

// Sends through the backend client of the moment.
QCoro::Task<http::HttpResponse> traktSend(state::ContainerHandle container,
                                          http::HttpRequest request) {
  // Held for the whole wait: the client that starts a request also finishes it, even if the cell
  // is rebuilt meanwhile.
  auto backend = container.get().read(backendClientProvider);
  auto sending = backend->send(std::move(request));
  co_return co_await std::move(sending);
}

QCoro::Task<nlohmann::json> traktSendForJson(state::ContainerHandle container,
                                             http::HttpRequest request) {
  auto sending = traktSend(std::move(container), std::move(request));
  // A failed request throws here, before any decoding; a body that is not JSON fails in the second
  // wait.
  const http::HttpResponse response = co_await std::move(sending);
  auto decoding = BackendClient::json(response);
  co_return co_await std::move(decoding);
}

// The result of `task`, or none when it failed.
template <typename T>
QCoro::Task<std::optional<T>> traktPartOrNone(QCoro::Task<T> task) {
  // The wait sits inside the try, so a failure of the task becomes an empty part and cannot stop
  // the parts awaited after it.
  try {
    co_return co_await std::move(task);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace

QCoro::Task<TraktStatus> TraktService::status(std::string profileId) {
  auto sending = traktSendForJson(container_, traktRequest("GET", traktPath(profileId, "status")));
  const nlohmann::json body = co_await std::move(sending);
  co_return TraktStatus::fromJson(body);
}

QCoro::Task<TraktDeviceCode> TraktService::requestDeviceCode(std::string profileId) {
  auto sending =
      traktSendForJson(container_, traktRequest("POST", traktPath(profileId, "device-code")));
  const nlohmann::json body = co_await std::move(sending);
  co_return TraktDeviceCode::fromJson(body);
}

QCoro::Task<TraktPollResult> TraktService::pollDevice(std::string deviceCode,
                                                      std::string profileId) {
  auto backend = container_.get().read(backendClientProvider);
  http::HttpRequest request = traktRequest("POST", traktPath(profileId, "device/poll"));
  request.json(nlohmann::json{{"device_code", deviceCode}});
  // Lets error statuses below 500 through as poll answers: a 400 reaches `fromReply` with its
  // status and body, while a 503 throws.
  request.validateStatus = [](int status) { return status < 500; };
  auto sending = backend->send(std::move(request));
  const http::HttpResponse response = co_await std::move(sending);
  TraktPollResult result = TraktPollResult::fromReply(response.status, response.body);
  // Other outcomes leave the link as it was, so the status cell is kept. The container may have
  // gone during the wait; the result is returned either way.
  if (result.kind == TraktPollKind::success && container_.isAlive()) {
    container_.get().invalidate(traktStatusProvider);
  }
  co_return result;
}

QCoro::Task<void> TraktService::toggleAutoSync(bool enabled, std::string profileId) {
  http::HttpRequest request = traktRequest("PUT", traktPath(profileId, "auto-sync"));
  request.json(nlohmann::json{{"auto_sync", enabled}});
  auto sending = traktSend(container_, std::move(request));
  // Throws when the request fails, so the invalidation below runs only after the backend accepted
  // the change. The reply's body is not used.
  co_await std::move(sending);
  if (container_.isAlive()) container_.get().invalidate(traktStatusProvider);
}

QCoro::Task<void> TraktService::disconnect(std::string profileId) {
  auto sending = traktSend(container_, traktRequest("DELETE", traktPath(profileId, "disconnect")));
  // As with the auto-sync switch, a failure leaves the status cell untouched.
  co_await std::move(sending);
  if (container_.isAlive()) container_.get().invalidate(traktStatusProvider);
}

QCoro::Task<TraktSyncCounts> TraktService::syncHistory(std::string profileId) {
  // Leaves the cells alone; `traktFullSync` refreshes them once for all three parts.
  auto sending = traktSendForJson(container_, traktLongRequest(traktPath(profileId, "sync")));
  const nlohmann::json body = co_await std::move(sending);
  co_return TraktSyncCounts::fromHistoryJson(body);
}

QCoro::Task<TraktSyncCounts> TraktService::syncWatchlist(std::string profileId) {
  auto sending =
      traktSendForJson(container_, traktLongRequest(traktPath(profileId, "sync-watchlist")));
  const nlohmann::json body = co_await std::move(sending);
  co_return TraktSyncCounts::fromWatchlistJson(body);
}

QCoro::Task<TraktListSyncResult> TraktService::syncLists(std::string profileId) {
  auto sending = traktSendForJson(container_, traktLongRequest(traktPath(profileId, "sync-lists")));
  const nlohmann::json body = co_await std::move(sending);
  co_return TraktListSyncResult::fromJson(body);
}

std::string TraktService::activationUrl(const std::string& userCode) const {
  return traktActivationUrl(container_.get().read(traktWebHostProvider), userCode);
}

const state::FutureProvider<TraktStatus> traktStatusProvider(
    [](state::Ref& ref) -> QCoro::Task<TraktStatus> {
      // The value is not used, but the watch is needed: the service only reads the client, so
      // without this line a rebuilt client would not recompute the status.
      ref.watch(backendClientProvider);
      auto profiling = ref.watch(currentProfileProvider.future());
      const Profile profile = co_await std::move(profiling);
      auto service = ref.read(traktServiceProvider);
      auto reading = service->status(profile.id);
      co_return co_await std::move(reading);
    },
    state::ProviderOptions{}.named("traktStatusProvider"));

QCoro::Task<std::optional<TraktFullSyncOutcome>> traktFullSync(state::ProviderContainer& container,
                                                               std::string profileId) {
  // Taken before the first wait. After the waits the container is reached through this handle
  // alone, since the reference may no longer be valid by then.
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  std::shared_ptr<TraktService> service;
  try {
    service = container.read(traktServiceProvider);
  } catch (...) {
    co_return std::nullopt;
  }
  // The three requests go out together; each part waits for its own reply.
  auto history = traktPartOrNone(service->syncHistory(profileId));
  auto watchlist = traktPartOrNone(service->syncWatchlist(profileId));
  auto lists = traktPartOrNone(service->syncLists(profileId));
  TraktFullSyncOutcome outcome;
  // Waiting in turn does not add the times up: replies after 3, 5 and 2 seconds are all in after
  // about 5.
  outcome.history = co_await std::move(history);
  outcome.watchlist = co_await std::move(watchlist);
  outcome.lists = co_await std::move(lists);
  if (!handle.isAlive()) co_return std::nullopt;
  const auto current = handle.get().read(currentProfileProvider);
  // A profile that is loading or failed counts as changed. The backend has done its work by then;
  // only the local refresh and the outcome are dropped.
  if (current.isLoading() || current.hasError() || profileIdOf(current) != profileId) {
    co_return std::nullopt;
  }
  state::ProviderContainer& live = handle.get();
  // Reached also when some or all parts are none, so a partial synchronisation still shows up in
  // the lists.
  live.invalidate(favoritesListProvider);
  live.invalidate(favoriteIdsProvider);
  live.invalidate(customListsProvider);
  live.invalidate(watchHistoryProvider);
  live.invalidate(watchedCardIdentitiesProvider);
  live.invalidate(continueWatchingProvider);
  co_return outcome;
}

}  // namespace ombrix
