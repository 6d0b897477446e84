/*
 * Serves image files from a folder under hashed names and downloads the missing ones. Lookups
 * first wait for the index to be loaded, then record a hit or share a pending download. Recorded
 * changes arm a single timer whose flush evicts, copies the index and writes it in the background.
 * The manager can be destroyed while a coroutine is suspended, so coroutines hold a weak pointer
 * to `alive_` and test it before using members again.
 */
#include "runtime/images/image_cache_manager.h"

#include <system_error>

#include <QDebug>
#include <QTimer>

#include "base/async/async.h"
#include "base/crypto/digest.h"
#include "base/logging/log_categories.h"
#include "runtime/platform/app_directories.h"
#include "runtime/platform/atomic_file.h"

namespace ombrix {

ImageCacheManager::ImageCacheManager(ImageCacheOptions options) : options_(std::move(options)) {
  if (!options_.client) {
    http::HttpClientOptions clientOptions;
    clientOptions.idleConnectionSeconds = 5;
    options_.client = std::make_shared<http::HttpClient>(clientOptions);
  }
  if (!options_.indexFile.empty()) {
    indexFile_ = std::make_unique<ImageCacheIndexFile>(options_.indexFile, uuidV4());
  }
}

ImageCacheManager::~ImageCacheManager() = default;

ImageCacheManager& ImageCacheManager::instance() {
  static ImageCacheManager manager([] {
    ImageCacheOptions options;
    options.directory = AppDirectories::system().cacheDirectory() / "ombrixImageCache";
    options.indexFile = AppDirectories::system().supportDirectory() / "ombrixImageCache.json";
    return options;
  }());
  return manager;
}

std::filesystem::path ImageCacheManager::fileFor(const std::string& url) const {
  // The digest serves as both file name and index key, which is why other methods pass only the
  // file name to the index.
  return options_.directory / sha256Hex(url);
}

std::optional<std::filesystem::path> ImageCacheManager::indexTemporaryFile() const {
  if (!indexFile_) return std::nullopt;
  return indexFile_->temporaryPath();
}

int64_t ImageCacheManager::nowMs() const {
  const Clock& clock = options_.clock ? *options_.clock : Clock::system();
  return clock.now().millisecondsSinceEpoch();
}

QCoro::Task<std::filesystem::path> ImageCacheManager::getSingleFile(std::string url) {
  std::weak_ptr<bool> alive = alive_;
  auto opening = openIndex();
  co_await opening;
  if (alive.expired()) throw std::runtime_error("Image cache closed");
  std::filesystem::path file = fileFor(url);
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error)) {
    // A negative length leaves the indexed length as it is.
    used(file, -1);
    co_return file;
  }
  std::shared_ptr<SharedCompletion> pending;
  if (auto found = pending_.find(url); found != pending_.end()) {
    pending = found->second;
  } else {
    pending = std::make_shared<SharedCompletion>();
    // Registered before the fetch can suspend, so a second request for the same address finds it
    // and waits instead of downloading again.
    pending_[url] = pending;
    auto fetching = fetch(url, file);
    try {
      co_await fetching;
      if (!alive.expired()) {
        const auto size = std::filesystem::file_size(file, error);
        used(file, error ? 0 : static_cast<int64_t>(size));
      }
      pending->complete();
    } catch (...) {
      // The failure is stored rather than thrown here, so the caller that started the download and
      // those that joined it all receive it from wait().
      pending->fail(std::current_exception());
    }
    // Dropping the entry lets a later request try again after a failure. The local `pending` keeps
    // the completion alive for the wait below.
    if (!alive.expired()) pending_.erase(url);
  }
  auto waiting = pending->wait();
  co_await waiting;
  co_return file;
}

QCoro::Task<std::optional<std::filesystem::path>> ImageCacheManager::cachedFile(std::string url) {
  std::weak_ptr<bool> alive = alive_;
  auto opening = openIndex();
  co_await opening;
  if (alive.expired()) co_return std::nullopt;
  std::filesystem::path file = fileFor(url);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) co_return std::nullopt;
  used(file, -1);
  co_return file;
}

void ImageCacheManager::remove(const std::string& url) {
  const std::filesystem::path file = fileFor(url);
  std::error_code error;
  std::filesystem::remove(file, error);
  // Before the index is loaded there is no record to drop; a read that starts later lists the
  // folder and finds the file gone.
  if (index_) index_->remove(file.filename().string());
  scheduleSave();
}

