#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source.h"
#include "core/sync/source_sync_work.h"
#include "runtime/http/http_client.h"

namespace ombrix {

// The periodic task that syncs due catalogues while the application is
// closed, on platforms that have a background task scheduler.
inline constexpr const char* kCatalogSyncTaskName = "com.ombrix.ombrix.catalogSync";
// The port on which the UI worker hears that the task published a catalogue.
inline constexpr const char* kCatalogPublicationPortName = "com.ombrix.ombrix.catalogPublication";

// The due work of the background task: the enabled sources that have an
// interval at all, by the due-work rules without start-up refresh, with the
// device clock; never push-only.
std::vector<SourceSyncWorkItem> dueBackgroundSourceWork(
    const std::vector<Source>& sources, const std::set<std::string>& enabledSourceIds,
    const std::map<std::string, int64_t>& syncedConnectionVersions,
    const LastSyncedByType& lastSyncedAtByType,
    const std::map<std::string, int64_t>& syncedDefinitionVersions,
    const std::map<std::string, DateTime>& lastFailedAt,
    const std::set<std::string>& syncedSourceIds);

// The profile's sources from the backend (GET "/profiles/<id>/sources"),
// registered with the share access so that ended shares are known. Request
// and format errors pass to the caller.
QCoro::Task<std::vector<Source>> loadBackgroundSyncSources(http::HttpClient& backend,
                                                           std::string profileId);

// Tells the UI worker, when one registered the publication port, that a
// catalogue was published; nothing otherwise.
void notifyCatalogPublication();

// Keeps the application running while a background gate runs. There is
// nothing to ask on this desktop: `start` grants at once.
class CatalogSyncKeepAlive {
 public:
  QCoro::Task<bool> start(std::string title, std::string text);
  QCoro::Task<void> stop();
  bool isActive() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace ombrix
