#include "providers/simkl_seenr_cells.h"

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/text/percent_encoding.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "providers/api_cells.h"
#include "providers/favorites_cells.h"
#include "providers/profile_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

namespace {

http::HttpRequest deviceSyncRequest(const char* method, std::string path) {
  http::HttpRequest request;
  request.method = method;
  request.url = std::move(path);
  return request;
}

// Sends through the backend client of the moment.
QCoro::Task<http::HttpResponse> deviceSyncSend(state::ContainerHandle container,
                                               http::HttpRequest request) {
  auto backend = container.get().read(backendClientProvider);
  auto sending = backend->send(std::move(request));
  co_return co_await std::move(sending);
}

// The body as JSON; an empty body is an error unless `emptyAs` is given.
QCoro::Task<nlohmann::json> deviceSyncJson(http::HttpResponse response,
                                           std::optional<nlohmann::json> emptyAs = std::nullopt) {
  if (response.body.empty()) {
    if (emptyAs) co_return *emptyAs;
    throw FormatException("service reply has no body");
  }
  auto decoding = BackendClient::json(std::move(response));
  co_return co_await std::move(decoding);
}

}  // namespace

std::string DeviceSyncService::path(const std::string& profileId) const {
  return "/profiles/" + profileId + (kind_ == DeviceSyncServiceKind::simkl ? "/simkl" : "/seenr");
}

const state::FutureProvider<DeviceSyncStatus>& DeviceSyncService::statusCell() const {
  return kind_ == DeviceSyncServiceKind::simkl ? simklStatusProvider : seenrStatusProvider;
}

QCoro::Task<DeviceSyncStatus> DeviceSyncService::status(std::string profileId) {
  http::HttpRequest request = deviceSyncRequest("GET", path(profileId) + "/status");
  (void)CacheService::noCache(request);
  const bool seenr = kind_ == DeviceSyncServiceKind::seenr;
  http::HttpResponse response;
  try {
    auto sending = deviceSyncSend(container_, std::move(request));
    response = co_await std::move(sending);
  } catch (const http::HttpException& failure) {
    // Seenr answers 404 where the backend has no Seenr: not available.
    if (!seenr || failure.kind() != http::HttpErrorKind::badResponse || failure.status() != 404) {
      throw;
    }
    co_return DeviceSyncStatus{};
  }
  std::optional<nlohmann::json> emptyAs;
  if (seenr) emptyAs = nlohmann::json::object();
  auto decoding = deviceSyncJson(std::move(response), std::move(emptyAs));
  const nlohmann::json body = co_await std::move(decoding);
  co_return DeviceSyncStatus::fromJson(body);
}

QCoro::Task<DeviceSyncDeviceCode> DeviceSyncService::requestDeviceCode(std::string profileId) {
  auto sending =
      deviceSyncSend(container_, deviceSyncRequest("POST", path(profileId) + "/device-code"));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = deviceSyncJson(std::move(response));
  const nlohmann::json body = co_await std::move(decoding);
  co_return DeviceSyncDeviceCode::fromJson(body);
}

QCoro::Task<DeviceSyncPollKind> DeviceSyncService::pollDevice(std::string profileId,
                                                              std::string authSessionId) {
  auto self = shared_from_this();
  http::HttpRequest request = deviceSyncRequest("POST", path(profileId) + "/device/poll");
  request.json(nlohmann::json{{"auth_session_id", authSessionId}});
  request.validateStatus = [](int status) { return status < 500; };
  auto sending = deviceSyncSend(container_, std::move(request));
  const http::HttpResponse response = co_await std::move(sending);
  const DeviceSyncPollKind kind = devicePollKindFor(response.status);
  if (kind == DeviceSyncPollKind::success && isCurrentProfile(profileId)) {
    container_.get().invalidate(statusCell());
  }
  co_return kind;
}

QCoro::Task<void> DeviceSyncService::toggleAutoSync(std::string profileId, bool enabled) {
  auto self = shared_from_this();
  http::HttpRequest request = deviceSyncRequest("PUT", path(profileId) + "/auto-sync");
  request.json(nlohmann::json{{"auto_sync", enabled}});
  auto sending = deviceSyncSend(container_, std::move(request));
  co_await std::move(sending);
  if (isCurrentProfile(profileId)) container_.get().invalidate(statusCell());
}

QCoro::Task<void> DeviceSyncService::disconnect(std::string profileId) {
  auto self = shared_from_this();
  auto sending =
      deviceSyncSend(container_, deviceSyncRequest("DELETE", path(profileId) + "/disconnect"));
  co_await std::move(sending);
  if (isCurrentProfile(profileId)) container_.get().invalidate(statusCell());
}

QCoro::Task<std::optional<std::string>> DeviceSyncService::startSync(std::string profileId,
                                                                     bool foreground) {
  http::HttpRequest request = deviceSyncRequest("POST", path(profileId) + "/sync");
  if (foreground) request.json(nlohmann::json{{"trigger", "foreground"}});
  auto sending = deviceSyncSend(container_, std::move(request));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = deviceSyncJson(std::move(response), nlohmann::json());
  const nlohmann::json body = co_await std::move(decoding);
  if (body.is_null()) co_return std::nullopt;
  if (!body.is_object()) throw FormatException("service sync start: reply is not an object");
  const auto it = body.find("job_id");
  if (it == body.end() || it->is_null()) co_return std::nullopt;
  if (!it->is_string()) throw FormatException("service sync start: \"job_id\" is not a string");
  co_return it->get<std::string>();
}

