#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/async/cancel_token.h"
#include "core/http/http_client.h"
#include "core/sources/source.h"
#include "core/sources/sync_progress.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "core/state/value_stream.h"
#include "core/sync/scheduled_catalogue_synchronizer.h"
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
// the catalogue sync with progress and the Xtream credentials of a source.
// Full syncs go through the profile's synchronizer, so that every stream of
// this instance that syncs a source in full shares one run; partial syncs
// (some content types, or an execution context) go straight to the
// coordinator, which shares them across instances.
//
// Thread affinity: the UI thread. The client, the coordinator and the
// orchestrator must outlive every stream it returned while that stream is
// listened to.
class SourceActions {
 public:
  SourceActions(http::HttpClient& backend, std::string profileId, SyncCoordinator& coordinator,
                SyncOrchestrator& orchestrator,
                std::shared_ptr<LocalSourceSyncStateRepository> syncState = nullptr);

  // One sync of the source as a stream of progress values, started when the
  // stream is listened to (once) and stopped when the listening is
  // cancelled. The stream ends after at most one "done" or "error" value; a
  // cancellation through the caller's token ends it without one. Unexpected
  // failures are reported to the crash reporter, with credentials removed.
  state::ValueStream<SyncProgress> syncWithProgress(const std::string& sourceId,
                                                    const Source& source,
                                                    const SyncWithProgressOptions& options = {});

  // The source's Xtream credentials from the backend; request errors pass.
  QCoro::Task<XtreamCredentials> getXtreamCredentials(std::string sourceId);

  const std::string& profileId() const { return profileId_; }
  ScheduledCatalogueSynchronizer& synchronizer() { return synchronizer_; }

  // The value a sync event is shown as; none for the complete and error
  // phases (the end of the run gives the final value).
  static std::optional<SyncProgress> mapOrchestratorEvent(const SyncProgressEvent& event);

  // Whether a sync failure is a connectivity or provider failure that is
  // expected in the field (and is not reported).
  static bool isExpectedSyncConnectivityFailure(const std::exception_ptr& error);

 private:
  struct Session;
  static QCoro::Task<void> runSession(std::shared_ptr<Session> session);
  static void _safeCaptureException(const std::exception_ptr& error, const Session& session);

  http::HttpClient& backend_;
  std::string profileId_;
  SyncCoordinator& coordinator_;
  SyncOrchestrator& orchestrator_;
  std::shared_ptr<LocalSourceSyncStateRepository> syncState_;
  ScheduledCatalogueSynchronizer synchronizer_;
};

}  // namespace ombrix
