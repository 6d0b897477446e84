#include <gtest/gtest.h>

#include <set>

#include "catalogue_read_fixture.h"
#include "data/local/browse_title_order.h"
#include "data/local/db/connection.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "models/rules/browse_quality_rank.h"
#include "models/rules/kids_filter.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;
using test::idsOf;

class BrowseTest : public ::testing::Test {
 protected:
  CatalogueFixture f;
  LocalCatalogueBrowseRepository repo{*f.db};
  const std::vector<std::string> sources{"s1", "s2"};

  static LocalChannelsRowPatch film(const std::string& id, const std::string& source,
                                    const std::string& name, int64_t order,
                                    std::optional<int64_t> tmdb, const std::string& quality,
                                    int64_t addedAt = 1000) {
    auto c = CatalogueFixture::item(id, source, "movie", name, order);
    if (tmdb) c.tmdbId = *tmdb;
    c.quality = quality;
    c.addedAt = DateTime::fromSecondsSinceEpoch(addedAt);
    return c;
  }
};

TEST_F(BrowseTest, OneEntryPerTitleRepresentedByBestQualityThenSourceOrder) {
  auto kids = film("a2", "s2", "Alpha", 1, 10, "4k");  // lower-case 4k ranks like 4K
  kids.year = 2001;
  f.insert({film("a1", "s1", "Alpha", 0, 10, "HD"), kids, film("b1", "s1", "Beta", 5, 20, "FHD"),
            film("b2", "s2", "Beta", 2, 20, "1080p"),
            film("n1", "s1", "Gamma", 3, std::nullopt, "SD"),
            film("n2", "s1", "Gamma", 4, std::nullopt, "SD")});
  await(f.db->execute("UPDATE local_channels SET year = 1999 WHERE id = 'n2'"));

  auto byTmdb = await(repo.browseByTmdbIds(sources, {20, 10, 99, 20}, "movie"));
  ASSERT_EQ(idsOf(byTmdb), (std::vector<std::string>{"b2", "a2", "b2"}));
  EXPECT_EQ(byTmdb[1].year, 2001);

  const auto page = await(repo.browseLocalCatalogue(std::nullopt, 0, sources, "movie"));
  EXPECT_EQ(page.total, 4);  // Alpha, Beta, "Gamma|" and "Gamma|1999"
  const auto pageIds = idsOf(page.rows);
  const std::set<std::string> ids(pageIds.begin(), pageIds.end());
  EXPECT_EQ(ids, (std::set<std::string>{"a2", "b2", "n1", "n2"}));
  EXPECT_EQ(await(repo.countRecentlyAdded(std::nullopt, sources, "movie")), 4);

  const auto recent = await(repo.browseRecentlyAdded(std::nullopt, 0, sources, "movie"));
  const auto recentList = idsOf(recent);
  const std::set<std::string> recentIds(recentList.begin(), recentList.end());
  EXPECT_EQ(recentIds, ids);
  const auto sorted =
      await(repo.browseRecentlyAdded(std::nullopt, 0, sources, "movie", "title_desc"));
  EXPECT_EQ(sorted.front().title, "Gamma");
  EXPECT_EQ(sorted.back().id, "a2");
  EXPECT_TRUE(await(repo.browseLocalCatalogue(std::nullopt, 60, sources, "movie")).rows.empty());
}

