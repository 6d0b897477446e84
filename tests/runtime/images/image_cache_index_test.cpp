/*
 * Checks the index that tracks cached images by hashed key, size and time of last use, and the
 * file that stores it. The first tests work in memory: touch records a use, evict drops entries by
 * count and age, and toJson and fromJson carry the index to text and back. The file tests then
 * show that reading is reconciled with the image folder, where the files present decide what the
 * index holds. The last test lets two processes rewrite one index while this process reads it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "base/crypto/digest.h"
#include "runtime/images/image_cache_index.h"
#include "runtime/platform/atomic_file.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// One day in milliseconds, 86,400,000. It is 64-bit because 30 days, 2,592,000,000, no longer fits
// in a 32-bit int.
constexpr int64_t kDay = int64_t{24} * 60 * 60 * 1000;

// Keys are SHA-256 hex of an address, so the same number gives the same key and the address itself
// does not show in it.
std::string keyOf(int n) { return sha256Hex("https://img.example/" + std::to_string(n)); }

// A file that cannot be opened gives an empty string, which the two-process test takes to mean
// that nothing has been written yet.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ImageCacheIndex, PastTheObjectLimitTheLeastRecentlyUsedGo) {
  ImageCacheIndex index;
  const int64_t start = 1'700'000'000'000;
  // 1502 entries used one millisecond apart, two more than the 1500 that may stay. They span
  // seconds, so the age limit plays no part.
  for (int i = 0; i < 1502; ++i) index.touch(keyOf(i), 100, start + i);
  // Used again just now: no longer among the oldest.
  index.touch(keyOf(0), -1, start + 5000);
  // Entry 0 was just touched, so 1 and 2 are now the oldest and are returned in that order. A
  // second pass must find nothing more to take.
  const std::vector<std::string> taken = index.evict(ImageCacheLimits{}, start + 6000);
  EXPECT_EQ(taken, (std::vector<std::string>{keyOf(1), keyOf(2)}));
  EXPECT_EQ(index.size(), 1500u);
  EXPECT_TRUE(index.contains(keyOf(0)));
  EXPECT_EQ(index.find(keyOf(0))->length, 100);  // -1 kept the known length
  EXPECT_TRUE(index.evict(ImageCacheLimits{}, start + 6000).empty());
}

TEST(ImageCacheIndex, ObjectsUnusedForFourteenDaysGo) {
  const int64_t now = 1'700'000'000'000;
  struct Case {
    int64_t age;
    bool kept;
  };
  // The limit is inclusive: an age of exactly 14 days, 1,209,600,000 ms, stays, and one
  // millisecond more goes.
  const Case cases[] = {{0, true}, {14 * kDay, true}, {14 * kDay + 1, false}, {30 * kDay, false}};
  for (const Case& c : cases) {
    ImageCacheIndex index;
    index.touch(keyOf(1), 10, now - c.age);
    index.evict(ImageCacheLimits{}, now);
    EXPECT_EQ(index.contains(keyOf(1)), c.kept) << c.age;
  }
}

TEST(ImageCacheIndex, JsonKeepsNoAddressAndSkipsBadEntries) {
  ImageCacheIndex index;
  // Added newest first on purpose, so the order checked below must come from the times of use and
  // not from the order of insertion.
  index.touch(keyOf(2), 20, 200);
  index.touch(keyOf(1), 10, 100);
  const nlohmann::json stored = nlohmann::json::parse(index.toJson());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["key"], keyOf(1));  // least recently used first
  EXPECT_EQ(stored[0]["relativePath"], keyOf(1));
  EXPECT_EQ(stored[0]["length"], 10);
  EXPECT_EQ(stored[0]["touched"], 100);
  EXPECT_EQ(index.toJson().find("img.example"), std::string::npos);

  // Four elements: a valid one without a length, a key that is a path, a key that is a number, and
  // a bare number. Only the first may survive, and one bad element must not cost the others.
  const std::string mixed =
      "[{\"key\":\"" + keyOf(3) + "\",\"touched\":5},{\"key\":\"../etc/passwd\"},{\"key\":7},3]";
  const ImageCacheIndex read = ImageCacheIndex::fromJson(mixed);
  EXPECT_EQ(read.size(), 1u);
  EXPECT_EQ(read.find(keyOf(3))->touchedMs, 5);
  // A text that is not a JSON array at all throws, unlike a bad element inside one. The caller can
  // then tell a damaged index from an empty one.
  for (const char* bad : {"{}", "not json", ""}) {
    EXPECT_THROW(ImageCacheIndex::fromJson(bad), std::runtime_error) << bad;
  }
}

TEST(ImageCacheIndexFile, ReadFollowsTheImageFolder) {
  test::TempDir dir;
  const auto images = dir / "ombrixImageCache";
  std::filesystem::create_directories(images);
  writeFileAtomically(images / keyOf(1), "one");
  writeFileAtomically(images / keyOf(2), "second");
  // Its name is not a key, so it must not be adopted; that is why the size below is 2 and not 3.
  writeFileAtomically(images / "notes.txt", "not an image of the cache");
  ImageCacheIndex stored;
  stored.touch(keyOf(1), 3, 111);
  stored.touch(keyOf(9), 3, 999);  // its file is gone
  const ImageCacheIndexFile file(dir / "support" / "ombrixImageCache.json", "a");
  // The "support" folder has not been created here, so write has to make it.
  file.write(stored);

  const ImageCacheIndex read = file.read(images);
  EXPECT_EQ(read.size(), 2u);
  EXPECT_EQ(read.find(keyOf(1))->touchedMs, 111);
  ASSERT_NE(read.find(keyOf(2)), nullptr);  // adopted with its size and time
  EXPECT_EQ(read.find(keyOf(2))->length, 6);
  EXPECT_GT(read.find(keyOf(2))->touchedMs, 0);
  EXPECT_FALSE(read.contains(keyOf(9)));

  // An unreadable index is rebuilt from the folder; a missing one too.
  writeFileAtomically(file.path(), "{broken");
  EXPECT_EQ(file.read(images).size(), 2u);
  std::filesystem::remove(file.path());
  EXPECT_EQ(file.read(images).size(), 2u);
  // Without a folder to look at, nothing can be adopted, and a missing file gives an empty index.
  EXPECT_EQ(file.read().size(), 0u);
}

// Two processes rewrite one index at once, each through its own temporary
// file: every read in between finds a whole JSON document, and no temporary
// file is left behind.
TEST(ImageCacheIndexFile, TwoProcessesWriteThroughTheirOwnTemporaryFiles) {
  test::TempDir dir;
  const auto path = dir / "ombrixImageCache.json";
  const ImageCacheIndexFile first(path, uuidV4());
  const ImageCacheIndexFile second(path, uuidV4());
  EXPECT_NE(first.temporaryPath(), second.temporaryPath());
  // The temporary file sits beside its target because a rename replaces a file in one step only
  // within one file system.
  EXPECT_EQ(first.temporaryPath().parent_path(), path.parent_path());
  EXPECT_EQ(first.temporaryPath().filename().string().rfind("ombrixImageCache.json.", 0), 0u);

  std::vector<pid_t> writers;
  for (const ImageCacheIndexFile* file : {&first, &second}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit status, as a failed check here would not reach the
    // parent's test run. It leaves with _exit, which skips destructors, so the child's copy of
    // `dir` cannot remove the folder the others still use.
    if (pid == 0) {
      int failures = 0;
      for (int round = 0; round < 200; ++round) {
        ImageCacheIndex index;
        // 300 entries make a document long enough for a half-written one to be noticeable, and the
        // number is checked on each read.
        for (int i = 0; i < 300; ++i) index.touch(keyOf(i), round, round);
        try {
          file->write(index);
        } catch (...) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    writers.push_back(pid);
  }
  size_t reads = 0;
  std::map<pid_t, int> exits;
  // The read comes after the wait in each pass, so the last pass reads once both writers have
  // ended. That guarantees a look at the finished file even if the writers were quick.
  while (exits.size() < writers.size()) {
    for (pid_t pid : writers) {
      int status = 0;
      // WNOHANG keeps the parent reading while the writers work. A process already collected is
      // skipped, since it cannot be waited for twice.
      if (!exits.contains(pid) && ::waitpid(pid, &status, WNOHANG) == pid) exits[pid] = status;
    }
    const std::string text = readText(path);
    if (text.empty()) continue;  // not written yet
    ++reads;
    ASSERT_NO_THROW(ImageCacheIndex::fromJson(text)) << "read " << reads;
    EXPECT_EQ(ImageCacheIndex::fromJson(text).size(), 300u);
  }
  for (const auto& [pid, status] : exits) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << pid;
  }
  EXPECT_GT(reads, 0u);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    left.insert(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::set<std::string>{"ombrixImageCache.json"});
}

}  // namespace
}  // namespace ombrix
