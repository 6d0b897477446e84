#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/async_mutex.h"
#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "runtime/http/http_client.h"
#include "runtime/images/bounded_download.h"
#include "runtime/images/image_cache_index.h"

namespace ombrix {

struct ImageCacheOptions {
  // Where the image files live ("ombrixImageCache" in the application cache
  // folder for the shared instance).
  std::filesystem::path directory;
  // Downloads on a miss; the shared instance makes its own.
  std::shared_ptr<http::HttpClient> client;
  int64_t maxBytes = int64_t{20} * 1024 * 1024;
  http::HttpTimeouts timeouts{http::Millis{10'000}, std::nullopt, http::Millis{15'000}};
  // The index of cached objects ("ombrixImageCache.json" in the application
  // support folder for the shared instance). Empty: no index, and nothing
  // is ever evicted.
  std::filesystem::path indexFile;
  ImageCacheLimits limits;
  // The time of last uses and clean-ups; the system clock when null.
  Clock* clock = nullptr;
  // How long after a change the index is cleaned up and written; the
  // changes in between join that one write.
  Millis saveDelay{2'000};
};

// The disk cache of network images: the file of an address, downloaded once
// on a miss and kept in the cache folder under a name derived from the
// address (a digest, so no address, and no credential in one, ever reaches
// a file name).
//
// With an index, every use of a file is recorded there; a clean-up, shortly
// after each change, removes the files unused for the stale period (14 days)
// and, past the object limit (1,500), the least recently used. Each process
// writes the index through a temporary file of its own (see
// ImageCacheIndexFile); files another process added are adopted when the
// index is first read.
//
// Thread affinity: the UI thread. Files are written atomically, so readers
// in other threads or processes never see half a file.
class ImageCacheManager {
 public:
  explicit ImageCacheManager(ImageCacheOptions options);
  ~ImageCacheManager();
  ImageCacheManager(const ImageCacheManager&) = delete;
  ImageCacheManager& operator=(const ImageCacheManager&) = delete;

  // The process-wide instance over the application cache folder.
  static ImageCacheManager& instance();

  // The cached file of `url`, downloaded first when it is not there yet.
  // Concurrent requests for one address share one download. Throws the
  // download's failure (DownloadRefused, DownloadTooLarge, HttpException);
  // nothing is stored then.
  QCoro::Task<std::filesystem::path> getSingleFile(std::string url);
  // The cached file of `url` when it is already there (a use of it); never
  // downloads.
  QCoro::Task<std::optional<std::filesystem::path>> cachedFile(std::string url);
  // Forgets the file of `url` (one that turned out unusable): removed from
  // the folder and the index.
  void remove(const std::string& url);

  // Cleans up and writes the index now (nothing without an index). Writes
  // are serialised; a failed write is logged and retried at the next change.
  QCoro::Task<void> flush();
  // The number of objects the index holds (0 before it was first read).
  size_t indexedObjects() const { return index_ ? index_->size() : 0; }

  // Where the file of `url` is (or would be) kept.
  std::filesystem::path fileFor(const std::string& url) const;
  const ImageCacheOptions& options() const { return options_; }
  // The index file's temporary file of this process (none without an index).
  std::optional<std::filesystem::path> indexTemporaryFile() const;

 private:
  QCoro::Task<void> fetch(std::string url, std::filesystem::path file);
  QCoro::Task<void> openIndex();
  // Records a use of the file `file` (`length` < 0: unchanged).
  void used(const std::filesystem::path& file, int64_t length);
  void scheduleSave();
  int64_t nowMs() const;

  ImageCacheOptions options_;
  std::map<std::string, std::shared_ptr<SharedCompletion>> pending_;
  std::unique_ptr<ImageCacheIndexFile> indexFile_;
  std::optional<ImageCacheIndex> index_;
  std::shared_ptr<SharedCompletion> opening_;
  std::unique_ptr<ClockTimer> saveTimer_;
  AsyncMutex writing_;
  // Cleared on destruction: detached work that outlives the manager stops.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
