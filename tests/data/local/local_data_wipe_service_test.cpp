/*
 * Tests the two ways of removing local data: a wipe of the whole catalogue and a purge of a single
 * source. Each test seeds rows for one or more sources, takes text dumps or counters first, runs
 * the service and compares. Besides the rows, the tests follow the generation numbers and the sync
 * lease, because these stop work that began before the removal from writing its results
 * afterwards. The fixture keeps the cache directory inside its temporary folder.
 */
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdlib>
#include <mutex>

#include "base/errors/errors.h"
#include "data/local/local_data_wipe_service.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "data/local/repositories/local_catalogue_sync_writer.h"
#include "data/local/repositories/local_epg_scratch_writer.h"
#include "repositories/catalogue_fixture.h"
#include "runtime/http/http_exception.h"
#include "support/debug_lines.h"

namespace ombrix {
namespace {

using test::await;

constexpr int64_t kNow = 1'700'000'000;
DateTime at(int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds); }

using test::DebugLines;

// Claims differ in their source alone, so a test that varies it knows that the source decided the
// outcome.
SyncRuntimeClaim claimFor(const std::string& source) {
  SyncRuntimeClaim c;
  c.accountId = "acc";
  c.profileId = "p1";
  c.sourceId = source;
  c.ownerId = "owner";
  c.contentTypes = {"live", "movie"};
  return c;
}

// The database is opened by a member initializer, before the constructor body runs, so the cache
// variable is changed only after that.
struct WipeTest : ::testing::Test {
  WipeTest() {
    // The value is copied into a string at once, since the pointer from `getenv` may no longer
    // hold after `setenv`.
    if (const char* old = std::getenv("XDG_CACHE_HOME")) previousCache = old;
    setenv("XDG_CACHE_HOME", (f.dir.path() / "cache").c_str(), 1);
  }
  ~WipeTest() override {
    // Closing has to be awaited here, while the fixture's members still exist.
    await(db->close());
    if (previousCache) {
      setenv("XDG_CACHE_HOME", previousCache->c_str(), 1);
    } else {
      // A variable that was not set before is removed, not set to an empty text, so later tests in
      // this process find the environment as it was.
      unsetenv("XDG_CACHE_HOME");
    }
  }

  void exec(const std::string& sql, db::SqlArgs args = {}) { await(db->execute(sql, args)); }
  int64_t scalar(const std::string& sql, db::SqlArgs args = {}) {
    return await(db->select(sql, args))[0][0].asInt();
  }
  // Turns a result into text, one line per row, so that whole tables can be compared before and
  // after with a single string. The queries need a fixed order for this to be stable.
  std::string dump(const std::string& sql, db::SqlArgs args = {}) {
    auto rs = await(db->select(sql, args));
    std::string out;
    for (size_t r = 0; r < rs.size(); ++r) {
      for (size_t c = 0; c < rs.columns().size(); ++c) out += rs.cell(r, c).debugText() + "|";
      out += "\n";
    }
    return out;
  }
  std::vector<std::string> metaKeys() {
    auto rs = await(db->select("SELECT key FROM local_app_meta ORDER BY key"));
    std::vector<std::string> keys;
    for (size_t i = 0; i < rs.size(); ++i) keys.push_back(rs[i][0].asText());
    return keys;
  }

