// Home artwork: which cards share a batch, what a batch key holds, and how
// metadata fills an item's empty fields.
#include "core/home/home_artwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

Channel artworkItem(std::string type, std::optional<int64_t> tmdbId) {
  return Channel{.id = "x",
                 .sourceId = "",
                 .name = "X",
                 .streamUrl = "",
                 .type = std::move(type),
                 .tmdbId = tmdbId,
                 .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
}

// The 25 items fall into positions 0 to 19 and 20 to 24. In the first batch, positions 3, 4 and 5
// add nothing of their own, which leaves 20 - 3 = 17 pairs. Even positions are films and odd ones
// series, so sorting puts the films first, and 106 follows 102 because position 4 lost its id.
TEST(HomeArtwork, BatchesOfTwentyShareOneSortedKey) {
  std::vector<Channel> row;
  for (int64_t i = 0; i < 25; ++i) row.push_back(artworkItem(i % 2 ? "series" : "movie", 100 + i));
  row[3] = artworkItem("live", 7);     // no artwork
  row[4] = artworkItem("movie", 0);    // no TMDB id
  row[5] = artworkItem("movie", 100);  // a repeat of row[0]
  const std::string first = homeArtworkBatchKey(row, 0);
  // Whichever card of a batch asks, the key is the same, so the batch can be shared.
  for (size_t i = 1; i < 20; ++i) EXPECT_EQ(homeArtworkBatchKey(row, i), first);
  EXPECT_EQ(first.substr(0, 30), "movie:100,movie:102,movie:106,");
  EXPECT_EQ(homeArtworkPairs(first).size(), 17U);
  EXPECT_EQ(homeArtworkBatchKey(row, 20), "movie:120,movie:122,movie:124,series:121,series:123");
  EXPECT_EQ(homeArtworkBatchKey({artworkItem("live", 1)}, 0), "");
  // Parts without a colon or a numeric id are skipped and the rest still counts.
  EXPECT_EQ(homeArtworkPairs("movie:603,series:x,bad,series:1399"),
            (std::vector<DetailCacheKey>{{"movie", 603}, {"series", 1399}}));
}

// An empty string counts as empty on both sides: the item's empty base is filled with "b", while
// the empty French address fills nothing. Values of the wrong type, such as the number 4 or the
// genre "x", are passed over.
TEST(HomeArtwork, MetadataFillsOnlyEmptyFields) {
  const nlohmann::json metadata{{"backdrop_url", "b"},    {"backdrop_url_fr", ""},
                                {"backdrop_url_es", 4},   {"backdrop_url_tr", "btr"},
                                {"overview", "o"},        {"overview_fr", "ofr"},
                                {"genres", {28, "x", 18}}};
  Channel item = artworkItem("movie", 1);
  item.tmdbBackdropUrl.base = "";
  item.tmdbBackdropUrl.tr = "mine";
  item.tmdbOverview.fr = "le mien";
  const Channel filled = enrichHomeArtwork(item, &metadata);
  EXPECT_EQ(filled.tmdbBackdropUrl.base, "b");
  EXPECT_EQ(filled.tmdbBackdropUrl.fr, std::nullopt);
  EXPECT_EQ(filled.tmdbBackdropUrl.es, std::nullopt);
  EXPECT_EQ(filled.tmdbBackdropUrl.tr, "mine");
  EXPECT_EQ(filled.tmdbOverview.base, "o");
  EXPECT_EQ(filled.tmdbOverview.fr, "le mien");
  EXPECT_EQ(filled.tmdbGenres, (std::vector<int64_t>{28, 18}));

  // Unlike an empty string, an empty genre list counts as present and is not filled.
  item.tmdbGenres = std::vector<int64_t>{};
  EXPECT_EQ(enrichHomeArtwork(item, &metadata).tmdbGenres, std::vector<int64_t>{});
  EXPECT_EQ(enrichHomeArtwork(item, nullptr).tmdbBackdropUrl.base, "");

  // A backdrop in one language is enough, without the base one.
  EXPECT_TRUE(hasHomeArtworkBackdrop({{"backdrop_url_fr", "f"}}));
  EXPECT_FALSE(hasHomeArtworkBackdrop({{"backdrop_url", ""}, {"overview", "o"}}));
}

}  // namespace
}  // namespace ombrix
