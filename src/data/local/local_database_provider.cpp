/*
 * Wires the local database and the guide refresh service into the app's state container and ties
 * their lifetimes to it. The database is closed, and the service disposed, by callbacks registered
 * on the ref that built them. The service gets its main dependencies when it is built, while its
 * callbacks look up sources and publish results through the container only when called. A separate
 * hook lets the auth session code invalidate the service's provider.
 */
#include "data/local/local_database_provider.h"

#include "core/platform/app_directories.h"
#include "core/telemetry/telemetry.h"

namespace ombrix {

namespace {

// Reads cells of the container at the moment a callback of the guide service
// is called, as long as the build that made the service lives; afterwards
// (the service was disposed) every read fails.
class CellReader {
 public:
  explicit CellReader(state::Ref& ref)
      : container_(&ref.container()), alive_(ref.container().aliveToken()) {
    // The lambda holds its own share of the flag, so it works after this reader is gone, and
    // clearing it stops every copy of the reader at once.
    ref.onDispose([active = active_] { *active = false; });
  }

  state::ProviderContainer& container() const {
    // Both checks must precede the use of the raw pointer, which does not keep the container
    // alive.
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

// Parameters are taken by value so that they live in the coroutine across the suspension. An
// unknown id throws instead of giving an empty optional.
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

}  // namespace

AppDatabaseOptions appDatabaseOptions() {
  AppDirectories& directories = AppDirectories::system();
  AppDatabaseOptions options;
  options.documentsDirectory = directories.documentsDirectory();
  options.temporaryDirectory = directories.temporaryDirectory();
  options.telemetry = &Telemetry::instance();
  return options;
}

std::shared_ptr<AppDatabase> openAppDatabase(state::Ref& ref, AppDatabaseOptions options) {
  auto database = std::make_shared<AppDatabase>(std::move(options));
  ref.onDisposeAsync([database]() -> QCoro::Task<void> { return database->close(); });
  return database;
}

// Without a user the id stays empty. A change to other user fields, with status and id the same,
// yields an equal pair.
AuthIdentity authIdentityOf(const AuthState& state) {
  std::optional<std::string> userId;
  if (state.user) userId = state.user->id;
  return {state.status, std::move(userId)};
}

std::shared_ptr<StandInEpgRefreshService> buildLocalEpgRefreshService(state::Ref& ref) {
  // Only the pair matters; it is not handed on.
  ref.watch(authProvider.select([](const AuthState& s) { return authIdentityOf(s); }));

  StandInEpgRefreshService::Dependencies deps;
  deps.database = ref.watch(appDatabaseProvider);
  deps.repository = ref.watch(localEpgRepositoryProvider);
  deps.urlBuilder = ref.watch(xtreamUrlBuilderProvider);
  deps.backend = ref.watch(dioProvider);

  const CellReader reader(ref);
  deps.guideUrlFor = [reader](std::string sourceId) {
    return lookUpGuideUrl(reader, std::move(sourceId));
  };
  deps.onEpgPreview = [reader](std::string sourceId, std::vector<LocalEpgProgramsCompanion> rows) {
    reader.container().read(epgPreviewProvider.notifier()).publish(sourceId, std::move(rows));
  };
  deps.onEpgRefresh = [reader] {
    reader.container().read(liveEpgRefreshProvider.notifier()).refresh();
  };

  auto service = std::make_shared<StandInEpgRefreshService>(std::move(deps));
  ref.onDispose([service] { service->dispose(); });
  return service;
}

void installLocalEpgRefreshInvalidation(state::ProviderContainer& root) {
  // Assigning replaces the previous hook, so the last root installed is the one invalidated; once
  // it is gone, the call does nothing.
  AuthSessionHooks::instance().invalidateLocalEpgRefresh = [container = &root,
                                                            alive = root.aliveToken()] {
    if (alive.expired()) return;
    container->invalidate(localEpgRefreshServiceProvider);
  };
}

}  // namespace ombrix
