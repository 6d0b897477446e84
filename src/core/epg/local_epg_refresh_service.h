#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/epg/epg_container.h"
#include "core/epg/epg_guide_downloads.h"
#include "core/epg/epg_load_progress.h"
#include "core/epg/epg_refresh_batch.h"
#include "core/epg/xmltv_channel_matcher.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "data/local/repositories/epg_scratch_stage.h"
#include "data/local/tables/local_epg_programs.h"
#include "runtime/http/http_client.h"

namespace ombrix {

class AppDatabase;
class AppMetaStorage;
class AsyncGate;
class KeyValueStore;
class LocalEpgRepository;

// Brings one source's XMLTV guide into `local_epg_programs`: decides by the
// freshness rules, finds the guide address (the source's own, the one its
// playlist announced, or the Xtream panel's "xmltv.php"), downloads it to a
// file (shared between sources of one address), unpacks it as a stream,
// publishes the programmes on air at once, then imports the window from 14
// days back to 7 days ahead (through a scratch stage when there is one) and
// reports progress per source. A run notes the revocation numbers and drops
// its work with "EPG refresh revoked" when any changed.
//
// Thread affinity: the UI thread; parsing runs on its own worker threads.
class LocalEpgRefreshService {
 public:
  static constexpr uint64_t kMaxDownloadBytes = uint64_t{2} << 30;

  struct Dependencies {
    AppDatabase& database;
    LocalEpgRepository& repository;
    // The guide client: source DNS installed, no response cache.
    http::HttpClient& http;
    // The installation's preference store (not per profile).
    KeyValueStore& preferences;
    // XtreamUrlBuilder::getCredentials(profile, source, refreshM3u = true).
    std::function<QCoro::Task<std::optional<XtreamCredentials>>(std::string profileId,
                                                                std::string sourceId)>
        credentials;
    // For the guide address a playlist announced; none: not looked up.
    AppMetaStorage* appMeta = nullptr;
    // The source's own guide address (fails when the source is unknown).
    std::function<QCoro::Task<std::optional<std::string>>(std::string sourceId)> epgUrlFor;
    std::function<QCoro::Task<void>(std::string sourceId,
                                    std::vector<LocalEpgProgramsRowPatch> rows)>
        onEpgPreview;
    std::function<QCoro::Task<void>()> onEpgRefresh;
    // The scratch stage of an import; none (or a failing one): direct import.
    EpgScratchFactory scratch;
    // Where guide files go; empty: the sync scratch root.
    std::string workDirectory;
    Clock* clock = &Clock::system();
    uint64_t maxDownloadBytes = kMaxDownloadBytes;
    uint64_t maxUnpackedBytes = kMaxUnpackedEpgBytes;
    // Console lines (already free of credentials); default: the debug log.
    std::function<void(const std::string&)> console;
  };

  explicit LocalEpgRefreshService(Dependencies deps);
  ~LocalEpgRefreshService();

  static std::string lastRefreshKey(const std::string& id) {
    return "ombrix.epg.v2.last_refresh_ms." + id;
  }
  static std::string lastAttemptKey(const std::string& id) {
    return "ombrix.epg.v2.last_attempt_ms." + id;
  }
  static std::string replaceGuideKey(const std::string& id) {
    return "ombrix.epg.replace_guide." + id;
  }

  // May end with an error ("EPG refresh revoked") instead of an outcome.
  QCoro::Task<LocalEpgRefreshOutcome> refreshWithOutcome(std::string sourceId,
                                                         std::string profileId,
                                                         EpgRefreshBatch* batch = nullptr,
                                                         bool force = false);
  QCoro::Task<void> invalidateSource(std::string sourceId);
  QCoro::Task<void> purgeNow();
  void stop();
  void dispose();
  bool isDisposed() const { return disposed_; }
  const Dependencies& dependencies() const { return deps_; }

  const std::map<std::string, EpgLoadProgress>& progress() const { return progress_; }
  // Called after every change of `progress`; answers an id for removal.
  int addProgressListener(std::function<void()> listener);
  void removeProgressListener(int id);

  // The Xtream guide address: host (one trailing "/" dropped) +
  // "/xmltv.php?username=" + user + "&password=" + password, URI-encoded.
  static std::string xtreamGuideUrl(const XtreamCredentials& credentials);

