/*
 * Resolves saved user-state entries to channels against a small seeded catalogue, falling back
 * from the exact row to the same title elsewhere, then to cached details or a bare placeholder,
 * with names used for live entries. The steps of the first test depend on their order: the cache
 * row inserted midway changes what title 550 resolves to.
 */
#include <gtest/gtest.h>

#include "data/local/user_state_hydration.h"
#include "repositories/catalogue_read_fixture.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;

class HydrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both films share name and number 550 but sit in different sources, so the allowed sources
    // decide which one is found.
    auto film = CatalogueFixture::item("f1", "s1", "movie", "Fight Club", 0);
    film.tmdbId = 550;
    auto other = CatalogueFixture::item("f2", "s2", "movie", "Fight Club", 0);
    other.tmdbId = 550;
    auto news = CatalogueFixture::item("n1", "s1", "live", "Canal Info", 0);
    news.liveGroupKey = "canal info";
    auto hidden = CatalogueFixture::item("h1", "s1", "live", "Secret", 1);
    hidden.isHidden = true;
    f.insert({film, other, news, hidden});
  }
  // Blocks until the lookup ends; an empty result means nothing matched.
  std::optional<Channel> resolve(UserStateEntry e) {
    return await(resolveVirtualUserStateChannel(*f.db, std::move(e), clock));
  }
  CatalogueFixture f;
  FakeClock clock;
};

TEST_F(HydrationTest, ResolvesInOrderExactRowThenTitleThenCacheThenName) {
  const std::set<std::string> s2Only{"s2"};
  EXPECT_EQ(resolve({"s1", std::nullopt, "ref-f1", 550, "movie", {}})->id, "f1");
  EXPECT_EQ(resolve({"s1", s2Only, "ref-f1", 550, "movie", {}})->id, "f2");  // inactive source
  // No row has 551, so the result is a virtual channel whose id is built from the number.
  EXPECT_EQ(resolve({"s1", s2Only, "ref-f1", 551, "movie", {}})->id, "tmdb:551");

  // The empty set admits no source, so the films with 550 are passed over.
  auto bare = resolve({std::nullopt, std::set<std::string>{}, std::nullopt, 550, "movie", {}});
  EXPECT_EQ(bare->id, "tmdb:550");
  EXPECT_EQ(bare->name, "TMDB 550");
  EXPECT_EQ(bare->streamUrl, "");

  await(f.db->localDetailCache().insert(LocalDetailCacheRowPatch::insert(
      550, "movie",
      R"({"title":"Fight Club","title_fr":"Fight Club FR","poster_url":"p.jpg","year":1999.7})",
      clock.now())));
  auto cached = resolve({std::nullopt, std::nullopt, std::nullopt, 550, "movie", {}});
  // The French title wins as display name, while the plain title is kept as base. The year 1999.7
  // is cut to 1999, not rounded to 2000.
  EXPECT_EQ(cached->name, "Fight Club FR");
  EXPECT_EQ(cached->tmdbTitle.base, "Fight Club");
  EXPECT_EQ(cached->tmdbPosterUrl.base, "p.jpg");
  EXPECT_EQ(cached->tmdbYear, 1999);

  EXPECT_EQ(resolve({std::nullopt, std::nullopt, std::nullopt, 0, "live", "CANAL INFO"})->id, "n1");
  // With number 0 an empty type still finds the live channel by name; the next line shows that -1
  // does not.
  EXPECT_EQ(resolve({std::nullopt, std::nullopt, std::nullopt, 0, "", "Canal Info"})->id, "n1");
  EXPECT_FALSE(resolve({std::nullopt, std::nullopt, std::nullopt, -1, "", "Canal Info"}));
  EXPECT_FALSE(resolve({std::nullopt, std::nullopt, std::nullopt, 0, "live", "secret"}));
  EXPECT_FALSE(resolve({std::nullopt, std::nullopt, std::nullopt, 0, "live", ""}));
}

TEST_F(HydrationTest, ListFormWrapsEveryItemInOrder) {
  std::vector<Channel> items;
  for (const char* id : {"a", "b", "c"}) {
    items.push_back(Channel{.id = id,
                            .sourceId = "",
                            .name = id,
                            .streamUrl = "",
                            .type = "live",
                            .createdAt = clock.now()});
  }
  auto out = await(hydrateUserStateChannels(items));
  // Fatal on purpose: a shorter list would make the index below invalid.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2]->channel.id, "c");
}

}  // namespace
}  // namespace ombrix
