/*
 * Tests the reads that look through live channels: a sample of those with guide ids, bouquet names
 * delivered page by page to a callback, and the categories of given channels. Rows that must be
 * skipped or flagged are mixed in with ordinary ones at known positions, so each result can be
 * checked by id.
 */
#include <gtest/gtest.h>

#include "catalogue_read_fixture.h"
#include "data/local/repositories/live_discovery_repository.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;
using test::idsOf;

TEST(LiveDiscovery, GuideSampleSpreadsOverSixWindows) {
  CatalogueFixture f;
  LiveDiscoveryRepository repo(*f.db);
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 10; ++i) {
    auto c = CatalogueFixture::item("c" + std::to_string(i), "s1", "live", "C", i);
    // Channel c4 gets no guide id and c7 is hidden, so eight of the ten rows are expected, in
    // source order.
    if (i != 4) c.tvgId = "tvg" + std::to_string(i);
    if (i == 7) c.isHidden = true;
    rows.push_back(c);
  }
  f.insert(std::move(rows));
  EXPECT_EQ(idsOf(await(repo.guideSample("s1"))),
            (std::vector<std::string>{"c0", "c1", "c2", "c3", "c5", "c6", "c8", "c9"}));
  EXPECT_TRUE(await(repo.guideSample("none")).empty());
}

TEST(LiveDiscovery, BouquetNamesStreamInKeysetPages) {
  CatalogueFixture f;
  LiveDiscoveryRepository repo(*f.db);
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 1100; ++i) {
    auto c = CatalogueFixture::item("c" + std::to_string(i), "s1", "live", "C", i);
    if (i == 1) c.tmdbCertificationAge = 18;
    rows.push_back(c);
  }
  f.insert(std::move(rows));
  await(f.db->execute(
      "INSERT INTO local_channel_categories (channel_id, category_id) SELECT id, 'generic' FROM "
      "local_channels"));
  f.link("c2", "adult");
  f.category("generic", "s1", "live");
  f.category("vod", "s1", "movie");
  f.link("c3", "vod");

  std::vector<size_t> sizes;
  std::vector<GenericBouquetName> first;
  auto onPage = [&](std::vector<GenericBouquetName> page) -> QCoro::Task<bool> {
    // Keeps the first page for the checks on single rows, while later pages leave only their size.
    if (first.empty()) first = page;
    sizes.push_back(page.size());
    co_return true;
  };
  await(repo.genericBouquetNames({"generic"}, {"adult"}, "s1", onPage));
  // The 1100 channels arrive as 512 + 512 + 76. Ineligible channels are counted too: they are
  // delivered with a flag, not dropped.
  EXPECT_EQ(sizes, (std::vector<size_t>{512, 512, 76}));
  EXPECT_TRUE(first[0].eligible);
  EXPECT_FALSE(first[1].eligible);  // certified 18
  EXPECT_FALSE(first[2].eligible);  // in an excluded category
  // The excluded category affects eligibility but is not listed among the row's categories.
  EXPECT_EQ(first[2].categoryIds, (std::vector<std::string>{"generic"}));

  auto members = await(repo.memberships({"c3", "c5"}));
  EXPECT_EQ(members.at("c3").size(), 1u);  // the film category is left out
  EXPECT_EQ(members.at("c3")[0].id, "generic");
}

}  // namespace
}  // namespace ombrix
