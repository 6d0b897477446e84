/*
 * Creates scratch directories for sync runs, deletes them when a run closes, and clears away those
 * that ended processes left behind. Creation writes the process id into the directory name and
 * keeps a flock on the owner file; cleanup reads both back, together with the modification time,
 * to decide whether a directory may go. The functions ending in Now do the blocking work on the
 * calling thread, while the closing and removing coroutines hand them to a background thread.
 */
#include "runtime/platform/sync_temp_workspace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "runtime/platform/app_directories.h"

namespace ombrix {

namespace fs = std::filesystem;

namespace {

// Reads errno, so nothing that may change it can run between the failing system call and this one.
std::system_error osError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

// The process id of a workspace name "run-<pid>-<letters and digits>", or -1.
long long workspaceOwner(std::string_view name) {
  // "run-4321-aB3xYz" gives 4321, while "run-4321", "run--ab" and "run-4321-a.b" all give -1.
  if (!name.starts_with("run-")) return -1;
  size_t i = 4;
  const size_t digitsStart = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  if (i == digitsStart || i >= name.size() || name[i] != '-') return -1;
  const std::string_view digits = name.substr(digitsStart, i - digitsStart);
  ++i;
  if (i >= name.size()) return -1;
  for (size_t k = i; k < name.size(); ++k) {
    const char c = name[k];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return -1;
  }
  // Up to 18 digits fit a long long, so stoll below cannot overflow. Because -2 differs from -1,
  // removeIfAbandonedNow still treats the directory as another process's workspace.
  if (digits.size() > 18) return -2;  // a pid that cannot be ours
  return std::stoll(std::string(digits));
}

// Trailing slashes are dropped first, so "/tmp/run-7-ab/" gives "run-7-ab".
std::string lastSegment(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  const size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(start, end - start);
}

}  // namespace

// Frees the lock but leaves the directory on disk; deleting it takes close or closeNow. A cleanup
// pass of this same process skips the leftover because of its pid.
SyncTempWorkspace::~SyncTempWorkspace() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

QCoro::Task<std::string> SyncTempWorkspace::root() {
  co_return inside(AppDirectories::system().cacheDirectory().string());
}

std::string SyncTempWorkspace::formerRoot(const std::string& cacheHome) {
  return inside(cacheHome + "/ombrix/ombrix");
}

QCoro::Task<std::string> SyncTempWorkspace::defaultRoot() {
  try {
    co_return co_await root();
  } catch (const std::exception&) {
    // No scratch subfolder is added here, so workspaces then lie directly in the shared temporary
    // directory, and cleanup depends on the name check to pass over unrelated entries.
    co_return QDir::tempPath().toStdString();
  }
}

std::unique_ptr<SyncTempWorkspace> SyncTempWorkspace::createNow(const std::string& base) {
  fs::create_directories(base);
  // mkdtemp replaces the six X characters in place with letters and digits, which keeps the name
  // in the form workspaceOwner accepts.
  std::string pattern = base + "/run-" + std::to_string(::getpid()) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw osError("Cannot create sync workspace");
  const std::string directory = pattern;

  // Close-on-exec matters because a flock belongs to the open file description: a started program
  // that inherited the descriptor would keep the lock held after this process closed it.
  const int fd =
      ::open(ownerFile(directory).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const std::system_error error = osError("Cannot lock sync workspace");
    if (fd >= 0) ::close(fd);
    removeTree(directory);
    throw error;
  }
  return std::unique_ptr<SyncTempWorkspace>(new SyncTempWorkspace(directory, fd));
}

QCoro::Task<std::unique_ptr<SyncTempWorkspace>> SyncTempWorkspace::create(
    std::string baseDirectory) {
  if (baseDirectory.empty()) baseDirectory = co_await defaultRoot();
  co_return createNow(baseDirectory);
}

void SyncTempWorkspace::closeNow() {
  int closeError = 0;
  if (lockFd_ >= 0) {
    // A failed close is held back until the directory has been removed, so the error does not
    // leave the files behind. Setting lockFd_ to -1 makes a second call skip this step.
    if (::close(lockFd_) != 0) closeError = errno;
    lockFd_ = -1;
  }
  removeTree(directory_);
  if (closeError != 0) {
    throw std::system_error(closeError, std::generic_category(), "Cannot release sync workspace");
  }
}

QCoro::Task<void> SyncTempWorkspace::close() {
  // Off the caller's thread: removing a large download gives its cached pages
  // back, which takes long while other threads write much to disk.
  std::function<void()> job = [this] { closeNow(); };
  // The job holds a raw this, so the workspace must stay alive until the await completes.
  co_await runInBackground(std::move(job));
}

void SyncTempWorkspace::removeTree(const std::string& directory) {
  std::error_code error;
  if (!fs::exists(directory, error)) return;
  // The error-code overload reports a failure without throwing, so in createNow the lock error is
  // the one that reaches the caller.
  fs::remove_all(directory, error);
  if (error)
    qCDebug(lcCatalogue).noquote()
        << "[sync_scratch] could not remove workspace: " << QString::fromStdString(error.message());
}

bool SyncTempWorkspace::removeIfAbandonedNow(const std::string& directory, const DateTime& cutoff) {
  const long long owner = workspaceOwner(lastSegment(directory));
  if (owner == -1) return false;
  if (owner == static_cast<long long>(::getpid())) return false;

  struct stat status {};
  // Throws instead of answering false; removeAbandonedUnderNow catches this per entry and goes on
  // with the next one.
  if (::stat(directory.c_str(), &status) != 0) throw osError("Cannot read sync workspace");
  const int64_t modifiedMicros =
      static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000 + status.st_mtim.tv_nsec / 1000;
  // Both sides are microseconds: 2 s and 500000 ns become 2000500. A time equal to the cutoff
  // still counts as old enough.
  if (modifiedMicros > cutoff.microsecondsSinceEpoch()) return false;

  const std::string lockPath = ownerFile(directory);
  struct stat lockStatus {};
  if (::lstat(lockPath.c_str(), &lockStatus) == 0) {
    // lstat does not follow links, so a symbolic link in place of the lock file fails this test
    // and the directory stays.
    if (!S_ISREG(lockStatus.st_mode)) return false;
    const int fd = ::open(lockPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw osError("Cannot open workspace lock");
    // Non-blocking, so a lock held by a live owner fails at once instead of stalling the pass.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    if (!locked) return false;  // its owner is alive
  } else if (errno != ENOENT) {
    // A missing lock file falls through to deletion, the name and age having matched already;
    // other lstat errors keep the directory.
    return false;
  }

  // This overload throws, so a failed deletion is not counted as a removal.
  fs::remove_all(directory);
  return true;
}

int SyncTempWorkspace::removeAbandonedUnderNow(const std::string& root, const DateTime& cutoff) {
  std::error_code error;
  fs::directory_iterator entries(root, error);
  if (error) return 0;
  int removed = 0;
  for (const fs::directory_entry& entry : entries) {
    std::error_code typeError;
    // is_directory follows links, hence the separate test that skips a symbolic link to a
    // directory.
    if (!entry.is_directory(typeError) || entry.is_symlink(typeError)) continue;
    try {
      if (removeIfAbandonedNow(entry.path().string(), cutoff)) ++removed;
    } catch (const std::exception& e) {
      qCDebug(lcCatalogue).noquote() << "[sync_scratch] could not remove workspace: " << e.what();
    }
  }
  return removed;
}

QCoro::Task<int> SyncTempWorkspace::removeAbandonedUnder(std::string root, DateTime cutoff) {
  auto job = [root = std::move(root), cutoff] { return removeAbandonedUnderNow(root, cutoff); };
  co_return co_await runInBackground(std::move(job));
}

QCoro::Task<int> SyncTempWorkspace::removeAbandonedAtStartup(DateTime startTime) {
  std::string base = co_await defaultRoot();
  int removed = co_await removeAbandonedUnder(std::move(base), startTime);
  const std::string former = formerRoot(AppDirectories::system().base().cacheHome.string());
  auto job = [former, startTime] { return removeFormerRootNow(former, startTime); };
  removed += co_await runInBackground(std::move(job));
  co_return removed;
}

int SyncTempWorkspace::removeFormerRootNow(const std::string& former, const DateTime& cutoff) {
  const int removed = removeAbandonedUnderNow(former, cutoff);
  // A live workspace of an older build still running keeps the folder; once
  // none is left, the former cache folder goes whole (the rest of it is the
  // toolkit's caches of those builds).
  std::error_code error;
  // Plain remove refuses a directory that still has entries, which stops the wider deletion below.
  // A directory that is already missing sets no error and lets it go ahead.
  fs::remove(former, error);
  if (error && fs::exists(former, error)) return removed;
  // For "/c/ombrix/ombrix/sync-scratch" this deletes "/c/ombrix/ombrix" and leaves "/c/ombrix" in
  // place.
  fs::remove_all(fs::path(former).parent_path(), error);
  return removed;
}

QCoro::Task<bool> SyncTempWorkspace::removeIfAbandoned(std::string directory, DateTime cutoff) {
  auto job = [directory = std::move(directory), cutoff] {
    return removeIfAbandonedNow(directory, cutoff);
  };
  co_return co_await runInBackground(std::move(job));
}

}  // namespace ombrix