QCoro::Task<DeviceSyncResult> DeviceSyncService::syncResult(std::string profileId,
                                                            std::string jobId) {
  http::HttpRequest request =
      deviceSyncRequest("GET", path(profileId) + "/sync/" + percentEncode(jobId));
  (void)CacheService::noCache(request);
  auto sending = deviceSyncSend(container_, std::move(request));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = deviceSyncJson(std::move(response));
  const nlohmann::json body = co_await std::move(decoding);
  co_return DeviceSyncResult::fromJson(body);
}

bool DeviceSyncService::isCurrentProfile(const std::string& profileId) const {
  if (_disposed || !container_.isAlive()) return false;
  const auto current = container_.get().read(currentProfileProvider);
  if (current.isLoading() || current.hasError()) return false;
  return profileIdOf(current) == profileId;
}

void DeviceSyncService::refreshUserState(const std::string& profileId) {
  if (!isCurrentProfile(profileId)) return;
  state::ProviderContainer& container = container_.get();
  state::ProviderContainer::Batch batch(container);
  container.invalidate(statusCell());
  container.invalidate(favoritesListProvider);
  container.invalidate(favoriteIdsProvider);
  container.invalidate(watchHistoryProvider);
  container.invalidate(watchedCardIdentitiesProvider);
  container.invalidate(continueWatchingProvider);
}

QCoro::Task<void> DeviceSyncService::syncForeground(std::string profileId) {
  if (_disposed || !appInForeground_) co_return;
  if (!_foregroundProfiles.insert(profileId).second) co_return;
  // Keeps the service alive through the waits.
  auto self = shared_from_this();
  try {
    auto reading = status(profileId);
    const DeviceSyncStatus current = co_await std::move(reading);
    const bool wanted =
        current.configured && current.connected && current.autoSync && !current.authInvalid;
    if (wanted && isCurrentProfile(profileId)) {
      auto starting = startSync(profileId, true);
      const std::optional<std::string> jobId = co_await std::move(starting);
      int fetched = 0;
      while (jobId && fetched < kMaxForegroundResults && appInForeground_) {
        if (!isCurrentProfile(profileId)) break;
        auto waiting = container_.get().clock().delay(kResultPause);
        co_await std::move(waiting);
        if (!appInForeground_ || !isCurrentProfile(profileId)) break;
        auto fetching = syncResult(profileId, *jobId);
        const DeviceSyncResult result = co_await std::move(fetching);
        ++fetched;
        if (result.isTerminal()) {
          refreshUserState(profileId);
          break;
        }
      }
    }
  } catch (...) {
    // A failed run ends silently; the next trigger starts a new one.
  }
  _foregroundProfiles.erase(profileId);
}

namespace {

std::shared_ptr<DeviceSyncService> makeDeviceSyncService(state::Ref& ref,
                                                         DeviceSyncServiceKind kind) {
  auto service =
      std::make_shared<DeviceSyncService>(kind, state::ContainerHandle::of(ref.container()));
  ref.onDispose([weak = std::weak_ptr<DeviceSyncService>(service)] {
    if (auto live = weak.lock()) live->dispose();
  });
  return service;
}

QCoro::Task<DeviceSyncStatus> loadDeviceSyncStatus(
    state::Ref& ref, const state::Provider<std::shared_ptr<DeviceSyncService>>& serviceCell) {
  ref.watch(backendClientProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  auto service = ref.read(serviceCell);
  auto reading = service->status(profile.id);
  co_return co_await std::move(reading);
}

std::monostate watchForegroundSync(
    state::Ref& ref, const state::Provider<std::shared_ptr<DeviceSyncService>>& serviceCell) {
  const auto current = ref.watch(currentProfileProvider);
  if (current.isLoading() || current.hasError()) return {};
  const auto profileId = profileIdOf(current);
  if (!profileId) return {};
  auto cancelled = std::make_shared<bool>(false);
  ref.onDispose([cancelled] { *cancelled = true; });
  std::weak_ptr<DeviceSyncService> service = ref.read(serviceCell);
  ref.container().post([cancelled, service, id = *profileId] {
    if (*cancelled) return;
    if (auto live = service.lock()) detach(live->syncForeground(id), "foreground-sync");
  });
  return {};
}

}  // namespace

const state::Provider<std::shared_ptr<DeviceSyncService>> simklServiceProvider(
    [](state::Ref& ref) { return makeDeviceSyncService(ref, DeviceSyncServiceKind::simkl); },
    state::ProviderOptions{}.named("simklServiceProvider"));
const state::Provider<std::shared_ptr<DeviceSyncService>> seenrServiceProvider(
    [](state::Ref& ref) { return makeDeviceSyncService(ref, DeviceSyncServiceKind::seenr); },
    state::ProviderOptions{}.named("seenrServiceProvider"));

const state::FutureProvider<DeviceSyncStatus> simklStatusProvider(
    [](state::Ref& ref) { return loadDeviceSyncStatus(ref, simklServiceProvider); },
    state::ProviderOptions{}.named("simklStatusProvider"));
const state::FutureProvider<DeviceSyncStatus> seenrStatusProvider(
    [](state::Ref& ref) { return loadDeviceSyncStatus(ref, seenrServiceProvider); },
    state::ProviderOptions{}.named("seenrStatusProvider"));

const state::Provider<std::monostate> simklForegroundSyncProvider(
    [](state::Ref& ref) { return watchForegroundSync(ref, simklServiceProvider); },
    state::ProviderOptions{}.named("simklForegroundSyncProvider"));
const state::Provider<std::monostate> seenrForegroundSyncProvider(
    [](state::Ref& ref) { return watchForegroundSync(ref, seenrServiceProvider); },
    state::ProviderOptions{}.named("seenrForegroundSyncProvider"));

}  // namespace ombrix