TEST_F(BrowseTest, LocalCataloguePagesRankByBestCopyThenLatestAdditionAndFollowChanges) {
  // 130 titles, every third in 4K; every tenth has a newer HD copy.
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 130; ++i) {
    const std::string n = std::to_string(i);
    rows.push_back(
        film("t" + n, i % 2 ? "s1" : "s2", "T" + n, i, 100 + i, i % 3 ? "SD" : "4K", 1000 + i));
    if (i % 10 == 0) rows.push_back(film("c" + n, "s2", "C" + n, 200 + i, 100 + i, "HD", 5000 + i));
  }
  f.insert(std::move(rows));
  auto browseAll = [&](int64_t total) {
    std::vector<std::string> seen;
    for (int64_t offset = 0; offset < 180; offset += 60) {
      const auto page = await(repo.browseLocalCatalogue(std::nullopt, offset, sources, "movie"));
      EXPECT_EQ(page.total, total) << offset;
      for (const auto& r : page.rows) seen.push_back(r.id);
    }
    return seen;
  };
  auto seen = browseAll(130);
  ASSERT_EQ(seen.size(), 130u);
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 130u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 6),
            (std::vector<std::string>{"t120", "t90", "t60", "t30", "t0", "t129"}));
  EXPECT_EQ(seen[43], "t3");    // the last of the 44 titles in 4K
  EXPECT_EQ(seen[44], "c110");  // SD titles with an HD copy, represented by it
  EXPECT_EQ(seen.back(), "t1");
  const auto past = await(repo.browseLocalCatalogue(std::nullopt, 180, sources, "movie"));
  EXPECT_TRUE(past.rows.empty());
  EXPECT_EQ(past.total, 0);

  // Pages read after a write see it, whichever page comes first.
  f.insert({film("new", "s1", "New", 500, 999, "4K", 9000)});
  EXPECT_EQ(await(repo.browseLocalCatalogue(std::nullopt, 120, sources, "movie")).total, 131);
  const auto first = await(repo.browseLocalCatalogue(std::nullopt, 0, sources, "movie"));
  EXPECT_EQ(first.rows.front().id, "new");
  await(f.db->execute("UPDATE local_channels SET quality = 'SD' WHERE id IN ('new', 't120')"));
  seen = browseAll(131);
  ASSERT_EQ(seen.size(), 131u);
  EXPECT_EQ(seen.front(), "t90");
  EXPECT_EQ(seen[43], "c120");  // its HD copy now outranks the SD original
}

// The page as the whole-type grouping reads it: every title of the filter
// grouped, ordered and counted in one statement.
BrowsePage groupedPage(AppDatabase& db, std::optional<int64_t> kidsAge, int64_t offset,
                       const std::vector<std::string>& sourceIds, const std::string& type) {
  return await(db.read([=](db::Connection& c) {
    std::string in;
    db::SqlArgs args{type, LocalCatalogueBrowseRepository::kLocalCataloguePage, offset};
    for (const auto& id : sourceIds) {
      in += (in.empty() ? "?" : ", ?") + std::to_string(args.size() + 1);
      args.emplace_back(id);
    }
    const std::string kids = kidsFilterSql(kidsAge, "");
    const std::string sql =
        std::string(
            "WITH tagged AS (SELECT type, tmdb_id, id, source_poster_url, cleaned_name, "
            "year, source_rating, source_order, added_at, ") +
        kBrowseQualityRankSql +
        " AS quality_rank, CASE WHEN tmdb_id IS NOT NULL THEN 't:' || tmdb_id ELSE 'n:' || "
        "cleaned_name || '|' || IFNULL(CAST(year AS TEXT), '') END AS grp_key FROM "
        "local_channels WHERE type = ?1 AND source_id IN (" +
        in + ")" + (kids.empty() ? "" : " AND " + kids) +
        "), ranked AS (SELECT *, ROW_NUMBER() OVER (PARTITION BY grp_key ORDER BY quality_rank "
        "DESC, source_order ASC) AS rn, MAX(quality_rank) OVER w AS best_quality_rank, MAX(year) "
        "OVER w AS max_year, MAX(source_rating) OVER w AS max_rating, MAX(added_at) OVER w AS "
        "last_added_at FROM tagged WINDOW w AS (PARTITION BY grp_key)) SELECT tmdb_id, type, "
        "cleaned_name AS title, source_poster_url AS poster_url, max_year AS year, max_rating AS "
        "rating, id, COUNT(*) OVER () AS full_count FROM ranked WHERE rn = 1 ORDER BY "
        "best_quality_rank DESC, last_added_at DESC LIMIT ?2 OFFSET ?3";
    const auto rs = c.select(sql, args);
    BrowsePage page;
    for (size_t i = 0; i < rs.size(); ++i) {
      const auto r = rs[i];
      page.rows.push_back(BrowseChannelRow{r.at("tmdb_id").optInt(), r.at("type").asText(),
                                           r.at("title").asText(), r.at("poster_url").optText(),
                                           r.at("year").optInt(), r.at("rating").optDouble(),
                                           r.at("id").asText()});
    }
    page.total = rs.empty() ? 0 : rs[0].at("full_count").asInt();
    return page;
  }));
}

