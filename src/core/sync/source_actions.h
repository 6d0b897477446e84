#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/async/cancel_token.h"
#include "core/http/http_client.h"
#include "core/sources/source.h"
#include "core/sources/sync_progress.h"
#include "core/state/value_stream.h"
#include "core/sync/sync_records.h"

namespace ombrix {

class LocalSourceSyncStateRepository;
class SyncCoordinator;
class SyncOrchestrator;

struct SyncWithProgressOptions {
  bool background = false;
  // The caller's token: its cancellation stops the sync and closes the
  // stream without a further value.
  std::optional<CancelToken> cancelToken;
  std::optional<CatalogueContentTypeSet> contentTypes;
  std::optional<SyncExecutionContext> execution;
};

// What the rest of the application does with the current profile's sources:
// here the catalogue sync with progress. Every sync goes through the
// coordinator, which shares concurrent runs of one profile and source.
//
// Thread affinity: the UI thread. The coordinator and the orchestrator must
// outlive every stream it returned while that stream is listened to.
class SourceActions {
 public:
  SourceActions(http::HttpClient& backend, std::string profileId, SyncCoordinator& coordinator,
                SyncOrchestrator& orchestrator,
                std::shared_ptr<LocalSourceSyncStateRepository> syncState = nullptr);

  // One sync of the source as a stream of progress values, started when the
  // stream is listened to (once) and stopped when the listening is
  // cancelled. The stream ends after one "done" or "error" value; a
  // cancellation through the caller's token ends it without one.
  state::ValueStream<SyncProgress> syncWithProgress(std::string sourceId, Source source,
                                                    SyncWithProgressOptions options = {});

  const std::string& profileId() const { return profileId_; }

  // The value a sync event is shown as; none for the complete and error
  // phases (the end of the run gives the final value).
  static std::optional<SyncProgress> mapOrchestratorEvent(const SyncProgressEvent& event);

 private:
  struct Session;
  static QCoro::Task<void> runSession(std::shared_ptr<Session> session);

  http::HttpClient& backend_;
  std::string profileId_;
  SyncCoordinator& coordinator_;
  SyncOrchestrator& orchestrator_;
  std::shared_ptr<LocalSourceSyncStateRepository> syncState_;
};

}  // namespace ombrix
