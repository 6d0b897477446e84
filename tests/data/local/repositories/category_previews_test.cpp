#include <gtest/gtest.h>

#include <set>

#include "catalogue_read_fixture.h"
#include "data/local/browse_category_previews.h"
#include "data/local/browse_title_order.h"
#include "data/local/db/connection.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/schema_migrations.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;

// The category lists' read (first items and counts per category) answers
// exactly what grouping every linked row answers, whether the stored previews
// are current or some of their categories were written since.
class CategoryPreviewReadTest : public ::testing::Test {
 protected:
  CatalogueFixture f;
  LocalCatalogueBrowseRepository repo{*f.db};

  static LocalChannelsRowPatch previewItem(const std::string& id, const std::string& source,
                                           const std::string& type, int64_t order) {
    auto c = CatalogueFixture::item(id, source, type, "N" + id, order);
    // Kids data in a cycle: rated ages, kids-safe flags, genres (animation,
    // horror, comedy) and unrated rows.
    switch (order % 6) {
      case 0:
        c.tmdbCertificationAge = 6;
        break;
      case 1:
        c.tmdbCertificationAge = 16;
        break;
      case 2:
        c.tmdbGenres = "[16]";
        break;
      case 3:
        c.tmdbGenres = "[27]";
        break;
      case 4:
        c.tmdbIsKidsSafe = false;
        c.tmdbGenres = "[35]";
        break;
      default:
        break;
    }
    return c;
  }

  // `count` items of `source` linked to `category`, source orders from `first`.
  void fill(const std::string& prefix, const std::string& source, const std::string& type,
            const std::string& category, int first, int count, bool customOrder = false) {
    std::vector<LocalChannelsRowPatch> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      rows.push_back(previewItem(prefix + std::to_string(i), source, type, first + i));
    }
    f.insert(std::move(rows));
    for (int i = 0; i < count; ++i) {
      // Custom positions on every third live link, reversed.
      std::optional<int64_t> position;
      if (customOrder && i % 3 == 0) position = count - i;
      f.link(prefix + std::to_string(i), category, position);
    }
  }

  void refresh() {
    await(f.db->write([](db::Connection& c) { BrowseTitleOrder::refreshStale(c); }));
  }

  void expectSameAsGrouped(const std::string& when) {
    const std::vector<std::set<std::string>> exclusions = {{}, {"s1-action", "s2-live-hidden"}};
    for (const std::string source : {"s1", "s2", "s3", "s4"}) {
      for (const std::string type : {"movie", "series", "live"}) {
        for (const std::optional<int64_t> kids :
             {std::optional<int64_t>(), std::optional<int64_t>(5), std::optional<int64_t>(12)}) {
          for (const auto& excluded : exclusions) {
            const std::string where = when + " " + source + "/" + type + " kids " +
                                      (kids ? std::to_string(*kids) : "-") + " excluded " +
                                      std::to_string(excluded.size());
            const CategoryOverview stored =
                await(repo.findGroupedByCategoryWithCounts(excluded, kids, source, type));
            const CategoryOverview grouped =
                await(repo.findGroupedByCategoryDirectly(excluded, kids, source, type));
            EXPECT_EQ(stored.countsByCategory, grouped.countsByCategory) << where;
            ASSERT_EQ(stored.channelsByCategory.size(), grouped.channelsByCategory.size()) << where;
            for (const auto& [category, rows] : grouped.channelsByCategory) {
              const auto it = stored.channelsByCategory.find(category);
              ASSERT_NE(it, stored.channelsByCategory.end()) << where << " " << category;
              EXPECT_EQ(test::idsOf(it->second), test::idsOf(rows)) << where << " " << category;
              EXPECT_EQ(it->second, rows) << where << " " << category;
            }
          }
        }
      }
    }
  }
};

