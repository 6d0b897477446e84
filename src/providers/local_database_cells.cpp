#include "providers/local_database_cells.h"

#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_epg_scratch_stage.h"
#include "providers/epg_preview_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/net/source_dns.h"
#include "runtime/platform/app_directories.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

const state::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider([](state::Ref& ref) {
  return openAppDatabase(ref, appDatabaseOptions());
});

namespace {
// A cell of one object built over the database.
template <typename R>
state::Provider<std::shared_ptr<R>> repositoryCell() {
  return state::Provider<std::shared_ptr<R>>(
      [](state::Ref& ref) { return std::make_shared<R>(*ref.watch(appDatabaseProvider)); });
}
}  // namespace

const state::Provider<std::shared_ptr<LocalAppMetaRepository>> localAppMetaRepositoryProvider =
    repositoryCell<LocalAppMetaRepository>();
const state::Provider<std::shared_ptr<LocalSourceSyncStateRepository>>
    localSourceSyncStateRepositoryProvider = repositoryCell<LocalSourceSyncStateRepository>();
const state::Provider<std::shared_ptr<LocalDetailCacheRepository>>
    localDetailCacheRepositoryProvider([](state::Ref& ref) {
      return std::make_shared<LocalDetailCacheRepository>(*ref.watch(appDatabaseProvider),
                                                          Clock::system(),
                                                          LocalDetailCacheRepository::kDefaultTtl);
    });
const state::Provider<std::shared_ptr<LocalStremioCatalogCacheRepository>>
    localStremioCatalogCacheRepositoryProvider =
        repositoryCell<LocalStremioCatalogCacheRepository>();
const state::Provider<std::shared_ptr<LocalStremioMetaCacheRepository>>
    localStremioMetaCacheRepositoryProvider = repositoryCell<LocalStremioMetaCacheRepository>();
const state::Provider<std::shared_ptr<LocalChannelRepository>> localChannelRepositoryProvider =
    repositoryCell<LocalChannelRepository>();
const state::Provider<std::shared_ptr<LocalCategoryRepository>> localCategoryRepositoryProvider =
    repositoryCell<LocalCategoryRepository>();
const state::Provider<std::shared_ptr<LocalEpgRepository>> localEpgRepositoryProvider =
    repositoryCell<LocalEpgRepository>();
const state::Provider<std::shared_ptr<LocalAccountRepository>> localAccountRepositoryProvider =
    repositoryCell<LocalAccountRepository>();
const state::Provider<std::shared_ptr<LocalSourceContentSyncStateRepository>>
    localSourceContentSyncStateRepositoryProvider =
        repositoryCell<LocalSourceContentSyncStateRepository>();
const state::Provider<std::shared_ptr<LocalDataWipeService>> localDataWipeServiceProvider =
    repositoryCell<LocalDataWipeService>();
const state::Provider<std::shared_ptr<LocalCatalogueBrowseRepository>>
    localCatalogueBrowseRepositoryProvider([](state::Ref& ref) {
      return std::make_shared<LocalCatalogueBrowseRepository>(*ref.watch(appDatabaseProvider),
                                                              ref.clock());
    });
const state::Provider<std::shared_ptr<LocalCatalogueSyncRuntimeRepository>>
    localCatalogueSyncRuntimeRepositoryProvider([](state::Ref& ref) {
      return std::make_shared<LocalCatalogueSyncRuntimeRepository>(*ref.watch(appDatabaseProvider),
                                                                   ref.clock());
    });

const state::Provider<std::shared_ptr<LocalEpgRefreshService>> localEpgRefreshServiceProvider(
    [](state::Ref& ref) { return buildLocalEpgRefreshService(ref); },
    state::ProviderOptions{}.named("localEpgRefreshServiceProvider"));

namespace {

// Reads cells of the container at the moment a callback of the guide service
// is called, as long as the build that made the service lives; afterwards
// (the service was disposed) every read fails.
class CellReader {
 public:
  explicit CellReader(state::Ref& ref)
      : container_(&ref.container()), alive_(ref.container().aliveToken()) {
    ref.onDispose([active = active_] { *active = false; });
  }

  state::ProviderContainer& container() const {
    if (!*active_ || alive_.expired()) {
      throw StateError("State cell reference used after its build ended");
    }
    return *container_;
  }

