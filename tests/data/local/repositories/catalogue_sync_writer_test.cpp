#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>

#include "base/errors/errors.h"
#include "base/io/path_not_found_exception.h"
#include "catalogue_fixture.h"
#include "catalogue_read_fixture.h"
#include "data/local/browse_category_previews.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_catalogue_sync_writer.h"
#include "data/local/repositories/local_channel_repository.h"

namespace ombrix {
namespace {

using test::await;

struct SyncWriterTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  LocalCategoryRepository categories{*db};
  std::string scratchPath(const std::string& name) { return (f.dir.path() / name).string(); }

  DiffStats publish(const std::string& path, std::vector<std::string> preserved = {},
                    LocalCatalogueSyncWriter::PublishedCallback onPublished = {}) {
    LocalCatalogueSyncWriter writer(*db, std::move(preserved), "src");
    await(writer.begin());
    std::exception_ptr error;
    std::optional<DiffStats> stats;
    try {
      stats = await(writer.publishScratch(path, std::move(onPublished)));
    } catch (...) {
      error = std::current_exception();
    }
    await(writer.cleanup());
    if (error) std::rethrow_exception(error);
    return *stats;
  }
  int64_t scalar(const std::string& sql) { return await(db->select(sql))[0][0].asInt(); }
  bool attached() {
    return scalar(
               "SELECT count(*) FROM pragma_database_list WHERE name IN ('sync_scratch', "
               "'sync_work')") > 0;
  }
  // Everything the publication may touch, as text.
  std::string snapshot() {
    std::string out;
    for (const char* sql :
         {"SELECT * FROM local_channels ORDER BY id", "SELECT * FROM local_categories ORDER BY id",
          "SELECT * FROM local_channel_categories ORDER BY channel_id, category_id",
          "SELECT rowid, channel_id, search_name FROM local_channels_fts ORDER BY rowid",
          "SELECT source_id, catalogue_hash FROM local_source_sync_states"}) {
      auto rs = await(db->select(sql));
      for (size_t r = 0; r < rs.size(); ++r) {
        for (size_t c = 0; c < rs.columns().size(); ++c) out += rs.cell(r, c).debugText() + "|";
        out += "\n";
      }
    }
    return out;
  }
  void TearDown() override { await(db->close()); }
};

// Live and film items with a category each; film links carry a user order.
// Opens `s` with the live, film and series categories of the mixed scratch.
void beginWithThreeCategories(test::ScratchCatalogue& s) {
  s.begin();
  s.category("cl", "News", "live", 0);
  s.category("cf", "Drama", "movie", 1);
  s.category("cs", "Shows", "series", 2);
}

void writeMixedScratch(const std::string& path, bool withFilms, const std::string& liveName = "L") {
  test::ScratchCatalogue s(path);
  s.begin();
  s.category("cl", "News", "live", 0);
  s.channel("pl1", "l1", "live", liveName + "1", 1, 5);
  s.channel("pl2", "l2", "live", liveName + "2", 0, 9);
  s.link("pl1", "cl");
  s.link("pl2", "cl");
  if (withFilms) {
    s.category("cf", "Drama", "movie", 1);
    s.category("cs", "Shows", "series", 2);
    s.channel("pf1", "f1", "movie", "Film 1", 2, 0);
    s.channel("pf2", "f2", "movie", "Film 2", 1, 3);
    s.channel("ps1", "s1", "series", "Show 1", 0, 0);
    s.link("pf1", "cf");
    s.link("pf2", "cf");
    s.link("ps1", "cs");
  }
  s.commit();
}

TEST_F(SyncWriterTest, FirstPublicationRanksFilmsSeriesThenLiveAndMarksTheSource) {
  const auto path = scratchPath("a.sqlite");
  writeMixedScratch(path, true);
  auto stats = publish(path);
  EXPECT_EQ(stats.toString(), "DiffStats(inserted: 0, updated: 0, deleted: 0)");
  EXPECT_TRUE(stats.wipeGuarded.empty());

  auto rs = await(db->select("SELECT id, source_order FROM local_channels ORDER BY type, id"));
  std::vector<std::pair<std::string, int64_t>> orders;
  for (size_t i = 0; i < rs.size(); ++i) orders.emplace_back(rs[i][0].asText(), rs[i][1].asInt());
  // Films 0..1 by category order, the series 2, live renumbered 0..1 among themselves.
  EXPECT_EQ(orders, (std::vector<std::pair<std::string, int64_t>>{
                        {"pl1", 1}, {"pl2", 0}, {"pf1", 1}, {"pf2", 0}, {"ps1", 2}}));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories"), 5);
  auto marker =
      await(db->select("SELECT catalogue_hash FROM local_source_sync_states WHERE "
                       "source_id = 'src'"));
  EXPECT_EQ(marker[0][0].asText(), "direct-v1");
  EXPECT_TRUE(test::ftsMatchesRows(*db));
  EXPECT_EQ(test::triggerCount(*db), 3);
  EXPECT_FALSE(attached());
}

TEST_F(SyncWriterTest, PublishingTheSameScratchAgainChangesNoRow) {
  const auto path = scratchPath("a.sqlite");
  writeMixedScratch(path, true);
  publish(path);
  await(db->execute("UPDATE local_channels SET updated_at = 1"));
  await(db->execute("UPDATE local_channel_categories SET user_order = 3 WHERE channel_id = 'pf1'"));
  const auto before = snapshot();
  publish(path);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(SyncWriterTest, ChangedAndRemovedItemsKeepTheFullTextIndexInStep) {
  writeMixedScratch(scratchPath("a.sqlite"), true);
  publish(scratchPath("a.sqlite"));
  {
    test::ScratchCatalogue s(scratchPath("b.sqlite"));
    beginWithThreeCategories(s);
    s.channel("new-l1", "l1", "live", "Renamed", 0, 0);  // changed, new parser id
    s.channel("pf1", "f1", "movie", "Film 1", 2, 0);
    s.channel("ps1", "s1", "series", "Show 1", 0, 0);
    s.link("new-l1", "cl");
    s.link("pf1", "cf");
    s.commit();
  }
  publish(scratchPath("b.sqlite"));
  auto row =
      await(db->select("SELECT id, search_name FROM local_channels WHERE source_local_ref "
                       "= 'l1'"));
  EXPECT_EQ(row[0][0].asText(), "pl1");  // the stored id stays
  EXPECT_EQ(row[0][1].asText(), "Renamed");
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_local_ref IN ('l2','f2')"), 0);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories WHERE channel_id = 'pl1'"), 1);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories"), 2);  // the series link went
  EXPECT_TRUE(test::ftsMatchesRows(*db));
}