TEST_F(CategoryPreviewReadTest, StoredPreviewsAnswerLikeTheGroupedReadThroughWrites) {
  for (const auto& [id, source, type] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"s1-action", "s1", "movie"},
           {"s1-drama", "s1", "movie"},
           {"s1-small", "s1", "movie"},
           {"s1-series", "s1", "series"},
           {"s2-action", "s2", "movie"},
           {"s2-live", "s2", "live"},
           {"s2-live-hidden", "s2", "live"},
           {"s3-movie", "s3", "movie"}}) {
    f.category(id, source, type);
  }
  fill("a", "s1", "movie", "s1-action", 0, 40);
  fill("d", "s1", "movie", "s1-drama", 100, 6);
  fill("m", "s1", "movie", "s1-small", 200, 4);
  fill("v", "s1", "series", "s1-series", 300, 25);
  fill("b", "s2", "movie", "s2-action", 0, 30);
  fill("l", "s2", "live", "s2-live", 100, 24, true);
  fill("h", "s2", "live", "s2-live-hidden", 200, 5);
  // A source no profile reads, one of whose items sits in another source's
  // category.
  fill("x", "s3", "movie", "s3-movie", 0, 20);
  f.link("x0", "s1-action");
  // Items in two categories.
  f.link("a3", "s1-small");
  f.link("l2", "s2-live-hidden");
  // Hidden items: a whole category and some first items.
  await(
      f.db->execute("UPDATE local_channels SET is_hidden = 1 WHERE id LIKE 'd%' OR id IN "
                    "('a0', 'a4', 'b1', 'l0')"));
  expectSameAsGrouped("written, never refreshed");

  refresh();
  expectSameAsGrouped("refreshed");

  // Writes after the refresh: hidden and shown items, a new first item, links
  // gone and added, an item gone with its link kept, a custom position, a
  // renamed category, a moved item and a new one.
  await(f.db->execute("UPDATE local_channels SET is_hidden = 1 WHERE id IN ('a1', 'v2')"));
  await(f.db->execute("UPDATE local_channels SET is_hidden = 0 WHERE id = 'a0'"));
  await(f.db->execute("UPDATE local_channels SET source_order = -1 WHERE id = 'a30'"));
  await(f.db->execute(
      "DELETE FROM local_channel_categories WHERE channel_id IN ('b2', 'b3') AND category_id = "
      "'s2-action'"));
  f.link("b20", "s1-small");
  await(f.db->execute("DELETE FROM local_channels WHERE id = 'l5'"));
  await(
      f.db->execute("UPDATE local_channel_categories SET user_order = 1 WHERE channel_id = "
                    "'l7'"));
  await(f.db->execute("UPDATE local_categories SET name = 'Renamed' WHERE id = 's1-series'"));
  await(f.db->execute("UPDATE local_channels SET source_id = 's2' WHERE id = 'm1'"));
  await(f.db->execute("UPDATE local_channels SET type = 'series' WHERE id = 'm2'"));
  f.insert({previewItem("new", "s1", "movie", -5)});
  f.link("new", "s1-action");
  expectSameAsGrouped("written after a refresh");

  refresh();
  expectSameAsGrouped("refreshed again");

  // A source's rows all gone.
  await(
      f.db->execute("DELETE FROM local_channel_categories WHERE channel_id IN (SELECT id FROM "
                    "local_channels WHERE source_id = 's2')"));
  await(f.db->execute("DELETE FROM local_channels WHERE source_id = 's2'"));
  expectSameAsGrouped("source emptied");
  refresh();
  expectSameAsGrouped("source emptied, refreshed");
}

// A bulk write notes no category as it goes; noting them all afterwards
// regroups every preview, reading the items in table order once the noted
// categories hold most links.
TEST_F(CategoryPreviewReadTest, BulkWriteRegroupsEveryPreviewFromTheItems) {
  f.category("s1-action", "s1", "movie");
  f.category("s1-series", "s1", "series");
  f.category("s2-live", "s2", "live");
  fill("l", "s2", "live", "s2-live", 0, 30);
  refresh();
  await(f.db->write([](db::Connection& c) { BrowseTitleOrder::suspendNotes(c); }));
  fill("a", "s1", "movie", "s1-action", 0, 14000);
  fill("v", "s1", "series", "s1-series", 0, 7000);
  await(
      f.db->execute("UPDATE local_channels SET is_hidden = 1 WHERE id IN ('a0', 'a7', 'v3', "
                    "'l1')"));
  await(f.db->write([](db::Connection& c) {
    BrowseTitleOrder::resumeNotesAfterBulkWrite(c, "s1");
    BrowseTitleOrder::refreshStale(c);
  }));
  expectSameAsGrouped("bulk written, refreshed");
}

