/*
 * Builds the playback URL builder from its stores and shares it through a cell. The stores come
 * from the database cells, and makeXtreamUrlBuilder adds the backend's credentials when none were
 * supplied. Several shared pointers here point at one object but own a larger one, which keeps
 * everything the object refers to alive. resolvePlaybackUrl then asks the container's current
 * builder for the URL of a row.
 */
#include "providers/xtream_url_builder_cells.h"

#include "base/errors/errors.h"
#include "core/api/backend_xtream_credentials.h"
#include "core/preferences/token_storage.h"
#include "data/local/stores/app_meta_table_storage.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"

namespace ombrix {

const state::Provider<XtreamUrlBuilderStores> xtreamUrlBuilderStoresProvider([](state::Ref& ref) {
  return xtreamUrlBuilderStoresFromDatabase(ref);
});

const state::Provider<std::shared_ptr<XtreamUrlBuilder>> xtreamUrlBuilderProvider(
    [](state::Ref& ref) { return makeXtreamUrlBuilder(ref); },
    state::ProviderOptions{}.named("xtreamUrlBuilderProvider"));

namespace {

// Keeps the stores alive as long as the builder that points into them.
struct BuilderWithStores {
  BuilderWithStores(XtreamUrlBuilderStores s, Clock& clock)
      : stores(std::move(s)),
        builder(XtreamUrlBuilder::Dependencies{
            *stores.credentials, *stores.appMeta, stores.supportsHls,
            [] { return TokenStorage::getLiveStreamFormat(); }, clock}) {}
  // The stores must be declared before the builder: members are built in this order and destroyed
  // in reverse, and the builder is set up from the stores' contents.
  XtreamUrlBuilderStores stores;
  XtreamUrlBuilder builder;
};

// A source without a sync row, or with the flag unset, counts as not supporting HLS. The
// repository is passed by value so that it survives the wait.
QCoro::Task<bool> supportsHlsOf(std::shared_ptr<LocalSourceSyncStateRepository> syncStates,
                                std::string sourceId) {
  auto task = syncStates->byId(std::move(sourceId));
  std::optional<LocalSourceSyncState> row = co_await std::move(task);
  co_return row && row->supportsHls.value_or(false);
}

}  // namespace

XtreamUrlBuilderStores xtreamUrlBuilderStoresFromDatabase(state::Ref& ref) {
  std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
  std::shared_ptr<LocalSourceSyncStateRepository> syncStates =
      ref.watch(localSourceSyncStateRepositoryProvider);
  auto storage = std::make_shared<AppMetaTableStorage>(*db);
  XtreamUrlBuilderStores stores;
  // The storage keeps the database it reads alive.
  stores.appMeta = std::shared_ptr<AppMetaStorage>(
      std::make_shared<
          std::pair<std::shared_ptr<AppDatabase>, std::shared_ptr<AppMetaTableStorage>>>(db,
                                                                                         storage),
      storage.get());
  stores.supportsHls = [syncStates](std::string sourceId) {
    return supportsHlsOf(syncStates, std::move(sourceId));
  };
  // The credentials stay null here, which tells makeXtreamUrlBuilder to use the backend's.
  return stores;
}

std::shared_ptr<XtreamUrlBuilder> makeXtreamUrlBuilder(state::Ref& ref) {
  XtreamUrlBuilderStores stores = ref.watch(xtreamUrlBuilderStoresProvider);
  // The backend client is watched only when it is needed, so supplied credentials do not tie the
  // builder to it.
  if (!stores.credentials) {
    std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
    auto credentials = std::make_shared<BackendXtreamCredentials>(*client);
    // The client lives as long as the credentials that call it.
    stores.credentials = std::shared_ptr<XtreamCredentialsProvider>(
        std::make_shared<
            std::pair<std::shared_ptr<BackendClient>, std::shared_ptr<BackendXtreamCredentials>>>(
            client, credentials),
        credentials.get());
  }
  // Only the credentials have a fallback. The check has to come before BuilderWithStores, whose
  // constructor dereferences the app-meta pointer.
  if (!stores.appMeta || !stores.supportsHls) {
    throw StateError("xtreamUrlBuilderStoresProvider is incomplete");
  }
  auto owner = std::make_shared<BuilderWithStores>(std::move(stores), ref.clock());
  // The result points at the builder but counts references on its owner, so the stores go only
  // when the last user lets go.
  return std::shared_ptr<XtreamUrlBuilder>(owner, &owner->builder);
}

QCoro::Task<std::optional<std::string>> resolvePlaybackUrl(LocalChannel row, std::string profileId,
                                                           state::ProviderContainer& container) {
  // Holding the builder here keeps it alive until the URL is ready, even if the cell is rebuilt
  // meanwhile.
  std::shared_ptr<XtreamUrlBuilder> builder = container.read(xtreamUrlBuilderProvider);
  auto task = builder->buildUrl(std::move(row), std::move(profileId));
  co_return co_await std::move(task);
}

}  // namespace ombrix