  // Everything one source owns, `channels` items each linked to its category
  // and placed in a profile order.
  void seedSource(const std::string& s, int channels = 2) {
    std::vector<LocalChannelsRowPatch> items;
    for (int i = 0; i < channels; ++i) {
      // Ids have the form `s1-c0`. The dash matters to the purge test, which looks for leftovers
      // by this prefix. Even items are live and odd ones are films.
      items.push_back(test::item(s + "-c" + std::to_string(i), "r" + std::to_string(i),
                                 i % 2 ? "movie" : "live", "Name " + s + std::to_string(i), s));
    }
    await(db->localChannels().insertAll(std::move(items)));
    await(db->localCategories().insert(
        LocalCategoriesRowPatch::insert(s + "-cat", s, "Cat", "live")));
    // The links are made by selecting the source's items, so a source seeded with zero items gets
    // none, while its category and the other rows below still exist.
    exec(
        "INSERT INTO local_channel_categories(channel_id, category_id) SELECT id, ? FROM "
        "local_channels WHERE source_id = ?",
        db::args(s + "-cat", s));
    exec(
        "INSERT INTO local_channel_profile_order(profile_id, channel_id, category_id, user_order) "
        "SELECT 'p1', id, ?, source_order FROM local_channels WHERE source_id = ?",
        db::args(s + "-cat", s));
    await(db->localEpgPrograms().insert(
        LocalEpgProgramsRowPatch::insert(s + "-e1", s, "tvg", "Show", at(kNow), at(kNow + 60))));
    await(db->localSourceSyncStates().insert(LocalSourceSyncStatesRowPatch::insert(s)));
    LocalSourceContentSyncStatesRowPatch content;
    content.sourceId = s;
    content.contentType = std::string("live");
    await(db->localSourceContentSyncStates().insert(content));
    LocalChannelOrderRowPatch order;
    order.channelKey = "key-" + s;
    order.sourceId = s;
    order.categoryId = s + "-cat";
    order.userOrder = int64_t{3};
    await(db->localChannelOrder().insert(order));
    LocalChannelUserStateRowPatch userState;
    userState.sourceId = s;
    userState.channelKey = "key-" + s;
    userState.isHidden = true;
    await(db->localChannelUserState().insert(userState));
    // Five cache keys and one note per source. The note also ends in the source's name but is not
    // a cache entry, and both the wipe and the purge must leave it.
    for (const std::string& key : {"cache:xtream-live-formats:" + s, "cache:m3u_epg:" + s,
                                   "cache:m3u_epg:" + s + ":hdr", "cache:m3u_identity:" + s + ":v1",
                                   "cache:m3u_playback:" + s + ":v1", "source_note:" + s}) {
      exec("INSERT INTO local_app_meta(key, value) VALUES (?, 'v')", db::args(key));
    }
  }
  // Rows of no source.
  void seedShared() {
    await(db->localDetailCache().insert(
        LocalDetailCacheRowPatch::insert(42, "movie", "{}", at(kNow))));
    await(db->localStremioAddons().insert(LocalStremioAddonsRowPatch::insert(
        "a1", "https://addon.example/manifest.json", "org.addon", "Addon", "{}", at(kNow))));
    await(db->localStremioCatalogCache().insert(
        LocalStremioCatalogCacheRowPatch::insert("a1", "movie", "top", "[]", at(kNow))));
    await(db->localStremioMetaCache().insert(
        LocalStremioMetaCacheRowPatch::insert("tt1", "movie", "{}", at(kNow))));
    exec("INSERT INTO local_account_state(id, user_id) VALUES (1, 'user-1')");
    // The first four keys go in a full wipe and `keep_me` stays. A purge of one source leaves all
    // five.
    for (const char* key : {"pending_live_order_p1", "live_order_sync_enabled_p1",
                            "last_channel_state_profile", "cache:details:x", "keep_me"}) {
      exec("INSERT INTO local_app_meta(key, value) VALUES (?, 'v')", db::args(std::string(key)));
    }
  }
  // The tables a wipe keeps.
  std::string keptTables() {
    std::string out;
    for (const char* table :
         {"local_source_content_sync_states", "local_account_state", "local_channel_order",
          "local_channel_user_state", "local_stremio_addons", "local_stremio_catalog_cache",
          "local_stremio_meta_cache"}) {
      out += dump(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    }
    return out;
  }
  // Every row that mentions source `s` (or one of its items), in every table.
  std::string sourceRows(const std::string& s) {
    // Links and profile orders are found through `local_channels`, so ones left behind after their
    // item was deleted would not appear here. The purge test counts those separately by id prefix.
    std::string out;
    for (const char* sql : {
             "SELECT * FROM local_channels WHERE source_id = ?1 ORDER BY id",
             "SELECT * FROM local_categories WHERE source_id = ?1",
             "SELECT * FROM local_channel_categories WHERE channel_id IN (SELECT id FROM "
             "local_channels WHERE source_id = ?1) ORDER BY channel_id",
             "SELECT * FROM local_channel_profile_order WHERE channel_id IN (SELECT id FROM "
             "local_channels WHERE source_id = ?1) ORDER BY channel_id",
             "SELECT * FROM local_epg_programs WHERE source_id = ?1",
             "SELECT * FROM local_source_sync_states WHERE source_id = ?1",
             "SELECT * FROM local_source_content_sync_states WHERE source_id = ?1",
             "SELECT * FROM local_channel_order WHERE source_id = ?1",
             "SELECT * FROM local_channel_user_state WHERE source_id = ?1",
             "SELECT f.rowid, f.search_name FROM local_channels_fts f JOIN local_channels c ON "
             "c.rowid = f.rowid WHERE c.source_id = ?1 ORDER BY f.rowid",
         }) {
      out += dump(sql, db::args(s));
    }
    return out;
  }
  int64_t countFor(const std::string& table, const std::string& s) {
    // A table name cannot be bound as a parameter and is joined into the text; the source is
    // bound.
    return scalar("SELECT count(*) FROM " + table + " WHERE source_id = ?", db::args(s));
  }

  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  LocalDataWipeService wipe{*db};
  LocalCatalogueSyncRuntimeRepository runtime{*db};
  std::optional<std::string> previousCache;
};

TEST_F(WipeTest, WipeEmptiesTheCatalogueAndKeepsTheTablesItDoesNotOwn) {
  seedSource("s1");
  seedSource("s2");
  seedShared();
  // Taken after seeding and compared as a whole, so a changed value in a kept table is noticed as
  // well as a missing row.
  const std::string kept = keptTables();
  const int64_t epoch = db->epgRefreshGeneration();

  await(wipe.wipeCatalogue());

  for (const char* table :
       {"local_channels", "local_categories", "local_channel_categories",
        "local_channel_profile_order", "local_epg_programs", "local_source_sync_states",
        "local_detail_cache", "local_channels_fts"}) {
    EXPECT_EQ(scalar(std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
  // Emptying the tables must leave the triggers in place; the insert at the end of this test shows
  // that they still feed the search index.
  EXPECT_EQ(test::triggerCount(*db), 3);
  EXPECT_EQ(keptTables(), kept);
  // `catalogue_sync_generation` was not seeded: it is there because of the wipe itself, while the
  // cache, live order and profile keys are gone.
  EXPECT_EQ(metaKeys(), (std::vector<std::string>{"catalogue_sync_generation", "keep_me",
                                                  "source_note:s1", "source_note:s2"}));
  EXPECT_EQ(db->epgRefreshGeneration(), epoch + 1);

  // The index works again for new items.
  await(db->localChannels().insert(test::item("n1", "r", "live", "Fresh", "s1")));
  EXPECT_TRUE(test::ftsMatchesRows(*db));
}

TEST_F(WipeTest, WipeDuringGuideAndCataloguePublicationsLetsNeitherPublish) {
  seedSource("s1");
  auto lease = await(runtime.acquire(claimFor("s1")));
  ASSERT_TRUE(lease);

  // A guide refresh of s1 in progress, guarded as the refresh service guards it.
  auto guide = await(LocalEpgScratchWriter::create(*db, "s1"));
  await(guide->stageBatch(
      {LocalEpgProgramsRowPatch::insert("g1", "s1", "tvg", "New", at(kNow), at(kNow + 60))}));
  // Both numbers are read before the wipe starts, as a refresh does when it begins. Read later,
  // they would already hold the new values and the guard would let the guide through.
  const int64_t epoch = db->epgRefreshGeneration();
  const int64_t generation = db->epgSourceGeneration("s1");
  AppDatabase& database = *db;
  auto guard = [&database, epoch, generation] {
    // Either number is enough to refuse: a full wipe raises the first, and a purge of the source
    // raises the second.
    if (database.epgRefreshGeneration() != epoch ||
        database.epgSourceGeneration("s1") != generation) {
      throw StateError("EPG refresh revoked");
    }
  };
  // A catalogue sync of s1 that staged its scratch file.
  const std::string scratch = (f.dir.path() / "catalogue.sqlite").string();
  {
    test::ScratchCatalogue s(scratch, "s1");
    s.begin();
    s.category("cx", "News", "live", 0);
    s.channel("px", "x1", "live", "Staged", 0, 0);
    s.link("px", "cx");
    s.commit();
  }
  LocalCatalogueSyncWriter catalogue(*db, {}, "s1");
  await(catalogue.begin());
  LocalCatalogueSyncRuntimeRepository& leases = runtime;
  const SyncRuntimeLease held = *lease;
  // The captures live in the lambda object and not in the coroutine's frame, so `ownership` must
  // outlive the publication that awaits it.
  LocalCatalogueSyncWriter::PublishedCallback ownership = [&leases, held]() -> QCoro::Task<void> {
    nlohmann::ordered_json progress = nlohmann::ordered_json::object();
    // Renewing doubles as the ownership check: it returns false once the wipe has revoked the
    // lease, and the exception then ends the publication.
    const bool owned = co_await leases.renew(held, progress);
    if (!owned) throw StateError("sync ownership revoked");
  };

  // The wipe takes the lock first; both publications come while it holds it.
  auto wiping = wipe.wipeCatalogue();
  // Events are processed until the lock is seen to be held. Without this wait, a publication could
  // get in before the wipe and the test would prove nothing.
  ASSERT_TRUE(test::processEventsUntil([&] { return db->catalogueWriteMutex().isLocked(); }));
  const int64_t window = kNow + 86400;
  // The window runs a day to each side of `kNow`, so the staged programme lies inside it and the
  // refusal can only come from the guard.
  auto guidePublication = guide->publish(guard, at(kNow - 86400), at(window), true);
  auto cataloguePublication = catalogue.publishScratch(scratch, ownership);

  await(std::move(wiping));
  // Caught by hand and not with `EXPECT_THROW`, so that the message is checked too: another
  // `StateError` would not show that the revocation was the cause.
  try {
    await(std::move(guidePublication));
    ADD_FAILURE() << "the guide was published after the wipe";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "EPG refresh revoked");
  }
  try {
    await(std::move(cataloguePublication));
    ADD_FAILURE() << "the catalogue was published after the wipe";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "sync ownership revoked");
  }
  // Both writers are still cleaned up after their failed publication, before the tables are
  // counted.
  await(catalogue.cleanup());
  await(guide->close());

  for (const char* table : {"local_channels", "local_categories", "local_channel_categories",
                            "local_epg_programs", "local_channels_fts"}) {
    EXPECT_EQ(scalar(std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
  EXPECT_EQ(test::triggerCount(*db), 3);
  // The wipe also ends the running lease, so no sync is left to observe.
  EXPECT_FALSE(await(runtime.observe()));
}

// The name "s10" begins with "s1", so a purge that matched keys or ids by bare prefix would damage
// the second source.
TEST_F(WipeTest, PurgeRemovesOneSourceInSlicesAndKeepsASourceSharingItsPrefix) {
  seedSource("s1", 1200);
  seedSource("s10", 3);
  seedShared();
  const std::string sibling = sourceRows("s10");
  const int64_t siblingGeneration = db->epgSourceGeneration("s10");
  const int64_t generation = db->epgSourceGeneration("s1");
  DebugLines log;

  await(wipe.purgeSource("s1"));

  EXPECT_EQ(log.starting("[purgeSource]"),
            (std::vector<std::string>{"[purgeSource] purging local data for source s1",
                                      "[purgeSource] done — purged 1200 channels for s1"}));
  for (const char* table :
       {"local_channels", "local_categories", "local_epg_programs", "local_source_sync_states",
        "local_source_content_sync_states", "local_channel_order", "local_channel_user_state"}) {
    EXPECT_EQ(countFor(table, "s1"), 0) << table;
  }
  // This table has no source column, and with the items gone it can no longer be joined to them.
  // The dash in the pattern keeps `s10-c0` from matching.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories WHERE channel_id LIKE 's1-%'"),
            0);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_profile_order WHERE channel_id LIKE 's1-%'"),
            0);
  EXPECT_EQ(sourceRows("s10"), sibling);
  EXPECT_TRUE(test::ftsMatchesRows(*db));
  // Only the five cache keys of s1 are missing. Both notes stay, and so do the shared keys that a
  // full wipe would remove.
  EXPECT_EQ(metaKeys(), (std::vector<std::string>{
                            "cache:details:x", "cache:m3u_epg:s10", "cache:m3u_epg:s10:hdr",
                            "cache:m3u_identity:s10:v1", "cache:m3u_playback:s10:v1",
                            "cache:xtream-live-formats:s10", "keep_me",
                            "last_channel_state_profile", "live_order_sync_enabled_p1",
                            "pending_live_order_p1", "source_note:s1", "source_note:s10"}));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_detail_cache"), 1);
  // Only the purged source's number moves, so a guide refresh of s10 that is under way may still
  // publish.
  EXPECT_EQ(db->epgSourceGeneration("s1"), generation + 1);
  EXPECT_EQ(db->epgSourceGeneration("s10"), siblingGeneration);
}

TEST_F(WipeTest, PurgeOfASourceWithoutItemsStillRemovesItsOtherData) {
  // With no items there is nothing to delete slice by slice, yet the category, guide and sync rows
  // must still go.
  seedSource("s1", 0);
  DebugLines log;
  await(wipe.purgeSource("s1"));
  EXPECT_EQ(log.starting("[purgeSource] done").back(),
            "[purgeSource] done — purged 0 channels for s1");
  for (const char* table : {"local_categories", "local_epg_programs", "local_source_sync_states",
                            "local_source_content_sync_states"}) {
    EXPECT_EQ(countFor(table, "s1"), 0) << table;
  }
  EXPECT_EQ(metaKeys(), (std::vector<std::string>{"source_note:s1"}));
}

TEST_F(WipeTest, FailedPurgeRemovesNothingButKeepsItsRevocation) {
  seedSource("s1", 3);
  const std::string before = sourceRows("s1");
  const int64_t generation = db->epgSourceGeneration("s1");
  // The last table of the purge refuses deletions.
  exec(
      "CREATE TRIGGER main.refuse BEFORE DELETE ON local_channel_user_state BEGIN "
      "SELECT RAISE(ABORT, 'refused'); END");
  DebugLines log;

  EXPECT_THROW(await(wipe.purgeSource("s1")), std::exception);

  // The refusal comes at the last table, after the other deletions have run, so unchanged rows
  // mean that all of them were rolled back together.
  EXPECT_EQ(sourceRows("s1"), before);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_app_meta WHERE key LIKE 'cache:%'"), 5);
  // The revocation is not rolled back with the rows: a refresh that began before the failed purge
  // stays refused and has to start again.
  EXPECT_EQ(db->epgSourceGeneration("s1"), generation + 1);
  EXPECT_TRUE(log.starting("[purgeSource] done").empty());
  // The lock has to be released on the error path too, or every later catalogue write would wait
  // for it.
  EXPECT_FALSE(db->catalogueWriteMutex().isLocked());
}

TEST_F(WipeTest, PurgeRevokesOnlyAnUnfinishedSyncOfTheSameSource) {
  struct Case {
    std::string leaseSource;
    bool finished;
    bool revoked;
  };
  // Only the first case revokes: the lease belongs to the purged source and is still running. The
  // second fails on the source, the third because its sync has finished.
  for (const Case& c :
       {Case{"s1", false, true}, Case{"s2", false, false}, Case{"s1", true, false}}) {
    SCOPED_TRACE(c.leaseSource + (c.finished ? " finished" : " running"));
    // Clears the lease and generation left by the previous case, so each case starts from nothing.
    exec("DELETE FROM local_app_meta");
    auto lease = await(runtime.acquire(claimFor(c.leaseSource)));
    ASSERT_TRUE(lease);
    if (c.finished) await(runtime.finish(*lease, std::nullopt, true));
    // Read after `finish`, so that a change seen below can come from the purge alone.
    const std::string generation = await(runtime.sessionGeneration());

    await(wipe.purgeSource("s1"));

    EXPECT_EQ(await(runtime.sessionGeneration()) != generation, c.revoked);
    // The lease disappears exactly when it is revoked. One that is finished, or belongs to another
    // source, can still be observed after the purge.
    EXPECT_EQ(!await(runtime.observe()), c.revoked);
  }
}

}  // namespace
}  // namespace ombrix
