#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/update/update_info.h"

namespace ombrix {

namespace http {
class HttpClient;
}
class TransferClient;

struct UpdateRepositoryOptions {
  // The release host's address ("https://host"); empty: ReleaseConfig.
  std::string releaseBaseUrl;
  // Where artifacts go; empty: the XDG download folder, or the temporary
  // folder when there is none.
  std::function<std::filesystem::path()> downloadFolder;
  // An extra certificate authority to trust (tests, private hosts).
  std::optional<std::filesystem::path> trustAnchor;
  Clock* clock = nullptr;  // none: the system clock
  // The largest artifact accepted when the manifest gives no size.
  int64_t maxArtifactBytes = int64_t{512} * 1024 * 1024;
};

// Reads the release manifest and downloads the release's artifact.
//
// Holds a plain HTTP client of its own: no base address, none of the
// backend's headers or interceptors. Thread affinity: the UI thread.
class UpdateRepository {
 public:
  static constexpr const char* kManifestPath = "/releases/version-linux-appimage.json";
  static constexpr const char* kAppImagePrefix = "Ombrix-update-";
  static constexpr const char* kTarballPrefix = "ombrix-linux-x64-";

  explicit UpdateRepository(UpdateRepositoryOptions options = {});
  virtual ~UpdateRepository();
  UpdateRepository(const UpdateRepository&) = delete;
  UpdateRepository& operator=(const UpdateRepository&) = delete;

  // GET the manifest (uncached, 2xx only). Throws the client's HttpException,
  // FormatException "version manifest: unexpected payload shape" for a body
  // that is not a JSON object, and the errors of UpdateInfo::fromJson.
  QCoro::Task<UpdateInfo> fetchLatest();

  // Downloads the release's artifact into the download folder and returns
  // its path. `onProgress` gets the fraction done (0 to 1). An AppImage is
  // made executable for its owner; older "Ombrix-update-" files (and their
  // partial files) are removed first.
  //
  // Only the artifact is let in: a body is at most the manifest's size (else
  // `maxArtifactBytes`), judged by its announced length and while it streams;
  // an answer typed as a document (an HTML error page) is refused as it
  // starts; the finished file must have the manifest's exact size where it
  // gives one, start with its kind's signature (an ELF file with the
  // AppImage mark, or gzip) and match the manifest's SHA-256 where it gives
  // one. A refused body leaves no file behind. A file of the release's name
  // already there is checked the same way: reused without a request when it
  // passes, else removed and downloaded again.
  //
  // Throws FormatException "update manifest has no download URL", "update
  // version is not a valid file name" (a version holding anything but
  // letters, digits, ".", "_", "+" and "-"), "update URL must be https"
  // (plain http is allowed to a loopback host only), "update download is not
  // the release's artifact: <why>", TransferFailure (invalidResponse for a
  // document or an oversized body), and std::filesystem::filesystem_error
  // when the file cannot be moved into place or made executable.
  virtual QCoro::Task<std::filesystem::path> downloadArtifact(
      UpdateInfo info, std::function<void(double)> onProgress);

  // The artifact's file name: "Ombrix-update-<version>-x86_64.AppImage" when
  // the URL's path ends in ".AppImage", else "ombrix-linux-x64-<version>.tar.gz".
  static std::string artifactFileName(const UpdateInfo& info);
  // Deletes the plain files of `folder` named "Ombrix-update-…" except the
  // target, its partial file and the partial file's side file; failures are
  // ignored. Other names stay.
  static void clearStale(const std::filesystem::path& folder, const std::string& targetName);
  // The XDG download folder when it exists, else the temporary folder.
  static std::filesystem::path defaultDownloadFolder();

 private:
  UpdateRepositoryOptions options_;
  std::unique_ptr<http::HttpClient> client_;
  std::unique_ptr<TransferClient> transfer_;
};

}  // namespace ombrix
