/*
 * Deletes abandoned scratch data in one delayed sweep. The timer callback starts run(), which
 * resolves the workspace folder, sweeps workspaces and legacy roots through a shared directory
 * walker, and then removes old subtitles. The walker lists and counts, while a test passed to it
 * decides about each entry and does the removal. Failures are logged at the narrowest level that
 * lets the remaining work go on.
 */
#include "core/housekeeping/temp_file_cleanup_service.h"

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <system_error>

#include <QCoro/QCoroTimer>
#include <QDebug>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "core/opensubtitles/opensubtitles_sub_storage.h"
#include "runtime/platform/sync_temp_workspace.h"

namespace ombrix {

namespace fs = std::filesystem;

namespace {

void cleanupLine(const std::string& line) {
  qCDebug(lcHousekeeping).noquote() << QString::fromStdString("[temp_cleanup] " + line);
}

std::string cleanupError() { return describeException(std::current_exception()); }

// Whether `path` (not followed when a link) was last modified at or before
// `cutoff`.
bool modifiedBy(const fs::path& path, const DateTime& cutoff) {
  struct stat status {};
  // lstat judges a link by its own time, not its target's. The error is thrown as the type that
  // sweepDirectory() catches for a single entry.
  if (::lstat(path.c_str(), &status) != 0) {
    throw std::system_error(errno, std::generic_category(), "Cannot read " + path.string());
  }
  // Seconds and nanoseconds are joined into microseconds: 2 s and 1,500 ns give 2,000,001.
  const int64_t micros =
      static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000 + status.st_mtim.tv_nsec / 1000;
  return micros <= cutoff.microsecondsSinceEpoch();
}

using EntryTest = std::function<QCoro::Task<bool>(fs::path entry, fs::file_type type)>;

// The entries of `directory` passed to `test` (links not followed); the
// count of those it removed. A file-system failure of one entry is printed
// and the next one tried; one of the listing ends the sweep of this folder.
QCoro::Task<int> sweepDirectory(std::string directory, EntryTest test) {
  std::error_code ec;
  // A missing folder is normal and gives 0 without a line in the log; the error-code overload does
  // not throw.
  if (!fs::exists(directory, ec)) co_return 0;
  // The listing is completed before any test runs, because the tests delete entries and an open
  // directory iterator gives no guarantee about entries removed meanwhile.
  std::vector<std::pair<fs::path, fs::file_type>> entries;
  int removed = 0;
  try {
    for (fs::directory_iterator it(directory), end; it != end; ++it) {
      // symlink_status reports a link as a link, so one pointing to a directory passes neither of
      // the tests used below and stays.
      entries.emplace_back(it->path(), it->symlink_status().type());
    }
  } catch (const std::system_error& e) {
    cleanupLine(std::string("sync scratch sweep failed: ") + e.what());
    // Entries read before the listing failed are still tested; only an empty list ends here.
    if (entries.empty()) co_return 0;
  }
  for (const auto& [entry, type] : entries) {
    std::string name = entry.filename().string();
    if (name.empty()) name = entry.parent_path().filename().string();
    try {
      auto testing = test(entry, type);
      if (co_await testing) ++removed;
    } catch (const std::system_error& e) {
      cleanupLine("failed to delete " + name + ": " + e.what());
    }
  }
  co_return removed;
}

}  // namespace

bool TempFileCleanupService::isLegacyScratchFile(const std::string& name) {
  // Matches "xtream-12-3.part" and "ombrix-catalogue-12--3.sqlite-wal"; the optional second hyphen
  // admits a negative second number. The pattern is compiled once, on first use.
  static const std::regex pattern(
      R"(^(?:(?:xtream|spool|m3u-catalogue)-\d+-\d+\.(?:part|spool)|ombrix-catalogue-\d+--?\d+\.sqlite(?:-journal|-wal|-shm|-derived)?)$)");
  return std::regex_match(name, pattern);
}

bool TempFileCleanupService::isLegacyScratchDirectory(const std::string& name) {
  // "ombrix-epg-a1B2" matches, while "ombrix-epg-" and "ombrix-epg-a-b" do not.
  static const std::regex pattern(R"(^ombrix-(?:epg|xmltv)-[a-zA-Z0-9]+$)");
  return std::regex_match(name, pattern);
}

TempFileCleanupService::TempFileCleanupService(Dependencies dependencies, Clock& clock)
    : deps_(std::move(dependencies)), clock_(clock) {}

TempFileCleanupService::~TempFileCleanupService() {
  *alive_ = false;
  stop();
}

void TempFileCleanupService::schedule() {
  // Both are clear again after a sweep, so another one can then be scheduled.
  if (timer_ || running_) return;
  timer_ = clock_.schedule(kInitialDelay, [this, alive = std::weak_ptr(alive_)] {
    if (alive.expired()) return;
    detach(run(), "temp_cleanup");
  });
}

void TempFileCleanupService::stop() { timer_.reset(); }

QCoro::Task<void> TempFileCleanupService::run() {
  // Holds the service until the sweep ends, even if its owner lets go during an await.
  const auto self = shared_from_this();
  // Out of the timer's own callback before its handle goes.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!timer_) co_return;  // stopped meanwhile
  // The handle is kept until here so that stop() can still cancel during the yield. From now on
  // stop() has no effect on the sweep.
  timer_.reset();
  if (running_) co_return;
  running_ = true;
  try {
    std::vector<std::string> workspaceRoots;
    // A failure here leaves the list of workspace roots empty, and the legacy roots and subtitles
    // are still swept.
    try {
      if (!deps_.workspaceRoot) throw std::runtime_error("no workspace folder");
      auto resolving = deps_.workspaceRoot();
      workspaceRoots.push_back(co_await resolving);
    } catch (...) {
      cleanupLine("app cache unavailable: " + cleanupError());
    }
    auto sweeping = sweepSyncFiles(deps_.legacyRoots, std::move(workspaceRoots));
    co_await sweeping;
    auto subtitles = sweepSubtitles();
    co_await subtitles;
  } catch (...) {
    cleanupLine("sweep failed: " + cleanupError());
  }
  running_ = false;
}

QCoro::Task<void> TempFileCleanupService::sweepSyncFiles(std::vector<std::string> legacyRoots,
                                                         std::vector<std::string> workspaceRoots) {
  // One cutoff serves all roots: at 12:00 it is 06:00, however long the sweep takes.
  const DateTime cutoff = clock_.now().subtract(kSyncScratchMaxAge);
  int removed = 0;
  // A coroutine lambda's captures live in the closure, not in the coroutine frame.
  // sweepDirectory() holds its own copy of the closure and awaits each call, so cutoff stays
  // valid.
  const EntryTest workspace = [cutoff](fs::path entry, fs::file_type type) -> QCoro::Task<bool> {
    if (type != fs::file_type::directory) co_return false;
    auto removing = SyncTempWorkspace::removeIfAbandoned(entry.string(), cutoff);
    co_return co_await removing;
  };
  for (const std::string& root : workspaceRoots) {
    auto sweeping = sweepDirectory(root, workspace);
    removed += co_await sweeping;
  }
  const EntryTest legacy = [cutoff](fs::path entry, fs::file_type type) -> QCoro::Task<bool> {
    const std::string name = entry.filename().string();
    const bool file = type == fs::file_type::regular && isLegacyScratchFile(name);
    const bool folder = type == fs::file_type::directory && isLegacyScratchDirectory(name);
    // Name and kind must agree: a folder named like a scratch file is left alone.
    if (!file && !folder) co_return false;
    auto removing = runInBackground([entry, cutoff] {
      // The age is read in the same background job, directly before the removal. For a folder it
      // is the folder's own modification time.
      if (!modifiedBy(entry, cutoff)) return false;
      fs::remove_all(entry);
      return true;
    });
    co_return co_await removing;
  };
  for (const std::string& root : legacyRoots) {
    auto sweeping = sweepDirectory(root, legacy);
    removed += co_await sweeping;
  }
  if (removed > 0) {
    cleanupLine("removed " + std::to_string(removed) + " abandoned sync files or directories");
  }
}

QCoro::Task<void> TempFileCleanupService::sweepSubtitles() {
  if (!deps_.subtitles) co_return;
  const DateTime cutoff = clock_.now().subtract(kSubtitleMaxAge);
  try {
    // Resolved inside the try, so a throw ends only this part. The local pointer keeps the storage
    // alive during the deletion.
    const std::shared_ptr<OpenSubtitlesSubStorage> storage = deps_.subtitles();
    auto deleting = storage->deleteOlderThan(cutoff);
    const int n = co_await deleting;
    if (n > 0) {
      cleanupLine("removed " + std::to_string(n) + " stale subtitle(s) older than " +
                  cutoff.toLocal().toIso8601String());
    }
  } catch (...) {
    cleanupLine("subtitle sweep failed: " + cleanupError());
  }
}

}  // namespace ombrix