// Seen from inside the publication's transaction: a first load keeps its
// work tables in the connection's temporary database, a re-sync in a file
// beside the scratch file, which is gone once the publication ends.
TEST_F(SyncWriterTest, AResyncKeepsItsWorkTablesInAFileOfItsOwnUntilItsEnd) {
  std::vector<std::string> seen;
  auto look = [&]() -> QCoro::Task<void> {
    seen.push_back(co_await db->write([](db::Connection& c) {
      const db::ResultSet file =
          c.select("SELECT file FROM pragma_database_list WHERE name = 'sync_work'");
      if (file.empty()) return std::string("none");
      const db::ResultSet tables = c.select(
          "SELECT group_concat(name) FROM (SELECT name FROM sync_work.sqlite_master WHERE type "
          "= 'table' ORDER BY name)");
      return std::filesystem::path(file[0][0].asText()).filename().string() + ": " +
             tables[0][0].asText();
    }));
  };
  writeMixedScratch(scratchPath("a.sqlite"), true);
  publish(scratchPath("a.sqlite"), {}, look);
  writeMixedScratch(scratchPath("b.sqlite"), true, "Renamed");
  publish(scratchPath("b.sqlite"), {}, look);
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "none", "b.sqlite-work: _local_sync_changed_channels,_local_sync_resolved_links"}));
  EXPECT_FALSE(std::filesystem::exists(scratchPath("b.sqlite") + "-work"));
  EXPECT_FALSE(attached());
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE search_name LIKE 'Renamed%'"), 2);
  EXPECT_TRUE(test::ftsMatchesRows(*db));
}

// A stored item that no staged item names goes even when the scratch holds
// as many items of its type: one swapped for a new one, or two staged items
// that name the same stored one (nothing written: no new or changed item).
TEST_F(SyncWriterTest, UnlistedItemGoesWhenTheStagedCountIsUnchanged) {
  struct Case {
    const char* name;
    const char* secondParserId;
    const char* secondRef;
    const char* secondName;
  };
  for (const Case& c : {Case{"swapped", "pl3", "l3", "L3"}, Case{"same key", "pl9", "l1", "L1"}}) {
    SCOPED_TRACE(c.name);
    await(db->execute("DELETE FROM local_channels"));
    const std::string first = scratchPath(std::string("a-") + c.secondParserId + ".sqlite");
    writeMixedScratch(first, true);
    publish(first);
    const std::string path = scratchPath(std::string("b-") + c.secondParserId + ".sqlite");
    {
      test::ScratchCatalogue s(path);
      beginWithThreeCategories(s);
      s.channel("pl1", "l1", "live", "L1", 1, 5);
      s.channel(c.secondParserId, c.secondRef, "live", c.secondName, 0, 9);
      s.channel("pf1", "f1", "movie", "Film 1", 2, 0);
      s.channel("pf2", "f2", "movie", "Film 2", 1, 3);
      s.channel("ps1", "s1", "series", "Show 1", 0, 0);
      s.link("pl1", "cl");
      s.link(c.secondParserId, "cl");
      s.commit();
    }
    publish(path);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_local_ref = 'l2'"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE type = 'live'"),
              std::string(c.secondRef) == "l1" ? 1 : 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"),
              std::string(c.secondRef) == "l1" ? 4 : 5);
    EXPECT_TRUE(test::ftsMatchesRows(*db));
  }
}

