/*
 * Runs a scratch writer against a real database: programmes are staged into a workspace on disk,
 * then published into local_epg_programs, and the stored rows are read back with plain SQL. A
 * writer is used in the order create, stageBatch, publish, close. Publishing ends staging, and
 * only close removes the workspace. The fixture points the cache directory into its own temporary
 * directory, so the tests must create writers through it. The cases cover slicing, refused rows,
 * the time window, replace against merge, unchanged rows and a guard that throws.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "base/errors/errors.h"
#include "catalogue_read_fixture.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_epg_scratch_writer.h"

namespace ombrix {
namespace {

using test::await;

// Rounded down to a full hour: 1'700'000'000 leaves 800 over 3600, so this is 1'699'999'200.
// Offsets such as kBase + 3600 therefore fall on the hour too.
constexpr int64_t kBase = 1'700'000'000 - 1'700'000'000 % 3600;

DateTime at(int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds); }

LocalEpgProgramsRowPatch programme(const std::string& id, const std::string& source, int64_t start,
                                   const std::string& title = "T") {
  auto row =
      LocalEpgProgramsRowPatch::insert(id, source, "news.hd", title, at(start), at(start + 1800));
  // Set to an explicit null, so that the first test can see a null pass through staging and
  // publishing unchanged.
  row.description = Field<std::string>::of(std::nullopt);
  row.starRating = 7.5;
  row.isPremiere = true;
  return row;
}

std::vector<LocalEpgProgramsRowPatch> programmes(const std::string& source, int count,
                                                 const std::string& prefix = "p") {
  std::vector<LocalEpgProgramsRowPatch> rows;
  rows.reserve(count);
  // Programme i starts i minutes after kBase and lasts 30 minutes, so neighbours overlap. The
  // tests place rows relative to a window by their start alone.
  for (int i = 0; i < count; ++i) {
    rows.push_back(programme(prefix + std::to_string(i), source, kBase + i * 60));
  }
  return rows;
}

struct EpgScratchWriterTest : ::testing::Test {
  EpgScratchWriterTest() {
    // Workspaces go under the application cache directory.
    const char* old = std::getenv("XDG_CACHE_HOME");
    if (old) previousCache = old;
    // Has to happen before a writer is created. The body runs after the members are built, so the
    // directory of f already exists, and setenv copies the string, so the temporary path may go
    // away.
    setenv("XDG_CACHE_HOME", (f.fixture.dir.path() / "cache").c_str(), 1);
  }
  ~EpgScratchWriterTest() override {
    if (previousCache) {
      setenv("XDG_CACHE_HOME", previousCache->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }

  // Each call makes a new writer with its own source; the caller has to close it to get rid of its
  // workspace.
  std::unique_ptr<LocalEpgScratchWriter> writer(const std::string& source = "s1") {
    return await(LocalEpgScratchWriter::create(*f.db, source));
  }
  // Stages `rows` with a new writer and publishes them over the whole test span.
  int64_t publishRows(std::vector<LocalEpgProgramsRowPatch> rows, bool replace,
                      LocalEpgScratchWriter::Guard guard = {}, int64_t windowEnd = kBase + 86400) {
    auto w = writer();
    await(w->stageBatch(std::move(rows)));
    // The exception is kept until close() has run, so a refused publication also gives up its
    // workspace. It is then rethrown, which lets the guard test catch the original StateError.
    std::exception_ptr error;
    int64_t removed = 0;
    try {
      removed = await(w->publish(std::move(guard), at(kBase - 86400), at(windowEnd), replace));
    } catch (...) {
      error = std::current_exception();
    }
    await(w->close());
    if (error) std::rethrow_exception(error);
    return removed;
  }
  // Reads the first cell without looking at the row count, so the query must yield a row, as
  // count(*) does even on an empty table.
  int64_t scalar(const std::string& sql) { return await(f.db->select(sql))[0][0].asInt(); }
  std::vector<std::string> storedIds() {
    auto rs = await(f.db->select("SELECT id FROM local_epg_programs ORDER BY id"));
    std::vector<std::string> ids;
    for (size_t i = 0; i < rs.size(); ++i) ids.push_back(rs[i][0].asText());
    return ids;
  }
  // Turns every column of every row into text in id order, so comparing two snapshots notices a
  // change in any stored value, not just in the set of ids.
  std::string snapshot() {
    auto rs = await(f.db->select("SELECT * FROM local_epg_programs ORDER BY id"));
    std::string out;
    for (size_t r = 0; r < rs.size(); ++r) {
      for (size_t c = 0; c < rs.columns().size(); ++c) out += rs.cell(r, c).debugText() + "|";
      out += "\n";
    }
    return out;
  }
  // Asks on the connection that write() hands out, because SQLite keeps attached databases per
  // connection: another connection would not list epg_scratch even while it was attached.
  bool scratchAttached() {
    auto job = [](db::Connection& c) {
      return c.select("SELECT count(*) FROM pragma_database_list WHERE name = 'epg_scratch'")[0][0]
                 .asInt() > 0;
    };
    return await(f.db->write(std::move(job)));
  }

  test::CatalogueFixture f;
  // Empty when the variable was not set at all, which the destructor must tell apart from a
  // variable set to an empty string.
  std::optional<std::string> previousCache;
};

TEST_F(EpgScratchWriterTest, StagesInSlicesOfOneThousandRowsAndPublishesThemAll) {
  auto w = writer();
  EXPECT_TRUE(std::filesystem::exists(w->scratchFile()));
  const int64_t before = w->scratchStatementCount();
  await(w->stageBatch(programmes("s1", 2500)));
  // 2500 rows make slices of 1000, 1000 and 500, one statement each. An empty batch adds none.
  EXPECT_EQ(w->scratchStatementCount() - before, 3);
  await(w->stageBatch({}));
  EXPECT_EQ(w->scratchStatementCount() - before, 3);

  // The window ends at the start of programme 2000: the 499 after it go.
  EXPECT_EQ(await(w->publish({}, at(kBase), at(kBase + 2000 * 60), false)), 499);
  await(w->close());
  // p0 to p2000 are left. p2000 starts exactly at the window end, so the end itself still counts
  // as inside.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_epg_programs WHERE source_id = 's1'"), 2001);
  auto row = await(f.db->select(
      "SELECT description, star_rating, is_premiere, start_time FROM local_epg_programs WHERE "
      "id = 'p1'"));
  EXPECT_TRUE(row[0][0].isNull());
  EXPECT_DOUBLE_EQ(row[0][1].asDouble(), 7.5);
  EXPECT_EQ(row[0][2].asInt(), 1);
  EXPECT_EQ(row[0][3].asInt(), kBase + 60);
}

TEST_F(EpgScratchWriterTest, RowOfAnotherSourceStopsTheBatchAfterTheSlicesBeforeIt) {
  auto rows = programmes("s1", 2500);
  // Index 1499 lies in the second slice (1000 to 1999). The first slice is already staged when the
  // row is found, and the valid rows 1000 to 1498 are not staged, because their slice is refused
  // as a whole.
  rows[1499].sourceId = std::string("s2");
  auto w = writer();
  const int64_t before = w->scratchStatementCount();
  try {
    await(w->stageBatch(std::move(rows)));
    FAIL() << "a foreign row was staged";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "EPG batch contains a different source");
  }
  EXPECT_EQ(w->scratchStatementCount() - before, 1);
  // The refused batch leaves the writer open, and what was staged before it can still be
  // published: p0 to p999.
  await(w->publish({}, at(kBase), at(kBase + 86400), false));
  await(w->close());
  EXPECT_EQ(scalar("SELECT count(*) FROM local_epg_programs"), 1000);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_epg_programs WHERE source_id != 's1'"), 0);
}

TEST_F(EpgScratchWriterTest, LaterRowWithTheSameIdReplacesTheStagedOne) {
  publishRows({programme("p", "s1", kBase, "first"), programme("p", "s1", kBase, "second")}, false);
  auto rs = await(f.db->select("SELECT title FROM local_epg_programs"));
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0][0].asText(), "second");
}

TEST_F(EpgScratchWriterTest, StagingAndPublishingAfterPublishOrCloseFail) {
  // The call and its await both run inside the try, so it does not matter whether the writer
  // throws at once or through the awaited result.
  auto expectClosed = [](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "the writer accepted a call after it was published or closed";
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "EPG scratch is closed");
    }
  };
  // Nothing is staged here: publishing an empty workspace succeeds and still ends the writer's
  // use.
  auto published = writer();
  await(published->publish({}, at(kBase), at(kBase + 60), false));
  EXPECT_FALSE(published->isOpen());
  expectClosed([&] { await(published->stageBatch(programmes("s1", 1))); });
  expectClosed([&] { await(published->publish({}, at(kBase), at(kBase + 60), false)); });
  // Still on disk until closed.
  EXPECT_TRUE(std::filesystem::exists(published->scratchFile()));
  await(published->close());

  auto closed = writer();
  await(closed->close());
  expectClosed([&] { await(closed->stageBatch(programmes("s1", 1))); });
  expectClosed([&] { await(closed->publish({}, at(kBase), at(kBase + 60), false)); });
}

TEST_F(EpgScratchWriterTest, CloseRemovesTheWorkspaceOnceAndLaterCallsDoNothing) {
  auto w = writer();
  await(w->stageBatch(programmes("s1", 10)));
  const std::filesystem::path dir = w->workspaceDirectory();
  ASSERT_TRUE(std::filesystem::exists(dir / "guide.sqlite"));
  await(w->close());
  EXPECT_FALSE(std::filesystem::exists(dir));
  EXPECT_TRUE(w->isClosed());
  // A directory of that name made afterwards is not the writer's any more.
  std::filesystem::create_directories(dir);
  await(w->close());
  EXPECT_TRUE(std::filesystem::exists(dir));
  std::filesystem::remove_all(dir);
  // The ten staged rows were never published, so closing drops them and the stored guide stays
  // empty.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_epg_programs"), 0);
}

TEST_F(EpgScratchWriterTest, ReplaceAndWindowDecideWhichStoredProgrammesStay) {
  struct Case {
    bool replace;
    int64_t windowEnd;
    std::vector<std::string> expected;
    int64_t removedByWindow;
  };
  // "old" starts 2 minutes and "late" 2 hours after kBase. With the end at kBase + 3600 only
  // "late" falls outside. "other" starts far beyond every window but belongs to s2, so it stays.
  // The returned count covers window removals only: under replace it is 0 although "old" and
  // "late" disappear.
  const std::vector<Case> cases{
      // Replace: only the new guide (and the other source) is left.
      {true, kBase + 86400, {"new0", "new1", "other"}, 0},
      // Merge: the stored programmes stay while inside the window...
      {false, kBase + 86400, {"late", "new0", "new1", "old", "other"}, 0},
      // ...and those starting after its end go.
      {false, kBase + 3600, {"new0", "new1", "old", "other"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "replace " << c.replace << " end " << c.windowEnd);
    // The cases share one database, so each begins by emptying the table.
    await(f.db->execute("DELETE FROM local_epg_programs"));
    LocalEpgRepository repo(*f.db);
    await(
        repo.bulkUpsert({programme("old", "s1", kBase + 120), programme("late", "s1", kBase + 7200),
                         programme("other", "s2", kBase + 9999999)}));
    EXPECT_EQ(publishRows(programmes("s1", 2, "new"), c.replace, {}, c.windowEnd),
              c.removedByWindow);
    EXPECT_EQ(storedIds(), c.expected);
  }
}

TEST_F(EpgScratchWriterTest, RepublishingTheSameGuideRewritesNoRow) {
  // Counts every rewrite of a stored programme.
  await(f.db->execute("CREATE TABLE main.rewrites(n INTEGER)"));
  await(f.db->execute("INSERT INTO main.rewrites VALUES (0)"));
  await(
      f.db->execute("CREATE TRIGGER main.count_rewrites AFTER UPDATE ON local_epg_programs "
                    "BEGIN UPDATE rewrites SET n = n + 1; END"));
  // The first publication only inserts, which an AFTER UPDATE trigger does not see, so the counter
  // is still 0. SQLite would fire it even for an update to equal values, so the second publication
  // has to leave unchanged rows out.
  publishRows(programmes("s1", 50), false);
  const auto first = snapshot();
  publishRows(programmes("s1", 50), false);
  EXPECT_EQ(snapshot(), first);
  EXPECT_EQ(scalar("SELECT n FROM rewrites"), 0);

  auto changed = programmes("s1", 50);
  changed[7].title = std::string("Changed");
  publishRows(std::move(changed), false);
  // One title out of 50 differs, so exactly one row may be rewritten.
  EXPECT_EQ(scalar("SELECT n FROM rewrites"), 1);
}

TEST_F(EpgScratchWriterTest, GuardFailureLeavesTheStoredGuideAndDetachesTheScratch) {
  publishRows(programmes("s1", 20, "kept"), false);
  const auto before = snapshot();

  for (int failingCall : {1, 2}) {
    SCOPED_TRACE(failingCall == 1 ? "before attaching" : "inside the transaction");
    int calls = 0;
    // Counts through a reference, so calls made on the copies passed along are seen here.
    // Publishing asks the guard twice, first before attaching the workspace and again inside the
    // transaction.
    auto guard = [&calls, failingCall] {
      if (++calls == failingCall) throw StateError("EPG refresh revoked");
    };
    try {
      // Replace with entirely new ids: had any part of the publication remained, the 20 "kept"
      // rows would differ from the snapshot.
      publishRows(programmes("s1", 30, "new"), true, guard);
      ADD_FAILURE() << "the publication ignored its guard";
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "EPG refresh revoked");
    }
    // Equality also shows that the guard is not asked again once it has thrown.
    EXPECT_EQ(calls, failingCall);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(scratchAttached());
    // A write lock left held would block later catalogue writes, so the failure path has to
    // release it as well.
    EXPECT_FALSE(f.db->catalogueWriteMutex().isLocked());
  }
}

}  // namespace
}  // namespace ombrix
