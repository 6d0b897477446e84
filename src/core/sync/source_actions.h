#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/cancel_token.h"
#include "core/sources/source.h"
#include "core/sources/sync_progress.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "core/sync/scheduled_catalogue_synchronizer.h"
#include "core/sync/sync_records.h"
#include "models/field.h"
#include "runtime/http/http_client.h"
#include "runtime/state/value_stream.h"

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

// The connection fields of an edited source. `epgUrl` absent leaves the
// guide address as it is, null clears it.
struct SourceEdit {
  std::string name;
  std::string url;
  bool isActive = true;
  std::optional<std::string> xtreamHost;
  std::optional<std::string> xtreamUsername;
  std::optional<std::string> xtreamPassword;
  Field<std::string> epgUrl;
};

// The automatic-refresh settings of a source; an absent value is not sent
// (the start-up flags are sent as null).
struct SourceAutoSyncEdit {
  bool enabled = false;
  std::optional<int64_t> everyDays;
  std::optional<int64_t> liveEveryDays;
  std::optional<int64_t> movieEveryDays;
  std::optional<int64_t> seriesEveryDays;
  std::optional<bool> liveOnStartup;
  std::optional<bool> movieOnStartup;
  std::optional<bool> seriesOnStartup;
};

// What an edit does beyond the request. Both may be empty.
struct SourceEditHooks {
  // Replaces the record in the profile's device copy of its source list
  // (never adds one); must not throw.
  std::function<QCoro::Task<void>(std::string profileId, Source source)> patchDeviceCopy;
  // Suspends the source's recordings (for the profile when given).
  std::function<QCoro::Task<void>(std::string sourceId, std::optional<std::string> profileId)>
      suspendRecordings;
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
  // Detects and stores the live output formats of an Xtream source (the
  // orchestrator's detection; concurrent calls share one run).
  QCoro::Task<void> refreshLiveFormats(std::string sourceId);

  // Record actions on the backend. A failed request throws as the client
  // raised it and nothing else happens; a reply without a "source" object
  // throws FormatException. After an edit the device copy is patched and
  // the cached source lists are dropped; the caller invalidates the cells.
  QCoro::Task<Source> update(std::string sourceId, SourceEdit edit);
  QCoro::Task<Source> updateAutoSync(std::string sourceId, SourceAutoSyncEdit edit);
  QCoro::Task<void> link(std::string sourceId);
  QCoro::Task<void> unlink(std::string sourceId);
  void setEditHooks(SourceEditHooks hooks) { hooks_ = std::move(hooks); }

  // The request bodies of `update` and `updateAutoSync`.
  static nlohmann::ordered_json updateBody(const SourceEdit& edit);
  static nlohmann::ordered_json autoSyncBody(const SourceAutoSyncEdit& edit);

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
  QCoro::Task<Source> finishEdit(http::HttpResponse response);
  static void _safeCaptureException(const std::exception_ptr& error, const Session& session);

  http::HttpClient& backend_;
  std::string profileId_;
  SyncCoordinator& coordinator_;
  SyncOrchestrator& orchestrator_;
  std::shared_ptr<LocalSourceSyncStateRepository> syncState_;
  ScheduledCatalogueSynchronizer synchronizer_;
  SourceEditHooks hooks_;
};

}  // namespace ombrix