// A publication that writes most of the catalogue rebuilds its indexes, its
// full-text rows and its browse orders whole: afterwards they answer as the
// rows do, the triggers that follow single writes are back, and the file is
// sound.
TEST_F(SyncWriterTest, PublicationOfMostRowsRebuildsIndexesFullTextAndOrders) {
  constexpr int kItems = 24000;
  auto write = [&](const std::string& path, const std::string& prefix, int skip) {
    test::ScratchCatalogue s(path);
    beginWithThreeCategories(s);
    for (int i = 0; i < kItems; ++i) {
      if (skip > 0 && i % skip == 0) continue;
      const std::string n = std::to_string(i);
      const char* type = i % 3 == 0 ? "live" : (i % 3 == 1 ? "movie" : "series");
      s.channel("p" + n, "r" + n, type, prefix + " " + std::to_string(i % 5000), i % 7, i);
      s.link("p" + n, i % 3 == 0 ? "cl" : (i % 3 == 1 ? "cf" : "cs"));
    }
    s.commit();
  };
  auto schema = [&] {
    return scalar(
        "SELECT count(*) FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name IN "
        "('local_channels', 'local_channel_categories')");
  };
  auto ordersMatchRows = [&] {
    // Every film and series title once in the all-sources order, and the
    // stored previews hold the first linked items of each category.
    EXPECT_EQ(scalar("SELECT total FROM local_browse_title_state WHERE type = 'movie' AND scope "
                     "= ''"),
              scalar("SELECT count(DISTINCT 'n:' || cleaned_name || '|' || IFNULL(CAST(year AS "
                     "TEXT), '')) FROM local_channels WHERE type = 'movie'"));
    EXPECT_EQ(scalar("SELECT count(*) FROM local_browse_titles WHERE type = 'movie' AND scope = "
                     "'src'"),
              scalar("SELECT count(*) FROM local_browse_titles WHERE type = 'movie' AND scope = "
                     "''"));
    EXPECT_EQ(scalar("SELECT count(*) FROM local_browse_category_previews WHERE category_id = "
                     "'cf'"),
              15);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_browse_dirty_titles"), 0);
  };
  write(scratchPath("a.sqlite"), "First", 0);
  const int64_t schemaBefore = schema();
  publish(scratchPath("a.sqlite"));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), kItems);
  EXPECT_TRUE(test::ftsMatchesRows(*db));
  ordersMatchRows();
  // Every name changed, every tenth item gone.
  write(scratchPath("b.sqlite"), "Second", 10);
  publish(scratchPath("b.sqlite"));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), kItems - kItems / 10);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE raw_name LIKE 'First%'"), 0);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories"), kItems - kItems / 10);
  EXPECT_TRUE(test::ftsMatchesRows(*db));
  EXPECT_EQ(test::triggerCount(*db), 3);
  EXPECT_EQ(schema(), schemaBefore);
  ordersMatchRows();
  EXPECT_EQ(await(db->select("PRAGMA integrity_check"))[0][0].asText(), "ok");
  // A single write after it is noted again.
  await(db->execute("UPDATE local_channels SET quality = '4K' WHERE id = 'p1'"));
  EXPECT_GT(scalar("SELECT count(*) FROM local_browse_dirty_titles"), 0);
}

// Nothing but a link and the live order change: as many links as before, yet
// the old link goes, and the live items take their new ranks.
// With items of other sources on both sides of this one in the source index,
// the source's links are counted as all but theirs; theirs stay.
struct SyncWriterMovedLinkTest : SyncWriterTest, ::testing::WithParamInterface<bool> {};

