#pragma once

#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"

namespace ombrix {

// A private directory for the temporary files of one sync run, named
// "run-<pid>-<suffix>" under "<cache>/sync-scratch", holding a locked
// "owner.lock" for its whole life so that a cleanup pass of another process
// can tell a live workspace from one a dead process left behind. Closing it
// deletes it with its content. Advisory locks exclude other processes only;
// the pid in the name protects the current process's own workspaces.
class SyncTempWorkspace {
 public:
  ~SyncTempWorkspace();
  SyncTempWorkspace(const SyncTempWorkspace&) = delete;
  SyncTempWorkspace& operator=(const SyncTempWorkspace&) = delete;

  // "<application cache folder>/sync-scratch" ("$XDG_CACHE_HOME/ombrix",
  // AppDirectories); throws when the cache folder cannot be made.
  static QCoro::Task<std::string> root();
  // Where earlier builds kept their workspaces, under the XDG cache home
  // `cacheHome`: "<cacheHome>/ombrix/ombrix/sync-scratch".
  static std::string formerRoot(const std::string& cacheHome);
  static std::string inside(const std::string& directory) { return directory + "/sync-scratch"; }
  // `root`, or the system's temporary directory when `root` fails.
  static QCoro::Task<std::string> defaultRoot();

  // Creates and locks a new workspace under `baseDirectory` (default root).
  // Throws when the directory cannot be made or the lock cannot be taken (the
  // new directory is then removed).
  static QCoro::Task<std::unique_ptr<SyncTempWorkspace>> create(std::string baseDirectory = {});
  static std::unique_ptr<SyncTempWorkspace> createNow(const std::string& baseDirectory);

  // Where callers put their files.
  const std::string& directory() const { return directory_; }

  // Releases the lock and deletes the workspace; a directory that cannot be
  // deleted only gives a debug line. Idempotent.
  QCoro::Task<void> close();
  void closeNow();

  // Deletes `directory` when it is a workspace of another process, last
  // modified before `cutoff`, whose lock nobody holds; true when deleted.
  static QCoro::Task<bool> removeIfAbandoned(std::string directory, DateTime cutoff);
  static bool removeIfAbandonedNow(const std::string& directory, const DateTime& cutoff);

  // Every abandoned workspace directly under `root` removed (see
  // removeIfAbandoned), on a background thread; answers how many. One that
  // cannot be examined or removed is skipped with a debug line; a missing root
  // removes nothing.
  static QCoro::Task<int> removeAbandonedUnder(std::string root, DateTime cutoff);
  static int removeAbandonedUnderNow(const std::string& root, const DateTime& cutoff);
  // The start-up pass: the workspaces of the default root and of the former
  // root that were left by processes that are gone (last modified before
  // `startTime`); the former cache folder goes once no workspace is left in it.
  static QCoro::Task<int> removeAbandonedAtStartup(DateTime startTime);
  static int removeFormerRootNow(const std::string& formerRoot, const DateTime& cutoff);

  static std::string ownerFile(const std::string& directory) { return directory + "/owner.lock"; }
  static void removeTree(const std::string& directory);

 private:
  SyncTempWorkspace(std::string directory, int lockFd)
      : directory_(std::move(directory)), lockFd_(lockFd) {}

  std::string directory_;
  int lockFd_ = -1;
};

}  // namespace ombrix
