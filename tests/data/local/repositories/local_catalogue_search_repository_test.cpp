/*
 * Fills a database through CatalogueFixture, searches it through LocalCatalogueSearchRepository
 * and checks which ids come back and in what order. Small cases compare with literal id lists,
 * while the ranking tests compare with SQL run directly on the same tables, so the repository's
 * order has a second source to agree with. Whether a row has a search name matters throughout:
 * rows without one are found by LIKE on their name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

#include "catalogue_read_fixture.h"
#include "data/local/repositories/local_catalogue_search_repository.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;
using test::idsOf;

// Without searchName the field stays unset, which gives a row that full-text search cannot find
// and LIKE can.
LocalChannelsRowPatch named(const std::string& id, const std::string& name, int64_t order,
                            std::optional<std::string> searchName,
                            const std::string& type = "movie") {
  auto c = CatalogueFixture::item(id, "s1", type, name, order);
  if (searchName) c.searchName = *searchName;
  return c;
}

class SearchTest : public ::testing::Test {
 protected:
  CatalogueFixture f;
  // Takes the fixture's database, so f must stay declared above it: members are initialised in
  // declaration order.
  LocalCatalogueSearchRepository repo{*f.db};
  const std::vector<std::string> sources{"s1"};
  std::vector<std::string> search(const std::string& q, int64_t offset = 0) {
    return idsOf(await(repo.searchByName(std::nullopt, offset, q, sources, std::nullopt)));
  }
};

TEST_F(SearchTest, TiersFollowTheShapeOfTheQuery) {
  auto withYear = named("m-year", "M (2001)", 2, std::string("m (2001)"));
  withYear.year = 2001;
  f.insert({named("m", "M", 1, std::string("m")), withYear, named("m-raw", "M", 3, std::nullopt),
            named("matrix", "Matrix", 0, std::string("matrix")),
            named("ab", "a b c", 4, std::nullopt), named("ab-fts", "a b", 5, std::string("a b")),
            named("pct", "100% Hits", 6, std::nullopt), named("pct0", "1000 Hits", 7, std::nullopt),
            named("us", "my_show", 8, std::nullopt), named("us0", "myxshow", 9, std::nullopt)});

  // A one-letter query is no prefix search: matrix is absent although its order, 0, is the
  // smallest. M (2001), with its year set to 2001, still counts as the title M, and m-raw, which
  // has no search name, comes last.
  EXPECT_EQ(search("M"), (std::vector<std::string>{"m", "m-year", "m-raw"}));
  // The outer spaces are dropped. ab-fts contains the same text but has a search name, and the
  // LIKE tier takes just the rows without one.
  EXPECT_EQ(search(" a b "), (std::vector<std::string>{"ab"}));  // no token: LIKE alone
  // Percent and underscore count as plain characters. As LIKE wildcards, 100% would also return
  // 1000 Hits, and y_s below would also match myxshow.
  EXPECT_EQ(search("100%"), (std::vector<std::string>{"pct"}));
  EXPECT_EQ(search("y_s"), (std::vector<std::string>{"us"}));
  EXPECT_EQ(search("mat"), (std::vector<std::string>{"matrix"}));
  EXPECT_TRUE(search("   ").empty());
  // An empty source list selects nothing; it does not mean all sources.
  EXPECT_TRUE(idsOf(await(repo.searchByName(std::nullopt, 0, "mat", {}, std::nullopt))).empty());

  // These strings hold syntax of full-text MATCH, LIKE or SQL. An unclosed quote or NEAR( handed
  // to MATCH as it stands is a syntax error, so the query text must be turned into plain terms
  // first.
  for (const char* hostile : {"\"", "NEAR(", "-x", "'; DROP", "*", "\\", "%_%", "a\"b OR c",
                              "matrix) OR (1=1", "^m", "m:*"}) {
    EXPECT_NO_THROW(search(hostile)) << hostile;
    EXPECT_NO_THROW(await(repo.searchLiveGroupedByName(true, 0, hostile, sources))) << hostile;
  }
}

TEST_F(SearchTest, PagesOfMixedFullTextAndLikeResultsHaveNoRepeatsOrGaps) {
  std::vector<LocalChannelsRowPatch> rows;
  rows.reserve(70);
  for (int i = 0; i < 70; ++i) {
    rows.push_back(named("f" + std::to_string(i), "Star " + std::to_string(i), i,
                         "star " + std::to_string(i)));
  }
  for (int i = 0; i < 40; ++i) {
    rows.push_back(
        named("l" + std::to_string(i), "Star L" + std::to_string(i), 100 + i, std::nullopt));
  }
  f.insert(std::move(rows));
  std::vector<std::string> all;
  // The offset moves by the rows received, and an empty page ends the loop. With full pages of 50
  // the rows arrive as 50, 50 and 10, and the second page holds 20 full-text and 30 LIKE rows, so
  // the change of tier falls inside a page.
  for (int64_t offset = 0;;) {
    const auto page = search("star", offset);
    if (page.empty()) break;
    EXPECT_LE(page.size(), 50u);
    all.insert(all.end(), page.begin(), page.end());
    offset += static_cast<int64_t>(page.size());
  }
  EXPECT_EQ(all.size(), 110u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 110u);
  EXPECT_EQ(all[70], "l0");  // LIKE results follow every full-text result, by position
}

// The full-text tier ranks with a bm25 that reads each row's token count from
// the joined size row; it must give bm25()'s exact scores, also for a name of
// more than 127 tokens (a multi-byte size) and for several tokens.
TEST_F(SearchTest, FullTextRankingMatchesBm25ScoreForScore) {
  std::string longName = "star";
  for (int i = 0; i < 150; ++i) longName += " w" + std::to_string(i);
  std::vector<LocalChannelsRowPatch> rows{
      named("long", "Long", 0, longName), named("short", "Star", 1, std::string("star")),
      named("twice", "Star Star Trek", 2, std::string("star star trek")),
      named("trek", "Star Trek", 3, std::string("star trek")),
      named("other", "Starling", 4, std::string("starling city"))};
  // Each filler name has three tokens, one of them star, so all thirty score the same for star*
  // and their order rests on the row id.
  for (int i = 0; i < 30; ++i) {
    rows.push_back(named(
        "n" + std::to_string(i), "N", 5 + i,
        "star " + std::string(static_cast<size_t>(i % 4) + 1, 'x') + " y" + std::to_string(i)));
  }
  f.insert(std::move(rows));
  // w1* hits the long row alone, on 61 of its tokens: w1, w10 to w19 and w100 to w149.
  for (const char* match : {"star*", "star* tr*", "w1*"}) {
    // The scores are compared inside SQL, which gives 1 or 0 per row, so no tolerance can hide a
    // rounding difference. The second column leaves out the size argument and must still give the
    // same score.
    auto rs = await(f.db->select(
        "SELECT bm25(local_channels_fts) = bm25_sized(local_channels_fts, d.sz), "
        "bm25(local_channels_fts) = bm25_sized(local_channels_fts) FROM local_channels_fts fts "
        "LEFT JOIN local_channels_fts_docsize d ON d.id = fts.rowid WHERE local_channels_fts "
        "MATCH ?",
        db::args(std::string(match))));
    ASSERT_FALSE(rs.empty()) << match;
    for (size_t i = 0; i < rs.size(); ++i) {
      EXPECT_EQ(rs[i][0].asInt(), 1) << match;
      EXPECT_EQ(rs[i][1].asInt(), 1) << match;
    }
  }
  // bm25 gives smaller values to better matches, so ascending order puts the best first. All 35
  // rows match, starling included, and a single search call must return them all.
  auto expected = await(f.db->select(
      "SELECT c.id FROM local_channels c JOIN local_channels_fts fts ON c.rowid = fts.rowid "
      "WHERE local_channels_fts MATCH 'star*' ORDER BY bm25(local_channels_fts), c.rowid"));
  std::vector<std::string> ids;
  for (size_t i = 0; i < expected.size(); ++i) ids.push_back(expected[i][0].asText());
  EXPECT_EQ(search("star"), ids);
  EXPECT_EQ(search("star").back(), "long");
}

TEST_F(SearchTest, KidsRuleAppliesToItemsAndLiveSearchGroupsCopies) {
  auto horror = named("h", "Scream", 0, std::string("scream"));
  horror.tmdbGenres = "[27]";
  auto cartoon = named("c", "Scream Toons", 1, std::string("scream toons"));
  cartoon.tmdbGenres = "[16]";
  auto broken = named("b", "Scream Broken", 2, std::string("scream broken"));
  // Not valid JSON: the kids search below must neither fail on it nor let the row through.
  broken.tmdbGenres = "{oops";
  auto l1 = named("l1", "News HD", 3, std::string("news hd"), "live");
  l1.liveGroupKey = "news";
  auto l2 = named("l2", "News 4K", 4, std::string("news 4k"), "live");
  l2.liveGroupKey = "news";
  f.insert({horror, cartoon, broken, l1, l2});

  EXPECT_EQ(idsOf(await(repo.searchByName(5, 0, "scream", sources, std::string("movie")))),
            (std::vector<std::string>{"c"}));
  const auto grouped = await(repo.searchLiveGroupedByName(true, 0, "news", sources));
  ASSERT_EQ(grouped.size(), 1u);
  EXPECT_EQ(grouped[0].channel.id, "l1");
  EXPECT_EQ(grouped[0].variantCount, 2);
  EXPECT_EQ(await(repo.searchLiveGroupedByName(false, 0, "news", sources)).size(), 2u);
}

// The live groups of a query as the whole catalogue gives them: each group's
// representative (smallest source_order, then id) placed by its own rank, ties
// by row id, with the number of its matching rows.
std::vector<std::pair<std::string, int64_t>> wholeLiveRanking(CatalogueFixture& f,
                                                              const std::string& match,
                                                              bool groupVariants) {
  // A null or empty live_group_key falls back to the row's own id, so such a row forms a group of
  // its own.
  auto rs = await(f.db->select(
      "SELECT c.id, c.rowid, bm25(local_channels_fts), COALESCE(NULLIF(c.live_group_key, ''), "
      "c.id), c.source_order FROM local_channels c JOIN local_channels_fts fts ON c.rowid = "
      "fts.rowid WHERE local_channels_fts MATCH ? AND c.type = 'live' AND c.is_hidden = 0 AND "
      "c.source_id = 's1'",
      db::args(match)));
  struct Row {
    std::string id;
    int64_t rowid;
    double rank;
    int64_t order;
  };
  std::map<std::string, std::vector<Row>> groups;
  for (size_t i = 0; i < rs.size(); ++i) {
    Row row{rs[i][0].asText(), rs[i][1].asInt(), rs[i][2].asDouble(), rs[i][4].asInt()};
    // With grouping off the key is the row id, so each group holds one row and its count is 1.
    groups[groupVariants ? rs[i][3].asText() : row.id].push_back(row);
  }
  std::vector<std::pair<Row, int64_t>> placed;
  for (const auto& [key, rows] : groups) {
    const Row& r = *std::min_element(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return std::tie(a.order, a.id) < std::tie(b.order, b.id);
    });
    placed.emplace_back(r, static_cast<int64_t>(rows.size()));
  }
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.rank, a.first.rowid) < std::tie(b.first.rank, b.first.rowid);
  });
  std::vector<std::pair<std::string, int64_t>> out;
  out.reserve(placed.size());
  for (const auto& [row, count] : placed) out.emplace_back(row.id, count);
  return out;
}

// Many more matches than one page's window: films that rank first, groups
// whose representative ranks far behind their best copy, equal names (rank
// ties), hidden copies and copies in an unselected source. Paging through
// gives the whole catalogue's ranking exactly, variant counts included.
TEST_F(SearchTest, LiveSearchPagesFollowTheWholeRankingOfGroups) {
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 300; ++i) {
    const bool first = i < 60;
    rows.push_back(named("film" + std::to_string(i), first ? "Star" : "Star film a b c d e f", i,
                         std::string(first ? "star" : "star film a b c d e f")));
  }
  for (int g = 0; g < 400; ++g) {
    const std::string key = "g" + std::to_string(g);
    const int copies = 1 + g % 3;
    for (int v = 0; v < copies; ++v) {
      // The copy of the smallest source_order has the longest name, so it
      // ranks behind the group's other copies.
      std::string name = "Star";
      // Group 4 has two copies: v0 gets eight times "more" plus five extra words, 14 tokens in
      // all, while v1 gets four and has 5 tokens. The shorter v1 ranks better, yet v0 represents
      // the group.
      for (int w = 0; w < (copies - v) * (g % 5); ++w) name += " more";
      if (v == 0) name += " channel plus extra words " + std::to_string(g % 7);
      std::string folded;
      for (const char ch : name) folded += static_cast<char>(std::tolower(ch));
      auto row = named(key + "v" + std::to_string(v), name, 1000 + (g * 7 % 13) * 10 + v,
                       std::move(folded), "live");
      // An empty key splits the copies up: group 11 has three copies, which become three results
      // with a count of 1.
      row.liveGroupKey = g % 11 == 0 ? std::string() : key;
      // Copies that must not be counted: group 17 has three copies with v1 hidden, so its count is
      // 2; group 19 has two with the last in s2, so its count is 1.
      if (g % 17 == 0 && v == 1) row.isHidden = true;
      if (g % 19 == 0 && v == copies - 1 && v > 0) row.sourceId = "s2";
      rows.push_back(std::move(row));
    }
  }
  f.insert(std::move(rows));

  for (const bool groupVariants : {true, false}) {
    const auto expected = wholeLiveRanking(f, "star*", groupVariants);
    ASSERT_GT(expected.size(), 300u);
    std::vector<std::pair<std::string, int64_t>> paged;
    // The offset counts results, not the rows behind them, so it grows by the page size however
    // many copies the groups of a page hold.
    for (int64_t offset = 0;; offset += LocalCatalogueSearchRepository::kPageSize) {
      const auto page = await(repo.searchLiveGroupedByName(groupVariants, offset, "star", sources));
      for (const auto& g : page) paged.emplace_back(g.channel.id, g.variantCount);
      if (page.empty()) break;
    }
    EXPECT_EQ(paged, expected) << groupVariants;
  }
}

}  // namespace
}  // namespace ombrix
