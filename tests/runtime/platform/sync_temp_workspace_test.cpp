#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/platform/app_directories.h"
#include "runtime/platform/sync_temp_workspace.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

const DateTime kFarFuture = DateTime::utc(2100);
const DateTime kLongAgo = DateTime::utc(2000);

class SyncTempWorkspaceTest : public ::testing::Test {
 protected:
  std::string base() const { return tmp_.path().string(); }
  test::TempDir tmp_;
};

TEST_F(SyncTempWorkspaceTest, CreateLocksAndCloseDeletes) {
  auto workspace = test::await(SyncTempWorkspace::create(base()));
  const std::string dir = workspace->directory();
  EXPECT_TRUE(fs::is_regular_file(SyncTempWorkspace::ownerFile(dir)));
  const std::string name = fs::path(dir).filename().string();
  EXPECT_TRUE(name.starts_with("run-" + std::to_string(::getpid()) + "-")) << name;
  std::ofstream(dir + "/spool.json") << "[]";

  // The current process never removes its own workspaces.
  EXPECT_FALSE(SyncTempWorkspace::removeIfAbandonedNow(dir, kFarFuture));

  test::await(workspace->close());
  EXPECT_FALSE(fs::exists(dir));
  test::await(workspace->close());  // already gone: fine
}

TEST_F(SyncTempWorkspaceTest, ASecondProcessSeesTheOwnerLock) {
  // A child process creates a workspace and keeps it while the parent looks at it.
  int toParent[2];
  int toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto workspace = SyncTempWorkspace::createNow(base());
    const std::string dir = workspace->directory();
    (void)!::write(toParent[1], dir.data(), dir.size());
    ::close(toParent[1]);
    char c;
    (void)!::read(toChild[0], &c, 1);
    ::_exit(0);  // dies without close(): the lock goes, the directory stays
  }
  ::close(toParent[1]);
  ::close(toChild[0]);
  char buffer[4096];
  const ssize_t n = ::read(toParent[0], buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  const std::string dir(buffer, static_cast<size_t>(n));

  EXPECT_FALSE(SyncTempWorkspace::removeIfAbandonedNow(dir, kFarFuture));
  EXPECT_TRUE(fs::exists(dir));

  (void)!::write(toChild[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(toChild[1]);
  ::close(toParent[0]);

  // Dead owner, but modified after the cutoff: kept.
  EXPECT_FALSE(SyncTempWorkspace::removeIfAbandonedNow(dir, kLongAgo));
  EXPECT_TRUE(fs::exists(dir));
  // Dead owner and older than the cutoff: removed.
  EXPECT_TRUE(test::await(SyncTempWorkspace::removeIfAbandoned(dir + "/", kFarFuture)));
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(SyncTempWorkspaceTest, StartUpRemovesWorkspacesOfKilledProcesses) {
  // The default root follows the cache directory.
  const std::string cache = base() + "/cache";
  const char* previous = std::getenv("XDG_CACHE_HOME");
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  if (AppDirectories::system().base().cacheHome != fs::path(cache))
    GTEST_SKIP() << "the process's folders were resolved before this test";
  // The application's one cache folder, not a folder of the toolkit's below it.
  const std::string root = test::await(SyncTempWorkspace::root());
  EXPECT_EQ(root, cache + "/ombrix/sync-scratch");
  // What an earlier build left in its cache folder goes too.
  const std::string former = SyncTempWorkspace::formerRoot(cache);
  fs::create_directories(former + "/run-123-abc");
  fs::create_directories(cache + "/ombrix/ombrix/qmlcache");

  // Two children make a workspace with a spool each; one is killed, one lives on.
  auto spawn = [&](pid_t& pid) {
    int toParent[2];
    EXPECT_EQ(::pipe(toParent), 0);
    pid = ::fork();
    if (pid == 0) {
      auto workspace = SyncTempWorkspace::createNow(root);
      std::ofstream(workspace->directory() + "/spool.json") << std::string(4096, 'x');
      const std::string dir = workspace->directory();
      (void)!::write(toParent[1], dir.data(), dir.size());
      for (;;) ::pause();
    }
    ::close(toParent[1]);
    char buffer[4096];
    const ssize_t n = ::read(toParent[0], buffer, sizeof buffer);
    ::close(toParent[0]);
    return std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
  };
  pid_t killed = 0;
  pid_t living = 0;
  const std::string dead = spawn(killed);
  const std::string alive = spawn(living);
  ASSERT_FALSE(dead.empty());
  ASSERT_FALSE(alive.empty());
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  auto own = SyncTempWorkspace::createNow(root);

  const DateTime start = DateTime::systemNow().add(std::chrono::seconds(1));
  EXPECT_EQ(test::await(SyncTempWorkspace::removeAbandonedAtStartup(start)), 2);
  EXPECT_FALSE(fs::exists(cache + "/ombrix/ombrix"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));  // its owner holds the lock
  EXPECT_TRUE(fs::exists(own->directory()));

  ::kill(living, SIGKILL);
  ::waitpid(living, nullptr, 0);
  EXPECT_EQ(SyncTempWorkspace::removeAbandonedUnderNow(root, start), 1);
  EXPECT_EQ(SyncTempWorkspace::removeAbandonedUnderNow(base() + "/missing", start), 0);
  own->closeNow();
  if (previous)
    ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(SyncTempWorkspaceTest, TheFormerCacheFolderStaysWhileAWorkspaceInItLives) {
  const std::string former = SyncTempWorkspace::formerRoot(base());
  EXPECT_EQ(former, base() + "/ombrix/ombrix/sync-scratch");
  auto live = SyncTempWorkspace::createNow(former);
  fs::create_directories(base() + "/ombrix/ombrix/qmlcache");
  EXPECT_EQ(SyncTempWorkspace::removeFormerRootNow(former, kFarFuture), 0);
  EXPECT_TRUE(fs::exists(live->directory()));
  EXPECT_TRUE(fs::exists(base() + "/ombrix/ombrix/qmlcache"));

  live->closeNow();
  EXPECT_EQ(SyncTempWorkspace::removeFormerRootNow(former, kFarFuture), 0);
  EXPECT_FALSE(fs::exists(base() + "/ombrix/ombrix"));
  EXPECT_TRUE(fs::exists(base() + "/ombrix"));
  // Nothing there: nothing to do.
  EXPECT_EQ(SyncTempWorkspace::removeFormerRootNow(former, kFarFuture), 0);
}

TEST_F(SyncTempWorkspaceTest, OnlyWorkspaceNamesAreTouched) {
  for (const char* name : {"run-7-", "tmp-1-abc", "run-x-abc", "run-12-a_b"}) {
    const std::string dir = base() + "/" + name;
    fs::create_directories(dir);
    EXPECT_FALSE(SyncTempWorkspace::removeIfAbandonedNow(dir, kFarFuture)) << name;
    EXPECT_TRUE(fs::exists(dir)) << name;
  }
  const std::string noLock = base() + "/run-123-abc";
  fs::create_directories(noLock);
  EXPECT_TRUE(SyncTempWorkspace::removeIfAbandonedNow(noLock, kFarFuture));
  EXPECT_FALSE(fs::exists(noLock));

  const std::string oddLock = base() + "/run-124-abc";
  fs::create_directories(oddLock + "/owner.lock");
  EXPECT_FALSE(SyncTempWorkspace::removeIfAbandonedNow(oddLock, kFarFuture));
  EXPECT_TRUE(fs::exists(oddLock));
}

}  // namespace
}  // namespace ombrix
