// The M3U road: the playlist download, its guide announcement, the parse and
// the catch-up enrichment, and the source records stored with the write.
#include "core/sync/m3u_sync_road.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/io/freed_memory.h"
#include "base/io/path_not_found_exception.h"
#include "base/text/utf8_lenient.h"
#include "core/sources/m3u/m3u_xtream_archive.h"
#include "core/sources/sync_failure.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "core/sync/sync_cancellation.h"
#include "data/local/app_database.h"
#include "data/local/db/work_progress.h"
#include "data/local/repositories/catalogue_scratch_file.h"
#include "data/local/repositories/local_catalogue_sync_writer.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/stores/app_meta_table_storage.h"
#include "data/local/stores/m3u_epg_discovery.h"
#include "data/local/stores/m3u_identity_store.h"
#include "data/local/stores/m3u_playback_store.h"
#include "models/m3u/m3u_identity_list.h"
#include "models/m3u/m3u_parser.h"
#include "models/m3u/m3u_playlist.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/sync_temp_workspace.h"

namespace ombrix {

namespace {

// Adapts the Xtream client to the one call of the M3U archive enrichment.
class ArchiveStreamsClient final : public XtreamLiveStreamsClient {
 public:
  explicit ArchiveStreamsClient(std::unique_ptr<XtreamClient> client)
      : client_(std::move(client)) {}
  QCoro::Task<nlohmann::json> getAllLiveStreams() override { return client_->getAllLiveStreams(); }
  void close() override { client_->close(); }

