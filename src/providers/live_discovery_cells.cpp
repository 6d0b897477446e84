/*
 * Feeds the live home with a profile's stored live history and with hints found by scanning
 * generic categories for named channels. Small cells reduce the profile, priorities, hidden
 * categories and share changes to what the home reads, so the scan watches narrow inputs. The scan
 * subscribes to those inputs before it first suspends, then filters the categories, groups them by
 * source, orders the sources by priority and hands them to the bouquet scanner. A change in a
 * watched input, a published catalogue or the live channel refresh group runs it again.
 */
#include "providers/live_discovery_cells.h"

#include <utility>

#include "core/sources/source_share_access.h"
#include "core/sync/catalogue_publication_registry.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_priority_cells.h"
#include "providers/source_share_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

// The history with the repository it works on, kept alive together.
struct HistoryHolder {
  // `meta` must stay declared before `history`: members are initialised in declaration order, and
  // `history` is built from `*meta`. The clock is captured by reference, so it has to outlive the
  // holder.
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
      // The returned pointer aims at the history but shares ownership of the whole holder. Someone
      // who keeps it after this cell was rebuilt therefore still has a live repository beneath it.
      return std::shared_ptr<LiveDiscoveryHistory>(holder, &holder->history);
    },
    state::ProviderOptions{}.named("liveDiscoveryHistoryProvider"));

const state::Family<HistoryStream, std::string> liveDiscoveryLocalHistoryProvider =
    HistoryStream::family<std::string>(
        [](state::Ref& ref, const std::string& profileId) {
          // Watching the history cell, not just reading it, moves the stream to the new history
          // when the database cell is rebuilt.
          return ref.watch(liveDiscoveryHistoryProvider)->watch(profileId);
        },
        state::autoDispose().named("liveDiscoveryLocalHistoryProvider"));

const state::Family<HistoryStream, std::string> liveDiscoveryViewingDaysProvider =
    HistoryStream::family<std::string>(
        [](state::Ref& ref, const std::string& profileId) {
          return ref.watch(liveDiscoveryHistoryProvider)->watchViewingDays(profileId);
        },
        state::autoDispose().named("liveDiscoveryViewingDaysProvider"));

// ---- shared small cells

const state::FutureProvider<LiveDiscoveryProfile> liveDiscoveryProfileProvider(
    [](state::Ref& ref) -> QCoro::Task<LiveDiscoveryProfile> {
      auto loading = ref.watch(currentProfileProvider.future());
      const Profile profile = co_await std::move(loading);
      // An age left on a profile that is not a kids profile is dropped, so a change to it leaves
      // this value equal to the last one.
      co_return LiveDiscoveryProfile{profile.id, profile.isKids,
                                     profile.isKids ? profile.kidsAge : std::nullopt};
    },
    state::autoDispose().named("liveDiscoveryProfileProvider"));

const state::Provider<SourcePriorityMap> liveDiscoveryPrioritiesProvider(
    [](state::Ref& ref) {
      const state::AsyncValue<SourcePriorityMap> priorities = ref.watch(sourcePriorityMapProvider);
      // This cell never suspends. The scan can start with an empty map while the priorities are
      // still loading, and runs again once they arrive.
      return priorities.valueOrNull().value_or(SourcePriorityMap{});
    },
    state::autoDispose().named("liveDiscoveryPrioritiesProvider"));

const state::FutureProvider<std::set<std::string>> liveDiscoveryHiddenCategoriesProvider(
    [](state::Ref& ref) -> QCoro::Task<std::set<std::string>> {
      auto loading = ref.watch(hiddenCategoryLocalIdsProvider.future());
      co_return co_await std::move(loading);
    },
    state::autoDispose().named("liveDiscoveryHiddenCategoriesProvider"));

const state::StreamProvider<std::string> liveDiscoveryShareChangesProvider(
    [](state::Ref& ref) { return ref.watch(sourceShareAccessProvider)->changes(); },
    state::autoDispose().named("liveDiscoveryShareChangesProvider"));

// ---- the named-channel scan

