#include "providers/live_discovery_cells.h"

#include "providers/local_database_cells.h"

namespace ombrix {

namespace {

// The history with the repository it works on, kept alive together.
struct HistoryHolder {
  HistoryHolder(std::shared_ptr<LocalAppMetaRepository> repository, Clock& clock)
      : meta(std::move(repository)), history(*meta, [&clock] { return clock.now(); }) {}
  std::shared_ptr<LocalAppMetaRepository> meta;
  LiveDiscoveryHistory history;
};

using HistoryStream = state::StreamProvider<std::vector<LiveHistoryEntry>>;

}  // namespace

const state::Provider<std::shared_ptr<LiveDiscoveryHistory>> liveDiscoveryHistoryProvider(
    [](state::Ref& ref) {
      auto holder =
          std::make_shared<HistoryHolder>(ref.watch(localAppMetaRepositoryProvider), ref.clock());
      return std::shared_ptr<LiveDiscoveryHistory>(holder, &holder->history);
    },
    state::ProviderOptions{}.named("liveDiscoveryHistoryProvider"));

const state::Family<HistoryStream, std::string> liveDiscoveryLocalHistoryProvider =
    HistoryStream::family<std::string>(
        [](state::Ref& ref, const std::string& profileId) {
          return ref.watch(liveDiscoveryHistoryProvider)->watch(profileId);
        },
        state::autoDispose().named("liveDiscoveryLocalHistoryProvider"));

const state::Family<HistoryStream, std::string> liveDiscoveryViewingDaysProvider =
    HistoryStream::family<std::string>(
        [](state::Ref& ref, const std::string& profileId) {
          return ref.watch(liveDiscoveryHistoryProvider)->watchViewingDays(profileId);
        },
        state::autoDispose().named("liveDiscoveryViewingDaysProvider"));

}  // namespace ombrix
