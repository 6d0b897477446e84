#include "core/startup/legacy_cleanup_service.h"

#include <QDebug>

#include "base/async/async.h"
#include "core/preferences/token_storage.h"

namespace ombrix {

LegacyCleanupService::LegacyCleanupService(std::filesystem::path documentsDirectory,
                                           std::filesystem::path temporaryDirectory, Clock& clock)
    : documents_(std::move(documentsDirectory)),
      temporary_(std::move(temporaryDirectory)),
      clock_(clock) {}

QCoro::Task<bool> LegacyCleanupService::runIfNeeded() {
  std::string key = kMigratedAtKey;
  const std::optional<std::string> done = co_await TokenStorage::getPref(key);
  if (done) co_return false;

  std::vector<std::filesystem::path> folders = {documents_ / "tmdb_cache",
                                                temporary_ / "poster_cache"};
  auto removeFolders = [folders] {
    for (const auto& folder : folders) {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
      if (ec) {
        qWarning().noquote() << "[bootstrap] removing an old cache folder skipped:"
                             << QString::fromStdString(ec.message());
      }
    }
  };
  co_await runInBackground(std::move(removeFolders));

  std::string stamp = clock_.now().toUtc().toIso8601String();
  co_await TokenStorage::setPref(key, stamp);
  co_return true;
}

}  // namespace ombrix