namespace {

void namedChannelsLog(const std::string& line) {
  AppLogger::instance().debug("live-discovery", "[Direct channel names] " + line);
}

// Reloads the scan whenever a sync publishes a catalogue, for as long as
// this build lives.
void reloadNamedScanOnPublication(state::Ref& ref,
                                  const std::shared_ptr<CataloguePublicationRegistry>& registry) {
  // Without a registry the scan still works, but a publication does not reload it.
  if (!registry) return;
  // The address of this allocation is the registration key. The dispose handler shares ownership
  // of it, so the address cannot be reused by another build before this one has unregistered.
  auto key = std::make_shared<char>(0);
  std::weak_ptr<state::Ref> weak = ref.weak_from_this();
  registry->registerCallback(key.get(), [weak]() -> QCoro::Task<void> {
    // The registry gets a weak reference, so a registration does not keep the cell alive, and a
    // callback that comes after its disposal does nothing.
    if (auto current = weak.lock(); current && current->mounted()) current->invalidateSelf();
    co_return;
  });
  std::weak_ptr<CataloguePublicationRegistry> weakRegistry = registry;
  ref.onDispose([weakRegistry, key] {
    if (auto r = weakRegistry.lock()) r->unregister(key.get());
  });
}

QCoro::Task<LiveDiscoveryNamedChannelsRef> scanNamedChannels(state::Ref& ref) {
  std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
  SourceShareAccess* access = ref.watch(sourceShareAccessProvider);
  // Watched for its effect alone: a share that ends or is refused reruns the scan, which then asks
  // `canUse` again.
  ref.watch(liveDiscoveryShareChangesProvider);
  const SourcePriorityMap priorities = ref.watch(liveDiscoveryPrioritiesProvider);
  auto profiling = ref.watch(liveDiscoveryProfileProvider.future());
  auto describing = ref.watch(liveCategoryDescriptorsProvider.future());
  auto hiding = ref.watch(liveDiscoveryHiddenCategoriesProvider.future());
  auto separating = ref.watch(separateLiveChannelsProvider.future());
  // Read, not watched, and taken before the first suspension, while `ref` is certain to be
  // mounted.
  std::shared_ptr<CataloguePublicationRegistry> registry =
      ref.read(cataloguePublicationRegistryProvider);
  const LiveDiscoveryProfile profile = co_await std::move(profiling);
  const CategoryDescriptorList descriptors = co_await std::move(describing);
  const std::set<std::string> hidden = co_await std::move(hiding);
  const bool separate = co_await std::move(separating);
  try {
    // The user state sync is awaited so that the scan sees the rows it wrote. It is read, not
    // watched, so its later changes do not restart the scan.
    auto syncing = ref.read(channelUserStateSyncProvider.future());
    co_await std::move(syncing);
  } catch (...) {
    // The rows are scanned as they stand.
  }
  auto empty = std::make_shared<LiveDiscoveryNamedChannels>();
  empty->profileId = profile.id;
  // Kids profiles leave here, before a publication callback is registered and before a category is
  // looked at. The mounted check is needed because the cell may have been disposed during the
  // waits above.
  if (profile.isKids || !ref.mounted()) co_return empty;
  // Registered before the first page is read, so a catalogue published in the middle of the scan
  // still causes a reload.
  reloadNamedScanOnPublication(ref, registry);

  std::set<std::string> excluded = hidden;
  for (const CatalogueCategoryDescriptor& d : descriptors) {
    // Adult categories join the hidden ones in a single set, which both filters the loop below and
    // goes to the scanner.
    if (isAdultLiveDiscoveryLabel(d.name)) excluded.insert(d.id);
  }
  std::unordered_map<std::string, LiveDiscoveryBouquets> bySource;
  std::vector<std::string> sourceIds;
  for (const CatalogueCategoryDescriptor& d : descriptors) {
    if (excluded.count(d.id) != 0) continue;
    const auto topic = liveDiscoveryTopicForLabel(d.name);
    // A category passes when its label gives no topic or gives `generalist`. One with a more
    // specific topic is not scanned.
    if (topic && *topic != LiveDiscoveryTopic::generalist) continue;
    LiveDiscoveryBouquets& bouquets = bySource[d.sourceId];
    bouquets.sourceId = d.sourceId;
    bouquets.categoryIds.push_back(d.id);
    bouquets.names[d.id] = d.name;
    // Added once per category, so a source with three accepted categories appears three times in
    // `sourceIds`.
    sourceIds.push_back(d.sourceId);
  }
  std::vector<LiveDiscoveryBouquets> walk;
  for (const std::string& sourceId : orderedLiveDiscoverySources(sourceIds, priorities)) {
    if (!access->canUse(sourceId)) {
      namedChannelsLog("source skipped: its share ended");
      continue;
    }
    // The entry is moved out of the map, which relies on the ordered list naming a source once. A
    // second visit would push a moved-from entry.
    walk.push_back(std::move(bySource[sourceId]));
  }

  // The repository and `db` live in this coroutine's frame, so they last until the scan has been
  // awaited.
  LiveDiscoveryRepository repository(*db);
  std::weak_ptr<state::Ref> weak = ref.weak_from_this();
  auto scanning =
      scanLiveDiscoveryBouquets(repository, std::move(walk), std::move(excluded), separate, [weak] {
        // Lets the scanner ask whether the cell that wanted the result still exists.
        auto current = weak.lock();
        return current && current->mounted();
      });
  const std::optional<LiveDiscoveryNameScan> scan = co_await std::move(scanning);
  // A scan without a result gives the empty hints with the profile id, not an error, so dependants
  // get a non-null value.
  if (!scan || !ref.mounted()) co_return empty;
  auto result = std::make_shared<LiveDiscoveryNamedChannels>();
  result->hints = scan->hints();
  result->profileId = profile.id;
  namedChannelsLog(std::to_string(result->hints.entries.size()) + " hints, " +
                   std::to_string(scan->stationCount()) + " stations, " +
                   std::to_string(scan->pageCount()) + " pages");
  co_return result;
}

}  // namespace

const state::FutureProvider<LiveDiscoveryNamedChannelsRef> liveDiscoveryNamedChannelsProvider(
    [](state::Ref& ref) { return scanNamedChannels(ref); },
    state::autoDispose()
        .cachedFor(state::cacheForSession)
        .named("liveDiscoveryNamedChannelsProvider")
        .refreshedWith(liveChannelRowsRefreshGroup));

}  // namespace ombrix