// A mixed catalogue of three sources (the third one inactive for most
// filters): copies of one TMDB id across sources and qualities, titles
// without one grouped by name and year, hidden rows, kids ratings. Every page
// of every filter matches the whole-type grouping, from the stored order,
// from a stale one and after the order is rebuilt.
TEST_F(BrowseTest, LocalCataloguePagesMatchTheWholeTypeGroupingForEveryFilter) {
  const char* qualities[] = {"4K", "4k", "FHD", "1080p", "HD", "720p", "SD", ""};
  const char* sourcesOf[] = {"s1", "s2", "s3"};
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 420; ++i) {
    for (const char* type : {"movie", "series"}) {
      const std::string id = std::string(type).substr(0, 1) + std::to_string(i);
      const int title = i % 3 == 2 ? i / 3 : i;  // every third row repeats a title
      auto row = CatalogueFixture::item(id, sourcesOf[(i * 7) % 3], type,
                                        "Name " + std::to_string(title % 150), 1000 - i);
      if (title % 4 != 0) row.tmdbId = (type[0] == 'm' ? 1000 : 9000) + title;
      if (title % 5 != 1) row.year = 1990 + title % 7;
      row.quality = qualities[(i * 5) % 8];
      row.addedAt = DateTime::fromSecondsSinceEpoch(100000 + ((i * 7919) % 420) * 10);
      if (i % 6 == 0) row.sourceRating = (i % 90) / 10.0;
      if (i % 9 == 0) row.sourcePosterUrl = "http://poster.example/" + id;
      if (i % 11 == 0) row.isHidden = true;
      if (i % 4 == 1) row.tmdbCertificationAge = int64_t(i % 3 == 0 ? 6 : 16);
      if (i % 7 == 3) row.tmdbIsKidsSafe = false;
      if (i % 13 == 5) row.tmdbGenres = "[27]";
      rows.push_back(std::move(row));
    }
  }
  f.insert(std::move(rows));

  const std::vector<std::vector<std::string>> sourceSets{
      {"s1", "s2", "s3"}, {"s3", "s1", "s2", "gone"}, {"s1", "s2"}, {"s2"}};
  const std::vector<std::optional<int64_t>> kidsAges{std::nullopt, 0, 6, 8, 12};
  auto compareAll = [&](const char* state) {
    for (const char* type : {"movie", "series"}) {
      for (const auto& sourceIds : sourceSets) {
        for (const auto& kidsAge : kidsAges) {
          for (int64_t offset = 0;; offset += 60) {
            const auto expected = groupedPage(*f.db, kidsAge, offset, sourceIds, type);
            const auto page = await(repo.browseLocalCatalogue(kidsAge, offset, sourceIds, type));
            ASSERT_EQ(page.total, expected.total) << state << type << offset;
            ASSERT_EQ(page.rows, expected.rows) << state << type << offset;
            if (expected.rows.empty()) break;
          }
        }
      }
    }
  };
  // The stored order a filter of films reads, as (scope, total); none when
  // the filter needs the whole-type grouping.
  auto stored = [&](const std::vector<std::string>& sourceIds)
      -> std::optional<std::pair<std::string, int64_t>> {
    const auto range = await(f.db->read(
        [&](db::Connection& c) { return BrowseTitleOrder::rangeFor(c, "movie", sourceIds); }));
    if (!range) return std::nullopt;
    return std::pair{range->scope, range->total};
  };
  const std::vector<std::string> all{"s1", "s2", "s3"};

  EXPECT_EQ(stored(all), std::nullopt);  // written past the order
  compareAll("stale ");
  await(f.db->write([](db::Connection& c) { BrowseTitleOrder::refreshStale(c); }));
  ASSERT_NE(stored(all), std::nullopt);
  EXPECT_EQ(stored(all)->first, "");
  EXPECT_GT(stored(all)->second, 120);
  EXPECT_EQ(stored({"s1", "s2"}), std::nullopt);  // two of the three sources: grouped
  EXPECT_EQ(stored({"s2", "gone"})->first, "s2");
  EXPECT_EQ(stored({"gone"}), (std::pair<std::string, int64_t>{"", 0}));
  compareAll("stored ");

  // A write marks the orders it touches out of date at once; the rebuild
  // follows it.
  await(f.db->execute("UPDATE local_channels SET quality = '4K' WHERE id = 'm417'"));
  EXPECT_EQ(stored(all), std::nullopt);
  // The row is of s1: the orders of the other sources stay current.
  EXPECT_EQ(stored({"s1"}), std::nullopt);
  EXPECT_EQ(stored({"s2"})->first, "s2");
  compareAll("updated ");
  await(f.db->execute("DELETE FROM local_channels WHERE id IN ('m3', 'm4', 's5')"));
  await(f.db->execute("DELETE FROM local_channels WHERE source_id = 's3' AND type = 'series'"));
  await(f.db->write([](db::Connection& c) { BrowseTitleOrder::refreshStale(c); }));
  ASSERT_NE(stored(all), std::nullopt);
  EXPECT_EQ(await(f.db->read([](db::Connection& c) {
              return c
                  .select(
                      "SELECT scope FROM local_browse_title_state WHERE type = 'series' "
                      "AND scope = 's3'")
                  .size();
            })),
            0u);  // a source without series keeps no series order
  compareAll("rebuilt ");
  // Flags and metadata that never move a title leave the order current.
  await(f.db->execute("UPDATE local_channels SET is_hidden = 1, tmdb_genres = '[16]'"));
  EXPECT_NE(stored(all), std::nullopt);
}