TEST_P(SyncWriterMovedLinkTest, MovedLinkAndSwappedLiveOrderArePublished) {
  const bool otherSources = GetParam();
  writeMixedScratch(scratchPath("a.sqlite"), true);
  publish(scratchPath("a.sqlite"));
  if (otherSources) {
    for (const char* source : {"a-other", "z-other"}) {
      await(db->execute(
          "INSERT INTO local_channels(id,source_id,source_local_ref,type,raw_name,cleaned_name,"
          "source_order) VALUES (?1,?1,'f1','movie','X','x',0)",
          db::args(source)));
      await(
          db->execute("INSERT INTO local_channel_categories(channel_id,category_id) VALUES "
                      "(?,'cf')",
                      db::args(source)));
    }
  }
  {
    test::ScratchCatalogue s(scratchPath("b.sqlite"));
    beginWithThreeCategories(s);
    s.channel("pl1", "l1", "live", "L1", 0, 1);  // was after l2
    s.channel("pl2", "l2", "live", "L2", 0, 9);
    s.channel("pf1", "f1", "movie", "Film 1", 2, 0);
    s.channel("pf2", "f2", "movie", "Film 2", 1, 3);
    s.channel("ps1", "s1", "series", "Show 1", 0, 0);
    s.link("pl1", "cl");
    s.link("pl2", "cl");
    s.link("pf1", "cf");
    s.link("pf2", "cs");  // moved from "cf"
    s.link("ps1", "cs");
    s.commit();
  }
  publish(scratchPath("b.sqlite"));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories"), otherSources ? 7 : 5);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories WHERE channel_id = 'pf2'"), 1);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories WHERE channel_id = 'pf2' AND "
                   "category_id = 'cs'"),
            1);
  EXPECT_EQ(scalar("SELECT source_order FROM local_channels WHERE id = 'pl1'"), 0);
  EXPECT_EQ(scalar("SELECT source_order FROM local_channels WHERE id = 'pl2'"), 1);
  EXPECT_TRUE(test::ftsMatchesRows(*db));
}

INSTANTIATE_TEST_SUITE_P(OtherSources, SyncWriterMovedLinkTest, ::testing::Bool());

// A new live item between the stored ones takes its rank; the stored ones
// after it move down, films and series keep their orders.
TEST_F(SyncWriterTest, NewLiveItemBetweenStoredOnesRenumbersTheLiveItems) {
  writeMixedScratch(scratchPath("a.sqlite"), true);
  publish(scratchPath("a.sqlite"));
  {
    test::ScratchCatalogue s(scratchPath("b.sqlite"));
    beginWithThreeCategories(s);
    s.channel("qa", "l1", "live", "L1", 1, 5);
    s.channel("qb", "l2", "live", "L2", 0, 9);
    s.channel("qc", "l3", "live", "L3", 0, 12);  // new, after l2 and before l1
    s.channel("qd", "f1", "movie", "Film 1", 2, 0);
    s.channel("qe", "f2", "movie", "Film 2", 1, 3);
    s.channel("qf", "s1", "series", "Show 1", 0, 0);
    for (const char* l : {"qa", "qb", "qc"}) s.link(l, "cl");
    s.link("qd", "cf");
    s.link("qe", "cf");
    s.link("qf", "cs");
    s.commit();
  }
  publish(scratchPath("b.sqlite"));
  auto rs =
      await(db->select("SELECT source_local_ref, source_order FROM local_channels ORDER BY "
                       "source_local_ref"));
  std::vector<std::pair<std::string, int64_t>> orders;
  for (size_t i = 0; i < rs.size(); ++i) orders.emplace_back(rs[i][0].asText(), rs[i][1].asInt());
  EXPECT_EQ(orders, (std::vector<std::pair<std::string, int64_t>>{
                        {"f1", 1}, {"f2", 0}, {"l1", 2}, {"l2", 0}, {"l3", 1}, {"s1", 2}}));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories"), 6);
  EXPECT_TRUE(test::ftsMatchesRows(*db));
}

