#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/time/date_time.h"
#include "core/sources/source.h"
#include "core/sync/sync_records.h"

namespace ombrix {

// One source's due automatic work: the content types to sync (in the order
// live, movie, series), or none with `pushOnly` when only the user catalogue
// is to be pushed from the local data.
struct SourceSyncWorkItem {
  Source source;
  CatalogueContentTypeSet contentTypes;
  bool pushOnly = false;

  // Live, movie and series, not push-only.
  bool isFull() const { return !pushOnly && isFullCatalogue(contentTypes); }
  friend bool operator==(const SourceSyncWorkItem&, const SourceSyncWorkItem&) = default;
};

// A server-side sync of the source runs now: it reports progress, and its
// last report is fresh.
bool serverSyncRunsNow(const Source& source, DateTime now);

using LastSyncedByType = std::map<std::string, std::map<CatalogueContentType, DateTime>>;

struct SourceSyncWorkOptions {
  // Sources already synced for the current profile; none: no push-only item.
  std::optional<std::set<std::string>> currentProfileSyncedSourceIds;
  // Whether the on-start-up flags make a content type due.
  bool includeStartupRefresh = true;
  std::optional<DateTime> now;  // none: the device clock
  // Types already requested for start-up refresh earlier, by source id.
  std::map<std::string, CatalogueContentTypeSet> requestedStartupTypesBySource;
};

// Which sources are due for an automatic sync and for which content types,
// in the order of `sources`. Pure: every fact is an argument.
//   lastSyncedAtByType: last successful sync time per source and type;
//   lastFailedAt: last failed sync per source;
//   syncedConnectionVersions / syncedDefinitionVersions: the versions a
//     source was last synced with locally;
//   syncedSourceIds: sources synced on this device.
std::vector<SourceSyncWorkItem> sourceSyncWorkItems(
    const std::vector<Source>& sources, const LastSyncedByType& lastSyncedAtByType,
    const std::map<std::string, DateTime>& lastFailedAt,
    const std::map<std::string, int64_t>& syncedConnectionVersions,
    const std::map<std::string, int64_t>& syncedDefinitionVersions,
    const std::set<std::string>& syncedSourceIds, const SourceSyncWorkOptions& options = {});

// Splits due work into (background, foreground): an item runs in the
// background only when its source has background sync switched on and
// already has a local catalogue. Both keep the input order.
std::pair<std::vector<SourceSyncWorkItem>, std::vector<SourceSyncWorkItem>>
partitionAutomaticSyncWork(const std::vector<SourceSyncWorkItem>& work,
                           const std::set<std::string>& backgroundSourceIds,
                           const std::set<std::string>& syncedSourceIds);

}  // namespace ombrix