QCoro::Task<void> ImageCacheManager::fetch(std::string url, std::filesystem::path file) {
  BoundedDownloadOptions download;
  download.maxBytes = options_.maxBytes;
  download.tooLargeMessage = "Image is too large";
  download.refusedMessage = "Image request failed";
  download.timeouts = options_.timeouts;
  auto downloading = downloadBounded(*options_.client, std::move(url), std::move(download));
  // Writing starts only once the whole body has arrived, so a failed or oversized download leaves
  // no file.
  std::string bytes = co_await downloading;
  auto write = [file, bytes = std::move(bytes)] { writeFileAtomically(file, bytes, 0600); };
  co_await runInBackground(std::move(write));
}

QCoro::Task<void> ImageCacheManager::openIndex() {
  // The first caller reads the file, callers arriving meanwhile wait on `opening_`, and later ones
  // return at once. Without an index file an empty index stands in.
  if (index_) co_return;
  if (!indexFile_) {
    index_.emplace();
    co_return;
  }
  if (opening_) {
    auto waiting = opening_->wait();
    co_await waiting;
    co_return;
  }
  std::weak_ptr<bool> alive = alive_;
  auto opening = std::make_shared<SharedCompletion>();
  opening_ = opening;
  // Captures copies, not `this`, because the background read may outlast the manager.
  auto read = [file = *indexFile_, directory = options_.directory] { return file.read(directory); };
  ImageCacheIndex loaded;
  try {
    loaded = co_await runInBackground(std::move(read));
  } catch (const std::exception& e) {
    qCWarning(lcImages).noquote() << "[image_cache] index read failed:" << e.what();
  }
  if (!alive.expired()) {
    // Set before complete(), since woken waiters expect the index to be there. The completion
    // fires even when the manager is gone, so that waiters resume and see it.
    index_ = std::move(loaded);
    // The first use writes the index (so it exists from then on) and runs
    // the first clean-up.
    scheduleSave();
  }
  opening->complete();
}

void ImageCacheManager::used(const std::filesystem::path& file, int64_t length) {
  if (!indexFile_ || !index_) return;
  index_->touch(file.filename().string(), length, nowMs());
  scheduleSave();
}

void ImageCacheManager::scheduleSave() {
  // An armed timer absorbs further changes: with a delay of 2000 ms, changes at 0, 500 and 1900 ms
  // share the write due at 2000.
  if (!indexFile_ || saveTimer_) return;
  Clock& clock = options_.clock ? *options_.clock : Clock::system();
  std::weak_ptr<bool> alive = alive_;
  saveTimer_ = clock.schedule(options_.saveDelay, [this, alive] {
    // Out of the timer's own callback: the write drops the timer.
    QTimer::singleShot(0, [this, alive] {
      if (!alive.expired()) detach(flush(), "image_cache");
    });
  });
}

QCoro::Task<void> ImageCacheManager::flush() {
  if (!indexFile_) co_return;
  std::weak_ptr<bool> alive = alive_;
  auto opening = openIndex();
  co_await opening;
  if (alive.expired()) co_return;
  AsyncMutex::Release release = co_await writing_.acquire();
  // Tested again because waiting for the lock is another suspension during which the manager may
  // go.
  if (alive.expired()) co_return;
  // Cleared before the snapshot is taken, so a change made during the background write arms a new
  // timer and reaches a later write.
  saveTimer_.reset();
  // Evicting before the copy keeps the removed keys out of the written index.
  std::vector<std::string> evicted = index_->evict(options_.limits, nowMs());
  auto write = [file = *indexFile_, directory = options_.directory, evicted = std::move(evicted),
                snapshot = *index_] {
    std::error_code error;
    // Removal errors are ignored; a file left behind is adopted again when the folder is next
    // read.
    for (const std::string& key : evicted) std::filesystem::remove(directory / key, error);
    file.write(snapshot);
  };
  try {
    // Failures are caught here so that the lock is still released below and later flushes can
    // proceed.
    co_await runInBackground(std::move(write));
  } catch (const std::exception& e) {
    qCWarning(lcImages).noquote() << "[image_cache] index write failed:" << e.what();
  }
  release();
}

}  // namespace ombrix