// A staged item that names another source pairs with that source's stored
// item of its key, never with this source's item of the same key.
TEST_F(SyncWriterTest, StagedItemOfAnotherSourcePairsWithThatSourcesItem) {
  writeMixedScratch(scratchPath("a.sqlite"), true);
  publish(scratchPath("a.sqlite"));
  await(db->execute(
      "INSERT INTO local_channels(id,source_id,source_local_ref,type,raw_name,cleaned_name,"
      "search_name,source_order,tv_archive,tv_archive_duration) VALUES ('o1','other','f1','movie',"
      "'X','x','X',0,0,0)"));
  {
    test::ScratchCatalogue s(scratchPath("b.sqlite"));
    beginWithThreeCategories(s);
    s.channel("pl1", "l1", "live", "L1", 1, 5);
    s.channel("pl2", "l2", "live", "L2", 0, 9);
    s.channel("pf1", "f1", "movie", "Film 1", 2, 0);
    s.channel("pf2", "f2", "movie", "Film 2", 1, 3);
    s.channel("ps1", "s1", "series", "Show 1", 0, 0);
    s.channel("po1", "f1", "movie", "X", 0, 0);
    for (const char* l : {"pl1", "pl2"}) s.link(l, "cl");
    s.link("pf1", "cf");
    s.link("pf2", "cf");
    s.link("ps1", "cs");
    s.link("po1", "cs");
    // Staged as for a first load: the publication builds what it looks up by.
    s.commit(false);
  }
  db::Connection(scratchPath("b.sqlite"))
      .execute("UPDATE channels SET source_id = 'other' WHERE parser_id = 'po1'");
  publish(scratchPath("b.sqlite"));
  EXPECT_EQ(db::Connection(scratchPath("b.sqlite"))
                .select("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                        "('channels_natural', 'channels_xtream')")[0][0]
                .asInt(),
            2);
  auto rs =
      await(db->select("SELECT channel_id, category_id FROM local_channel_categories WHERE "
                       "channel_id IN ('o1','pf1') ORDER BY 1, 2"));
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(rs[0][0].asText() + ":" + rs[0][1].asText(), "o1:cs");
  EXPECT_EQ(rs[1][0].asText() + ":" + rs[1][1].asText(), "pf1:cf");
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_local_ref = 'f1'"), 2);
  EXPECT_TRUE(test::ftsMatchesRows(*db));
}

// Films, their categories, links and user order survive a scratch without
// films; a preserved type survives as well.
TEST_F(SyncWriterTest, WipeGuardKeepsEmptiedAndPreservedTypes) {
  writeMixedScratch(scratchPath("a.sqlite"), true);
  publish(scratchPath("a.sqlite"));
  await(db->execute("UPDATE local_channel_categories SET user_order = 4 WHERE channel_id = 'pf2'"));
  writeMixedScratch(scratchPath("live.sqlite"), false, "N");

  auto stats = publish(scratchPath("live.sqlite"), {"series"});
  EXPECT_EQ(stats.wipeGuarded, (std::vector<std::string>{"series", "movie"}));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE type IN ('movie','series')"), 3);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_categories WHERE id IN ('cf','cs')"), 2);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories WHERE category_id IN "
                   "('cf','cs')"),
            3);
  EXPECT_EQ(await(categories.userOrderForCategory("cf")),
            (std::map<std::string, int64_t>{{"pf2", 4}}));
  EXPECT_TRUE(test::ftsMatchesRows(*db));
}

TEST_F(SyncWriterTest, FailuresLeaveTheCatalogueAsItWasAndNothingAttached) {
  writeMixedScratch(scratchPath("a.sqlite"), true);
  publish(scratchPath("a.sqlite"));
  const auto before = snapshot();

  LocalCatalogueSyncWriter notBegun(*db, {}, "src");
  try {
    await(notBegun.publishScratch(scratchPath("a.sqlite"), {}));
    ADD_FAILURE() << "published before begin()";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "begin() must be called first");
  }

  try {
    publish(scratchPath("missing.sqlite"));
    ADD_FAILURE();
  } catch (const PathNotFoundException& e) {
    EXPECT_EQ(e.osError().message, "Scratch catalogue was removed");
    EXPECT_EQ(e.osError().errorCode, -1);
    EXPECT_EQ(e.path(), scratchPath("missing.sqlite"));
  }

  { std::ofstream(scratchPath("empty.sqlite")); }
  try {
    publish(scratchPath("empty.sqlite"));
    ADD_FAILURE();
  } catch (const PathNotFoundException& e) {
    EXPECT_EQ(e.osError().message, "Scratch catalogue is empty");
  }
  EXPECT_FALSE(attached());

  // A failing publication check rolls everything back.
  writeMixedScratch(scratchPath("live.sqlite"), false, "Other");
  auto failing = []() -> QCoro::Task<void> {
    throw std::runtime_error("sync ownership revoked");
    co_return;
  };
  EXPECT_THROW(publish(scratchPath("live.sqlite"), {}, failing), std::runtime_error);
  EXPECT_FALSE(attached());
  EXPECT_FALSE(std::filesystem::exists(scratchPath("live.sqlite") + "-work"));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(test::triggerCount(*db), 3);
}

// Everything a publication writes or derives, the times of writing aside.
std::string dump(AppDatabase& db) {
  return test::publishedTablesText(db) +
         // Matches and their ranks.
         test::fullTextMatchesText(db, {"title*", "quoted", "\"title 12\"", "ti*", "title 3*"});
}