 private:
  state::ProviderContainer* container_;
  std::weak_ptr<bool> alive_;
  std::shared_ptr<bool> active_ = std::make_shared<bool>(true);
};

QCoro::Task<std::optional<std::string>> lookUpGuideUrl(CellReader reader, std::string sourceId) {
  auto pending = reader.container().read(sourcesProvider.future());
  const std::vector<Source> sources = co_await std::move(pending);
  for (const auto& source : sources) {
    if (source.id == sourceId) {
      std::optional<std::string> url = source.epgUrl;
      co_return url;
    }
  }
  throw StateError("No source with the requested id in the current profile");
}

// The installation's preference store (TokenStorage's shared store), looked
// up at each call: an unconfigured store fails the call, not the build.
class SharedPreferenceStore final : public KeyValueStore {
 public:
  std::optional<std::string> get(const std::string& key) const override {
    return TokenStorage::sharedPrefs().get(key);
  }
  std::vector<std::string> keys() const override { return TokenStorage::sharedPrefs().keys(); }
  QCoro::Task<void> set(std::string key, std::string value) override {
    auto task = TokenStorage::sharedPrefs().set(std::move(key), std::move(value));
    co_await std::move(task);
  }
  QCoro::Task<void> remove(std::string key) override {
    auto task = TokenStorage::sharedPrefs().remove(std::move(key));
    co_await std::move(task);
  }
  QCoro::Task<void> reload() override {
    auto task = TokenStorage::sharedPrefs().reload();
    co_await std::move(task);
  }
};

// The service with everything it refers to, kept alive together.
struct GuideServiceHolder {
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<LocalEpgRepository> repository;
  std::shared_ptr<XtreamUrlBuilder> urlBuilder;
  std::shared_ptr<AppMetaStorage> appMeta;
  std::unique_ptr<http::HttpClient> http;
  SharedPreferenceStore preferences;
  std::optional<LocalEpgRefreshService> service;
};

QCoro::Task<std::optional<XtreamCredentials>> credentialsFor(
    std::shared_ptr<XtreamUrlBuilder> builder, std::string profileId, std::string sourceId) {
  if (!builder) co_return std::nullopt;
  auto task = builder->getCredentials(std::move(profileId), std::move(sourceId), true);
  std::optional<XtreamCredentials> credentials = co_await std::move(task);
  co_return credentials;
}

QCoro::Task<void> publishPreview(CellReader reader, std::string sourceId,
                                 std::vector<LocalEpgProgramsRowPatch> rows) {
  reader.container().read(epgPreviewProvider.notifier()).publish(sourceId, rows);
  co_return;
}

QCoro::Task<void> bumpGuideRevision(CellReader reader) {
  reader.container().read(liveEpgRefreshProvider.notifier()).refresh();
  co_return;
}

}  // namespace

AppDatabaseOptions appDatabaseOptions() {
  AppDirectories& directories = AppDirectories::system();
  AppDatabaseOptions options;
  options.documentsDirectory = directories.documentsDirectory();
  options.temporaryDirectory = directories.temporaryDirectory();
  options.telemetry = &Telemetry::instance();
  return options;
}

std::shared_ptr<AppDatabase> openAppDatabase(state::Ref& ref, const AppDatabaseOptions& options) {
  auto database = std::make_shared<AppDatabase>(options);
  ref.onDisposeAsync([database]() -> QCoro::Task<void> { return database->close(); });
  return database;
}

AuthIdentity authIdentityOf(const AuthState& state) {
  std::optional<std::string> userId;
  if (state.user) userId = state.user->id;
  return {state.status, std::move(userId)};
}

std::shared_ptr<LocalEpgRefreshService> buildLocalEpgRefreshService(state::Ref& ref) {
  // Only the pair matters; it is not handed on.
  ref.watch(authProvider.select([](const AuthState& s) { return authIdentityOf(s); }));

  auto holder = std::make_shared<GuideServiceHolder>();
  holder->database = ref.watch(appDatabaseProvider);
  holder->repository = ref.watch(localEpgRepositoryProvider);
  holder->urlBuilder = ref.watch(xtreamUrlBuilderProvider);
  holder->appMeta = ref.watch(xtreamUrlBuilderStoresProvider).appMeta;
  // Guides are fetched without the backend client's response cache: a
  // cached copy would hold an Xtream password and hide a network failure.
  holder->http = std::make_unique<http::HttpClient>();
  installSourceDns(*holder->http);

  LocalEpgRefreshService::Dependencies deps{*holder->database, *holder->repository, *holder->http,
                                            holder->preferences};
  deps.credentials = [builder = holder->urlBuilder](std::string profileId, std::string sourceId) {
    return credentialsFor(builder, std::move(profileId), std::move(sourceId));
  };
  deps.appMeta = holder->appMeta.get();
  const CellReader reader(ref);
  deps.epgUrlFor = [reader](std::string sourceId) {
    return lookUpGuideUrl(reader, std::move(sourceId));
  };
  deps.onEpgPreview = [reader](std::string sourceId, std::vector<LocalEpgProgramsRowPatch> rows) {
    return publishPreview(reader, std::move(sourceId), std::move(rows));
  };
  deps.onEpgRefresh = [reader] { return bumpGuideRevision(reader); };
  deps.scratch = LocalEpgScratchStage::factory();
  deps.clock = &ref.clock();
  holder->service.emplace(std::move(deps));

  std::shared_ptr<LocalEpgRefreshService> service(holder, &*holder->service);
  ref.onDispose([service] { service->dispose(); });
  return service;
}

void installLocalEpgRefreshInvalidation(state::ProviderContainer& root) {
  AuthSessionHooks::instance().invalidateLocalEpgRefresh = [container = &root,
                                                            alive = root.aliveToken()] {
    if (alive.expired()) return;
    container->invalidate(localEpgRefreshServiceProvider);
  };
}

}  // namespace ombrix
