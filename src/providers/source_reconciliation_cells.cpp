/*
 * Connects the account's source list to the clean-up of local data, and answers whether the user
 * has anything to play from. The reconciliation object gets its work as callbacks bound to the
 * container, and runs whenever the account list settles on a value. The has-sources answer asks
 * the backend and the add-on list separately, and falls back on a stored hint when they leave it
 * undecided. Both paths write that same hint, so the last one to finish sets the next fallback.
 */
#include "providers/source_reconciliation_cells.h"

#include <QDebug>
#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/sources/source_reconciliation.h"
#include "core/startup/startup_cache.h"
#include "data/local/local_data_wipe_service.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/source_share_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

using state::ContainerHandle;

std::vector<Source> sourcesOfAnswer(const http::HttpResponse& response) {
  const nlohmann::json body = response.json();
  // A body of another shape is an error and not an empty account; otherwise askAccountHasSources
  // would answer a firm false for it. The key is also checked first because operator[] on a const
  // object requires it to exist.
  if (!body.is_object() || !body.contains("sources") || !body["sources"].is_array()) {
    throw FormatException("Invalid sources response");
  }
  std::vector<Source> list;
  for (const auto& entry : body["sources"]) list.push_back(Source::fromJson(entry));
  return list;
}

QCoro::Task<std::vector<Source>> fetchForReconciliation(std::shared_ptr<BackendClient> client) {
  http::HttpRequest request = http::HttpRequest::get("/users/me/sources");
  // Marks the request through CacheService::noCache, unlike the plain GET in askAccountHasSources.
  CacheService::noCache(request);
  auto sending = client->send(std::move(request));
  const http::HttpResponse response = co_await sending;
  co_return sourcesOfAnswer(response);
}

QCoro::Task<std::set<std::string>> localIdsThrough(ContainerHandle handle) {
  std::shared_ptr<LocalSourceSyncStateRepository> repo =
      handle.get().read(localSourceSyncStateRepositoryProvider);
  auto reading = repo->getSourceIds();
  std::set<std::string> ids = co_await reading;
  co_return ids;
}

QCoro::Task<void> purgeForReconciliation(ContainerHandle handle, std::string sourceId) {
  std::shared_ptr<LocalDataWipeService> wipe = handle.get().read(localDataWipeServiceProvider);
  auto purging = wipe->purgeSource(std::move(sourceId));
  co_await purging;
}

std::shared_ptr<SourceReconciliation> buildReconciliation(state::Ref& ref) {
  const ContainerHandle handle = ContainerHandle::of(ref.container());
  SourceReconciliation::Dependencies deps;
  deps.access = ref.read(sourceShareAccessProvider);
  // These lambdas are not coroutines themselves: they pass a copy of the handle to one, whose
  // frame keeps it across suspension. A coroutine lambda would lose its captures if the callback
  // were destroyed while it waits.
  deps.localSourceIds = [handle] { return localIdsThrough(handle); };
  deps.fetchAccountSources = [handle] {
    return fetchForReconciliation(handle.get().read(backendClientProvider));
  };
  deps.purgeSource = [handle](std::string sourceId) {
    return purgeForReconciliation(handle, std::move(sourceId));
  };
  deps.storeHasSourcesHint = [](bool value) {
    detach(StartupCache::setHasSourcesHint(value), "reconcile");
  };
  deps.invalidateCatalogue = [handle] {
    // This can be called after asynchronous work that outlasted the container, hence the check.
    if (handle.isAlive()) handle.get().invalidateGroup(catalogueRefreshGroup);
  };
  auto reconciliation = std::make_shared<SourceReconciliation>(std::move(deps));
  // The listener holds a weak pointer so that the subscription does not keep the object alive; the
  // dispose callback below holds the strong one.
  std::weak_ptr<SourceReconciliation> weak = reconciliation;
  ref.listen(
      userSourcesProvider,
      [weak](const state::AsyncValue<AccountScopedList<Source>>& next) {
        auto self = weak.lock();
        // A reloading cell can still carry its previous value, so having a value is not enough:
        // only a settled list without error starts a reconciliation.
        if (!self || next.isLoading() || next.hasError() || !next.hasValue()) return;
        detach(self->reconcile(*next.valueOrNull()), "reconcile");
      },
      true);
  ref.onDispose([reconciliation] { reconciliation->dispose(); });
  return reconciliation;
}

// True, false, or none when undecided.
QCoro::Task<std::optional<bool>> askAccountHasSources(std::shared_ptr<BackendClient> client) {
  // No client means undecided, which is different from an account without sources.
  if (!client) co_return std::nullopt;
  try {
    auto requesting = client->get("/users/me/sources");
    const http::HttpResponse response = co_await requesting;
    co_return !sourcesOfAnswer(response).empty();
  } catch (...) {
    co_return std::nullopt;
  }
}

// The add-on question: an enabled add-on that is not collections-only.
QCoro::Task<std::optional<bool>> askProfileHasUsableAddon(
    QCoro::Task<std::vector<StremioAddonEntry>> listing) {
  try {
    // Awaited inside the try, so a failed listing becomes undecided instead of failing the whole
    // answer.
    const std::vector<StremioAddonEntry> addons = co_await listing;
    co_return hasUsableAddon(addons);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<bool> computeHasSources(state::Ref& ref) {
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  // Without a stored hint the answer is true, so an unknown state is not taken for an empty
  // account.
  const bool fallback = StartupCache::hasSourcesHint().value_or(true);
  try {
    auto sourcesQuestion = askAccountHasSources(client);
    // Both questions are started before either is awaited. QCoro tasks run at once up to their
    // first suspension, so the two waits overlap.
    auto addonQuestion = askProfileHasUsableAddon(ref.watch(stremioAllAddonsProvider.future()));
    const std::optional<bool> sources = co_await sourcesQuestion;
    const std::optional<bool> addons = co_await addonQuestion;
    const bool anyTrue = sources == true || addons == true;
    // One yes is enough, but a no needs both answers. Sources unknown with a usable add-on gives
    // true; sources false with add-ons unknown gives the hint; both false gives false. The hint is
    // read again here because it may have changed during the waits.
    if (!anyTrue && (!sources || !addons)) co_return StartupCache::hasSourcesHint().value_or(true);
    // Only a decided answer is stored, so a fallback never overwrites the hint with itself.
    if (ref.mounted()) detach(StartupCache::setHasSourcesHint(anyTrue), "has_sources");
    co_return anyTrue;
  } catch (...) {
    co_return fallback;
  }
}

}  // namespace

const state::Provider<std::shared_ptr<SourceReconciliation>> sourceReconciliationProvider(
    [](state::Ref& ref) { return buildReconciliation(ref); },
    state::ProviderOptions{}.named("sourceReconciliationProvider"));

const state::FutureProvider<bool> hasSourcesProvider(
    [](state::Ref& ref) { return computeHasSources(ref); },
    state::ProviderOptions{}.named("hasSourcesProvider"));

}  // namespace ombrix
