#include <algorithm>
#include <unordered_set>
#include <utility>

#include "data/local/repositories/live_discovery_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_favorite_preview_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_discovery_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/refresh_groups.h"
#include "providers/watch_history_cells.h"

namespace ombrix {

namespace {

constexpr size_t kSampledSources = 8;
constexpr size_t kCategoriesPerTopic = 2;
constexpr int64_t kTopicCategoryRows = 18;
constexpr size_t kPersonalLimit = 12;
// The backend history items that count as recent live viewing.
constexpr size_t kBackendHistoryLimit = 32;
constexpr size_t kStremioPerTopic = 18;
constexpr std::string_view kStremioLivePrefix = "stremio-live:";

bool isStremioLive(const std::string& sourceId) { return sourceId.starts_with(kStremioLivePrefix); }

template <typename T>
QCoro::Task<T> valueOrEmpty(QCoro::Task<T> task) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    co_return T{};
  }
}

// The personal signals of the profile's history and favourites.
struct PersonalPairs {
  std::vector<LiveChannelPair> recent;
  std::unordered_set<LiveChannelPair> recentSet;
  std::unordered_map<LiveChannelPair, DateTime> lastWatchedAt;
  std::vector<LiveChannelPair> personal;
  std::unordered_set<LiveChannelPair> personalSet;
};

