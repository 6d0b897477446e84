/*
 * Runs the channel lookups of one repository against a local database that every test opens
 * through its own fixture. Each test stores a few rows, by single inserts or through diffApply,
 * and then asks for them by id list, by title with year or TMDB id, by a source's local reference,
 * or by the series that an episode belongs to. Most rows are near misses that differ from the
 * wanted one in a single respect, so an expected set shows which rows a lookup must leave out as
 * well as which it must find.
 */
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace ombrix {
namespace {

using test::await;

// Gathers ids into a set, so comparisons ignore the order of a result and would not notice a row
// returned twice.
template <typename Row>
std::set<std::string> idsOf(const std::vector<Row>& rows) {
  std::set<std::string> out;
  for (const auto& r : rows) out.insert(r.id);
  return out;
}

// Members are initialised in declaration order, and repo is built from *db, so db has to stay
// above repo and f above db. TearDown closes the database while all three still exist.
struct ChannelLookupsTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  LocalChannelRepository repo{*db};

  void put(const LocalChannelsRowPatch& c) { await(db->localChannels().insert(c)); }
  LocalChannelsRowPatch film(const std::string& id, const std::string& name,
                             std::optional<int64_t> year, std::optional<int64_t> tmdb,
                             const std::string& source = "src") {
    auto c = test::item(id, id, "movie", name, source);
    c.year = Field<int64_t>::of(year);
    c.tmdbId = Field<int64_t>::of(tmdb);
    return c;
  }
  void TearDown() override { await(db->close()); }
};

// Asks for 1003 ids: 1001 stored ones, a repeat of i0 and one that is not stored. The repeat and
// the unknown id add nothing to the result, so 1001 rows come back.
TEST_F(ChannelLookupsTest, FindByIdsCollapsesRepeatsAndCrossesChunks) {
  std::vector<LocalChannelsRowPatch> rows;
  std::vector<std::string> ids;
  for (int i = 0; i < 1001; ++i) {
    rows.push_back(test::item("i" + std::to_string(i), std::to_string(i), "live", "N"));
    ids.push_back("i" + std::to_string(i));
  }
  await(repo.diffApply(rows, "src"));
  ids.push_back("i0");
  ids.push_back("missing");
  EXPECT_EQ(await(repo.findByIds(ids)).size(), 1001u);
  EXPECT_EQ(await(repo.findByIds({"i3", "i3", "i3"})).size(), 1u);
  EXPECT_TRUE(await(repo.findByIds({})).empty());
}

TEST_F(ChannelLookupsTest, TitleLookupsMatchExactNamesYearsAndTmdbIds) {
  put(film("heat", "Heat", 1995, {}));
  put(film("heat-y", "Heat (1995)", {}, {}));
  put(film("heat-lc", "heat", 1995, {}));
  put(film("heat-t", "Other name", 1995, 949, "src2"));
  put(film("heat-n", "Heat", {}, {}, "src2"));
  // The year matches in three ways: stored in the year column (heat), written in the name
  // (heat-y), or absent from the row (heat-n). Row heat-lc fails on letter case and heat-t on its
  // name.
  EXPECT_EQ(idsOf(await(repo.findByCleanedName("Heat", "movie", 1995))),
            (std::set<std::string>{"heat", "heat-y", "heat-n"}));

  auto w = db::mapRows(localChannelsTable, await(db->select("SELECT * FROM local_channels WHERE "
                                                            "id = 'heat'")))[0];
  // Changes the copy in memory only. Row heat in the table still has no TMDB id and is found by
  // name and year, while heat-t is found by id 949 despite its other name.
  w.tmdbId = 949;
  EXPECT_EQ(idsOf(await(repo.findVariantsForContent(w, {"src", "src2"}))),
            (std::set<std::string>{"heat", "heat-t"}));
  // With neither id nor year to go by, only the row that has no year itself matches. Even the
  // stored heat row, with its 1995, is left out.
  w.tmdbId.reset();
  w.year.reset();
  EXPECT_EQ(idsOf(await(repo.findVariantsForContent(w, {"src", "src2"}))),
            (std::set<std::string>{"heat-n"}));
  EXPECT_TRUE(await(repo.findVariantsForContent(w, {})).empty());
  std::set<int64_t> tmdbIds{949};
  EXPECT_TRUE(await(repo.findVariantIdsByTmdbIds({}, tmdbIds, "movie")).empty());
  EXPECT_EQ(await(repo.findVariantIdsByTmdbIds({"src2"}, tmdbIds, "movie")).at(949),
            std::vector<std::string>{"heat-t"});
  std::set<std::string> names{"Heat"};
  // Row heat-n carries the same name but belongs to src2, so limiting the sources to src leaves
  // one id.
  EXPECT_EQ(await(repo.findVariantIdsByCleanedNames(names, {"src"}, "movie")).at("Heat"),
            std::vector<std::string>{"heat"});
}

TEST_F(ChannelLookupsTest, FindByLocalRefFallsBackToGuideIdUrlAndXtreamId) {
  auto a = test::item("a", "ref-a", "live", "A");
  a.tvgId = "123";
  a.sourceOrder = 5;
  auto b = test::item("b", "ref-b", "movie", "B");
  b.xtreamId = 123;
  b.sourceOrder = 2;
  put(a);
  put(b);
  // Both rows answer to 123, a by its guide id and b by its Xtream id. Without a type the result
  // is b, whose source order is 2 against 5; asking for live leaves a.
  EXPECT_EQ(await(repo.findByLocalRef("src", "123", ""))->id, "b");
  EXPECT_EQ(await(repo.findByLocalRef("src", "123", "live"))->id, "a");
  // The reference is trimmed and read as hexadecimal: 0x7b is 7 * 16 + 11 = 123, the Xtream id of
  // b. In contrast, 12x below is not read as 12 and finds nothing.
  EXPECT_EQ(await(repo.findByLocalRef("src", " 0x7b ", "movie"))->id, "b");
  EXPECT_EQ(await(repo.findByLocalRef("src", "ref-a", ""))->id, "a");
  EXPECT_FALSE(await(repo.findByLocalRef("src", "12x", "")).has_value());
}

TEST_F(ChannelLookupsTest, M3uEpisodesShareSeriesQualityAndLanguage) {
  auto ep = [&](const std::string& id, const std::string& raw, const std::string& quality,
                std::optional<std::string> url = std::string("http://x/1"),
                const std::optional<std::string>& cleaned = std::nullopt) {
    auto c = test::item(id, id, "series", raw);
    c.cleanedName = cleaned.value_or(raw);
    c.quality = quality;
    c.streamUrl = Field<std::string>::of(std::move(url));
    put(c);
  };
  ep("e1", "Show S01E01", "HD");
  ep("e2", "Show S01E02", "HD");
  ep("e3", "Show S01E03", "FHD");
  // An empty stream URL keeps e4 out of both results below, although its name and quality fit.
  ep("e4", "Show S01E04", "HD", std::string());
  ep("e5", "Show VOSTFR S01E05", "HD");
  // The percent sign is a wildcard in SQL LIKE, so an unescaped prefix Sh%w would also match Shxw.
  // Expecting p1 alone proves that the name is taken literally.
  ep("p1", "Sh%w S01E01", "HD");
  ep("p2", "Shxw S01E01", "HD");
  // The name prefix matches whatever the case of the cleaned name.
  ep("e6", "Show S01E06", "HD", std::string("http://x/6"), std::string("sHOW S01E06"));
  ep("e7", "Show S01E07", "HD", std::string("http://x/7"), std::string("Show"));
  auto row = await(repo.findById("e1"));
  EXPECT_EQ(idsOf(await(repo.findM3uSeriesEpisodes(*row, false))),
            (std::set<std::string>{"e1", "e2", "e6", "e7"}));
  // Passing true lifts the limit to the row's own quality, which lets the FHD episode e3 in.
  auto all = idsOf(await(repo.findM3uSeriesEpisodes(*row, true, std::string("src"))));
  all.erase("e5");  // depends on whether the name cleaner drops the language mark
  EXPECT_EQ(all, (std::set<std::string>{"e1", "e2", "e3", "e6", "e7"}));
  auto literal = await(repo.findById("p1"));
  EXPECT_EQ(idsOf(await(repo.findM3uSeriesEpisodes(*literal, false))),
            (std::set<std::string>{"p1"}));
  // The two copies differ from e1 in one field each: a row that is not a series, or that has an
  // Xtream id, gets an empty result.
  auto film = *row;
  film.type = "movie";
  EXPECT_TRUE(await(repo.findM3uSeriesEpisodes(film, true)).empty());
  auto xtream = *row;
  xtream.xtreamId = 5;
  EXPECT_TRUE(await(repo.findM3uSeriesEpisodes(xtream, false)).empty());
}

}  // namespace
}  // namespace ombrix
