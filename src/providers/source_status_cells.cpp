#include "providers/source_status_cells.h"

#include <algorithm>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/api/cache_service.h"
#include "core/sources/xtream/xtream_client.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

// The list the derived cells read: the held one (also while reloading),
// else none.
std::optional<std::vector<Source>> heldSources(state::Ref& ref) {
  const auto current = ref.watch(sourcesStateProvider);
  const auto& held = current.valueOrNull();
  if (!held) return std::nullopt;
  return std::vector<Source>(*held);
}

constexpr const char* kAccountInfoUnavailable = "Provider account information is unavailable";

QCoro::Task<XtreamAccountInfo> loadXtreamAccountInfo(state::Ref& ref, std::string sourceId) {
  auto pending = ref.watch(sourceActionsProvider.future());
  const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
  const XtreamCredentials credentials = co_await actions->getXtreamCredentials(sourceId);
  if (credentials.host.empty()) throw FormatException(kAccountInfoUnavailable);
  Clock& clock = ref.clock();
  XtreamClient client(credentials.host, credentials.username, credentials.password, std::nullopt,
                      clock);
  std::exception_ptr failure;
  nlohmann::json answer;
  try {
    answer = co_await withTimeout(client.authenticate(true), Millis(8000),
                                  "Provider account check timed out", clock);
  } catch (...) {
    failure = std::current_exception();
  }
  client.close();
  if (failure) std::rethrow_exception(failure);
  const auto info = answer.find("user_info");
  if (info == answer.end() || !info->is_object() ||
      (!info->contains("status") && !info->contains("auth"))) {
    throw FormatException(kAccountInfoUnavailable);
  }
  co_return XtreamAccountInfo::fromJson(answer);
}

}  // namespace

bool hasActiveIptvSource(const std::vector<Source>& sources) {
  return std::any_of(sources.begin(), sources.end(), [](const Source& s) { return s.isActive; });
}

bool isActivelySyncingOnService(const Source& source) {
  return source.contentSyncInProgress ||
         (source.tmdbSyncInProgress && !source.tmdbInitialMatchDone);
}

const state::Provider<bool> hasMultipleSourcesProvider(
    [](state::Ref& ref) {
      const auto sources = heldSources(ref);
      if (!sources) return false;
      return std::count_if(sources->begin(), sources->end(),
                           [](const Source& s) { return s.isActive; }) > 1;
    },
    state::ProviderOptions{}.named("hasMultipleSourcesProvider"));

const state::Provider<std::map<std::string, std::string>> sourceNameMapProvider(
    [](state::Ref& ref) {
      std::map<std::string, std::string> names;
      if (const auto sources = heldSources(ref)) {
        for (const Source& s : *sources) names.insert_or_assign(s.id, s.name);
      }
      return names;
    },
    state::ProviderOptions{}.named("sourceNameMapProvider"));

const state::Provider<bool> hasActiveIptvSourceProvider(
    [](state::Ref& ref) {
      const auto sources = heldSources(ref);
      return sources && hasActiveIptvSource(*sources);
    },
    state::ProviderOptions{}.named("hasActiveIptvSourceProvider"));

const state::Provider<bool> anySourceActivelySyncingProvider(
    [](state::Ref& ref) {
      const auto sources = heldSources(ref);
      return sources && std::any_of(sources->begin(), sources->end(), isActivelySyncingOnService);
    },
    state::ProviderOptions{}.named("anySourceActivelySyncingProvider"));

const state::Provider<bool> sourcesPollingProvider(
    [](state::Ref& ref) {
      if (!ref.watch(anySourceActivelySyncingProvider)) return false;
      state::ProviderContainer* container = &ref.container();
      auto timer = std::make_shared<std::unique_ptr<ClockTimer>>();
      *timer = ref.clock().schedule(
          kSourcesPollInterval,
          [container] {
            // The list's cached answer would stay for 30 s: drop it first.
            const auto profile = container->read(currentProfileProvider).valueOrNull();
            if (!profile) {
              container->invalidate(sourcesProvider);
              return;
            }
            detach(
                [](state::ProviderContainer* c, std::string id) -> QCoro::Task<void> {
                  co_await CacheService::invalidateSourceLists(id);
                  c->invalidate(sourcesProvider);
                }(container, profile->id),
                "SOURCES");
          },
          true);
      ref.onDispose([timer] { timer->reset(); });
      return true;
    },
    state::ProviderOptions{}.named("sourcesPollingProvider"));

const state::Family<state::Provider<std::optional<SyncProgress>>, std::string>
    activeSyncForSourceProvider = state::Provider<std::optional<SyncProgress>>::family<std::string>(
        [](state::Ref& ref, const std::string& sourceId) -> std::optional<SyncProgress> {
          const auto& map = ref.watch(activeSyncProgressProvider);
          auto it = map.find(sourceId);
          if (it == map.end()) return std::nullopt;
          return it->second;
        },
        state::ProviderOptions{}.named("activeSyncForSourceProvider"));

const state::Family<state::FutureProvider<XtreamAccountInfo>, std::string>
    xtreamAccountInfoProvider = state::FutureProvider<XtreamAccountInfo>::family<std::string>(
        [](state::Ref& ref, std::string sourceId) {
          return loadXtreamAccountInfo(ref, std::move(sourceId));
        },
        state::ProviderOptions{}.named("xtreamAccountInfoProvider"));

}  // namespace ombrix
