/*
 * Runs TempFileCleanupService against real temporary folders and checks both what a sweep deletes
 * and which "[temp_cleanup]" lines it logs. File ages are set by rewriting modification times
 * against the filesystem clock, while the 30 second schedule runs on a FakeClock that the test
 * advances by hand. The first two tests call sweepSyncFiles directly with lists of folders; the
 * last goes through schedule() and stop() and hands in the workspace root and the subtitle storage
 * as dependencies. A DebugLines object is created before the sweep it observes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QProcess>

#include "core/housekeeping/temp_file_cleanup_service.h"
#include "core/opensubtitles/opensubtitles_sub_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/debug_lines.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

// Sets the modification time of `path` to `age` ago.
void ageBy(const fs::path& path, std::chrono::minutes age) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// The ageing comes last because creating entries in a directory refreshes that directory's
// modification time. The two files inside keep the current time, so a sweep that removes such a
// folder goes by the age of the folder itself.
fs::path workspace(const fs::path& root, const std::string& name, std::chrono::minutes age) {
  fs::path dir = root / name;
  fs::create_directories(dir);
  std::ofstream(dir / "owner.lock").put('\n');
  std::ofstream(dir / "catalogue.sqlite") << "scratch";
  ageBy(dir, age);
  return dir;
}

// Whether another open file description holds an exclusive lock on `file`.
bool lockHeld(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  // A file that cannot be opened counts as not held, so a caller polling for the lock goes on
  // waiting.
  if (fd < 0) return false;
  // LOCK_NB makes the call return at once instead of waiting for the holder. If the lock is
  // obtained here, closing the descriptor gives it up again, so the probe leaves nothing locked.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return !free;
}

class TempFileCleanupTest : public ::testing::Test {
 protected:
  std::shared_ptr<TempFileCleanupService> make(TempFileCleanupService::Dependencies deps = {}) {
    return std::make_shared<TempFileCleanupService>(std::move(deps), clock);
  }

  test::TempDir dir;
  // Starts at the real time so that it agrees with the modification times ageBy derives from the
  // filesystem clock.
  FakeClock clock{DateTime::systemNow()};
};

// The ages sit five minutes either side of the six hour limit: 365 minutes is old enough, 355 is
// not. Apart from `abandoned`, every entry has its own reason to stay: this process's id, too
// recent, locked, no "run-" prefix, or a plain file where a folder is expected.
TEST_F(TempFileCleanupTest, RemovesOnlyUnlockedWorkspacesOfOtherProcessesOlderThanSixHours) {
  const fs::path root = dir / "sync-scratch";
  const auto old = std::chrono::minutes(6 * 60 + 5);
  const fs::path own = workspace(root, "run-" + std::to_string(::getpid()) + "-own1", old);
  const fs::path abandoned = workspace(root, "run-999999-gone1", old);
  const fs::path young = workspace(root, "run-999998-young1", std::chrono::minutes(5 * 60 + 55));
  const fs::path held = workspace(root, "run-424242-held1", old);
  const fs::path stranger = workspace(root, "scratch-999999-x", old);
  std::ofstream(root / "run-999997-file1") << "not a folder";
  ageBy(root / "run-999997-file1", old);

  // Another process holds the lock of one old workspace.
  QProcess holder;
  holder.start("flock",
               {"-x", QString::fromStdString((held / "owner.lock").string()), "sleep", "60"});
  ASSERT_TRUE(holder.waitForStarted());
  // waitForStarted only tells that the program was launched, not that it has the lock yet, so the
  // lock itself is polled for.
  ASSERT_TRUE(processEventsUntil([&] { return lockHeld(held / "owner.lock"); }));
  // Aged once more right before the sweep, so that only the lock can explain why this folder
  // survives.
  ageBy(held, old);

  test::DebugLines lines;
  auto service = make();
  // The second list names roots that hold workspaces; the first, empty here, names folders
  // searched for legacy scratch names.
  await(service->sweepSyncFiles({}, {root.string()}));
  // The lock has to outlast the sweep, so the holder is killed only once the sweep is done.
  holder.kill();
  holder.waitForFinished();

  EXPECT_FALSE(fs::exists(abandoned));
  for (const fs::path& kept : {own, young, held, stranger, root / "run-999997-file1"}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
  EXPECT_EQ(
      lines.starting("[temp_cleanup] "),
      std::vector<std::string>{"[temp_cleanup] removed 1 abandoned sync files or directories"});

  // A root that does not exist: nothing, and no line.
  test::DebugLines quiet;
  await(service->sweepSyncFiles({(dir / "none").string()}, {(dir / "absent").string()}));
  EXPECT_TRUE(quiet.starting("[temp_cleanup]").empty());
}

// Name, kind and age must all match. "xtream-12.part" lacks its second number, "ombrix-epg-a_b"
// has an underscore in its suffix, and both stay although they are seven hours old. A doubled
// hyphen, as in "ombrix-catalogue-1--2.sqlite-wal", is still accepted.
TEST_F(TempFileCleanupTest, LegacyScratchNamesOlderThanTheCutoff) {
  const fs::path root = dir / "legacy";
  fs::create_directories(root);
  const auto old = std::chrono::minutes(7 * 60);
  const auto young = std::chrono::minutes(60);
  struct Case {
    const char* name;
    bool folder;
    std::chrono::minutes age;
    bool removed;
  };
  const Case cases[] = {
      {"xtream-12-34.part", false, old, true},
      {"spool-1-2.spool", false, old, true},
      {"m3u-catalogue-5-6.part", false, old, true},
      {"ombrix-catalogue-1-2.sqlite", false, old, true},
      {"ombrix-catalogue-1--2.sqlite-wal", false, old, true},
      {"ombrix-catalogue-1-2.sqlite-shm", false, old, true},
      {"ombrix-catalogue-1-2.sqlite-derived", false, old, true},
      {"ombrix-epg-ab12", true, old, true},
      {"ombrix-xmltv-Z9", true, old, true},
      {"xtream-12-34.part", false, young, false},
      {"xtream-12.part", false, old, false},
      {"ombrix-epg-a_b", true, old, false},
      {"ombrix-epg-ab12", false, old, false},  // a file with a folder's name
      {"notes.txt", false, old, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty root, so an entry kept by an earlier case cannot affect the
    // count of this one.
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path path = root / c.name;
    if (c.folder) {
      // The inner folder makes the directory non-empty, so removing it has to be recursive.
      fs::create_directories(path / "inner");
    } else {
      std::ofstream(path) << "x";
    }
    ageBy(path, c.age);
    test::DebugLines lines;
    await(make()->sweepSyncFiles({root.string()}, {}));
    EXPECT_EQ(fs::exists(path), !c.removed);
    EXPECT_EQ(lines.starting("[temp_cleanup] removed 1 abandoned").size(), c.removed ? 1u : 0u);
  }
}

TEST_F(TempFileCleanupTest, OneSweepThirtySecondsAfterScheduling) {
  const fs::path root = dir / "sync-scratch";
  const fs::path abandoned = workspace(root, "run-999999-gone2", std::chrono::minutes(7 * 60));
  // Two subtitles, downloaded 91 and 89 days ago.
  auto prefs = std::make_shared<InMemoryKeyValueStore>();
  // Held by pointer so that the clocks keep their addresses when the vector grows.
  std::vector<std::unique_ptr<FakeClock>> then;
  // The limit is 90 days, so one subtitle is a day past it and the other a day inside; one
  // registry entry must remain.
  for (int days : {91, 89}) {
    then.push_back(
        std::make_unique<FakeClock>(clock.now().subtract(std::chrono::hours(24 * days))));
    // Saving on a back-dated clock records the subtitle as of that day. The preferences and the
    // folder are shared, so the storage on the present clock finds both.
    OpenSubtitlesSubStorage storage(prefs, dir / "subtitles", *then.back());
    await(storage.save("1\n00:00:01,000 --> 00:00:02,000\nHi\n", "ch" + std::to_string(days),
                       std::nullopt, std::nullopt, "srt", "en"));
  }
  auto storage = std::make_shared<OpenSubtitlesSubStorage>(prefs, dir / "subtitles", clock);

  TempFileCleanupService::Dependencies deps;
  deps.workspaceRoot = [root]() -> QCoro::Task<std::string> { co_return root.string(); };
  deps.subtitles = [storage] { return storage; };
  auto service = make(std::move(deps));
  test::DebugLines lines;
  service->schedule();
  service->schedule();  // already pending
  clock.advance(29s);
  // One second short of the delay. The brief event processing gives a sweep that started too early
  // the chance to show itself.
  EXPECT_FALSE(processEventsUntil([&] { return !fs::exists(abandoned); }, 50ms));
  clock.advance(1s);
  ASSERT_TRUE(processEventsUntil(
      [&] { return !lines.starting("[temp_cleanup] removed 1 stale").empty(); }));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_EQ(storage->readRegistry().size(), 1u);
  // The clock does not move after the sweep comes due, so 90 days back from now is the very cutoff
  // the sweep logged.
  const std::string cutoff =
      clock.now().subtract(std::chrono::hours(24 * 90)).toLocal().toIso8601String();
  EXPECT_EQ(lines.starting("[temp_cleanup] removed 1 stale")[0],
            "[temp_cleanup] removed 1 stale subtitle(s) older than " + cutoff);

  // No workspace folder: the sweep says so and still sweeps the subtitles.
  TempFileCleanupService::Dependencies broken;
  broken.workspaceRoot = []() -> QCoro::Task<std::string> {
    // The co_return below is never reached, but it makes the lambda a coroutine. The exception is
    // therefore stored in the task and appears when the task is awaited, whereas the subtitle
    // callback throws directly from its call.
    throw std::runtime_error("no cache folder");
    co_return std::string();
  };
  broken.subtitles = []() -> std::shared_ptr<OpenSubtitlesSubStorage> {
    throw std::runtime_error("no documents folder");
  };
  auto second = make(std::move(broken));
  test::DebugLines more;
  second->schedule();
  clock.advance(30s);
  ASSERT_TRUE(
      processEventsUntil([&] { return !more.starting("[temp_cleanup] subtitle").empty(); }));
  EXPECT_EQ(more.starting("[temp_cleanup] app cache unavailable: no cache folder").size(), 1u);
  EXPECT_EQ(more.starting("[temp_cleanup] subtitle sweep failed: no documents folder").size(), 1u);

  // Stopped while pending: nothing runs.
  const fs::path later = workspace(root, "run-999999-gone3", std::chrono::minutes(7 * 60));
  auto third = make(TempFileCleanupService::Dependencies{
      [root]() -> QCoro::Task<std::string> { co_return root.string(); }, {}, {}});
  third->schedule();
  third->stop();
  // Twice the delay, so a sweep that was still pending would have come due.
  clock.advance(1min);
  EXPECT_FALSE(processEventsUntil([&] { return !fs::exists(later); }, 100ms));

  // Stopping with nothing pending changes nothing: a later schedule runs.
  third->stop();
  third->schedule();
  clock.advance(30s);
  EXPECT_TRUE(processEventsUntil([&] { return !fs::exists(later); }));
}

}  // namespace
}  // namespace ombrix