// A category page in each sort reads the same pages from the stored orders
// of a large category as sorting its rows gives, whether the orders are
// current or the category was written since (links, hidden items, TMDB sort
// keys); small categories and the other types keep their own reads.
TEST(CategoryOrderReadTest, PagesOfALargeCategoryFollowTheSortedRowsThroughWrites) {
  CatalogueFixture f;
  LocalCatalogueBrowseRepository repo{*f.db};
  f.category("big", "s1", "movie");
  f.category("small", "s1", "movie");
  std::vector<LocalChannelsRowPatch> rows;
  const int films = static_cast<int>(BrowseCategoryPreviews::kOrderedCategoryLinks) + 100;
  for (int i = 0; i < films; ++i) {
    auto r = CatalogueFixture::item("f" + std::to_string(i), "s1", "movie", "F", films - i);
    // Additions tie in threes; some rows carry none.
    if (i % 50 != 7) r.addedAt = DateTime::fromSecondsSinceEpoch(100000 + (i / 3) * 60);
    // TMDB sort keys on some rows, with ties and titles that differ in case
    // only; no row carries a vote count.
    if (i % 4 != 1) r.tmdbTitle = std::string(i % 3 == 0 ? "T" : "t") + std::to_string(i % 97);
    if (i % 5 != 0) r.tmdbPopularity = static_cast<double>(i % 13) / 2;
    if (i % 9 == 2) r.tmdbReleaseDate = "20" + std::to_string(10 + i % 15) + "-01-01";
    rows.push_back(std::move(r));
  }
  for (int i = 0; i < 3; ++i) {
    rows.push_back(CatalogueFixture::item("v" + std::to_string(i), "s1", "series", "V", i));
  }
  for (int i = 0; i < 10; ++i) {
    rows.push_back(CatalogueFixture::item("m" + std::to_string(i), "s1", "movie", "M", i));
  }
  f.insert(std::move(rows));
  for (int i = 0; i < films; ++i) f.link("f" + std::to_string(i), "big");
  for (int i = 0; i < 3; ++i) f.link("v" + std::to_string(i), "big");
  for (int i = 0; i < 10; ++i) f.link("m" + std::to_string(i), "small");
  await(f.db->execute("UPDATE local_channels SET is_hidden = 1 WHERE id IN ('f3', 'f500')"));

  const std::vector<std::string> sorts = {"added_desc",      "title_asc",      "title_desc",
                                          "popularity_desc", "popularity_asc", "release_date_desc",
                                          "vote_count_desc", "source_order"};
  auto sorted = [&](const std::string& category, const std::string& type, const std::string& sort) {
    const auto rs = await(f.db->select(
        "SELECT c.id FROM local_channels c JOIN local_channel_categories l ON l.channel_id = c.id "
        "WHERE l.category_id = ? AND c.type = ? AND c.is_hidden = 0 ORDER BY " +
            BrowseCategoryPreviews::sortTerms(sort) + "c.source_order, c.id",
        db::args(category, type)));
    std::vector<std::string> ids;
    for (size_t i = 0; i < rs.size(); ++i) ids.push_back(rs[i].at("id").asText());
    return ids;
  };
  auto expectPages = [&](const std::string& when) {
    for (const auto& [category, type] : std::vector<std::pair<std::string, std::string>>{
             {"big", "movie"}, {"big", "series"}, {"small", "movie"}}) {
      for (const std::string& sort : sorts) {
        const std::vector<std::string> all = sorted(category, type, sort);
        EXPECT_EQ(await(repo.countByCategory(category, std::nullopt, type)),
                  static_cast<int64_t>(all.size()))
            << when << " " << category << "/" << type;
        for (const int64_t offset : {int64_t{0}, int64_t{60}, int64_t{films - 120},
                                     int64_t{films - 60}, int64_t{films + 60}}) {
          const auto page =
              await(repo.findByCategory(category, std::nullopt, 60, sort, type, offset));
          const size_t from = std::min<size_t>(static_cast<size_t>(offset), all.size());
          const std::vector<std::string> expected(
              all.begin() + static_cast<std::ptrdiff_t>(from),
              all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), from + 60)));
          EXPECT_EQ(test::idsOf(page), expected)
              << when << " " << category << "/" << type << " " << sort << " at " << offset;
        }
      }
    }
  };
  auto refresh = [&] {
    await(f.db->write([](db::Connection& c) { BrowseTitleOrder::refreshStale(c); }));
  };

  expectPages("written, never refreshed");
  refresh();
  const auto stored = await(f.db->select(
      "SELECT category_id, COUNT(*) AS n FROM local_browse_category_order GROUP BY category_id"));
  ASSERT_EQ(stored.size(), 1u) << "only the large category keeps an order";
  EXPECT_EQ(stored[0].at("category_id").asText(), "big");
  expectPages("refreshed");

  // Hidden and shown again, a new newest addition, a link gone, a new item.
  await(f.db->execute("UPDATE local_channels SET is_hidden = 1 WHERE id = 'f10'"));
  await(f.db->execute("UPDATE local_channels SET is_hidden = 0 WHERE id = 'f3'"));
  await(f.db->execute("UPDATE local_channels SET added_at = 999999999 WHERE id = 'f900'"));
  await(f.db->execute(
      "DELETE FROM local_channel_categories WHERE channel_id = 'f20' AND category_id = 'big'"));
  auto fresh = CatalogueFixture::item("new", "s1", "movie", "N", -1);
  fresh.addedAt = DateTime::fromSecondsSinceEpoch(100000);
  f.insert({fresh});
  f.link("new", "big");
  expectPages("written after a refresh");
  refresh();
  expectPages("refreshed again");
  const auto storedSorts = await(f.db->select(
      "SELECT DISTINCT sort FROM local_browse_category_sorts WHERE category_id = 'big' AND type "
      "= 'movie' ORDER BY sort"));
  EXPECT_EQ(storedSorts.size(), 7u) << "the source order and three keys both ways";

  // TMDB matching writes sort keys: a title changed, one gained, one lost,
  // and the first vote count of the category.
  await(f.db->execute("UPDATE local_channels SET tmdb_title = 'aaa' WHERE id = 'f40'"));
  await(f.db->execute("UPDATE local_channels SET tmdb_title = 'Zed' WHERE id = 'f41'"));
  await(f.db->execute("UPDATE local_channels SET tmdb_title = NULL WHERE id = 'f42'"));
  await(f.db->execute("UPDATE local_channels SET tmdb_vote_count = 7 WHERE id = 'f43'"));
  expectPages("matched after a refresh");
  refresh();
  expectPages("matched, refreshed");

  // A bulk write regroups every category in one pass over the items: the
  // new rows' additions tie with the stored ones and among themselves, some
  // carry none, and their source orders interleave with the stored ones.
  await(f.db->write([](db::Connection& c) { BrowseTitleOrder::suspendNotes(c); }));
  std::vector<LocalChannelsRowPatch> bulk;
  const int added = 25000;
  for (int i = 0; i < added; ++i) {
    auto r = CatalogueFixture::item("g" + std::to_string(i), "s1", "movie", "G", (i * 7) % films);
    if (i % 40 != 3) r.addedAt = DateTime::fromSecondsSinceEpoch(100000 + (i % 500) * 60);
    bulk.push_back(std::move(r));
  }
  f.insert(std::move(bulk));
  for (int i = 0; i < added; ++i) f.link("g" + std::to_string(i), "big");
  await(f.db->execute("UPDATE local_channels SET is_hidden = 1 WHERE id IN ('g5', 'g700')"));
  await(f.db->write([](db::Connection& c) {
    BrowseTitleOrder::resumeNotesAfterBulkWrite(c, "s1");
    BrowseTitleOrder::refreshStale(c);
  }));
  expectPages("bulk written");
}

// Setting the catalogue's triggers aside when they already are touches the
// catalogue alone: a database attached beside it that another connection is
// writing (a side build) is not waited for.
TEST(CatalogueTriggersTest, SettingTriggersAsideAgainWaitsForNoAttachedDatabase) {
  test::TempDir dir;
  db::Connection writer((dir / "catalogue.db").string());
  writer.executeScript("PRAGMA busy_timeout = 0");
  writer.execute("ATTACH DATABASE ? AS side", db::args((dir / "side.db").string()));
  writer.executeScript("CREATE TABLE side.t(x)");
  db::Connection side((dir / "side.db").string());
  side.executeScript("BEGIN EXCLUSIVE");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_NO_THROW(BrowseTitleOrder::suspendNotes(writer)) << pass;
    EXPECT_NO_THROW(SchemaMigrations::dropFts5Triggers(writer)) << pass;
  }
  side.executeScript("ROLLBACK");
}

}  // namespace
}  // namespace ombrix
