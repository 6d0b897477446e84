/*
 * Decides which sources an automatic sync should handle now, and with which content types.
 * sourceSyncWorkItems filters the sources, then tests them in order for a needed full sync, for
 * types that are due and for a profile that lacks the source; the first match gives the item.
 * partitionAutomaticSyncWork then splits such a list into background work and the rest. Nothing
 * here starts a sync or keeps state: the result depends on the arguments, plus the system clock
 * when the options give no time.
 */
#include "core/sync/source_sync_work.h"

namespace ombrix {

namespace {

constexpr int64_t kMicrosPerDay = 86'400'000'000;
constexpr int64_t kFailureBackOffMicros = 21'600'000'000;  // 6 hours

// The division drops the fraction, so 47 hours count as 1 day. A time in the future gives 0 or a
// negative number.
int64_t wholeDaysSince(const DateTime& then, const DateTime& now) {
  return (now.microsecondsSinceEpoch() - then.microsecondsSinceEpoch()) / kMicrosPerDay;
}

template <typename T>
std::optional<T> valueFor(const std::map<std::string, T>& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Only a higher number counts as a change. When both connection versions are known they decide
// alone: connection 3 against a stored 3 gives false even if the definition went from 5 to 8.
// Definitions are compared only if a connection version is missing on either side.
bool versionsChanged(const Source& source, const std::map<std::string, int64_t>& connections,
                     const std::map<std::string, int64_t>& definitions) {
  const std::optional<int64_t> storedConnection = valueFor(connections, source.id);
  if (source.connectionVersion && storedConnection) {
    return *source.connectionVersion > *storedConnection;
  }
  const std::optional<int64_t> storedDefinition = valueFor(definitions, source.id);
  if (source.definitionVersion && storedDefinition) {
    return *source.definitionVersion > *storedDefinition;
  }
  return false;
}

struct TypeRule {
  std::optional<int64_t> intervalDays;
  bool onStartup = false;
  std::optional<DateTime> lastSynced;
};

// Without an interval a type is never due, not even at start-up. The start-up flag replaces the
// day count instead of adding to it. Otherwise, with an interval of 3, a sync 71 hours ago counts
// as 2 days and is not due, while 72 hours is; a type never synced is due at once.
bool isTypeDue(const TypeRule& rule, bool startupAllowed, const DateTime& now) {
  if (!rule.intervalDays) return false;
  if (rule.onStartup) return startupAllowed;
  return !rule.lastSynced || wholeDaysSince(*rule.lastSynced, now) >= *rule.intervalDays;
}

}  // namespace

// A progress flag alone is not enough; without fresh progress it is ignored, so a flag left behind
// does not block the source.
bool serverSyncRunsNow(const Source& source, DateTime now) {
  return (source.contentSyncInProgress || source.liveSyncInProgress) &&
         source.hasFreshSyncProgress(now);
}

std::vector<SourceSyncWorkItem> sourceSyncWorkItems(
    const std::vector<Source>& sources, const LastSyncedByType& lastSyncedAtByType,
    const std::map<std::string, DateTime>& lastFailedAt,
    const std::map<std::string, int64_t>& syncedConnectionVersions,
    const std::map<std::string, int64_t>& syncedDefinitionVersions,
    const std::set<std::string>& syncedSourceIds, const SourceSyncWorkOptions& options) {
  // Read once, so that all sources are measured against the same moment.
  const DateTime now = options.now.value_or(DateTime::systemNow());
  std::vector<SourceSyncWorkItem> work;
  for (const Source& source : sources) {
    if (!source.isActive) continue;
    if (serverSyncRunsNow(source, now)) continue;
    // Applies before the checks below, so a source never synced also waits after a failure. At 5
    // hours 59 minutes it is skipped, at exactly 6 hours it is considered again.
    if (auto failed = valueFor(lastFailedAt, source.id)) {
      if (now.microsecondsSinceEpoch() - failed->microsecondsSinceEpoch() < kFailureBackOffMicros)
        continue;
    }
    // A first sync or a newer version asks for all types regardless of the refresh settings, so it
    // also reaches sources with no interval.
    if (!syncedSourceIds.count(source.id) ||
        versionsChanged(source, syncedConnectionVersions, syncedDefinitionVersions)) {
      work.push_back({source, allCatalogueContentTypes(), false});
      continue;
    }

    const std::map<CatalogueContentType, DateTime> noTimes;
    auto timesIt = lastSyncedAtByType.find(source.id);
    const auto& times = timesIt == lastSyncedAtByType.end() ? noTimes : timesIt->second;
    auto lastOf = [&](CatalogueContentType type) -> std::optional<DateTime> {
      auto it = times.find(type);
      if (it == times.end()) return std::nullopt;
      return it->second;
    };
    const CatalogueContentTypeSet noTypes;
    auto requestedIt = options.requestedStartupTypesBySource.find(source.id);
    const auto& requested =
        requestedIt == options.requestedStartupTypesBySource.end() ? noTypes : requestedIt->second;
    // A type already requested at start-up is not asked for again, and outside a start-up refresh
    // none is allowed.
    auto startupAllowed = [&](CatalogueContentType type) {
      return options.includeStartupRefresh && !requested.count(type);
    };

    if (source.isXtream()) {
      // A type's own interval wins over the common one. With 7 days in common, 1 for live and
      // everything synced 2 days ago without start-up flags, only live is due.
      const std::pair<CatalogueContentType, TypeRule> rules[] = {
          {CatalogueContentType::live,
           {source.autoSyncLiveEveryDays ? source.autoSyncLiveEveryDays : source.autoSyncEveryDays,
            source.autoSyncLiveOnStartup, lastOf(CatalogueContentType::live)}},
          {CatalogueContentType::movie,
           {source.autoSyncMovieEveryDays ? source.autoSyncMovieEveryDays
                                          : source.autoSyncEveryDays,
            source.autoSyncMovieOnStartup, lastOf(CatalogueContentType::movie)}},
          {CatalogueContentType::series,
           {source.autoSyncSeriesEveryDays ? source.autoSyncSeriesEveryDays
                                           : source.autoSyncEveryDays,
            source.autoSyncSeriesOnStartup, lastOf(CatalogueContentType::series)}}};
      CatalogueContentTypeSet due;
      for (const auto& [type, rule] : rules) {
        if (isTypeDue(rule, startupAllowed(type), now)) due.insert(type);
      }
      if (!due.empty()) {
        work.push_back({source, std::move(due), false});
        continue;
      }
    } else {
      // A playlist is one download: a due playlist syncs everything.
      const TypeRule rule{source.autoSyncEveryDays, source.autoSyncLiveOnStartup,
                          lastOf(CatalogueContentType::live)};
      if (isTypeDue(rule, startupAllowed(CatalogueContentType::live), now)) {
        work.push_back({source, allCatalogueContentTypes(), false});
        continue;
      }
    }

    // Reached only when no content is due. The item has no content types and its last field is
    // true, which sets it apart from the download items above. If the options hold no set of the
    // profile's sources, this step is skipped.
    if (options.currentProfileSyncedSourceIds &&
        !options.currentProfileSyncedSourceIds->count(source.id)) {
      work.push_back({source, {}, true});
    }
  }
  return work;
}

std::pair<std::vector<SourceSyncWorkItem>, std::vector<SourceSyncWorkItem>>
partitionAutomaticSyncWork(const std::vector<SourceSyncWorkItem>& work,
                           const std::set<std::string>& backgroundSourceIds,
                           const std::set<std::string>& syncedSourceIds) {
  std::pair<std::vector<SourceSyncWorkItem>, std::vector<SourceSyncWorkItem>> split;
  for (const SourceSyncWorkItem& item : work) {
    const std::string& id = item.source.id;
    // Both conditions are needed: a background source that has never been synced goes to the
    // second list. The input order is kept within both lists.
    if (backgroundSourceIds.count(id) && syncedSourceIds.count(id)) {
      split.first.push_back(item);
    } else {
      split.second.push_back(item);
    }
  }
  return split;
}

}  // namespace ombrix