 private:
  std::unique_ptr<XtreamClient> client_;
};

// From this many previous identities on, the memory their matching freed is
// handed back before the write.
constexpr size_t kGiveBackAfterIdentities = 20000;

// The steps of a first load's publication: the staging, then each step of the
// reconciliation.
constexpr int kFirstLoadSteps = 1 + LocalCatalogueSyncWriter::kReconcileSteps;

}  // namespace

M3uSyncRoad::M3uSyncRoad(SyncContext& context)
    : context_(context),
      provider_(context.provider.get()),
      channels_(context.channels),
      appMeta_(context.appMeta.get()),
      clock_(context.clock),
      xtreamClientFactory_(context.xtreamClientFactory),
      workspaceRoot_(context.workspaceRoot) {}

void M3uSyncRoad::throwIfCancelled(const std::string& sourceId, const CancelToken& token) const {
  throwIfShareEnded(sourceId);
  if (token.isCancelled()) throw syncCancelled("sync cancelled");
}

QCoro::Task<M3uRoadResult> M3uSyncRoad::run(CancelToken cancelToken, std::string url,
                                            std::string sourceId, M3uRoadCallbacks callbacks) {
  auto workspace = co_await SyncTempWorkspace::create(workspaceRoot_);
  std::function<QCoro::Task<M3uRoadResult>()> read = [this, cancelToken, url, sourceId, callbacks,
                                                      directory = workspace->directory()] {
    return readPlaylist(cancelToken, url, sourceId, callbacks, directory);
  };
  std::function<QCoro::Task<void>()> close = [&workspace] { return workspace->close(); };
  auto task = awaitThenCleanUp(std::move(read), std::move(close));
  co_return co_await std::move(task);
}

QCoro::Task<M3uRoadResult> M3uSyncRoad::readPlaylist(CancelToken cancelToken, std::string url,
                                                     std::string sourceId,
                                                     M3uRoadCallbacks callbacks,
                                                     std::string directory) {
  M3uRoadResult result;
  std::weak_ptr<bool> alive = context_.alive;
  QObject* anchor = context_.anchor.get();
  auto onBytes = callbacks.onDownloadProgress;
  SpoolProgress onProgress = [alive, anchor, onBytes](int64_t received, int64_t total) {
    QMetaObject::invokeMethod(
        anchor,
        [alive, onBytes, received, total] {
          if (!alive.lock() || !onBytes) return;
          onBytes(received, total);
        },
        Qt::QueuedConnection);
  };
  auto download = downloadM3uToFile(cancelToken, onProgress, directory, url);
  XtreamSpool spool = co_await std::move(download);

  if (callbacks.onDownloaded) callbacks.onDownloaded();
  throwIfCancelled(sourceId, cancelToken);
  if (callbacks.isPublished) {
    auto check = callbacks.isPublished(spool.sha256);
    const bool published = co_await std::move(check);
    throwIfCancelled(sourceId, cancelToken);
    if (published) {
      result.unchanged = true;
      co_return result;
    }
  }

  {
    std::ifstream in(spool.file, std::ios::binary);
    std::string head(65536, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    result.epgUrl = M3uEpgDiscovery::fromHeader(decodeUtf8Lenient(head), url);
  }

  if (callbacks.onParseStart) callbacks.onParseStart();
  std::string path = spool.file.string();
  std::function<void(int64_t)> onEntriesRead;
  // Set once the rows are told: a count of entries arriving later is stale.
  auto built = std::make_shared<bool>(false);
  if (callbacks.onParseProgress) {
    // Told on the worker; handed to the UI thread.
    onEntriesRead = [alive, anchor, built, tell = callbacks.onParseProgress](int64_t entries) {
      QMetaObject::invokeMethod(
          anchor,
          [alive, built, tell, entries] {
            if (alive.lock() && !*built) tell(entries, 0);
          },
          Qt::QueuedConnection);
    };
  }
  auto parse = parseM3uInBackground(path, sourceId, std::move(onEntriesRead));
  M3uCatalogueBuild parsed = co_await std::move(parse);
  *built = true;
  if (callbacks.onParseProgress) {
    callbacks.onParseProgress(static_cast<int64_t>(parsed.catalogue.size()),
                              static_cast<int64_t>(parsed.catalogue.size()));
  }

  M3uPlaybackStore store(*appMeta_);
  auto storedTask = store.forSource(sourceId);
  M3uPlaybackOptionsMap stored = co_await std::move(storedTask);
  XtreamLiveStreamsClientFactory factory =
      [this](const XtreamPlaylistConnection& c,
             CancelToken token) -> std::unique_ptr<XtreamLiveStreamsClient> {
    return std::make_unique<ArchiveStreamsClient>(
        xtreamClientFactory_(c.xtreamHost, c.username, c.password, token));
  };
  auto enrich =
      enrichM3uXtreamArchive(cancelToken, std::move(parsed.catalogue), std::move(parsed.playback),
                             url, std::move(stored), factory, *clock_);
  M3uCatalogueEnrichment enriched = co_await std::move(enrich);
  throwIfCancelled(sourceId, cancelToken);

  result.catalogue = std::move(enriched.catalogue);
  result.identities = std::move(parsed.identities);
  result.playback = std::move(enriched.playback);
  co_return result;
}

QCoro::Task<void> M3uSyncRoad::saveSourceRecords(const std::string& sourceId,
                                                 const std::string& playlistUrl,
                                                 const std::optional<std::string>& epgUrl,
                                                 const std::vector<M3uIdentity>& identities,
                                                 const M3uPlaybackOptionsMap& playback) {
  M3uEpgDiscovery discovery(*appMeta_);
  auto record = discovery.record(sourceId, playlistUrl, epgUrl);
  co_await std::move(record);
  M3uIdentityStore identityStore(*appMeta_);
  auto saveIdentities = identityStore.save(sourceId, identities);
  co_await std::move(saveIdentities);
  M3uPlaybackStore playbackStore(*appMeta_);
  auto savePlayback = playbackStore.save(sourceId, playback);
  co_await std::move(savePlayback);
}

QCoro::Task<DiffStats> M3uSyncRoad::publishFirstLoad(std::shared_ptr<const M3uCatalogue> catalogue,
                                                     std::function<QCoro::Task<void>()> onPublished,
                                                     StepProgress onStep) {
  const std::string sourceId = catalogue->sourceId();
  auto workspace = co_await SyncTempWorkspace::create(workspaceRoot_);
  const std::string scratch = workspace->directory() + "/m3u-catalogue.sqlite";
  LocalCatalogueSyncWriter writer(context_.db, {}, sourceId);
  writer.setPublicationOrder(PublicationOrder::staged);
  std::function<QCoro::Task<DiffStats>()> stageAndPublish = [&]() -> QCoro::Task<DiffStats> {
    co_await writer.begin();
    // The staged rows of a scratch file carry the source id as their run id.
    auto stage = [catalogue, scratch] {
      // The rows' ids and their one link each follow the playlist's order.
      CatalogueScratchFile file(scratch, CatalogueScratchFile::Arrival::keyOrder);
      const std::string& runId = catalogue->sourceId();
      for (const auto& category : catalogue->categories()) file.insertCategory(runId, category);
      LocalChannelCategoriesRowPatch link;
      for (const M3uCatalogueRow& row : catalogue->rows()) {
        file.insertChannel(runId, catalogue->patchOf(row), 0, row.sourceOrder);
        link.channelId = std::string(row.id);
        link.categoryId = catalogue->categoryIdOf(row);
        file.insertLink(runId, link);
      }
      return file.finish();
    };
    const auto stageStart = std::chrono::steady_clock::now();
    const int64_t staged = co_await runInBackground(std::move(stage));
    context_.debug("[sync] " + sourceId + ": " + std::to_string(staged) + " rows staged in " +
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - stageStart)
                                      .count()) +
                   "ms");
    if (onStep) onStep(1, kFirstLoadSteps);
    // The publication's steps, as they end, after the staging's one.
    std::optional<db::WorkProgress> publication;
    if (onStep) {
      publication.emplace(LocalCatalogueSyncWriter::kReconcileSteps + 1, staged,
                          [alive = std::weak_ptr<bool>(context_.alive),
                           anchor = context_.anchor.get(), onStep](double fraction) {
                            const int steps = LocalCatalogueSyncWriter::kReconcileSteps;
                            const int done = std::min(steps, static_cast<int>(fraction * steps));
                            QMetaObject::invokeMethod(
                                anchor,
                                [alive, onStep, done] {
                                  if (alive.lock()) onStep(1 + done, kFirstLoadSteps);
                                },
                                Qt::QueuedConnection);
                          });
      writer.setProgress(&*publication);
    }
    LocalCatalogueSyncWriter::PublishedCallback published = [onPublished,
                                                             sourceId]() -> QCoro::Task<void> {
      throwIfShareEnded(sourceId);
      if (onPublished) {
        auto task = onPublished();
        co_await std::move(task);
      }
      throwIfShareEnded(sourceId);
    };
    auto publish = writer.publishScratch(scratch, std::move(published));
    DiffStats stats = co_await std::move(publish);
    // Every staged item was new.
    stats.inserted = staged;
    stats.sourceWasEmpty = true;
    co_return stats;
  };
  std::function<QCoro::Task<void>()> cleanUp = [&]() -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      co_await writer.cleanup();
    } catch (...) {
      failure = std::current_exception();
    }
    co_await workspace->close();
    if (failure) std::rethrow_exception(failure);
  };
  auto task = awaitThenCleanUp(std::move(stageAndPublish), std::move(cleanUp));
  co_return co_await std::move(task);
}

