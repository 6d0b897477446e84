#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "core/sync/sync_context.h"
#include "core/sync/sync_records.h"
#include "data/local/repositories/diff_stats.h"

namespace ombrix {

class LocalCatalogueSyncWriter;
class ParsedCatalogueWriter;
class StoreProgressRelay;
class SyncSourceInputs;
struct XtreamScratchResult;

// Whether a failed spool download may be tried again (time-outs, connection
// errors, 429, 5xx, failures without a status) and how long to wait first
// (the failure's Retry-After, else attempt × 250 ms).
bool _isRetriableDownloadError(const std::exception_ptr& error);
Millis _xtreamRetryDelay(int attempt, const std::exception_ptr& error);

// What the Xtream road published (or found unchanged).
struct XtreamRoadResult {
  std::optional<std::string> archiveStreamId;
  std::map<CatalogueContentType, std::string> contentPayloadHashes;
  DiffStats diff;
  std::map<CatalogueContentType, int64_t> providerItemCounts;
  std::string providerPayloadHash;
  int64_t total = 0;
};

struct XtreamRoadCallbacks {
  // Awaited inside a streamed publication, before its commit.
  std::function<QCoro::Task<void>(int64_t items, std::string providerPayloadHash,
                                  std::map<CatalogueContentType, std::string> contentHashes,
                                  std::map<CatalogueContentType, int64_t> providerItemCounts)>
      onPublished;
  // (specs finished, specs, label, received bytes, expected bytes); the bytes
  // are -1 when the report is not about bytes.
  std::function<void(int64_t, int64_t, const std::string&, int64_t, int64_t)> onNetworkProgress;
  // Rows read so far and rows expected (0 before any is known): from the
  // start of the parse, every kParseProgressInterval while the lists are
  // staged, to all of them (or the published count when unchanged).
  std::function<void(int64_t processed, int64_t total, const std::string& label)> onParseProgress;
  std::function<void()> onUpsertStart;
  // A streamed write's storing progress: the catalogue's rows, in equal
  // shares per step of the scratch file's finish and of the publication,
  // each step's share told as it goes (StoreProgressRelay), at least every
  // 250 ms while it works.
  std::function<void(int64_t stored, int64_t total)> onStoreProgress;
};

// The Xtream road of a sync: the panel's lists spooled concurrently to a run
// workspace (with retries and a sequential fallback that the source keeps for
// a while), the fingerprint that skips an unchanged catalogue, then the
// buffered write of a small catalogue or the streamed staging and publication
// of a large one. Progress reaches the orchestrator through the callbacks.
//
// Thread affinity: the UI thread; parses and staging run on workers. The
// panel's URLs and credentials stay out of logs and error texts.
class XtreamSyncRoad {
 public:
  static constexpr int64_t kBufferedParseLimit = 1048576;
  static constexpr int64_t kSequentialWindowMs = 1'800'000;
  // How often the staging's rows are reported while the lists are parsed.
  static constexpr Millis kParseProgressInterval{250};

  XtreamSyncRoad(SyncContext& context, SyncSourceInputs& inputs, ParsedCatalogueWriter& writer);

  // Downloads again once when a file this call created has gone missing.
  QCoro::Task<XtreamRoadResult> downloadParseWriteXtreamAdaptive(
      CancelToken cancelToken, CatalogueContentTypeSet contentTypes, XtreamCreds credentials,
      std::optional<SyncExecutionContext> execution, XtreamRoadCallbacks callbacks,
      std::string profileId, std::string sourceId, bool retryMissingSnapshot = true);
  // Whether the downloads of the source under `key` failed concurrently less
  // than kSequentialWindowMs ago.
  QCoro::Task<bool> readSequentialPreference(std::string key);

  // Internal records of the road.
  struct DownloadSpec;
  struct XtreamDownloads;