 private:
  struct Shared;
  struct Currency;
  struct IngestResult;
  QCoro::Task<LocalEpgRefreshOutcome> wait(std::shared_ptr<Shared> shared);
  QCoro::Task<void> runAndRecord(std::shared_ptr<Shared> shared, std::string sourceId,
                                 std::string profileId, EpgRefreshBatch* batch, bool force);
  QCoro::Task<void> runFollowUp(std::shared_ptr<Shared> followUp, std::shared_ptr<Shared> running,
                                std::string sourceId, std::string profileId, int64_t generation,
                                int64_t epoch, int64_t sourceGeneration);
  QCoro::Task<LocalEpgRefreshOutcome> _runRefresh(std::string sourceId, std::string profileId,
                                                  EpgRefreshBatch* batch, bool force);
  // The steps of one refresh.
  struct GuideAddress {
    std::optional<std::string> url;
    std::optional<LocalEpgRefreshOutcome> outcome;  // the refresh ends with it
  };
  QCoro::Task<bool> isFreshEnough(std::string sourceId, std::shared_ptr<Currency> currency,
                                  bool replace, DateTime now, bool force);
  QCoro::Task<GuideAddress> guideAddress(std::string sourceId, std::string profileId,
                                         std::shared_ptr<Currency> currency, bool replace);
  QCoro::Task<void> clearStoredGuide(std::string sourceId, std::shared_ptr<Currency> currency);
  // `maxRss` must outlive the call.
  QCoro::Task<std::shared_ptr<PreparedEpgGuide>> prepareGuide(std::string sourceId, std::string url,
                                                              EpgRefreshBatch* batch, bool force,
                                                              std::shared_ptr<Currency> currency,
                                                              int64_t& maxRss);
  QCoro::Task<XmltvLocalNames> localGuideNames(std::string sourceId);
  QCoro::Task<bool> publishOnAirNow(std::string sourceId, std::shared_ptr<PreparedEpgGuide> guide,
                                    DateTime runNow,
                                    std::optional<std::unordered_set<std::string>> allowed,
                                    std::optional<XmltvLocalNames> names,
                                    std::shared_ptr<Currency> currency);
  // The steps of one import; `in` must outlive each call.
  struct GuideImport;
  using StageRows = std::function<QCoro::Task<void>(std::vector<LocalEpgProgramsRowPatch>)>;
  using CommitWindow = std::function<QCoro::Task<int64_t>(DateTime, DateTime)>;
  // Streams the guide's programmes in batches to `stage`, then commits the
  // window they cover.
  QCoro::Task<IngestResult> ingest(const GuideImport& in, StageRows stage, CommitWindow commit);
  // The import written into the programmes table in one transaction, under
  // the catalogue write lock.
  QCoro::Task<IngestResult> ingestDirectly(const GuideImport& in, bool replace,
                                           std::shared_ptr<Currency> currency);
  // The scratch stage of an import; none when there is none or it failed.
  QCoro::Task<std::unique_ptr<EpgScratchStage>> openScratch(std::string sourceId);
  // `maxRss` must outlive the call.
  QCoro::Task<std::optional<IngestResult>> importGuide(
      std::string sourceId, std::shared_ptr<PreparedEpgGuide> guide, DateTime runNow,
      std::optional<std::unordered_set<std::string>> allowed, std::optional<XmltvLocalNames> names,
      bool replace, std::shared_ptr<Currency> currency, int64_t& maxRss);
  QCoro::Task<void> recordRefreshed(std::string sourceId, bool replace,
                                    std::shared_ptr<Currency> currency);
  QCoro::Task<std::shared_ptr<PreparedEpgGuide>> prepare(std::string sourceId, std::string url,
                                                         bool force,
                                                         std::shared_ptr<Currency> currency);
  QCoro::Task<std::vector<LocalEpgProgramsRowPatch>> quickPass(
      std::filesystem::path file, std::string sourceId, DateTime at,
      std::optional<std::unordered_set<std::string>> allowed, std::optional<XmltvLocalNames> names);
  void _report(const std::string& sourceId, EpgLoadPhase phase, int64_t importedPrograms = 0,
               int64_t receivedBytes = 0, std::optional<int64_t> totalBytes = std::nullopt);
  void log(const std::string& line) const;
  int64_t nowMs() const;

  Dependencies deps_;
  EpgGuideDownloads downloads_;
  bool disposed_ = false;
  bool purging_ = false;
  int64_t generation_ = 0;
  std::map<std::string, std::shared_ptr<Shared>> inFlight_;
  std::map<std::string, std::shared_ptr<Shared>> followUps_;
  std::map<std::string, int64_t> revocations_;
  std::set<std::string> invalidated_;
  std::set<std::string> background_;
  std::map<std::string, EpgLoadProgress> progress_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
};

}  // namespace ombrix