// A large first load into an empty catalogue, staged with names, years, TMDB
// ids, qualities, additions, ratings and posters that group and order the
// titles, quotes and missing names in the full text, a large category and a
// link to no item. A later round stages the items from `first` on, and
// changes the name, TMDB id (a new one or none), quality and poster of every
// `changeEvery`-th.
// `ids` draws the parser ids (a parse draws new ones each time); with
// `hashes`, each row carries a content hash of its own, else the marker of a
// publication by direct comparison.
struct ScratchIds {
  std::string prefix = "p";
  int64_t step = 7919;
};
void writeLargeScratch(const std::string& path, int items, int first = 0, int changeEvery = 0,
                       const ScratchIds& ids = {}, bool hashes = false) {
  test::ScratchCatalogue s(path);
  s.begin();
  s.category("cl", "News", "live", 0);
  s.category("cf", "Drama", "movie", 1);
  s.category("cx", "Extra", "movie", 2);
  s.category("cs", "Shows", "series", 3);
  db::Statement row = s.connection().prepare(
      "INSERT INTO channels VALUES ('src',?,'src',?,?,?,?,?,?,NULL,?,?,?,?,?,0,NULL,NULL,'mp4',0,"
      "0,?,?,?,?)");
  for (int i = first; i < first + items; ++i) {
    const bool changed = changeEvery > 0 && i % changeEvery == 0;
    // Parser ids out of wire order.
    const std::string id =
        ids.prefix + std::to_string(static_cast<int64_t>(i) * ids.step % 1000003);
    const char* type = i % 3 == 0 ? "live" : (i % 3 == 1 ? "movie" : "series");
    std::string name = (changed ? "Retitled " : "Title ") + std::to_string(i % 4000);
    if (i % 13 == 0) name = "The \"Quoted\" " + name;
    row.bindText(1, id).bindText(2, "r" + std::to_string(i)).bindInt(3, i).bindText(4, type);
    row.bindText(5, name).bindText(6, name);
    i % 11 == 0 ? row.bindNull(7) : row.bindText(7, name);
    i % 5 == 0 ? row.bindNull(8) : row.bindInt(8, 1990 + i % 30);
    const char* qualities[] = {"4K", "HD", "SD", ""};
    row.bindText(9, qualities[(i + (changed ? 1 : 0)) % 4]);
    i % 2 == 0 ? row.bindNull(10)
               : row.bindText(10, "https://img/" + std::to_string(i % 97 + (changed ? 1 : 0)));
    i % 3 == 0 ? row.bindNull(11) : row.bindDouble(11, (i % 50) / 5.0);
    if (i % 7 != 0 || (changed && i % 14 == 0)) {
      row.bindNull(12);
    } else {
      row.bindInt(12, 100000 + i % 500 + (changed ? 1 : 0));
    }
    i % 6 == 0 ? row.bindNull(13) : row.bindInt(13, 1600000000 + (i * 7919) % 100000);
    row.bindInt(14, i % 9).bindInt(15, items - i);
    row.bindText(16, hashes ? "h" + std::to_string(i) + (changed ? "c" : "") : "direct-v1");
    row.run();
    s.link(id, i % 3 == 0 ? "cl" : (i % 3 == 1 ? "cf" : "cs"));
    if (i % 10 == 1) s.link(id, "cx");
  }
  s.link("ghost", "cf");
  s.commit();
}

