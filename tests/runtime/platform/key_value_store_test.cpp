/*
 * Tests a key-value store kept in a JSON file, and at the end its in-memory counterpart. A set
 * changes the value in memory at once and returns a task that finishes when the file is written.
 * Most tests therefore await the writes and then open the path again, so that what they read comes
 * from disk and not from the first store's memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "runtime/platform/file_key_value_store.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"

using namespace ombrix;
using ombrix::test::await;

namespace {

// Reads the whole file byte by byte, line ends included. A file that cannot be opened gives an
// empty string.
std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::filesystem::path& p, const std::string& text) {
  // The stream is a temporary, so it is closed and flushed by the end of this statement. Binary
  // mode keeps the bytes as given.
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
  // Directory iteration has no fixed order, so the list is sorted to make comparisons stable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(FileKeyValueStore, WritesSurviveReopenAndLeaveNoTemporaryFiles) {
  test::TempDir dir;
  const auto path = dir / "support" / "preferences.json";  // directory created on first write
  {
    auto store = FileKeyValueStore::open(path);
    // Opening a path that does not exist yet is no error and gives an empty store.
    EXPECT_TRUE(store->keys().empty());
    await(store->set("theme_mode", "dark"));
    // Quotes, a backslash and a non-ASCII letter must survive JSON escaping in both directions.
    await(store->set("quote", "a \"b\" \\ é"));
    await(store->set("gone", "x"));
    await(store->remove("gone"));
    EXPECT_EQ(store->get("theme_mode"), "dark");
  }
  auto reopened = await(FileKeyValueStore::openAsync(path));
  EXPECT_EQ(reopened->get("theme_mode"), "dark");
  EXPECT_EQ(reopened->get("quote"), "a \"b\" \\ é");
  EXPECT_FALSE(reopened->contains("gone"));
  // The file is the only thing left in its folder.
  EXPECT_EQ(filesIn(path.parent_path()), std::vector{path});
}

TEST(FileKeyValueStore, ConcurrentWritesAreCoalescedAndAllLand) {
  test::TempDir dir;
  const auto path = dir / "preferences.json";
  auto store = FileKeyValueStore::open(path);
  std::vector<QCoro::Task<void>> writes;
  writes.reserve(50);
  // The tasks are collected, not awaited one by one, so that many writes are pending at the same
  // time.
  for (int i = 0; i < 50; ++i)
    writes.push_back(store->set("k" + std::to_string(i), std::to_string(i)));
  // Every value is visible at once, before anything reached the disk.
  EXPECT_EQ(store->get("k49"), "49");
  for (auto& w : writes) await(std::move(w));
  auto reopened = FileKeyValueStore::open(path);
  EXPECT_EQ(reopened->keys().size(), 50u);
  EXPECT_EQ(reopened->get("k17"), "17");
}

TEST(FileKeyValueStore, AWriteNobodyAwaitsOutlivesTheLastOwnerAndLands) {
  test::TempDir dir;
  const auto path = dir / "preferences.json";
  auto store = FileKeyValueStore::open(path);
  // Watches the store without keeping it alive.
  std::weak_ptr<FileKeyValueStore> held = store;
  {
    // Both tasks are dropped at the end of the block without being awaited, which must not cancel
    // the writes.
    auto first = store->set("a", "1");
    auto joined = store->set("b", "2");  // waits on the first, then writes again
  }
  store.reset();
  // The pending writes keep the store until they have landed, then let it go.
  EXPECT_FALSE(held.expired());
  EXPECT_TRUE(test::processEventsUntil([&] { return held.expired(); }));
  auto reopened = FileKeyValueStore::open(path);
  EXPECT_EQ(reopened->get("a"), "1");
  EXPECT_EQ(reopened->get("b"), "2");
}

TEST(FileKeyValueStore, CorruptFileStartsEmptyAndIsKeptAside) {
  // Broken in four ways: cut off in the middle, an array in place of an object, a value that is
  // not a string, and bytes that are no JSON.
  const std::vector<std::string> bad = {"{\"theme_mode\": \"da", "[1,2]", "{\"a\": 3}", "\x01\x02"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    // A new folder for each text, so the file count starts from nothing.
    test::TempDir dir;
    const auto path = dir / "preferences.json";
    writeText(path, text);
    auto store = FileKeyValueStore::open(path);
    EXPECT_TRUE(store->keys().empty());
    auto files = filesIn(dir.path());
    ASSERT_EQ(files.size(), 2u);
    const auto aside = files[0] == path ? files[1] : files[0];
    EXPECT_NE(aside.filename().string().find("preferences.json.corrupt-"), std::string::npos);
    // The unreadable content is kept byte for byte, so nothing the user had is lost.
    EXPECT_EQ(readText(aside), text);
    // The store works again after the next write.
    await(store->set("theme_mode", "light"));
    EXPECT_EQ(FileKeyValueStore::open(path)->get("theme_mode"), "light");
  }
}

TEST(FileKeyValueStore, ReloadSeesAnotherWriter) {
  test::TempDir dir;
  const auto path = dir / "preferences.json";
  auto mine = FileKeyValueStore::open(path);
  // Opened before the write, so this second store starts without the key and can learn of it only
  // by reloading.
  auto other = FileKeyValueStore::open(path);
  await(mine->set("a", "1"));
  await(other->reload());
  EXPECT_EQ(other->get("a"), "1");
}

TEST(FileKeyValueStore, FailedWriteFailsTheCallerAndTheNextWriteCarriesItsChange) {
  test::TempDir dir;
  const auto path = dir / "preferences.json";
  auto store = FileKeyValueStore::open(path);
  // A directory in the file's place makes the final rename fail (also as root).
  std::filesystem::create_directories(path / "blocker");
  EXPECT_THROW(await(store->set("b", "2")), std::system_error);
  // The failed write does not roll back the value in memory.
  EXPECT_EQ(store->get("b"), "2");
  EXPECT_EQ(filesIn(dir.path()), std::vector{path});  // no temporary file left behind
  std::filesystem::remove_all(path);
  // Only c is set here, yet b must reach the file too, because a write carries everything not yet
  // saved.
  await(store->set("c", "3"));
  auto reopened = FileKeyValueStore::open(path);
  EXPECT_EQ(reopened->get("b"), "2");
  EXPECT_EQ(reopened->get("c"), "3");
}

TEST(InMemoryKeyValueStore, ReloadShowsValuesWrittenBehindTheCache) {
  InMemoryKeyValueStore store;
  await(store.set("a", "1"));
  // Changes the stored values but not the cached ones, as another writer would, so the key stays
  // unseen until the reload.
  store.setBehindCache("b", "2");
  EXPECT_FALSE(store.contains("b"));
  await(store.reload());
  EXPECT_EQ(store.get("a"), "1");
  EXPECT_EQ(store.get("b"), "2");
}
