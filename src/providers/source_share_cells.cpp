#include "providers/source_share_cells.h"

#include <QObject>
#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/api/backend_interceptors.h"
#include "core/api/cache_service.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_code.h"
#include "data/local/local_data_wipe_service.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

using state::ContainerHandle;

std::optional<std::string> signedInUserId(const AuthState& auth) {
  if (auth.status != AuthStatus::authenticated || !auth.user || auth.user->id.empty()) {
    return std::nullopt;
  }
  return auth.user->id;
}

QCoro::Task<std::vector<Source>> fetchAccountSourcesFresh(std::shared_ptr<BackendClient> client) {
  http::HttpRequest request = http::HttpRequest::get("/users/me/sources");
  CacheService::noCache(request);
  auto sending = client->send(std::move(request));
  const http::HttpResponse response = co_await sending;
  const nlohmann::json body = response.json();
  if (!body.is_object() || !body.contains("sources") || !body["sources"].is_array()) {
    throw FormatException("Invalid sources response");
  }
  std::vector<Source> list;
  for (const auto& entry : body["sources"]) list.push_back(Source::fromJson(entry));
  co_return list;
}

QCoro::Task<void> purgeThrough(ContainerHandle handle, std::string sourceId) {
  std::shared_ptr<LocalDataWipeService> wipe = handle.get().read(localDataWipeServiceProvider);
  auto purging = wipe->purgeSource(std::move(sourceId));
  co_await purging;
}

QCoro::Task<void> evictSourceListsOfCurrentProfile(ContainerHandle handle) {
  if (!handle.isAlive()) co_return;
  const auto current = handle.get().read(currentProfileProvider);
  const std::optional<Profile>& profile = current.valueOrNull();
  if (!profile) co_return;
  auto evicting = CacheService::invalidateSourceLists(profile->id);
  co_await evicting;
}

std::shared_ptr<SourceShareLifecycle> buildLifecycle(state::Ref& ref) {
  const std::optional<std::string> userId =
      ref.watch(authProvider.select([](const AuthState& s) { return signedInUserId(s); }));
  SourceShareAccess* access = ref.read(sourceShareAccessProvider);
  access->reset();
  if (!userId) return nullptr;

  const ContainerHandle handle = ContainerHandle::of(ref.container());
  SourceShareLifecycle::Dependencies deps;
  deps.accountId = *userId;
  deps.access = access;
  try {
    deps.prefs = &TokenStorage::sharedPrefs();
  } catch (...) {
    deps.prefs = nullptr;  // no store: nothing is restored or kept
  }
  deps.clock = &ref.clock();
  deps.fetchAccountSources = [handle] {
    return fetchAccountSourcesFresh(handle.get().read(backendClientProvider));
  };
  deps.purgeSource = [handle](std::string sourceId) {
    return purgeThrough(handle, std::move(sourceId));
  };
  deps.evictCachedSourceLists = [handle] { return evictSourceListsOfCurrentProfile(handle); };
  deps.invalidateSources = [handle] {
    if (handle.isAlive()) handle.container->invalidate(sourcesProvider);
  };
  deps.invalidateUserSources = [handle] {
    if (handle.isAlive()) handle.container->invalidate(userSourcesProvider);
  };
  auto lifecycle = std::make_shared<SourceShareLifecycle>(std::move(deps));

  // Loaded lists only; loading and failures are ignored.
  std::weak_ptr<SourceShareLifecycle> weak = lifecycle;
  ref.listen(
      userSourcesProvider,
      [weak](const state::AsyncValue<AccountScopedList<Source>>& next) {
        auto self = weak.lock();
        if (!self || next.isLoading() || next.hasError() || !next.hasValue()) return;
        self->onAccountSources(*next.valueOrNull());
      },
      true);
  lifecycle->start();

  auto* tracker = &AppLifecycleTracker::instance();
  auto connection = std::make_shared<QMetaObject::Connection>(QObject::connect(
      tracker, &AppLifecycleTracker::lifecycleChanged, tracker, [weak](AppLifecycleState state) {
        if (state != AppLifecycleState::resumed) return;
        if (auto self = weak.lock()) self->resumed();
      }));
  ref.onDispose([lifecycle, connection] {
    QObject::disconnect(*connection);
    lifecycle->dispose();
  });
  return lifecycle;
}

QCoro::Task<std::vector<SourceShare>> listShares(std::shared_ptr<SourceShareActions> actions,
                                                 std::string sourceId) {
  auto listing = actions->list(std::move(sourceId));
  std::vector<SourceShare> shares = co_await listing;
  co_return shares;
}

}  // namespace

const state::Provider<SourceShareAccess*> sourceShareAccessProvider(
    [](state::Ref& ref) {
      SourceShareAccess* access = &SourceShareAccess::instance();
      access->useClock(&ref.clock());
      ServerDateInterceptor::setSink(
          [](DateTime serverTime) { SourceShareAccess::instance().synchronizeClock(serverTime); });
      ref.onDispose([access] { access->useClock(nullptr); });
      return access;
    },
    state::ProviderOptions{}.named("sourceShareAccessProvider"));

const state::Provider<std::shared_ptr<SourceShareLifecycle>> sourceShareLifecycleProvider(
    [](state::Ref& ref) { return buildLifecycle(ref); },
    state::ProviderOptions{}.named("sourceShareLifecycleProvider"));

QCoro::Task<std::vector<SourceShare>> SourceShareActions::list(std::string sourceId) {
  http::HttpRequest request = http::HttpRequest::get("/users/me/sources/" + sourceId + "/shares");
  CacheService::noCache(request);
  auto sending = client_->send(std::move(request));
  const http::HttpResponse response = co_await sending;
  const nlohmann::json body = response.json();
  if (!body.is_object() || !body.contains("shares") || !body["shares"].is_array()) {
    throw FormatException("Invalid shares response");
  }
  std::vector<SourceShare> shares;
  for (const auto& entry : body["shares"]) shares.push_back(SourceShare::fromJson(entry));
  co_return shares;
}

QCoro::Task<SourceShare> SourceShareActions::share(std::string sourceId, std::string pairingCode,
                                                   int durationHours, std::string idempotencyKey) {
  http::HttpRequest request =
      http::HttpRequest::post("/users/me/sources/" + sourceId + "/shares",
                              nlohmann::json{{"pairing_code", normalizePairingCode(pairingCode)},
                                             {"duration_hours", durationHours}});
  request.headers.set("Idempotency-Key", idempotencyKey);
  auto sending = client_->send(std::move(request));
  const http::HttpResponse response = co_await sending;
  co_return SourceShare::fromJson(response.json());
}

QCoro::Task<void> SourceShareActions::revoke(std::string shareId) {
  auto sending = client_->del("/users/me/source-shares/" + shareId);
  co_await sending;
}

const state::Provider<std::shared_ptr<SourceShareActions>> sourceShareActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<SourceShareActions>(ref.watch(backendClientProvider));
    },
    state::ProviderOptions{}.named("sourceShareActionsProvider"));

const state::Family<state::FutureProvider<std::vector<SourceShare>>, std::string>
    sourceSharesProvider = state::FutureProvider<std::vector<SourceShare>>::family<std::string>(
        [](state::Ref& ref, std::string sourceId) {
          return listShares(ref.watch(sourceShareActionsProvider), std::move(sourceId));
        },
        state::autoDispose().named("sourceSharesProvider"));

}  // namespace ombrix
