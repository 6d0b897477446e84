/*
 * Exercises the add-on, catalogue cache and item metadata repositories against a real database
 * file. The three share one AppDatabase, and the two caches also share a fake clock, so entries
 * age when a test advances it and not by waiting. Repository calls return tasks, which run to
 * completion through `await`; the atomicity test holds several of them open at once to make reads
 * overlap a write.
 */
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "data/local/db/sqlite_error.h"
#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_stremio_addon_repository.h"
#include "data/local/repositories/local_stremio_catalog_cache_repository.h"
#include "data/local/repositories/local_stremio_meta_cache_repository.h"

namespace ombrix {
namespace {

using test::await;
using namespace std::chrono_literals;

const DateTime kStart = DateTime::fromSecondsSinceEpoch(1'800'000'000);

// An empty `priority` or `enabled` leaves that field of the patch untouched, so the column's
// default applies on insert.
LocalStremioAddonsRowPatch addon(const std::string& id, std::optional<int64_t> priority,
                                 std::optional<bool> enabled = std::nullopt) {
  auto c = LocalStremioAddonsRowPatch::insert(id, "https://addon.example/" + id, "org." + id,
                                              "Add-on " + id, "{}", kStart);
  if (priority) c.priorityOrder = *priority;
  if (enabled) c.isEnabled = *enabled;
  return c;
}

std::vector<std::string> ids(const std::vector<LocalStremioAddon>& addons) {
  std::vector<std::string> out;
  for (const auto& a : addons) out.push_back(a.id);
  return out;
}

// Members are built in declaration order: `f` must precede `db`, which it opens, and both `db` and
// `clock` must precede the repositories that take them.
struct AddonStoresTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  FakeClock clock{kStart};
  LocalStremioAddonRepository addons{*db};
  LocalStremioCatalogCacheRepository catalogs{*db, clock};
  LocalStremioMetaCacheRepository metas{*db, clock};
};

TEST_F(AddonStoresTest, AddonsListInPriorityOrderAndEnabledLeavesOutDisabledOnes) {
  // "d" has no priority, yet lists after "a" (0) and before "b" (1), so an unset priority sorts as
  // the lowest here and not last.
  await(addons.replaceAll({addon("c", 2), addon("a", 0, false), addon("b", 1), addon("d", {})}));
  EXPECT_EQ(ids(await(addons.listAll())), (std::vector<std::string>{"a", "d", "b", "c"}));
  EXPECT_EQ(ids(await(addons.listEnabled())), (std::vector<std::string>{"d", "b", "c"}));
  auto all = await(addons.listAll());
  EXPECT_TRUE(all[1].isEnabled) << "column default";
  EXPECT_EQ(all[1].installedAt, kStart);
}

TEST_F(AddonStoresTest, ReplaceAllIsAtomic) {
  await(addons.replaceAll({addon("a", 0), addon("b", 1)}));
  // The second "x" repeats the first one's id, so the batch fails partway and the old rows must
  // still be there.
  EXPECT_THROW(await(addons.replaceAll({addon("x", 0), addon("x", 1)})), db::SqliteException);
  LocalStremioAddonsRowPatch missingName = addon("y", 0);
  missingName.name = Field<std::string>::absent();
  // The valid "z" comes before the incomplete row, to show that it isn't kept either.
  EXPECT_THROW(await(addons.replaceAll({addon("z", 0), missingName})), db::InvalidDataException);
  EXPECT_EQ(ids(await(addons.listAll())), (std::vector<std::string>{"a", "b"}));

  // A reader racing the replacement sees the old set or the new one, never none.
  std::vector<size_t> seen;
  auto replace = addons.replaceAll({addon("n1", 0), addon("n2", 1), addon("n3", 2)});
  std::vector<QCoro::Task<std::vector<LocalStremioAddon>>> reads;
  // The reads are requested before the replacement is awaited, so they may land on either side of
  // it: 2 rows is the old set, 3 the new one, and 0 would expose the gap between delete and
  // insert.
  for (int i = 0; i < 20; ++i) reads.push_back(addons.listAll());
  await(std::move(replace));
  for (auto& r : reads) seen.push_back(await(std::move(r)).size());
  for (size_t n : seen) EXPECT_TRUE(n == 2 || n == 3) << n;

  await(addons.replaceAll({}));
  EXPECT_TRUE(await(addons.listAll()).empty());
}

TEST_F(AddonStoresTest, CatalogueEntryIsFreshForExactlyOneDay) {
  await(catalogs.put("addon", "movie", "top", "[1]"));
  await(catalogs.put("addon", "movie", "new", "[2]"));
  // At an age of exactly 24 hours "top" is still served; one second more makes it stale. "new" is
  // put again at 24 hours, so by then its age is one second.
  clock.advance(24h);
  EXPECT_EQ(await(catalogs.get("addon", "movie", "top")), "[1]");
  await(catalogs.put("addon", "movie", "new", "[3]"));  // renews the fetch time
  clock.advance(1s);
  EXPECT_FALSE(await(catalogs.get("addon", "movie", "top")));
  EXPECT_EQ(await(catalogs.get("addon", "movie", "new")), "[3]");
  // The earlier `get` hid the stale "top" but left its row, which is why there is still one to
  // evict.
  EXPECT_EQ(await(catalogs.evictStale()), 1);
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_stremio_catalog_cache"))[0][0].asInt(), 1);
}

TEST_F(AddonStoresTest, ItemMetadataIsKeyedByIdAndTypeAndFreshForThirtyDays) {
  await(metas.put("tt01", "movie", "{\"m\":1}"));
  await(metas.put("tt01", "series", "{\"s\":1}"));
  clock.advance(std::chrono::hours(24 * 29));
  EXPECT_EQ(await(metas.get("tt01", "movie")), "{\"m\":1}");
  EXPECT_EQ(await(metas.get("tt01", "series")), "{\"s\":1}");
  // 29 days plus one day and a second is just past the limit. Both types were put at the start, so
  // both rows are evicted.
  clock.advance(std::chrono::hours(24) + 1s);
  EXPECT_FALSE(await(metas.get("tt01", "movie")));
  EXPECT_EQ(await(metas.evictStale()), 2);
}

}  // namespace
}  // namespace ombrix
