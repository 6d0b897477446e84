#pragma once

// The device-wide download list: its cells, the manifest it is kept in
// ("downloads_manifest"), the files in the downloads folder and the one
// queue runner that transfers one item at a time.

#include <coroutine>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "core/downloads/download_item.h"
#include "core/downloads/stremio_download.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source.h"
#include "models/stremio_stream.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/platform/app_directories.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"
#include "runtime/transfer/transfer_client.h"

namespace ombrix {

enum class DownloadToast { failure, completion };

// What the download manager asks of the platform and the window. The
// defaults do nothing: the desktop build keeps no background task alive and
// shows no system notification; the application replaces the toasts.
class DownloadHooks {
 public:
  virtual ~DownloadHooks() = default;
  // Before each transfer, while the queue waits for a free connection (with
  // "Waiting"), after each transfer and when nothing is left to wait for.
  virtual void keepAlive(const std::optional<QString>& status) { (void)status; }
  // After a download completed.
  virtual void showDownloadCompleteNotification(const std::string& channelId, const QString& title,
                                                const QString& body) {
    (void)channelId, (void)title, (void)body;
  }
  // The feedback toast of a start, a failure or a completion (3 s).
  virtual void showToast(DownloadToast kind, const std::optional<QString>& title,
                         const QString& message) {
    (void)kind, (void)title, (void)message;
  }
};

extern const state::Provider<std::shared_ptr<DownloadHooks>> downloadHooksProvider;

// The application documents directory (the downloads folder's fallback).
extern const state::Provider<std::filesystem::path> downloadDocumentsDirectoryProvider;

// One place downloads may be kept.
struct StorageOption {
  std::string path;
  std::optional<int64_t> freeBytes;
  friend bool operator==(const StorageOption&, const StorageOption&) = default;
};
// The documents directory, with its free space as the file system reports it.
std::vector<StorageOption> getAvailableStorageOptions(const std::filesystem::path& documents);

// The device's download list, in manifest order (new ones at the end).
// Restored from the manifest on first build; every change of membership or
// status rewrites the manifest, progress only changes the list in memory.
//
// Thread affinity: the UI thread; asynchronous steps test after each wait
// that the notifier is still live and the item still the same entry.
class DownloadNotifier : public state::Notifier<std::vector<DownloadItem>>,
                         public std::enable_shared_from_this<DownloadNotifier> {
 public:
  static constexpr const char* kManifestKey = "downloads_manifest";
  // Where a manifest that does not read is set aside before the first save.
  static constexpr const char* kUnreadableManifestKey = "downloads_manifest_unreadable";
  static constexpr const char* kProfileKeyPrefix = "transfer_profile_";
  static constexpr Millis kQueueRetry{30'000};
  static constexpr Millis kReadLimit{15'000};

  ~DownloadNotifier() override;
  std::vector<DownloadItem> build(state::Ref& ref) override;

  // An IPTV download. Throws std::runtime_error("source_share_restricted")
  // for a stream of a source received through a share; does nothing without
  // an active IPTV source, or when the id is already pending, downloading or
  // completed. Folder and catalogue errors propagate; nothing is stored then.
  QCoro::Task<void> startDownload(std::string channelId, std::string title, std::string sourceId,
                                  std::string streamUrl, std::string posterUrl, std::string type);
  // An add-on download of a film or an episode ("movie" or "series") with
  // the add-on's proxy headers. False, storing nothing, when the type is
  // another, the stream cannot be saved as a file, or its installation is
  // not an enabled add-on streaming the type; the caller tells the user.
  QCoro::Task<bool> startStremioDownload(std::string channelId, StremioStreamEntry entry,
                                         std::string posterUrl, std::string title,
                                         std::string type);

  // Stops the running transfer of the id (the runner then removes it), or
  // removes its pending item. Completed and failed items stay.
  void cancelDownload(const std::string& channelId);
  // Puts a failed item back to pending; its bytes and file stay, so the
  // transfer resumes.
  QCoro::Task<void> retryDownload(std::string channelId);
  // Removes the item of the id and its file (a running one is cancelled).
  void deleteDownload(const std::string& channelId);
  // Deletes every completed download; answers how many.
  int clearAllCompleted();
  // The bytes of the files of completed items.
  int64_t totalStorageUsed() const;
  bool isDownloading(const std::string& channelId) const;
  bool isDownloaded(const std::string& channelId) const;

  // Completes once the manifest has been read at start.
  QCoro::Task<void> restored();

  static TransferPolicy transferPolicy(const std::string& profile,
                                       const std::map<std::string, std::string>& headers) {
    return downloadTransferPolicy(profile, headers);
  }

 private:
  // The benchmark drives progress reports directly.
  friend struct DownloadProgressProbe;
  struct Gate;
  bool live(uint64_t generation) const { return mounted() && generation == generation_; }
  QCoro::Task<void> loadFromStorage(uint64_t generation);
  QCoro::Task<void> enqueue(DownloadItem item);
  QCoro::Task<bool> hasActiveIptvSourceNow();
  QCoro::Task<bool> hasDownloadAddonNow(std::string addonEntryId, std::string type);
  QCoro::Task<std::map<std::string, std::string>> streamHeadersOf(
      std::string channelId, std::optional<std::string> sourceId, std::string streamUrl);
  QCoro::Task<std::vector<Source>> readSources();
  QCoro::Task<bool> sourceHasFreeConnection(DownloadItem item, std::vector<Source> sources);
  void pumpQueue();
  QCoro::Task<void> runPass(uint64_t generation);
  QCoro::Task<void> executeDownload(std::string channelId, uint64_t generation);
  void scheduleQueueRetry(bool refreshSources = false);
  void updateProgress(const std::string& channelId, const TransferProgress& progress);
  void updateStatus(const std::string& channelId, DownloadStatus status);
  void removeItems(const std::string& channelId);
  void afterRemoval();
  void save();
  void toast(DownloadToast kind, const std::string& title);
  std::filesystem::path folder(const std::optional<std::string>& location);
  DownloadHooks& hooks();

  std::shared_ptr<Gate> gate_;
  uint64_t generation_ = 0;
  bool built_ = false;
  std::map<std::string, CancelToken> tokens_;
  bool busy_ = false;
  bool again_ = false;
  std::unique_ptr<ClockTimer> retryTimer_;
  std::unique_ptr<TransferClient> client_;
  std::optional<std::string> pendingUnreadable_;
};

extern const state::NotifierProvider<DownloadNotifier> downloadProvider;

// The pending and downloading items, in list order.
extern const state::Provider<std::vector<DownloadItem>> activeDownloadsProvider;

// Every item by channel id (a later item of an id wins).
extern const state::Provider<std::map<std::string, DownloadItem>> downloadItemsByChannelProvider;

// The item of one channel id, or none; rebuilds only when that entry changes.
extern const state::Family<state::Provider<std::optional<DownloadItem>>, std::string>
    downloadItemProvider;

// True when an active IPTV source exists, an enabled add-on provides film
// or series streams, or the download list is not empty.
extern const state::Provider<bool> downloadsAvailableProvider;

// The chosen location: the preference "download_location", else the
// documents directory (neither checked nor suffixed here).
extern const state::FutureProvider<std::string> downloadLocationProvider;

// Whether episode downloads of the series `channelId` are withheld: true
// while its detail has no value, and when its source is a received share.
bool sharedDownloadChannel(state::Ref& ref, const std::string& channelId);

}  // namespace ombrix
