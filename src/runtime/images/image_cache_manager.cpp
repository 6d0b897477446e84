#include "runtime/images/image_cache_manager.h"

#include <fstream>
#include <system_error>

#include "base/async/async.h"
#include "base/crypto/digest.h"
#include "runtime/platform/app_directories.h"
#include "runtime/platform/atomic_file.h"

namespace ombrix {

ImageCacheManager::ImageCacheManager(ImageCacheOptions options) : options_(std::move(options)) {
  if (!options_.client) {
    http::HttpClientOptions clientOptions;
    clientOptions.idleConnectionSeconds = 5;
    options_.client = std::make_shared<http::HttpClient>(clientOptions);
  }
}

ImageCacheManager& ImageCacheManager::instance() {
  static ImageCacheManager manager([] {
    ImageCacheOptions options;
    options.directory = AppDirectories::system().cacheDirectory() / "ombrixImageCache";
    return options;
  }());
  return manager;
}

std::filesystem::path ImageCacheManager::fileFor(const std::string& url) const {
  return options_.directory / sha256Hex(url);
}

QCoro::Task<std::filesystem::path> ImageCacheManager::getSingleFile(std::string url) {
  std::filesystem::path file = fileFor(url);
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error)) co_return file;
  std::shared_ptr<SharedCompletion> pending;
  if (auto found = pending_.find(url); found != pending_.end()) {
    pending = found->second;
  } else {
    pending = std::make_shared<SharedCompletion>();
    pending_[url] = pending;
    auto fetching = fetch(url, file);
    try {
      co_await fetching;
      pending->complete();
    } catch (...) {
      pending->fail(std::current_exception());
    }
    pending_.erase(url);
  }
  auto waiting = pending->wait();
  co_await waiting;
  co_return file;
}

QCoro::Task<void> ImageCacheManager::fetch(std::string url, std::filesystem::path file) {
  BoundedDownloadOptions download;
  download.maxBytes = options_.maxBytes;
  download.tooLargeMessage = "Image is too large";
  download.refusedMessage = "Image request failed";
  download.timeouts = options_.timeouts;
  auto downloading = downloadBounded(*options_.client, std::move(url), std::move(download));
  std::string bytes = co_await downloading;
  auto write = [file, bytes = std::move(bytes)] { writeFileAtomically(file, bytes, 0600); };
  co_await runInBackground(std::move(write));
}

}  // namespace ombrix