// A bulk write of one source takes no notes; afterwards the orders of that
// source and of every source are rebuilt whole, and read as the grouping of
// the rows does (the source's own order is the copy of every source's when
// it is the only source of the type).
TEST_F(BrowseTest, BulkWriteOfOneSourceRebuildsItsOrdersWhole) {
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 300; ++i) {
    auto row = film("m" + std::to_string(i), "s1", "Name " + std::to_string(i % 90), 500 - i,
                    i % 3 == 0 ? std::optional<int64_t>(7000 + i % 40) : std::nullopt,
                    i % 4 == 0 ? "4K" : (i % 4 == 1 ? "HD" : ""), 1000 + (i * 37) % 300);
    if (i % 5 != 0) row.year = 2000 + i % 6;
    if (i % 7 == 0) row.sourceRating = (i % 50) / 10.0;
    rows.push_back(std::move(row));
  }
  f.insert({film("first", "s1", "First", 0, std::nullopt, "SD")});
  await(f.db->write([](db::Connection& c) { BrowseTitleOrder::refreshStale(c); }));
  await(f.db->write([](db::Connection& c) { BrowseTitleOrder::suspendNotes(c); }));
  f.insert(std::move(rows));
  await(f.db->write([](db::Connection& c) {
    BrowseTitleOrder::resumeNotesAfterBulkWrite(c, "s1");
    BrowseTitleOrder::refreshStale(c);
  }));
  for (const std::vector<std::string>& sourceIds :
       {std::vector<std::string>{"s1"}, std::vector<std::string>{"s1", "s2"}}) {
    const auto range = await(f.db->read(
        [&](db::Connection& c) { return BrowseTitleOrder::rangeFor(c, "movie", sourceIds); }));
    ASSERT_NE(range, std::nullopt);
    for (int64_t offset = 0;; offset += 60) {
      const auto expected = groupedPage(*f.db, std::nullopt, offset, sourceIds, "movie");
      const auto page = await(repo.browseLocalCatalogue(std::nullopt, offset, sourceIds, "movie"));
      ASSERT_EQ(page.total, expected.total) << offset;
      ASSERT_EQ(page.rows, expected.rows) << offset;
      if (expected.rows.empty()) break;
    }
  }
  // The notes are taken again after the bulk write.
  await(f.db->execute("UPDATE local_channels SET quality = '4K' WHERE id = 'm1'"));
  EXPECT_EQ(await(f.db->read(
                [](db::Connection& c) { return BrowseTitleOrder::rangeFor(c, "movie", {"s1"}); })),
            std::nullopt);
}

