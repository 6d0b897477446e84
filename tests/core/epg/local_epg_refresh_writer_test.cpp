/*
 * Drives the refresh writer against a fixture database and reads the results back with plain SQL
 * on local_epg_programs. The first test needs no database: it checks the flat list of bound values
 * for one row. The other two push batches through upsertBatch, then either commit a time span,
 * which evicts rows outside it, or wrap the writes in atomically. A writer is tied to one source
 * id, and the tests check that its deletes stay within that source.
 */
#include <gtest/gtest.h>

#include "data/local/repositories/catalogue_read_fixture.h"
#include "data/local/repositories/local_epg_refresh_writer.h"
#include "data/local/repositories/local_epg_repository.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;

// Rounds down to a full hour: 1'700'000'000 % 3600 is 800, which leaves 1'699'999'200. The tests
// use it as a base for offsets, so the actual clock hour does not matter.
constexpr int64_t kTen = 1'700'000'000 - 1'700'000'000 % 3600;

DateTime at(int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds, true); }

// Each row lasts 60 seconds, so a row starting at kTen - 60 ends exactly at kTen.
LocalEpgProgramsRowPatch row(const std::string& id, const std::string& source, int64_t start) {
  return LocalEpgProgramsRowPatch::insert(id, source, "tvg", "Title " + id, at(start),
                                          at(start + 60));
}

// The condition is pasted into the SQL as it stands, so pass literals written in the test.
int64_t count(AppDatabase& db, const std::string& where) {
  return await(db.select("SELECT COUNT(*) FROM local_epg_programs WHERE " + where))[0][0].asInt();
}

TEST(GuideImportWriter, BindsTwelveValuesInColumnOrder) {
  auto r = row("p1", "s1", kTen);
  // Start times are bound as whole seconds, so the extra 900 ms must not round up to kTen + 1.
  r.startTime = DateTime::fromMicrosecondsSinceEpoch(kTen * 1'000'000 + 900'000, true);
  r.description = "";
  r.isPremiere = false;
  std::vector<db::SqlValue> values;
  LocalEpgRefreshWriter::appendProgramValues(values, r);
  ASSERT_EQ(values.size(), 12u);
  EXPECT_EQ(values[0].asText(), "p1");
  EXPECT_EQ(values[4].asText(), "");   // an empty description stays empty
  EXPECT_EQ(values[5].asInt(), kTen);  // fraction dropped
  EXPECT_TRUE(values[7].isNull());
  EXPECT_TRUE(values[10].isNull());
  EXPECT_EQ(values[11].asInt(), 0);
  // Null and absent both bind as SQL NULL here, while false above binds as 0.
  r.isPremiere = Field<bool>::null();
  values.clear();
  LocalEpgRefreshWriter::appendProgramValues(values, r);
  EXPECT_TRUE(values[11].isNull());
  r.isPremiere = Field<bool>::absent();
  values.clear();
  LocalEpgRefreshWriter::appendProgramValues(values, r);
  EXPECT_TRUE(values[11].isNull());

  auto missing = row("p2", "s1", kTen);
  missing.title = Field<std::string>::null();
  values.clear();
  // Title is the fourth column, so id, source and tvg id are already in the list when the throw
  // comes.
  EXPECT_THROW(LocalEpgRefreshWriter::appendProgramValues(values, missing), TypeError);
  EXPECT_EQ(values.size(), 3u);  // nothing past the failing value
}

TEST(GuideImportWriter, UpsertsInChunksAndEvictsOutsideTheNewSpan) {
  CatalogueFixture f;
  LocalEpgRefreshWriter writer(*f.db, "s1");
  std::vector<LocalEpgProgramsRowPatch> rows;
  // The starts run from kTen + 3600 to kTen + 6099, inside the span committed below, so these rows
  // add nothing to its eviction count.
  for (int i = 0; i < 2500; ++i)
    rows.push_back(row("r" + std::to_string(i), "s1", kTen + 3600 + i));
  await(writer.upsertBatch(rows));
  EXPECT_EQ(count(*f.db, "source_id = 's1'"), 2500);
  auto renamed = row("r0", "s1", kTen + 3600);
  renamed.title = "Renamed";
  await(writer.upsertBatch({renamed}));
  EXPECT_EQ(
      await(f.db->select("SELECT title FROM local_epg_programs WHERE id = 'r0'"))[0][0].asText(),
      "Renamed");
  await(writer.upsertBatch({}));

  // Span 10:00..20:00: rows at 09:59 and 20:01 go; 10:00, 15:00 and 20:00
  // stay, and another source is not touched.
  await(writer.upsertBatch({row("e1", "s1", kTen - 60), row("e2", "s1", kTen),
                            row("e3", "s1", kTen + 5 * 3600), row("e4", "s1", kTen + 10 * 3600),
                            row("e5", "s1", kTen + 10 * 3600 + 60)}));
  LocalEpgRefreshWriter other(*f.db, "s2");
  await(other.upsertBatch({row("o1", "s2", kTen - 60)}));
  // The result counts evicted rows, here e1 and e5. e4 stays although it ends a minute after the
  // span.
  EXPECT_EQ(await(writer.commit(at(kTen), at(kTen + 10 * 3600))), 2);
  EXPECT_EQ(count(*f.db, "id IN ('e1','e5')"), 0);
  EXPECT_EQ(count(*f.db, "id IN ('e2','e3','e4','o1')"), 4);
}

TEST(GuideImportWriter, AtomicallyRollsBackEveryWriteOfAFailedAction) {
  CatalogueFixture f;
  LocalEpgRefreshWriter writer(*f.db, "s1");
  await(writer.upsertBatch({row("keep", "s1", kTen)}));
  // The captures of a coroutine lambda live in the closure, not in the coroutine frame, so the
  // function object must outlive the running task.
  std::function<QCoro::Task<int>()> failing = [&writer]() -> QCoro::Task<int> {
    co_await writer.deleteSourceRows();
    std::vector<LocalEpgProgramsRowPatch> rows{row("new", "s1", kTen + 60)};
    co_await writer.upsertBatch(std::move(rows));
    throw std::runtime_error("parse failed");
  };
  // The action's own exception type comes out of atomically. The delete had already run by then,
  // so finding "keep" again proves the rollback.
  EXPECT_THROW(await(writer.atomically<int>(std::move(failing))), std::runtime_error);
  EXPECT_EQ(count(*f.db, "id = 'keep'"), 1);
  EXPECT_EQ(count(*f.db, "id = 'new'"), 0);

  std::function<QCoro::Task<int64_t>()> replacing = [&writer]() -> QCoro::Task<int64_t> {
    const int64_t removed = co_await writer.deleteSourceRows();
    std::vector<LocalEpgProgramsRowPatch> rows{row("new", "s1", kTen + 60)};
    co_await writer.upsertBatch(std::move(rows));
    co_return removed;
  };
  // The action's result is passed through: one row removed, the "keep" restored above.
  EXPECT_EQ(await(writer.atomically<int64_t>(std::move(replacing))), 1);
  EXPECT_EQ(count(*f.db, "source_id = 's1'"), 1);
  EXPECT_EQ(count(*f.db, "id = 'new'"), 1);
}

}  // namespace
}  // namespace ombrix