QCoro::Task<XtreamSpool> M3uSyncRoad::downloadM3uToFile(CancelToken cancelToken,
                                                        SpoolProgress onProgress,
                                                        std::string directory, std::string url) {
  if (url.empty()) throw SyncFailure("provider", "M3U source has no playlist URL");
  std::string prefix = "m3u-catalogue";
  std::filesystem::path dir = directory;
  std::optional<CancelToken> token = cancelToken;
  auto task = fetchUrlToTempFile(url, *provider_, prefix, onProgress, dir, token, {},
                                 context_.maxListDownloadBytes);
  XtreamSpool spool = co_await std::move(task);
  std::error_code ec;
  if (std::filesystem::file_size(spool.file, ec) == 0 || ec) {
    std::filesystem::remove(spool.file, ec);
    throw SyncFailure("provider", "M3U playlist URL returned an empty body");
  }
  co_return spool;
}

QCoro::Task<M3uCatalogueBuild> M3uSyncRoad::parseM3uInBackground(
    std::string filePath, std::string sourceId, std::function<void(int64_t)> onEntriesRead) {
  M3uIdentityStore store(*appMeta_);
  // The stored reservations first, then one identity per row, in one
  // compact list.
  M3uIdentityList previous;
  try {
    const std::vector<M3uIdentity> stored = co_await store.load(sourceId);
    previous = M3uIdentityList(stored);
  } catch (const std::exception& e) {
    // The stored identities cannot be read: every later sync of the source
    // fails until it is purged. Say so once per source, with its id, in the
    // log a user may upload, so that it can be found.
    static std::set<std::string> reported;
    if (reported.insert(sourceId).second) {
      nlohmann::ordered_json data;
      data["source_id"] = sourceId;
      data["error"] = e.what();
      AppLogger::instance().warning("sync", "Stored M3U identities unreadable", data);
    }
    throw;
  }
  // The rows' identities are read on a reader while a worker reads the
  // playlist; the build waits for both.
  auto fromRows = channels_.m3uIdentitiesForSource(sourceId, std::move(previous));
  auto read = [filePath, onEntriesRead = std::move(onEntriesRead)] {
    // Mapped and decoded leniently: a byte that is not UTF-8 (a Latin-1 name)
    // becomes U+FFFD and every other entry stays as written.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(filePath, missing)) {
      throw PathNotFoundException(filePath, "Cannot open file", OsError{"No such file", 2});
    }
    M3uPlaylist playlist = M3uPlaylist::readFile(filePath);
    if (playlist.empty()) throw FormatException("M3U playlist contains no playable entries");
    if (onEntriesRead) onEntriesRead(static_cast<int64_t>(playlist.size()));
    return std::make_shared<M3uPlaylist>(std::move(playlist));
  };
  auto reading = runInBackground(std::move(read));
  std::shared_ptr<M3uPlaylist> playlist;
  std::exception_ptr unread;
  try {
    playlist = co_await std::move(reading);
  } catch (...) {
    unread = std::current_exception();
  }
  previous = co_await std::move(fromRows);
  if (unread) std::rethrow_exception(unread);

  // The worker gets the arguments as one value and returns one value.
  auto job = [sourceId, playlist = std::move(playlist), previous = std::move(previous)]() mutable {
    // The rows view the playlist: the catalogue takes it. They keep no view
    // of the previous identities, which go before the write needs the memory.
    M3uCatalogueBuild built = M3uCatalogueBuilder::build(std::move(*playlist), previous, sourceId);
    playlist.reset();
    const bool many = previous.size() >= kGiveBackAfterIdentities;
    previous = M3uIdentityList();
    // What the matching freed stays mapped in this thread's allocator arena,
    // where the write on the database's thread would not reuse it.
    if (many) giveBackFreedMemory();
    return built;
  };
  co_return co_await runInBackground(std::move(job));
}

}  // namespace ombrix
