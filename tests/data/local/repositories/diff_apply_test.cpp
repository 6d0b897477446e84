/*
 * Tests how a source's freshly parsed rows are merged into the stored catalogue. The diff matches
 * rows by their local reference, keeps the stored ids and user state, and reports its counts, an
 * id remap and the types it refused to wipe. Callers pass those results on when they write
 * category links, so the two steps must run in that order. Other tests write the same playlist by
 * different routes and compare full text dumps of the tables, so a difference in any dumped column
 * fails them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../../../../tools/m3u_playlist_gen/playlist_generator.h"
#include "catalogue_fixture.h"
#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "data/local/db/sqlite_error.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::item;

// Builds rows whose ids and references depend only on the arguments, so a second call with the
// same arguments describes the same stored rows. For example, items(2, "movie", "f") gives ids pf0
// and pf1 with references f0 and f1; the prefix keeps two sets apart.
std::vector<LocalChannelsRowPatch> items(int n, const std::string& type = "live",
                                         const std::string& prefix = "") {
  std::vector<LocalChannelsRowPatch> out;
  for (int i = 0; i < n; ++i) {
    auto c = item("p" + prefix + std::to_string(i), prefix + std::to_string(i), type,
                  "Name " + prefix + std::to_string(i));
    c.sourceOrder = i;
    out.push_back(std::move(c));
  }
  return out;
}

struct DiffApplyTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  LocalChannelRepository repo{*db};
  LocalCategoryRepository categories{*db};

  DiffStats apply(std::vector<LocalChannelsRowPatch> rows, bool skipDeletes = false) {
    return await(repo.diffApply(std::move(rows), "src", skipDeletes));
  }
  // Reads the first cell of the first row, so the statement must return at least one row.
  int64_t scalar(const std::string& sql) { return await(db->select(sql))[0][0].asInt(); }
  void TearDown() override { await(db->close()); }

  // Writes a playlist's rows and their links as a sync does.
  static DiffStats writeWithLinks(AppDatabase& into, const M3uCatalogue& lean,
                                  const LocalChannelRepository::RowProgress& onRows) {
    // Rows and links go through one write call, and the links need sourceWasEmpty from the diff
    // before them. The constant passed to the diff is the same for every database, which keeps
    // values that depend on it from differing between dumps.
    return await(into.write([&](db::Connection& c) {
      DiffStats stats = LocalChannelRepository::diffApplyOn(c, lean, false, 1700000000, onRows);
      std::vector<CategoryLinkView> links;
      for (const auto& row : lean.rows()) links.push_back({row.id, lean.categoryIdOf(row)});
      LocalCategoryRepository::replaceCategoryLinksOn(c, "src", links, stats.sourceWasEmpty, {});
      return stats;
    }));
  }
  // What a database stores of source "src": its rows, links and full-text
  // rows, with the schema and its statistics.
  static std::string dumpSource(AppDatabase& from) {
    // Every query is ordered, so physical row order cannot change the dump. The last one reads a
    // table that SQLite creates on ANALYZE, so the dump needs a database where that has run.
    static const char* const kQueries[] = {
        "SELECT * FROM local_channels WHERE source_id = 'src' ORDER BY id",
        "SELECT channel_id, category_id FROM local_channel_categories WHERE channel_id IN (SELECT "
        "id FROM local_channels WHERE source_id = 'src') ORDER BY 1, 2",
        "SELECT channel_id, search_name FROM local_channels_fts WHERE channel_id IN (SELECT id "
        "FROM local_channels WHERE source_id = 'src') ORDER BY 1",
        "SELECT name, sql FROM sqlite_master ORDER BY name",
        "SELECT * FROM sqlite_stat1 ORDER BY tbl, idx"};
    std::string out;
    for (const char* sql : kQueries) {
      const auto rows = await(from.select(sql));
      for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t c = 0; c < rows.columns().size(); ++c) out += rows.cell(i, c).debugText() + "|";
        out += "\n";
      }
      // Marks the end of each query's rows, so that a row missing from one result cannot be made
      // up for by an extra one in the next.
      out += "--\n";
    }
    return out;
  }
};

// The per-row triggers stay for small batches; larger ones are maintained by a
// delta pass (by id or for the whole source) and the triggers come back.
TEST_F(DiffApplyTest, FullTextIndexMatchesRowsAroundTheLargeBatchBoundary) {
  for (int n : {500, 501, 1000}) {
    SCOPED_TRACE(n);
    await(db->execute("DELETE FROM local_channels"));
    apply(items(n));
    // All three triggers must be in place after each apply; otherwise later single-row writes
    // would not reach the full-text index.
    EXPECT_EQ(test::triggerCount(*db), 3);
    EXPECT_TRUE(test::ftsMatchesRows(*db));

    // Rename a few (delta by id), drop a few; then rename most (whole source).
    auto next = items(n);
    next.resize(n - 7);
    for (int i = 0; i < 20; ++i) next[i].searchName = "Renamed " + std::to_string(i);
    // Clearing the search name counts as a change too, so 20 renames and this row make 21 updates.
    // The 7 deletions are the rows cut off by the resize.
    next[20].searchName = std::nullopt;
    auto stats = apply(next);
    EXPECT_EQ(stats.updated, 21);
    EXPECT_EQ(stats.deleted, 7);
    EXPECT_EQ(test::triggerCount(*db), 3);
    EXPECT_TRUE(test::ftsMatchesRows(*db));

    for (size_t i = 0; i < next.size(); ++i) next[i].searchName = "All " + std::to_string(i);
    apply(next);
    EXPECT_TRUE(test::ftsMatchesRows(*db));
  }
}

TEST_F(DiffApplyTest, ReapplyingTheSameRowsChangesNothing) {
  auto rows = items(700);
  auto first = apply(rows);
  EXPECT_TRUE(first.sourceWasEmpty);
  // The remap stays empty when the source held nothing before, since there were no stored ids to
  // map to.
  EXPECT_TRUE(first.idRemap.empty());
  EXPECT_EQ(first.inserted, 700);
  // Stamps every row with a marker value. An apply that rewrote an unchanged row would replace the
  // marker, and the count below would no longer be zero.
  await(db->execute("UPDATE local_channels SET updated_at = 12345"));

  auto again = apply(rows);
  EXPECT_EQ(again.toString(), "DiffStats(inserted: 0, updated: 0, deleted: 0)");
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE updated_at != 12345"), 0);
  EXPECT_TRUE(test::ftsMatchesRows(*db));
}

TEST_F(DiffApplyTest, UserStateAndStoredIdsSurviveAndNewParserIdsAreRemapped) {
  apply(items(3));
  await(
      db->execute("UPDATE local_channels SET user_rename = 'Mine', is_hidden = 1, "
                  "created_at = 100 WHERE source_local_ref = '1'"));
  auto next = items(3);
  // The row keeps its reference 1, so it is matched to the stored p1 in spite of the new id. The
  // stored id wins, and the remap tells the caller to use p1 wherever the parser said
  // new-parser-id. Unchanged ids are in the remap as well, mapped to themselves.
  next[1].id = "new-parser-id";
  next[1].rawName = "Changed";
  auto stats = apply(next);
  EXPECT_EQ(stats.updated, 1);
  EXPECT_EQ(stats.idRemap.at("new-parser-id"), "p1");
  EXPECT_EQ(stats.idRemap.at("p0"), "p0");

  auto row = await(repo.findByLocalRef("src", "1", "live"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->id, "p1");
  EXPECT_EQ(row->rawName, "Changed");
  EXPECT_EQ(row->userRename, "Mine");
  EXPECT_TRUE(row->isHidden);
  EXPECT_EQ(row->createdAt.secondsSinceEpoch(), 100);
}

TEST_F(DiffApplyTest, ANewTmdbIdClearsEnrichmentAndAMissingOneKeepsIt) {
  auto rows = items(2, "movie");
  rows[0].tmdbId = 10;
  rows[1].tmdbId = 20;
  apply(rows);
  await(db->execute(
      "UPDATE local_channels SET tmdb_validated_at = 5, tmdb_popularity = 1.5, tmdb_rating = 7, "
      "tmdb_vote_count = 9, tmdb_release_date = '2000', tmdb_title = 'T', "
      "tmdb_sort_hydrated_at = 6, tmdb_genres = 'g'"));
  // Moving from 10 to 11 points the row at another title, so the stored details no longer apply. A
  // missing id is treated as no news: the second row keeps 20 and is not counted as updated.
  rows[0].tmdbId = 11;
  rows[1].tmdbId = std::nullopt;
  auto stats = apply(rows);
  EXPECT_EQ(stats.updated, 1);

  auto changed = await(repo.findById("p0"));
  EXPECT_EQ(changed->tmdbId, 11);
  EXPECT_FALSE(changed->tmdbValidatedAt || changed->tmdbPopularity || changed->tmdbRating ||
               changed->tmdbVoteCount || changed->tmdbReleaseDate || changed->tmdbTitle ||
               changed->tmdbSortHydratedAt);
  // Genres are the exception and outlive the change of id.
  EXPECT_EQ(changed->tmdbGenres, "g");
  auto kept = await(repo.findById("p1"));
  EXPECT_EQ(kept->tmdbId, 20);
  EXPECT_EQ(kept->tmdbTitle, "T");
  EXPECT_TRUE(kept->tmdbSortHydratedAt);
}

TEST_F(DiffApplyTest, RepeatedKeysKeepTheirLastOccurrence) {
  for (bool storedBefore : {false, true}) {
    SCOPED_TRACE(storedBefore);
    await(db->execute("DELETE FROM local_channels"));
    if (storedBefore) apply(items(1, "live", "x"));
    auto first = item("a1", "7", "live", "First");
    auto last = item("a2", "7", "live", "Last");
    // Two rows share reference 7. The test runs against an empty source and against one that
    // already holds px0, since only the second run has stored rows to compare with and fills the
    // remap.
    auto stats = apply({items(1, "live", "x")[0], first, last});
    // When px0 is already stored, only the row for reference 7 is new; otherwise both are
    // inserted.
    EXPECT_EQ(stats.inserted, storedBefore ? 1 : 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_local_ref = '7'"), 1);
    auto row = await(repo.findByLocalRef("src", "7", "live"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id, "a2");
    EXPECT_EQ(row->rawName, "Last");
    if (storedBefore) {
      // The dropped duplicate's id is mapped to the surviving row, so links made with a1 can still
      // be resolved.
      EXPECT_EQ(stats.idRemap.at("a1"), "a2");
      EXPECT_EQ(stats.idRemap.at("a2"), "a2");
    }
    EXPECT_TRUE(test::ftsMatchesRows(*db));
  }
}

TEST_F(DiffApplyTest, SkipDeletesKeepsStaleRowsAndARowWithoutRequiredValuesWritesNothing) {
  apply(items(5));
  // Only two of the five stored rows are sent. The other three stay, and since nothing was to be
  // deleted, the wipe guard has nothing to report.
  auto stats = apply(items(2), true);
  EXPECT_EQ(stats.deleted, 0);
  EXPECT_TRUE(stats.wipeGuarded.empty());
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 5);

  auto bad = items(3, "movie", "m");
  // Leaves a required value unset in the last row only. The two valid rows ahead of it must not be
  // stored either, so the batch succeeds or fails as a whole.
  bad[2].cleanedName = Field<std::string>();
  EXPECT_THROW(apply(bad), db::InvalidDataException);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE type = 'movie'"), 0);
}

// A payload that lost every film keeps the films, their categories, their
// links and the user's order in those categories.
TEST_F(DiffApplyTest, WipeGuardKeepsItemsCategoriesLinksAndOrderOfAnEmptiedType) {
  auto live = items(3, "live", "l");
  auto films = items(600, "movie", "f");
  auto all = live;
  all.insert(all.end(), films.begin(), films.end());
  apply(all);
  std::vector<LocalCategoriesRowPatch> cats{
      LocalCategoriesRowPatch::insert("c-live", "src", "News", "live"),
      LocalCategoriesRowPatch::insert("c-film", "src", "Drama", "movie")};
  await(categories.bulkUpsert(cats));
  std::vector<LocalChannelCategoriesRowPatch> links;
  for (const auto& c : all) {
    LocalChannelCategoriesRowPatch l;
    l.channelId = c.id.value();
    l.categoryId = c.type.value() == "live" ? "c-live" : "c-film";
    links.push_back(l);
  }
  await(categories.replaceCategoryLinks("src", links, true));
  // The stored positions reverse the order of the two films, so the check at the end would notice
  // if the user's order were dropped or rebuilt from the rows.
  std::vector<std::pair<std::string, int64_t>> order{{"pf0", 2}, {"pf1", 1}};
  await(categories.setUserOrder({"c-film"}, order));

  // The next sync holds the channels only.
  auto stats = apply(live);
  EXPECT_EQ(stats.wipeGuarded, std::vector<std::string>{"movie"});
  EXPECT_EQ(stats.deleted, 0);
  std::set<std::string> keep{"c-live"};
  // Category c-film is not in the keep set. It survives only because its type is in the guard list
  // handed over from the diff.
  EXPECT_EQ(await(categories.deleteBySourceWhereNotIn("src", keep, stats.wipeGuarded)), 0);
  // The live rows were put first in the combined list, so the first three links are theirs. The
  // 600 film links are absent from this call and must survive through the guard list.
  std::vector<LocalChannelCategoriesRowPatch> liveLinks(links.begin(), links.begin() + 3);
  await(categories.replaceCategoryLinks("src", liveLinks, stats.sourceWasEmpty, stats.wipeGuarded));

  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE type = 'movie'"), 600);
  EXPECT_TRUE(await(categories.getById("c-film")).has_value());
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories WHERE category_id = 'c-film'"),
            600);
  EXPECT_EQ(await(categories.userOrderForCategory("c-film")),
            (std::map<std::string, int64_t>{{"pf0", 2}, {"pf1", 1}}));
  EXPECT_EQ(stats.toString(),
            "DiffStats(inserted: 0, updated: 0, deleted: 0, wipeGuarded: [movie])");
}

// The lean rows of a playlist store exactly what their patches store: the
// same columns, hashes and full-text rows, over every real playlist, written
// into an empty source and again over the stored one (a diff of no change).
TEST_F(DiffApplyTest, LeanPlaylistRowsStoreWhatTheirPatchesStore) {
  OMBRIX_REQUIRE_CORPUS();
  // Takes every column of every channel, but only the number of full-text rows.
  const auto dump = [&] {
    std::string out;
    const auto rows = await(db->select("SELECT * FROM local_channels ORDER BY id"));
    for (size_t i = 0; i < rows.size(); ++i) {
      for (size_t c = 0; c < rows.columns().size(); ++c) out += rows.cell(i, c).debugText() + "|";
      out += "\n";
    }
    return out + std::to_string(scalar("SELECT count(*) FROM local_channels_fts"));
  };
  size_t playlists = 0;
  for (const auto& file : std::filesystem::directory_iterator(test::corpusPath("m3u"))) {
    SCOPED_TRACE(file.path().filename().string());
    auto built = M3uCatalogueBuilder::build(M3uPlaylist::readFile(file.path().string()), {}, "src");
    const M3uCatalogue& lean = built.catalogue;
    const ParsedCatalogue patches = lean.toParsed();
    ASSERT_EQ(patches.channels.size(), lean.size());
    for (const auto& row : patches.channels) {
      // The hash carried by each patch must equal one computed afresh from its columns, because
      // the diff can only recognise unchanged rows if both agree.
      ASSERT_EQ(row.contentHash.value(), catalogueContentHash(row));
    }

    const auto write = [&](auto&& rows) {
      return await(db->write([&](db::Connection& c) {
        return LocalChannelRepository::diffApplyOn(c, rows, false, 1700000000);
      }));
    };
    // Both routes start from an empty table, so the second dump cannot contain rows left by the
    // first.
    await(db->execute("DELETE FROM local_channels"));
    await(db->write([&](db::Connection& c) {
      return LocalChannelRepository::diffApplyOn(c, patches.channels, "src", false, 1700000000);
    }));
    const std::string fromPatches = dump();
    await(db->execute("DELETE FROM local_channels"));
    EXPECT_EQ(write(lean).inserted, static_cast<int64_t>(lean.size()));
    EXPECT_EQ(dump(), fromPatches);
    // Writing the lean rows over themselves must find nothing to do, which shows that the hashes
    // stored by the first write match those of the rows.
    const DiffStats again = write(lean);
    EXPECT_EQ(again.inserted + again.updated + again.deleted, 0);
    EXPECT_EQ(dump(), fromPatches);
    ++playlists;
  }
  // Without this minimum, an empty corpus folder would let the test pass with nothing compared.
  EXPECT_GE(playlists, 10u);
}

// A first load into a table that holds fewer rows builds its indexes after
// the rows: it stores what the row-by-row write stores (rows, links,
// full-text rows), keeps the same indexes and statistics, and tells its rows
// as it goes until every one is stored.
TEST_F(DiffApplyTest, AFirstLoadWithIndexesBuiltAfterStoresWhatTheRowByRowWriteStores) {
  std::string text;
  bench_data::generatePlaylist(text, 3000, 11);
  auto built = M3uCatalogueBuilder::build(M3uPlaylist::read(std::move(text)), {}, "src");
  const M3uCatalogue& lean = built.catalogue;
  ASSERT_GT(lean.size(), 1000u);

  const auto write = [&](AppDatabase& into, const LocalChannelRepository::RowProgress& onRows) {
    writeWithLinks(into, lean, onRows);
  };

  // Into an empty table: the indexes are built after the rows.
  std::vector<std::pair<int64_t, int64_t>> told;
  write(*db, [&](int64_t written, int64_t total) { told.emplace_back(written, total); });
  ASSERT_FALSE(told.empty());
  // Progress must strictly rise towards a total that stays fixed from the first report. The last
  // report has both numbers equal, so a caller can take that as completion.
  for (size_t i = 1; i < told.size(); ++i) {
    EXPECT_GT(told[i].first, told[i - 1].first);
    EXPECT_EQ(told[i].second, told[0].second);
  }
  EXPECT_EQ(told.back().first, told.back().second);
  EXPECT_EQ(test::triggerCount(*db), 3);
  EXPECT_TRUE(test::ftsMatchesRows(*db));

  // Beside a larger source: row by row, into the indexes as they are.
  test::LocalDbFixture other;
  std::unique_ptr<AppDatabase> rowByRow = other.open();
  LocalChannelRepository otherRepo{*rowByRow};
  // Ten rows more than the playlist, stored beforehand, so the table already holds more than the
  // load brings and the indexes stay in place during the write.
  auto filler = items(static_cast<int>(lean.size()) + 10, "live", "f");
  await(otherRepo.diffApply(filler, "filler"));
  std::vector<LocalChannelCategoriesRowPatch> fillerLinks;
  fillerLinks.reserve(filler.size());
  for (const auto& row : filler) {
    fillerLinks.push_back(LocalChannelCategoriesRowPatch::insert(row.id.value(), "c-filler"));
  }
  await(LocalCategoryRepository{*rowByRow}.replaceCategoryLinks("filler", fillerLinks, true, {}));
  write(*rowByRow, {});
  await(rowByRow->execute("DELETE FROM local_channels WHERE source_id = 'filler'"));
  await(rowByRow->execute("DELETE FROM local_channel_categories WHERE category_id = 'c-filler'"));
  EXPECT_EQ(dumpSource(*db), dumpSource(*rowByRow));
  // TearDown closes only the fixture's own database, so this second one is closed here.
  await(rowByRow->close());
}

// A re-sync that rewrites most of the table (every entry renamed and moved to
// another group, the keys kept) builds its indexes again after the rows: it
// stores what the row-by-row write beside a larger source stores.
TEST_F(DiffApplyTest, AReSyncRewritingMostRowsStoresWhatTheRowByRowWriteStores) {
  std::string text;
  bench_data::generatePlaylist(text, 3000, 11);
  // Each entry renamed and moved: the lines of its attributes end in its name.
  std::string changed;
  // Walks the text line by line. A last line without a newline ends at the text's size, and
  // stepping one past it ends the loop.
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (line.starts_with("#EXTINF")) {
      if (const size_t at = line.find("group-title=\""); at != std::string::npos) {
        // The searched text is 13 characters long including its opening quote, so the insertion
        // lands at the start of the value: "News" becomes "Moved | News".
        line.insert(at + 13, "Moved | ");
      }
      line += " (2)";
    }
    changed += line + "\n";
    from = end + 1;
  }
  // This moves the text away, so the changed copy has to be complete before this point.
  const auto first = M3uCatalogueBuilder::build(M3uPlaylist::read(std::move(text)), {}, "src");
  const auto second = M3uCatalogueBuilder::build(M3uPlaylist::read(std::move(changed)), {}, "src");
  ASSERT_GT(first.catalogue.size(), 1000u);

  writeWithLinks(*db, first.catalogue, {});
  // Kept to prove that the second write really altered the stored data; two equal databases alone
  // would not show that.
  const std::string before = dumpSource(*db);
  const DiffStats stats = writeWithLinks(*db, second.catalogue, {});
  // The entries keep their keys, so each one is matched to its stored row and counted as an
  // update, with no insert.
  EXPECT_EQ(stats.inserted, 0);
  EXPECT_EQ(stats.updated, static_cast<int64_t>(second.catalogue.size()));
  EXPECT_NE(dumpSource(*db), before);
  EXPECT_TRUE(test::ftsMatchesRows(*db));

  test::LocalDbFixture other;
  std::unique_ptr<AppDatabase> rowByRow = other.open();
  // A source of its own, twice as large: the re-sync beside it writes row by row.
  auto filler = items(2 * static_cast<int>(first.catalogue.size()) + 10, "live", "f");
  for (auto& row : filler) row.sourceId = std::string("filler");
  await(LocalChannelRepository{*rowByRow}.diffApply(filler, "filler"));
  // Repeats both writes in the same order as above, so the two databases differ only in the filler
  // beside them.
  writeWithLinks(*rowByRow, first.catalogue, {});
  writeWithLinks(*rowByRow, second.catalogue, {});
  await(rowByRow->execute("DELETE FROM local_channels WHERE source_id = 'filler'"));
  EXPECT_EQ(dumpSource(*db), dumpSource(*rowByRow));
  await(rowByRow->close());
}

}  // namespace
}  // namespace ombrix