 private:
  QCoro::Task<void> writeSequentialPreference(std::string key);
  QCoro::Task<XtreamRoadResult> xtreamRoadOnce(CancelToken token, CatalogueContentTypeSet types,
                                               XtreamCreds credentials,
                                               std::optional<SyncExecutionContext> execution,
                                               XtreamRoadCallbacks callbacks, std::string profileId,
                                               std::string sourceId,
                                               std::shared_ptr<XtreamDownloads> state);
  // The steps of one pass.
  struct Fingerprints;
  // The downloads into `state`'s workspace, then the write unless unchanged.
  QCoro::Task<XtreamRoadResult> downloadAndWrite(std::shared_ptr<XtreamDownloads> state,
                                                 CatalogueContentTypeSet types,
                                                 std::set<std::string> hidden,
                                                 std::optional<SyncExecutionContext> execution,
                                                 std::string sourceId);
  QCoro::Task<void> downloadAll(std::shared_ptr<XtreamDownloads> state,
                                std::optional<SyncExecutionContext> execution,
                                std::string sourceId);
  static Fingerprints fingerprintDownloads(const XtreamDownloads& state,
                                           const std::set<std::string>& hidden);
  // `state` must outlive the call.
  QCoro::Task<std::optional<XtreamRoadResult>> unchangedSincePublished(
      const XtreamDownloads& state, CatalogueContentTypeSet types, Fingerprints fingerprints,
      std::string sourceId);
  QCoro::Task<XtreamRoadResult> writeBuffered(std::shared_ptr<XtreamDownloads> state,
                                              std::set<std::string> hidden,
                                              Fingerprints fingerprints,
                                              std::optional<SyncExecutionContext> execution,
                                              std::string sourceId);
  // The lists staged early are `state`'s; the hidden ids went with them.
  QCoro::Task<XtreamRoadResult> writeStreamed(std::shared_ptr<XtreamDownloads> state,
                                              CatalogueContentTypeSet types,
                                              Fingerprints fingerprints,
                                              std::optional<SyncExecutionContext> execution,
                                              std::string sourceId);
  // The steps of a streamed write: the staged rows told while the lists are
  // parsed (none without a parse progress), the storing's progress (none
  // without a store progress), the scratch file finished, then published.
  std::unique_ptr<ClockTimer> startStagedRowsTicker(const std::shared_ptr<XtreamDownloads>& state,
                                                    int64_t spoolBytes);
  void startStoreProgress(std::optional<StoreProgressRelay>& storing,
                          const std::shared_ptr<XtreamDownloads>& state,
                          std::unique_ptr<ClockTimer>& ticker);
  QCoro::Task<XtreamScratchResult> finishStaging(std::shared_ptr<XtreamDownloads> state,
                                                 std::string sourceId, StoreProgressRelay* storing,
                                                 std::unique_ptr<ClockTimer>& ticker);
  QCoro::Task<XtreamRoadResult> publishStaged(std::shared_ptr<XtreamDownloads> state,
                                              LocalCatalogueSyncWriter& writer,
                                              const XtreamScratchResult& staged,
                                              const Fingerprints& fingerprints,
                                              std::optional<SyncExecutionContext> execution,
                                              std::string sourceId, StoreProgressRelay* storing);
  // After download `index` is stored: stages it at once when the
  // write is sure to be streamed (see XtreamDownloads::EarlyStaging).
  void listDownloaded(XtreamDownloads& state, size_t index);
  // Stages the lists ready or downloading once the write is sure to be
  // streamed (or the downloads passed the buffered parse's limit).
  void stageWhenStreamed(XtreamDownloads& state);
  // After a failed download of list `index`: throws a staging that read
  // part of it away.
  void listDownloadFailed(XtreamDownloads& state, size_t index);
  // Waits for the stagings thrown away and removes their files.
  QCoro::Task<void> endDiscardedStagings(XtreamDownloads& state);
  // Adds the list of download `index` to the staging, started on the first call.
  void stageList(XtreamDownloads& state, size_t index);
  QCoro::Task<void> downloadWorker(std::shared_ptr<XtreamDownloads> state);
  QCoro::Task<void> downloadSpecWithRetry(std::shared_ptr<XtreamDownloads> state, size_t index);
  QCoro::Task<void> downloadSpec(std::shared_ptr<XtreamDownloads> state, size_t index);
  void debug(const std::string& line) const;

  SyncContext& context_;
  SyncSourceInputs& inputs_;
  ParsedCatalogueWriter& writer_;
  AppDatabase& db_;
  LocalChannelRepository& channels_;
  LocalSourceSyncStateRepository& syncStates_;
  LocalSourceContentSyncStateRepository* contentStates_;
  Clock* clock_;
  XtreamClientFactory& xtreamClientFactory_;
  const std::string& workspaceRoot_;
};

}  // namespace ombrix
