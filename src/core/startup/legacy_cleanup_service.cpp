/*
 * Wipes two leftover cache folders once and records that it did so. runIfNeeded reads a stored
 * marker, runs wipeNonDatabaseCaches when the marker is absent, and writes the marker last. The
 * wipe resolves both folders on the calling thread, then hands the deletion to a background task
 * and awaits it. Failures in resolving or deleting become log lines, whereas errors from the
 * preference store reach the caller.
 */
#include "core/startup/legacy_cleanup_service.h"

#include <optional>
#include <vector>

#include <QDebug>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/preferences/token_storage.h"

namespace ombrix {

namespace {

void migrationLine(const std::string& line) {
  qCDebug(lcStartup).noquote() << QString::fromStdString("[v3-migration] " + line);
}

// `directory` / `name`, or none (printed) when the folder cannot be resolved.
std::optional<std::filesystem::path> legacyFolder(const LegacyCleanupService::Directory& directory,
                                                  const char* what, const char* name) {
  try {
    // An empty callback joins the path of a throwing one, so both are logged and give none.
    if (!directory) throw StateError("no folder");
    return directory() / name;
  } catch (...) {
    migrationLine(std::string(what) +
                  " dir unavailable: " + describeException(std::current_exception()));
    return std::nullopt;
  }
}

}  // namespace

LegacyCleanupService::LegacyCleanupService(Directory documentsDirectory,
                                           Directory temporaryDirectory, Clock& clock)
    : documents_(std::move(documentsDirectory)),
      temporary_(std::move(temporaryDirectory)),
      clock_(clock) {}

QCoro::Task<void> LegacyCleanupService::wipeNonDatabaseCaches() {
  std::vector<std::filesystem::path> folders;
  if (auto folder = legacyFolder(documents_, "documents", "tmdb_cache")) folders.push_back(*folder);
  if (auto folder = legacyFolder(temporary_, "temp", "poster_cache")) folders.push_back(*folder);
  // The list is captured by copy, so the background work shares no data with this coroutine's
  // frame.
  auto removeFolders = [folders] {
    for (const auto& folder : folders) {
      try {
        if (!std::filesystem::exists(folder)) continue;
        std::filesystem::remove_all(folder);
        migrationLine("wiped " + folder.string());
      } catch (const std::exception& e) {
        migrationLine("failed to wipe " + folder.string() + ": " + e.what());
      }
    }
  };
  auto removing = runInBackground(std::move(removeFolders));
  co_await removing;
}

QCoro::Task<bool> LegacyCleanupService::runIfNeeded() {
  auto reading = TokenStorage::getPref(kMigratedAtKey);
  const std::optional<std::string> done = co_await reading;
  if (done) co_return false;

  try {
    auto wiping = wipeNonDatabaseCaches();
    co_await wiping;
  } catch (...) {
    migrationLine("cache cleanup failed (non-fatal): " +
                  describeException(std::current_exception()));
  }

  // Reached after a failed wipe too, so a folder that could not be deleted is not retried at the
  // next start.
  auto storing = TokenStorage::setPref(kMigratedAtKey, clock_.now().toUtc().toIso8601String());
  co_await storing;
  co_return true;
}

}  // namespace ombrix
