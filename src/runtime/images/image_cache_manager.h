#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/shared_completion.h"
#include "runtime/http/http_client.h"
#include "runtime/images/bounded_download.h"

namespace ombrix {

struct ImageCacheOptions {
  // Where the image files live ("ombrixImageCache" in the application cache
  // folder for the shared instance).
  std::filesystem::path directory;
  // Downloads on a miss; the shared instance makes its own.
  std::shared_ptr<http::HttpClient> client;
  int64_t maxBytes = int64_t{20} * 1024 * 1024;
  http::HttpTimeouts timeouts{http::Millis{10'000}, std::nullopt, http::Millis{15'000}};
};

// The disk cache of network images: the file of an address, downloaded once
// on a miss and kept in the cache folder under a name derived from the
// address (a digest, so no address, and no credential in one, ever reaches
// a file name).
//
// Thread affinity: the UI thread. Files are written atomically, so readers
// in other threads or processes never see half a file.
class ImageCacheManager {
 public:
  explicit ImageCacheManager(ImageCacheOptions options);

  // The process-wide instance over the application cache folder.
  static ImageCacheManager& instance();

  // The cached file of `url`, downloaded first when it is not there yet.
  // Concurrent requests for one address share one download. Throws the
  // download's failure (DownloadRefused, DownloadTooLarge, HttpException);
  // nothing is stored then.
  QCoro::Task<std::filesystem::path> getSingleFile(std::string url);

  // Where the file of `url` is (or would be) kept.
  std::filesystem::path fileFor(const std::string& url) const;
  const ImageCacheOptions& options() const { return options_; }

 private:
  QCoro::Task<void> fetch(std::string url, std::filesystem::path file);

  ImageCacheOptions options_;
  std::map<std::string, std::shared_ptr<SharedCompletion>> pending_;
};

}  // namespace ombrix