PersonalPairs personalPairsOf(const std::vector<LiveHistoryEntry>& recentRow,
                              const std::vector<LiveHistoryEntry>& viewingDays,
                              const std::vector<LiveChannelPair>& favorites, DateTime now) {
  PersonalPairs out;
  std::vector<LiveHistoryEntry> history = recentRow;
  std::stable_sort(history.begin(), history.end(),
                   [](const auto& a, const auto& b) { return a.watchedAt > b.watchedAt; });
  for (const LiveHistoryEntry& e : history) {
    LiveChannelPair pair{e.sourceId, e.channelId};
    if (out.recentSet.insert(pair).second) {
      out.recent.push_back(pair);
      out.lastWatchedAt.emplace(pair, e.watchedAt);
    }
  }
  const auto counts = LiveDiscoveryHistory::liveViewingDayCounts(viewingDays, now);
  std::vector<std::pair<LiveChannelPair, int>> mostViewed(counts.begin(), counts.end());
  std::sort(mostViewed.begin(), mostViewed.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
  auto add = [&out](const LiveChannelPair& pair) {
    if (out.personalSet.insert(pair).second) out.personal.push_back(pair);
  };
  for (size_t i = 0; i < favorites.size() && i < kPersonalLimit; ++i) add(favorites[i]);
  for (size_t i = 0; i < out.recent.size() && i < kPersonalLimit; ++i) add(out.recent[i]);
  for (size_t i = 0; i < mostViewed.size() && i < kPersonalLimit; ++i) add(mostViewed[i].first);
  return out;
}

// Rows by channel id in the order they were first added.
struct CandidateTable {
  std::vector<LocalChannel> rows;
  std::unordered_set<std::string> ids;
  void add(LocalChannel row) {
    if (ids.insert(row.id).second) rows.push_back(std::move(row));
  }
};

// The add-on live channels of the add-on categories (their categories carry
// their channels), and the add-on pairs of hidden or adult categories.
void addStremioCandidates(const std::vector<CategoryWithChannels>& categories,
                          const std::set<std::string>& hidden, bool kids,
                          const PersonalPairs& personal, LiveDiscoveryCandidates& out,
                          std::unordered_map<LiveChannelPair, LiveDiscoveryEntry>& recent) {
  std::unordered_set<LiveChannelPair> setAside;
  std::unordered_set<LiveChannelPair> taken;
  std::map<LiveDiscoveryTopic, size_t> categoriesOfTopic;
  std::map<LiveDiscoveryTopic, size_t> untitledOfTopic;
  std::vector<std::pair<LiveChannelPair, LiveDiscoveryCandidate>> personalStored;
  const bool anyPersonal = !personal.recent.empty() || !personal.personal.empty();
  auto usable = [](const ChannelRef& c) {
    return c && isStremioLive(c->sourceId) && !isLiveDiscoveryChannelDivider(c->name) &&
           !isAdultLiveDiscoveryLabel(c->name);
  };
  for (const CategoryWithChannels& category : categories) {
    if (!category.id.starts_with(kStremioLivePrefix)) continue;
    if (hidden.count(category.id) != 0 || isAdultLiveDiscoveryLabel(category.name)) {
      for (const ChannelRef& c : category.channels) {
        if (c) setAside.insert({c->sourceId, c->id});
      }
      continue;
    }
    const auto topic = liveDiscoveryTopicForLabel(category.name);
    if (anyPersonal && (!kids || topic == LiveDiscoveryTopic::kids)) {
      for (const ChannelRef& c : category.channels) {
        if (!usable(c)) continue;
        const LiveChannelPair pair{c->sourceId, c->id};
        if (personal.recentSet.count(pair) != 0) {
          recent.try_emplace(pair,
                             LiveDiscoveryEntry{c, category.id, std::nullopt, std::nullopt, topic});
        }
        if (personal.personalSet.count(pair) == 0) continue;
        auto stored = std::find_if(personalStored.begin(), personalStored.end(),
                                   [&pair](const auto& p) { return p.first == pair; });
        LiveDiscoveryCandidate candidate{topic, category.id, c, std::nullopt};
        if (stored == personalStored.end()) {
          personalStored.emplace_back(pair, std::move(candidate));
        } else if (topic) {
          stored->second = std::move(candidate);
        }
      }
    }
    if (topic) {
      if (categoriesOfTopic[*topic] >= kCategoriesPerTopic) continue;
      ++categoriesOfTopic[*topic];
      size_t added = 0;
      for (const ChannelRef& c : category.channels) {
        if (added >= kStremioPerTopic) break;
        if (!usable(c)) continue;
        out.channels.push_back({topic, category.id, c, std::nullopt});
        taken.insert({c->sourceId, c->id});
        ++added;
      }
      continue;
    }
    if (kids) continue;
    std::optional<LiveDiscoveryTopic> section;
    for (const ChannelRef& c : category.channels) {
      if (!c || !isStremioLive(c->sourceId)) continue;
      if (isLiveDiscoveryChannelDivider(c->name)) {
        section = liveDiscoveryTopicForDivider(c->name);
        continue;
      }
      if (isAdultLiveDiscoveryLabel(c->name)) continue;
      const auto byName = liveDiscoveryTopicForChannelName(c->name);
      const auto channelTopic = byName ? byName : section;
      if (!channelTopic || untitledOfTopic[*channelTopic] >= kStremioPerTopic) continue;
      const LiveChannelPair pair{c->sourceId, c->id};
      if (!taken.insert(pair).second) continue;
      ++untitledOfTopic[*channelTopic];
      out.channels.push_back({byName ? std::nullopt : section, category.id, c, std::nullopt});
    }
  }
  for (auto& [pair, candidate] : personalStored) {
    if (taken.insert(pair).second) out.channels.push_back(std::move(candidate));
  }
  if (setAside.empty()) return;
  std::erase_if(out.channels, [&setAside](const LiveDiscoveryCandidate& c) {
    return isStremioLive(c.channel->sourceId) &&
           setAside.count({c.channel->sourceId, c.channel->id}) != 0;
  });
  std::erase_if(recent, [&setAside](const auto& e) { return setAside.count(e.first) != 0; });
}

using UsableCategories = std::unordered_map<std::string, LiveDiscoveryUsableCategory>;

// Where the candidate rows are read: the guide samples of the usable
// categories' sources, in priority order, and the first usable categories
// of each topic.
struct CandidateReads {
  std::vector<std::string> sources;
  std::vector<const CatalogueCategoryDescriptor*> topicCategories;
};

CandidateReads candidateReadsOf(const CategoryDescriptorList& descriptors,
                                const UsableCategories& usable,
                                const SourcePriorityMap& priorities) {
  std::vector<const CatalogueCategoryDescriptor*> usableInOrder;
  std::vector<std::string> usableSources;
  for (const CatalogueCategoryDescriptor& d : descriptors) {
    if (usable.count(d.id) == 0) continue;
    usableInOrder.push_back(&d);
    usableSources.push_back(d.sourceId);
  }
  CandidateReads out;
  out.sources = orderedLiveDiscoverySources(usableSources, priorities);
  for (const LiveDiscoveryTopic topic : kLiveDiscoveryTopics) {
    size_t taken = 0;
    for (const CatalogueCategoryDescriptor* d : usableInOrder) {
      if (taken >= kCategoriesPerTopic) break;
      if (usable.at(d->id).topic != topic) continue;
      out.topicCategories.push_back(d);
      ++taken;
    }
  }
  return out;
}

// The recent entries placed, in the order they were watched.
std::vector<LiveDiscoveryEntry> recentInOrder(
    const std::vector<LiveChannelPair>& recent,
    const std::unordered_map<LiveChannelPair, LiveDiscoveryEntry>& placed) {
  std::vector<LiveDiscoveryEntry> out;
  for (const LiveChannelPair& pair : recent) {
    if (const auto it = placed.find(pair); it != placed.end()) out.push_back(it->second);
  }
  return out;
}

// The reads of the candidate rows, started at once: the guide samples of
// the first sources, then the rows of the topic categories.
std::vector<QCoro::Task<std::vector<LocalChannel>>> candidateRowReads(
    LiveDiscoveryRepository& discovery, LocalLiveChannelRepository& live,
    const CandidateReads& sample) {
  std::vector<QCoro::Task<std::vector<LocalChannel>>> reads;
  for (size_t i = 0; i < sample.sources.size() && i < kSampledSources; ++i) {
    reads.push_back(discovery.guideSample(sample.sources[i]));
  }
  for (const CatalogueCategoryDescriptor* d : sample.topicCategories) {
    reads.push_back(live.liveChannels(kTopicCategoryRows, d->id, 0, d->sourceId));
  }
  return reads;
}

// Waits for the channels' user state to settle; the rows are read as they
// stand when it fails.
QCoro::Task<void> channelUserStateSynced(state::Ref& ref) {
  try {
    auto syncing = ref.read(channelUserStateSyncProvider.future());
    co_await std::move(syncing);
  } catch (...) {
  }
}

// The live items of the backend history, when its cell lives already (it is
// never started for this).
std::vector<LiveHistoryEntry> backendLiveHistory(state::Ref& ref) {
  std::vector<LiveHistoryEntry> recent;
  if (!ref.container().exists(watchHistoryStateProvider)) return recent;
  const auto history = ref.watch(watchHistoryStateProvider);
  if (const auto& items = history.valueOrNull()) {
    for (const WatchHistoryItem& item : *items) {
      if (recent.size() >= kBackendHistoryLimit) break;
      if (!item.isLive()) continue;
      recent.push_back({item.channel->id, item.channel->sourceId, item.watchedAt});
    }
  }
  return recent;
}

std::vector<LiveChannelPair> favoritePairsOf(const HomeFavoritesByType& preview) {
  std::vector<LiveChannelPair> favorites;
  for (const Channel& c : preview.live) {
    if (favorites.size() >= kPersonalLimit) break;
    favorites.push_back({c.sourceId, c.id});
  }
  return favorites;
}

// The rows of the hinted channels and of the personal pairs that the table
// lacks, read by id: hinted rows and personal rows of their own source join
// the table; the other rows read are given back (they may only become
// recent entries).
QCoro::Task<std::vector<LocalChannel>> addMissingRows(LocalChannelRepository& channels,
                                                      CandidateTable& table,
                                                      const LiveDiscoveryHints* hints,
                                                      const PersonalPairs& personal) {
  std::vector<std::string> missing;
  std::unordered_set<std::string> asked;
  auto ask = [&](const std::string& id) {
    if (table.ids.count(id) == 0 && asked.insert(id).second) missing.push_back(id);
  };
  if (hints) {
    for (const auto& [id, topic] : hints->entries) ask(id);
  }
  for (const LiveChannelPair& pair : personal.recent) ask(pair.channelId);
  for (const LiveChannelPair& pair : personal.personal) ask(pair.channelId);
  std::unordered_map<std::string, LocalChannel> fetched;
  if (!missing.empty()) {
    auto fetching = channels.findByIds(missing);
    std::vector<LocalChannel> rows = co_await std::move(fetching);
    for (LocalChannel& row : rows) {
      std::string id = row.id;
      fetched.emplace(std::move(id), std::move(row));
    }
  }
  if (hints) {
    for (const auto& [id, topic] : hints->entries) {
      if (const auto it = fetched.find(id); it != fetched.end()) table.add(it->second);
    }
  }
  for (const LiveChannelPair& pair : personal.personal) {
    const auto it = fetched.find(pair.channelId);
    if (it != fetched.end() && it->second.sourceId == pair.sourceId) table.add(it->second);
  }
  std::vector<LocalChannel> side;
  for (const std::string& id : missing) {
    const auto it = fetched.find(id);
    if (it != fetched.end() && table.ids.count(id) == 0) side.push_back(it->second);
  }
  co_return side;
}

QCoro::Task<LiveDiscoveryCandidatesRef> loadCandidates(state::Ref& ref) {
  std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
  std::shared_ptr<LocalChannelRepository> channels = ref.watch(localChannelRepositoryProvider);
  auto favoriting = ref.watch(catalogueFavoritePreviewProvider("live").future());
  auto naming = ref.watch(liveDiscoveryNamedChannelsProvider.future());
  const SourcePriorityMap priorities = ref.watch(liveDiscoveryPrioritiesProvider);
  auto profiling = ref.watch(liveDiscoveryProfileProvider.future());
  auto describing = ref.watch(liveCategoryDescriptorsProvider.future());
  auto merging = ref.watch(liveDirectCategoriesProvider.future());
  auto hiding = ref.watch(liveDiscoveryHiddenCategoriesProvider.future());
  auto separating = ref.watch(separateLiveChannelsProvider.future());
  const LiveDiscoveryProfile profile = co_await std::move(profiling);
  const CategoryDescriptorList descriptors = co_await std::move(describing);
  const std::vector<CategoryWithChannels> merged = co_await std::move(merging);
  const std::set<std::string> hidden = co_await std::move(hiding);
  const bool separate = co_await std::move(separating);
  co_await channelUserStateSynced(ref);
  auto result = std::make_shared<LiveDiscoveryCandidates>();
  result->profileId = profile.id;
  result->kidsProfile = profile.isKids;
  result->separate = separate;
  if (!ref.mounted()) co_return result;

  const UsableCategories usable = liveDiscoveryUsableCategories(descriptors, merged, hidden);
  const CandidateReads sample = candidateReadsOf(descriptors, usable, priorities);
  // The rows, read side by side with the history and the scan.
  LiveDiscoveryRepository discovery(*db);
  LocalLiveChannelRepository live(*db);
  std::vector<QCoro::Task<std::vector<LocalChannel>>> reads =
      candidateRowReads(discovery, live, sample);
  const std::vector<LiveHistoryEntry> backendRecent = backendLiveHistory(ref);
  auto recentReading =
      valueOrEmpty(ref.watch(liveDiscoveryLocalHistoryProvider(profile.id).future()));
  auto daysReading = valueOrEmpty(ref.watch(liveDiscoveryViewingDaysProvider(profile.id).future()));
  CandidateTable table;
  for (auto& read : reads) {
    std::vector<LocalChannel> rows = co_await std::move(read);
    for (LocalChannel& row : rows) table.add(std::move(row));
  }
  // Without hints or favourites when they fail.
  const LiveDiscoveryNamedChannelsRef named = co_await valueOrEmpty(std::move(naming));
  const std::vector<LiveChannelPair> favorites =
      favoritePairsOf(co_await valueOrEmpty(std::move(favoriting)));
  std::vector<LiveHistoryEntry> recentRow = co_await std::move(recentReading);
  recentRow.insert(recentRow.end(), backendRecent.begin(), backendRecent.end());
  result->viewingDays = co_await std::move(daysReading);
  if (!ref.mounted()) co_return result;
  const PersonalPairs personal =
      personalPairsOf(recentRow, result->viewingDays, favorites, ref.clock().now());
  result->favorites.insert(favorites.begin(), favorites.end());
  result->lastWatchedAt = personal.lastWatchedAt;

  const LiveDiscoveryHints* hints =
      named && named->profileId == profile.id && !profile.isKids ? &named->hints : nullptr;
  LiveDiscoveryRowInputs inputs;
  inputs.side = co_await addMissingRows(*channels, table, hints, personal);
  std::vector<std::string> ids(table.ids.begin(), table.ids.end());
  for (const LocalChannel& row : inputs.side) ids.push_back(row.id);
  auto membershipReading = discovery.memberships(std::move(ids));
  inputs.memberships = co_await std::move(membershipReading);
  if (!ref.mounted()) co_return result;
  inputs.table = std::move(table.rows);
  inputs.usable = &usable;
  inputs.hidden = &hidden;
  inputs.kidsProfile = profile.isKids;
  inputs.kidsAge = profile.kidsAge;
  inputs.separate = separate;
  inputs.hints = hints;
  inputs.recentPairs = &personal.recentSet;
  LiveDiscoveryRowPlacement placed = placeLiveDiscoveryRows(inputs);
  result->channels = std::move(placed.channels);
  result->rawName = std::move(placed.rawName);
  result->mainstream = std::move(placed.mainstream);
  addStremioCandidates(merged, hidden, profile.isKids, personal, *result, placed.recent);
  result->recent = recentInOrder(personal.recent, placed.recent);
  co_return result;
}

}  // namespace

const state::FutureProvider<LiveDiscoveryCandidatesRef> liveDiscoveryCandidatesProvider(
    [](state::Ref& ref) { return loadCandidates(ref); },
    state::autoDispose()
        .cachedFor(state::cacheForSession)
        .named("liveDiscoveryCandidatesProvider")
        .refreshedWith(liveChannelRowsRefreshGroup));

}  // namespace ombrix
