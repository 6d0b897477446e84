#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sync/sync_context.h"
#include "data/local/catalogue/parsed_catalogue.h"
#include "data/local/repositories/diff_stats.h"
#include "models/m3u/m3u_identity.h"
#include "models/m3u/m3u_playback.h"

namespace ombrix {

// What the M3U road read of a playlist, ready to be written; nothing but
// `unchanged` when the playlist was found unchanged since it was published.
struct M3uRoadResult {
  bool unchanged = false;
  M3uCatalogue catalogue;
  std::optional<std::string> epgUrl;  // the guide the playlist announces
  std::vector<M3uIdentity> identities;
  M3uPlaybackOptionsMap playback;
};

// Reports of the M3U road, all on the UI thread.
struct M3uRoadCallbacks {
  // Bytes of the playlist received so far, and expected (below 1: unknown).
  std::function<void(int64_t received, int64_t total)> onDownloadProgress;
  std::function<void()> onDownloaded;
  std::function<void()> onParseStart;
  // The playlist's entries read so far and the rows built of them, as the
  // parse goes (rows stay 0 until the entries are all read).
  std::function<void(int64_t entries, int64_t rows)> onParseProgress;
  // Given the SHA-256 of the downloaded playlist: whether the published
  // catalogue is what the playlist gives (then it is neither parsed nor
  // written). Absent: always parsed.
  std::function<QCoro::Task<bool>(std::string playlistSha256)> isPublished;
};

// The M3U road of a sync: the playlist spooled to a run workspace, its guide
// announcement, the parse off the UI thread with the source's stored
// identities, and the catch-up enrichment of playlists served by an Xtream
// panel. The write of the result and its progress events are the
// orchestrator's.
//
// Thread affinity: the UI thread; the parse runs on a worker. The playlist URL
// stays out of logs and error texts.
class M3uSyncRoad {
 public:
  explicit M3uSyncRoad(SyncContext& context);

  // Throws the "sync cancelled" or "source_share_ended" cancellation once the
  // token is cancelled or the source's share ended.
  QCoro::Task<M3uRoadResult> run(CancelToken cancelToken, std::string url, std::string sourceId,
                                 M3uRoadCallbacks callbacks);
  // Stores the playlist's guide announcement, item identities and playback
  // options of the source; called inside the catalogue transaction.
  // The arguments must outlive the call.
  QCoro::Task<void> saveSourceRecords(const std::string& sourceId, const std::string& playlistUrl,
                                      const std::optional<std::string>& epgUrl,
                                      const std::vector<M3uIdentity>& identities,
                                      const M3uPlaybackOptionsMap& playback);

  // Publishes the catalogue of a source that stores no item yet as the
  // Xtream road publishes its lists: staged on a worker into a scratch file
  // of a workspace of its own, then reconciled into the catalogue
  // (LocalCatalogueSyncWriter), every item keeping its place in the playlist.
  // What it stores is what the write by difference stores for the same
  // catalogue. `onPublished` runs inside the publication's transaction;
  // `onStep` hears, on this thread, the steps done of `steps`. A source found
  // to store items by the time of the publication is reconciled all the same.
  using StepProgress = std::function<void(int done, int steps)>;
  QCoro::Task<DiffStats> publishFirstLoad(std::shared_ptr<const M3uCatalogue> catalogue,
                                          std::function<QCoro::Task<void>()> onPublished,
                                          StepProgress onStep = {});

  QCoro::Task<XtreamSpool> downloadM3uToFile(CancelToken cancelToken, SpoolProgress onProgress,
                                             std::string directory, std::string url);
  // `onEntriesRead` (optional) is called on the worker once the entries are
  // read, with their number.
  QCoro::Task<M3uCatalogueBuild> parseM3uInBackground(
      std::string filePath, std::string sourceId,
      std::function<void(int64_t entries)> onEntriesRead = {});

 private:
  // The playlist spooled into `directory`, read and enriched.
  QCoro::Task<M3uRoadResult> readPlaylist(CancelToken cancelToken, std::string url,
                                          std::string sourceId, M3uRoadCallbacks callbacks,
                                          std::string directory);
  void throwIfCancelled(const std::string& sourceId, const CancelToken& token) const;

  SyncContext& context_;
  http::HttpClient* provider_;
  LocalChannelRepository& channels_;
  AppMetaTableStorage* appMeta_;
  Clock* clock_;
  XtreamClientFactory& xtreamClientFactory_;
  const std::string& workspaceRoot_;
};

}  // namespace ombrix