TEST(SyncWriterSideBuild, LargeFirstLoadBuiltBesideEqualsTheOneBuiltInPlace) {
  constexpr int kItems = 21000;
  test::TempDir dir;
  const std::string scratch = (dir / "large.sqlite").string();
  writeLargeScratch(scratch, kItems);

  // However loaded the machine, the tables built beside are waited for.
  std::chrono::milliseconds waitLimit = std::chrono::minutes(10);
  auto publishInto = [&](test::LocalDbFixture& f, int64_t sideMinimum,
                         LocalCatalogueSyncWriter::PublishedCallback onPublished, bool& tookSide,
                         const std::string& path = {}) {
    auto db = f.open();
    LocalCatalogueSyncWriter writer(*db, {}, "src");
    writer.setSideBuildMinimum(sideMinimum);
    writer.setSideBuildNeedsSpareCore(false);
    writer.setSideBuildWaitLimit(waitLimit);
    await(writer.begin());
    std::exception_ptr error;
    try {
      await(writer.publishScratch(path.empty() ? scratch : path, std::move(onPublished)));
    } catch (...) {
      error = std::current_exception();
    }
    await(writer.cleanup());
    tookSide = writer.tookSideBuild();
    return std::make_pair(std::move(db), error);
  };
  auto sideFileLeft = [&] { return std::filesystem::exists(scratch + "-derived"); };

  bool tookSide = true;
  test::LocalDbFixture inPlaceFixture;
  auto [inPlace, inPlaceError] =
      publishInto(inPlaceFixture, std::numeric_limits<int64_t>::max(), {}, tookSide);
  ASSERT_FALSE(inPlaceError);
  EXPECT_FALSE(tookSide);

  test::LocalDbFixture besideFixture;
  // An empty file is refused as before.
  {
    const std::string empty = (dir / "empty.sqlite").string();
    { std::ofstream{empty}; }
    auto [refused, error] = publishInto(besideFixture, 0, {}, tookSide, empty);
    ASSERT_TRUE(error);
    try {
      std::rethrow_exception(error);
    } catch (const PathNotFoundException& e) {
      EXPECT_EQ(e.osError().message, "Scratch catalogue is empty");
    } catch (...) {
      ADD_FAILURE() << "not refused as empty";
    }
    EXPECT_FALSE(tookSide);
    await(refused->close());
  }
  // A failure after the copy rolls it back, and the file built beside goes.
  auto failing = []() -> QCoro::Task<void> {
    throw std::runtime_error("sync ownership revoked");
    co_return;
  };
  {
    auto [failed, error] = publishInto(besideFixture, 1000, failing, tookSide);
    EXPECT_TRUE(error);
    EXPECT_TRUE(tookSide);
    EXPECT_EQ(await(failed->select("SELECT count(*) FROM local_channels"))[0][0].asInt(), 0);
    EXPECT_EQ(await(failed->select("SELECT count(*) FROM local_channels_fts"))[0][0].asInt(), 0);
    EXPECT_EQ(await(failed->select("SELECT count(*) FROM pragma_database_list WHERE name LIKE "
                                   "'sync_%'"))[0][0]
                  .asInt(),
              0);
    EXPECT_FALSE(sideFileLeft());
    await(failed->close());
  }
  auto [beside, besideError] = publishInto(besideFixture, 1000, {}, tookSide);
  ASSERT_FALSE(besideError);
  EXPECT_TRUE(tookSide);
  EXPECT_FALSE(sideFileLeft());

  EXPECT_EQ(dump(*beside), dump(*inPlace));
  EXPECT_TRUE(test::ftsMatchesRows(*beside));
  // A build not waited for, let go wherever it stands, leaves the same.
  {
    waitLimit = std::chrono::milliseconds(0);
    test::LocalDbFixture letGoFixture;
    auto [letGo, error] = publishInto(letGoFixture, 1000, {}, tookSide);
    ASSERT_FALSE(error);
    EXPECT_EQ(dump(*letGo), dump(*inPlace));
    EXPECT_FALSE(sideFileLeft());
    await(letGo->close());
  }
  EXPECT_EQ(test::triggerCount(*beside), 3);
  EXPECT_EQ(await(beside->select("PRAGMA integrity_check"))[0][0].asText(), "ok");
  // The copied full-text table takes later writes through its triggers.
  for (AppDatabase* db : {beside.get(), inPlace.get()}) {
    await(db->execute("UPDATE local_channels SET search_name = 'zebra crossing' WHERE rowid = 5"));
    await(db->execute("DELETE FROM local_channels WHERE rowid = 6"));
    await(db->execute(
        "INSERT INTO local_channels_fts(local_channels_fts) VALUES ('integrity-check')"));
  }
  EXPECT_EQ(dump(*beside), dump(*inPlace));
  EXPECT_EQ(await(beside->select("SELECT rowid FROM local_channels_fts WHERE local_channels_fts "
                                 "MATCH 'zebra'"))[0][0]
                .asInt(),
            5);
  await(beside->close());
  await(inPlace->close());
}