// Catalogues larger than one read of the newest rows: a title ranks by its best
// copy even when that copy is its oldest row, and a type with few top-rank
// titles fills the list with the newest of the next rank.
TEST_F(BrowseTest, DedupedTitlesRankByBestCopyThenLatestAddition) {
  std::vector<LocalChannelsRowPatch> rows;
  auto recentSd = film("late-sd", "s1", "Late", 0, 1, "SD", 90000);
  recentSd.sourceRating = 8.5;
  rows.push_back(recentSd);
  rows.push_back(film("late-4k", "s2", "Late", 1, 1, "4K", 10));
  for (int i = 0; i < 60; ++i)
    rows.push_back(film("k" + std::to_string(i), "s1", "K", 10 + i, 100 + i, "4K", 80000 - i));
  for (int i = 0; i < 10; ++i)
    rows.push_back(film("few" + std::to_string(i), "s3", "F", i, 500 + i, "4K", 100 - i));
  for (int i = 0; i < 1200; ++i) {
    rows.push_back(film("hd" + std::to_string(i), "s1", "H", 100 + i, 1000 + i, "HD", 85000 - i));
    rows.push_back(film("s3hd" + std::to_string(i), "s3", "H", 100 + i, 5000 + i, "HD", 85000 - i));
    rows.push_back(film("old" + std::to_string(i), "s2", "O", 100 + i, 9000 + i, "HD", 50000 - i));
  }
  f.insert(std::move(rows));

  const auto many = await(repo.browseDedupedByTmdb(std::nullopt, sources, "movie"));
  std::vector<std::string> expected{"late-4k"};
  for (int i = 0; i < 49; ++i) expected.push_back("k" + std::to_string(i));
  EXPECT_EQ(idsOf(many), expected);
  ASSERT_FALSE(many.empty());
  EXPECT_EQ(many[0].rating, 8.5);

  const auto few = await(repo.browseDedupedByTmdb(std::nullopt, {"s3"}, "movie"));
  expected.clear();
  for (int i = 0; i < 10; ++i) expected.push_back("few" + std::to_string(i));
  for (int i = 0; i < 40; ++i) expected.push_back("s3hd" + std::to_string(i));
  EXPECT_EQ(idsOf(few), expected);
  EXPECT_TRUE(await(repo.browseDedupedByTmdb(std::nullopt, sources, "series")).empty());
}

TEST_F(BrowseTest, RecentlyAddedPagesScanPastCopiesWithoutRepeatsOrGaps) {
  std::vector<LocalChannelsRowPatch> rows;
  rows.reserve(300);
  for (int i = 0; i < 300; ++i)
    rows.push_back(film("copy" + std::to_string(i), "s1", "Copy", i, 1, "SD", 100000 - i));
  for (int i = 0; i < 130; ++i) {
    rows.push_back(film("t" + std::to_string(i), "s1", "T" + std::to_string(i), 1000 + i, 100 + i,
                        "HD", 50000 - i));
  }
  f.insert(std::move(rows));
  std::vector<std::string> seen;
  for (int offset = 0; offset < 180; offset += 60) {
    for (const auto& r : await(repo.browseRecentlyAdded(std::nullopt, offset, sources, "movie"))) {
      seen.push_back(r.id);
    }
  }
  ASSERT_EQ(seen.size(), 131u);
  EXPECT_EQ(seen.front(), "copy0");
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 131u);
  EXPECT_EQ(seen[1], "t0");
}

TEST_F(BrowseTest, KidsCategoryPagesCountInShownItems) {
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 60; ++i) {
    auto c = film("k" + std::to_string(i), "s1", "K" + std::to_string(i), i, std::nullopt, "");
    c.tmdbGenres = i % 3 == 0 ? "[16]" : (i % 3 == 1 ? "[27]" : "[35]");
    if (i == 59) c.tmdbGenres = "[27,";  // malformed: reads as no genres
    rows.push_back(c);
  }
  f.insert(std::move(rows));
  for (int i = 0; i < 60; ++i) f.link("k" + std::to_string(i), "cat");

  std::vector<std::string> seen;
  for (int page = 0; page < 3; ++page) {
    auto items =
        await(repo.findByCategory("cat", 5, 5, "source_order", "movie", int64_t{page} * 5));
    EXPECT_EQ(items.size(), 5u);
    for (const auto& r : items) {
      EXPECT_EQ(r.tmdbGenres, "[16]") << r.id;
      seen.push_back(r.id);
    }
  }
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 15u);
  EXPECT_EQ(await(repo.countByCategory("cat", 5, "movie")), 20);
  EXPECT_EQ(await(repo.countByCategory("cat", 8, "movie")), 39);  // comedy admitted at 8
  EXPECT_EQ(await(repo.countByCategory("cat", std::nullopt, "movie")), 60);

  // The kids fragment of every grouped statement tolerates the malformed row.
  EXPECT_EQ(await(repo.countRecentlyAdded(5, sources, "movie")), 20);
  EXPECT_EQ(await(repo.browseLocalCatalogue(8, 0, sources, "movie")).total, 39);
  const auto overview = await(repo.findGroupedByCategoryWithCounts({}, 5, "s1", "movie"));
  EXPECT_EQ(overview.countsByCategory.at("cat"), 20);
  EXPECT_EQ(overview.channelsByCategory.at("cat").size(), 15u);
}

