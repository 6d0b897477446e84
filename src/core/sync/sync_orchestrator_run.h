#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sync/sync_orchestrator.h"

namespace ombrix {

// The state of one full run, owned by that run (private to the orchestrator).
struct SyncOrchestrator::Run {
  Run(std::string source, std::string profile, CancelToken cancelToken, Clock& clock,
      std::function<void(const std::string&)> print)
      : sourceId(std::move(source)),
        profileId(std::move(profile)),
        token(std::move(cancelToken)),
        throttle(clock),
        metrics(sourceId, "sources=3,batch=3000", clock, std::move(print)) {}

  std::string sourceId;
  std::string profileId;
  CancelToken token;
  std::optional<int64_t> connectionVersion;
  std::optional<int64_t> definitionVersion;
  std::optional<SyncExecutionContext> execution;
  CatalogueContentTypeSet contentTypes;

  std::chrono::steady_clock::time_point started;
  std::optional<Duration> stoppedAt;
  SyncProgressThrottle throttle;
  SyncPhaseMetrics metrics;
  SyncPhase phase = SyncPhase::credentials;
  // The counts of the last event, which a heartbeat repeats.
  std::optional<int64_t> lastProcessed;
  std::optional<int64_t> lastTotal;
  std::unique_ptr<ClockTimer> heartbeat;

  XtreamCreds creds;
  int64_t items = -1;  // unknown until counted
  DiffStats diff;

  std::optional<std::string> providerPayloadHash;
  std::map<CatalogueContentType, std::string> contentPayloadHashes;
  std::map<CatalogueContentType, int64_t> providerItemCounts;
  bool published = false;

  // M3U road.
  std::set<std::string> hidden;  // the profile's hidden category ids
  bool unchanged = false;        // the published catalogue is the playlist's
  M3uCatalogue catalogue;        // until the write takes it
  nlohmann::json pushItems;      // the matched titles the push sends
  std::optional<std::string> epgUrl;
  std::vector<M3uIdentity> identities;
  M3uPlaybackOptionsMap playback;

  // Keeps the connections' pages low (Database::holdPagesLow) from the
  // start of the run to the end of its deferred work.
  std::shared_ptr<void> lowPages;

  // Xtream road: download fraction of each label still downloading.
  std::map<std::string, double> fractions;
};

}  // namespace ombrix