// A re-sync writes the stored rows it changes in place by their row ids, or,
// without UPDATE ... FROM, by an upsert: both leave the same catalogue, and
// what the user set on an item (its TMDB validation, name, hiding) stays
// unless the provider's TMDB id changed, and only the changed rows are
// written. The re-sync's parser ids are other than the first load's, in
// another order. Cases: every row changed; most rows changed, a tenth gone and
// as many new; a few rows changed (the last two with content hashes).
TEST(SyncWriterChangedResync, WritingByRowIdLeavesWhatTheUpsertLeaves) {
  constexpr int kItems = 21000;
  struct Case {
    const char* name;
    int first;
    int changeEvery;
    bool hashes;  // content hashes of the provider's rows
  };
  for (const Case& c :
       {Case{"every row", 0, 1, false}, Case{"most rows, some gone and new", kItems / 10, 1, true},
        Case{"a few rows", 0, 50, true}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string before = (dir / "before.sqlite").string();
    const std::string after = (dir / "after.sqlite").string();
    writeLargeScratch(before, kItems, 0, 0, {}, c.hashes);
    writeLargeScratch(after, kItems, c.first, c.changeEvery, {"q", 7927}, c.hashes);
    auto publish = [](AppDatabase& db, const std::string& path, bool updateFrom) {
      LocalCatalogueSyncWriter writer(db, {}, "src", updateFrom);
      await(writer.begin());
      await(writer.publishScratch(path, {}));
      await(writer.cleanup());
    };
    std::vector<std::string> dumps;
    for (bool updateFrom : {true, false}) {
      test::LocalDbFixture f;
      auto db = f.open();
      publish(*db, before, updateFrom);
      await(db->execute(
          "UPDATE local_channels SET tmdb_validated_at = 1700000000, user_rename = 'Mine' WHERE "
          "rowid % 7 = 0"));
      await(db->execute("UPDATE local_channels SET is_hidden = 1 WHERE rowid % 11 = 0"));
      await(db->execute("UPDATE local_channels SET updated_at = 1"));
      publish(*db, after, updateFrom);
      const int unchanged = c.changeEvery == 1 ? 0 : kItems - kItems / c.changeEvery;
      EXPECT_EQ(await(db->select("SELECT COUNT(*) FROM local_channels WHERE updated_at = 1"))[0][0]
                    .asInt(),
                unchanged);
      EXPECT_TRUE(test::ftsMatchesRows(*db));
      EXPECT_EQ(test::triggerCount(*db), 3);
      EXPECT_EQ(await(db->select("PRAGMA integrity_check"))[0][0].asText(), "ok");
      dumps.push_back(dump(*db));
      await(db->close());
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    // The changed names were written.
    EXPECT_NE(dumps[0].find("Retitled"), std::string::npos);
  }
}

// The stored sorts of a large category follow a re-sync, a few items or
// most of them changed: a changed TMDB id clears the item's TMDB sort keys,
// new items come without them, gone items leave, and every page keeps the
// order sorting the rows gives.
TEST(SyncWriterChangedResync, CategorySortsFollowTheResync) {
  constexpr int kItems = 6000;
  for (const int changeEvery : {50, 1}) {
    SCOPED_TRACE(changeEvery);
    test::TempDir dir;
    const std::string before = (dir / "before.sqlite").string();
    const std::string after = (dir / "after.sqlite").string();
    writeLargeScratch(before, kItems);
    writeLargeScratch(after, kItems, kItems / 20, changeEvery);
    test::LocalDbFixture f;
    auto db = f.open();
    auto publish = [&db](const std::string& path) {
      LocalCatalogueSyncWriter writer(*db, {}, "src");
      await(writer.begin());
      await(writer.publishScratch(path, {}));
      await(writer.cleanup());
    };
    publish(before);
    // TMDB matching's sort keys on the matched films, then its regrouping.
    await(db->execute(
        "UPDATE local_channels SET tmdb_title = 'T' || (rowid % 37), tmdb_rating = (rowid % 9) "
        "/ 2.0 WHERE tmdb_id IS NOT NULL"));
    await(LocalChannelRepository(*db).refreshBrowseOrder());
    LocalCatalogueBrowseRepository browse(*db);
    auto expectPages = [&](const char* when) {
      for (const std::string sort : {"title_asc", "title_desc", "rating_desc", "popularity_asc"}) {
        const auto rs = await(db->select(
            "SELECT c.id FROM local_channels c JOIN local_channel_categories l ON l.channel_id = "
            "c.id WHERE l.category_id = 'cf' AND c.type = 'movie' AND c.is_hidden = 0 ORDER BY " +
            BrowseCategoryPreviews::sortTerms(sort) + "c.source_order, c.id"));
        ASSERT_GT(rs.size(), static_cast<size_t>(BrowseCategoryPreviews::kOrderedCategoryLinks));
        for (const int64_t offset :
             {int64_t{0}, int64_t{900}, static_cast<int64_t>(rs.size()) - 30}) {
          std::vector<std::string> expected;
          for (size_t i = static_cast<size_t>(offset); i < rs.size() && expected.size() < 60; ++i) {
            expected.push_back(rs[i].at("id").asText());
          }
          EXPECT_EQ(test::idsOf(await(
                        browse.findByCategory("cf", std::nullopt, 60, sort, "movie", offset))),
                    expected)
              << when << " " << sort << " at " << offset;
        }
      }
    };
    expectPages("matched");
    EXPECT_GT(await(db->select("SELECT count(*) FROM local_browse_category_sorts WHERE "
                               "category_id = 'cf' AND sort = 'title_asc'"))[0][0]
                  .asInt(),
              0);
    publish(after);
    expectPages("re-synced");
    await(db->close());
  }
}

}  // namespace
}  // namespace ombrix
