/*
 * Supplies the steps of a background catalogue sync: it loads a profile's sources, reduces them to
 * the work that is due, and signals a publication to the UI worker. The list that
 * `loadBackgroundSyncSources` returns has the form `dueBackgroundSourceWork` takes; the sync
 * records beside it come from the caller. The keep-alive holds nothing but a flag.
 */
#include "core/sync/catalog_background_sync.h"

#include "base/errors/errors.h"
#include "core/sources/source_share_access.h"
#include "runtime/platform/named_port_registry.h"

namespace ombrix {

std::vector<SourceSyncWorkItem> dueBackgroundSourceWork(
    const std::vector<Source>& sources, const std::set<std::string>& enabledSourceIds,
    const std::map<std::string, int64_t>& syncedConnectionVersions,
    const LastSyncedByType& lastSyncedAtByType,
    const std::map<std::string, int64_t>& syncedDefinitionVersions,
    const std::map<std::string, DateTime>& lastFailedAt,
    const std::set<std::string>& syncedSourceIds) {
  std::vector<Source> candidates;
  // Enabled alone is not enough: a source with none of the four intervals does not reach the
  // due-work rules, even if it was never synced.
  for (const Source& source : sources) {
    if (!enabledSourceIds.count(source.id)) continue;
    const bool hasInterval = source.autoSyncEveryDays || source.autoSyncLiveEveryDays ||
                             source.autoSyncMovieEveryDays || source.autoSyncSeriesEveryDays;
    if (hasInterval) candidates.push_back(source);
  }
  SourceSyncWorkOptions options;
  options.includeStartupRefresh = false;
  std::vector<SourceSyncWorkItem> work =
      sourceSyncWorkItems(candidates, lastSyncedAtByType, lastFailedAt, syncedConnectionVersions,
                          syncedDefinitionVersions, syncedSourceIds, options);
  // Push-only is a result of the rules, so it can be filtered only afterwards; the other items
  // keep their order.
  std::erase_if(work, [](const SourceSyncWorkItem& item) { return item.pushOnly; });
  return work;
}

QCoro::Task<std::vector<Source>> loadBackgroundSyncSources(http::HttpClient& backend,
                                                           std::string profileId) {
  const std::string path = "/profiles/" + profileId + "/sources";
  auto request = backend.get(path);
  http::HttpResponse response = co_await std::move(request);
  const nlohmann::json body = response.json();
  // An answer of the wrong shape throws, so an empty result means that the backend listed no
  // sources.
  if (!body.is_object() || !body.contains("sources") || !body["sources"].is_array()) {
    throw FormatException("The sources answer holds no list of sources");
  }
  std::vector<Source> sources;
  for (const auto& entry : body["sources"]) {
    if (!entry.is_object()) throw TypeError("A source entry is not an object");
    sources.push_back(Source::fromJson(entry));
  }
  // Runs once the whole list is parsed; one bad entry throws earlier and registers nothing.
  SourceShareAccess::instance().registerSources(sources);
  co_return sources;
}

void notifyCatalogPublication() {
  if (auto port = NamedPortRegistry::instance().lookup(kCatalogPublicationPortName)) port->send();
}

QCoro::Task<bool> CatalogSyncKeepAlive::start(std::string title, std::string text) {
  (void)title;
  (void)text;
  active_ = true;
  co_return true;
}

QCoro::Task<void> CatalogSyncKeepAlive::stop() {
  active_ = false;
  co_return;
}

}  // namespace ombrix
