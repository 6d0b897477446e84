#include <gtest/gtest.h>

#include <set>

#include "catalogue_read_fixture.h"
#include "data/local/browse_title_order.h"
#include "data/local/db/connection.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"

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

}  // namespace
}  // namespace ombrix