TEST_F(BrowseTest, IptvCollectionAlternatesFilmsAndSeriesAndClampsItsLimit) {
  std::vector<LocalChannelsRowPatch> rows;
  std::vector<int64_t> films, series;
  for (int i = 0; i < 80; ++i) {
    auto m = film("m" + std::to_string(i), "s1", "M" + std::to_string(i), i, 1000 + i, "HD");
    m.tmdbPopularity = 500.0 - i;
    rows.push_back(m);
    films.push_back(1000 + i);
    auto s =
        CatalogueFixture::item("v" + std::to_string(i), "s1", "series", "V" + std::to_string(i), i);
    s.tmdbId = 2000 + i;
    s.tmdbPopularity = 500.0 - i;
    rows.push_back(s);
    series.push_back(2000 + i);
  }
  auto best = film("m0-4k", "s2", "M0", 0, 1000, "4K");
  best.tmdbPopularity = 500.0;
  rows.push_back(best);
  rows.push_back(film("m1-hidden", "s2", "M1", 0, 1001, "4K"));
  f.insert(std::move(rows));
  f.link("m1-hidden", "adult");

  auto page = await(repo.browseIptvCollection({"adult"}, std::nullopt, 500, films, 0, series,
                                              sources, std::nullopt));
  EXPECT_EQ(page.channels.size(), 120u);
  EXPECT_EQ(page.total, 159);  // 80 series + 79 films (M1 hidden in every source)
  EXPECT_EQ(page.channels[0].id, "m0-4k");
  EXPECT_EQ(page.channels[1].id, "v0");
  EXPECT_EQ(page.channels[2].id, "m2");
  EXPECT_EQ(page.channels[3].id, "v1");
  auto past = await(repo.browseIptvCollection({"adult"}, std::nullopt, 0, films, 500, series,
                                              sources, std::string("movie")));
  EXPECT_TRUE(past.channels.empty());
  EXPECT_EQ(past.total, 79);
  auto one = await(repo.browseIptvCollection({}, 5, 0, films, 0, series, sources, std::nullopt));
  EXPECT_TRUE(one.channels.empty());  // unrated, no kids genre: nothing for a five-year-old
}

// Titles alike in popularity and rating go by name without letter case,
// then by id; a title's copies of one quality go by the source's order.
TEST_F(BrowseTest, IptvCollectionTiesGoByNameWithoutCaseThenId) {
  auto bravo = film("x1", "s1", "B1", 0, 1, "HD");
  auto alpha = film("x2", "s1", "a2", 1, 2, "HD");
  auto alphaLater = film("x3", "s2", "a2", 5, 3, "HD");
  auto alphaFirst = film("x0", "s2", "a2", 2, 3, "HD");
  for (auto* row : {&bravo, &alpha, &alphaLater, &alphaFirst}) {
    row->tmdbPopularity = 10.0;
    row->tmdbRating = 7.0;
  }
  f.insert({bravo, alpha, alphaLater, alphaFirst});
  const auto page = await(
      repo.browseIptvCollection({}, std::nullopt, 10, {1, 2, 3}, 0, {}, sources, std::nullopt));
  std::vector<std::string> ids;
  for (const LocalChannel& c : page.channels) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"x0", "x2", "x1"}));
  EXPECT_EQ(page.total, 3);
}

}  // namespace
}  // namespace ombrix
