#pragma once

#include <filesystem>
#include <functional>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"

namespace ombrix {

// The one-time clean-up of the disk caches the previous generation of the
// application kept outside the database: its "tmdb_cache" folder under the
// documents folder and its "poster_cache" folder under the temporary folder.
// Its lines are printed with the tag "[v3-migration]"; no failure reaches
// the user.
//
// Thread affinity: the UI thread (the folders are removed in the background).
class LegacyCleanupService {
 public:
  static constexpr const char* kMigratedAtKey = "v3.migrated_at.v10";
  // Resolves an application folder; throws when the platform has none.
  using Directory = std::function<std::filesystem::path()>;

  LegacyCleanupService(Directory documentsDirectory, Directory temporaryDirectory, Clock& clock);
  virtual ~LegacyCleanupService() = default;

  // Once per install and account (the preference "v3.migrated_at.v10" is
  // absent): `wipeNonDatabaseCaches` (a failure is printed and skipped),
  // then stores the current UTC time in ISO 8601 under that key and answers
  // true; answers false at once afterwards. Fails only when the preference
  // store fails.
  virtual QCoro::Task<bool> runIfNeeded();

  // Deletes "<documents>/tmdb_cache", then "<temporary>/poster_cache", each
  // with its content when it exists; a folder that cannot be resolved or
  // deleted is printed and skipped, and the next one is still tried.
  QCoro::Task<void> wipeNonDatabaseCaches();

 private:
  Directory documents_;
  Directory temporary_;
  Clock& clock_;
};

}  // namespace ombrix
