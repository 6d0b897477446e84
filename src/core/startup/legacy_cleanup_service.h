#pragma once

#include <filesystem>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"

namespace ombrix {

// The one-time clean-up of what the previous version of the application
// left on disk: its "tmdb_cache" folder under the documents folder and its
// "poster_cache" folder under the temporary folder.
//
// Thread affinity: the UI thread (the folders are removed in the background).
class LegacyCleanupService {
 public:
  static constexpr const char* kMigratedAtKey = "v3.migrated_at.v10";

  LegacyCleanupService(std::filesystem::path documentsDirectory,
                       std::filesystem::path temporaryDirectory, Clock& clock);
  virtual ~LegacyCleanupService() = default;

  // Once per install (the preference "v3.migrated_at.v10" is absent):
  // removes both folders (a failure is printed and skipped), stores the
  // current UTC time in ISO 8601 under that key and answers true; answers
  // false at once afterwards. Fails only when the preference store fails.
  virtual QCoro::Task<bool> runIfNeeded();

 private:
  std::filesystem::path documents_;
  std::filesystem::path temporary_;
  Clock& clock_;
};

}  // namespace ombrix
