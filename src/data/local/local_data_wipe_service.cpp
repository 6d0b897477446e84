/*
 * Deletes local catalogue data, either all of it or that of one source. Both paths first revoke a
 * sync session that could still publish, then take the catalogue write lock and delete in a single
 * transaction, so that a failure leaves the tables as they were. The full wipe drops and rebuilds
 * the full-text table around its deletions and clears caches after the commit. The purge of a
 * source removes its rows, guide data and cache keys together, leaving other sources in place.
 */
#include "data/local/local_data_wipe_service.h"

#include <QDebug>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "base/logging/log_categories.h"
#include "data/local/app_database.h"
#include "data/local/browse_title_order.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/sql_lists.h"
#include "data/local/schema_migrations.h"
#include "data/local/stores/m3u_epg_discovery.h"
#include "data/local/stores/m3u_identity_store.h"
#include "data/local/stores/m3u_playback_store.h"
#include "data/local/stores/xtream_live_formats.h"

namespace ombrix {

namespace {

void debugLine(const std::string& line) {
  qCDebug(lcSources).noquote() << QString::fromStdString(line);
}

// Deletes every row of `table` inside `tx`; streams over it re-run after the commit.
QCoro::Task<void> deleteAll(db::Transaction& tx, const std::string& table) {
  // A table name cannot be bound as a parameter, so it is joined into the text; the callers here
  // pass fixed names.
  std::string sql = "DELETE FROM " + table;
  db::SqlArgs none;
  db::TableSet changed = db::tables(table);
  auto task = tx.execute(std::move(sql), std::move(none), std::move(changed));
  co_await std::move(task);
}

QCoro::Task<void> deleteBySource(db::Transaction& tx, const std::string& table,
                                 const std::string& sourceId) {
  // Fits just the tables that have a source_id column; tables keyed by channel need the id list
  // that purgeSource reads.
  std::string sql = "DELETE FROM " + table + " WHERE source_id = ?";
  db::SqlArgs args = db::args(sourceId);
  db::TableSet changed = db::tables(table);
  auto task = tx.execute(std::move(sql), std::move(args), std::move(changed));
  co_await std::move(task);
}

}  // namespace

QCoro::Task<void> LocalDataWipeService::wipeCatalogue() {
  LocalCatalogueSyncRuntimeRepository runtime(db_, Clock::system());
  // Before waiting for the lock: a sync about to publish fails its ownership check.
  auto revokeTask = runtime.revokeSession();
  co_await std::move(revokeTask);

  AppDatabase& database = db_;
  auto wipe = [&database]() -> QCoro::Task<void> {
    database.revokeEpgRefreshes();
    auto action = [](db::Transaction& tx) -> QCoro::Task<void> {
      // Without the full-text table the deletions fire no trigger.
      auto drop = [](db::Connection& c) { SchemaMigrations::dropFts5(c); };
      // Dropping and recreating the table in the same transaction as the deletions means that a
      // failure in between also brings the old full-text table back.
      auto dropTask = tx.run(std::move(drop));
      co_await std::move(dropTask);
      for (const char* table : {"local_channel_categories", "local_channel_profile_order",
                                "local_categories", "local_channels", "local_epg_programs",
                                "local_source_sync_states", "local_detail_cache"}) {
        const std::string name = table;
        auto task = deleteAll(tx, name);
        co_await std::move(task);
      }
      // The app-meta table is not emptied: two key patterns and one exact key go here, and the
      // cache entries follow after the commit.
      std::string sql =
          "DELETE FROM local_app_meta WHERE key LIKE 'pending_live_order_%' OR key LIKE "
          "'live_order_sync_enabled_%' OR key = 'last_channel_state_profile'";
      db::SqlArgs none;
      db::TableSet changed = db::tables("local_app_meta");
      auto metaTask = tx.execute(std::move(sql), std::move(none), std::move(changed));
      co_await std::move(metaTask);
      auto recreate = [](db::Connection& c) {
        // The full-text table comes back once the channels are gone, and the stored title order is
        // refreshed against the emptied tables before anything commits.
        SchemaMigrations::createFts5(c);
        BrowseTitleOrder::refreshStale(c);
      };
      // The callback does not show which tables it writes, so the changed table is named for the
      // streams that read it.
      db::TableSet ftsChanged = db::tables("local_channels_fts");
      auto recreateTask = tx.run(std::move(recreate), ftsChanged);
      co_await std::move(recreateTask);
    };
    auto transactionTask = database.transaction(std::move(action));
    co_await std::move(transactionTask);
  };
  // Waits for a catalogue write that holds the lock to finish; the deletions then cover what it
  // stored as well.
  auto locked = db_.catalogueWriteMutex().protect(std::move(wipe));
  co_await std::move(locked);

  // Every cache kept in the app-meta table; best effort.
  try {
    // The wipe has committed and the lock is released by now. A standard exception from here is
    // logged and swallowed, so leftover cache entries do not make the whole wipe fail.
    LocalAppMetaRepository meta(db_);
    const std::string prefix = "cache:";
    auto task = meta.deleteByPrefix(prefix);
    co_await std::move(task);
  } catch (const std::exception& e) {
    debugLine(std::string("[wipeCatalogue] cache clean-up skipped: ") + e.what());
  }
}

// The id is taken by value because the coroutine still needs it after its first suspension, when a
// caller's string might be gone.
QCoro::Task<void> LocalDataWipeService::purgeSource(std::string sourceId) {
  debugLine("[purgeSource] purging local data for source " + sourceId);

  LocalCatalogueSyncRuntimeRepository runtime(db_, Clock::system());
  auto observeTask = runtime.observe();
  const std::optional<SyncRuntimeSnapshot> lease = co_await std::move(observeTask);
  // Revokes just an unfinished session of this very source: purging "a" lets a running sync of "b"
  // go on.
  if (lease && lease->sourceId == sourceId && !lease->finished) {
    std::optional<std::string> accountId = lease->accountId;
    std::optional<std::string> profileId = lease->profileId;
    auto revokeTask = runtime.revokeSession(accountId, profileId);
    co_await std::move(revokeTask);
  }

  // Lives in this coroutine's frame and is filled in by the transaction through a reference, which
  // holds because the locked work is awaited before the frame ends.
  int64_t purged = 0;
  AppDatabase& database = db_;
  auto purge = [&database, &purged, sourceId]() -> QCoro::Task<void> {
    database.revokeEpgSource(sourceId);
    auto action = [&database, &purged, sourceId](db::Transaction& tx) -> QCoro::Task<void> {
      // The ids must be read before the channels are deleted: the two link tables below are
      // cleared by channel id, and afterwards nothing would tell which ids belonged to the source.
      std::string idsSql = "SELECT id FROM local_channels WHERE source_id = ?";
      db::SqlArgs idsArgs = db::args(sourceId);
      auto idsTask = tx.select(std::move(idsSql), std::move(idsArgs));
      const db::ResultSet ids = co_await std::move(idsTask);
      purged = static_cast<int64_t>(ids.size());

      // Each id takes one bound parameter, and SQLite limits how many a statement may have. If a
      // slice held 500 ids, 1200 channels would go in slices of 500, 500 and 200. A source without
      // channels skips the loop.
      for (size_t begin = 0; begin < ids.size(); begin += kPurgeSliceIds) {
        const size_t end = std::min(ids.size(), begin + kPurgeSliceIds);
        db::SqlArgs slice;
        slice.reserve(end - begin);
        for (size_t i = begin; i < end; ++i) slice.emplace_back(ids[i][0].asText());
        const std::string in = "(" + placeholders(slice.size()) + ")";
        for (const char* table : {"local_channel_categories", "local_channel_profile_order"}) {
          std::string sql = std::string("DELETE FROM ") + table + " WHERE channel_id IN " + in;
          // Copied rather than moved, because the second table needs the same ids.
          db::SqlArgs args = slice;
          db::TableSet changed = db::tables(table);
          auto task = tx.execute(std::move(sql), std::move(args), std::move(changed));
          co_await std::move(task);
        }
      }

      // Unlike the full wipe, this keeps the full-text table, which other sources' channels still
      // use, so these deletions do fire its triggers.
      for (const char* table : {"local_categories", "local_channels"}) {
        const std::string name = table;
        auto task = deleteBySource(tx, name, sourceId);
        co_await std::move(task);
      }
      LocalEpgRepository guide(database);
      // Handing over the transaction ties the guide's deletion to the rest: they commit or roll
      // back together. The cache removals below do the same.
      auto guideTask = guide.deleteBySource(sourceId, &tx);
      co_await std::move(guideTask);

      // Cache families end in the source id: "abc" must not take "abcd" along.
      LocalAppMetaRepository meta(database);
      // This cache has a single key per source, so an exact removal is enough.
      const std::string formats = XtreamLiveFormats::cacheKey(sourceId);
      auto formatsTask = meta.remove(formats, &tx);
      co_await std::move(formatsTask);
      const std::string separator = ":";
      const std::vector<std::string> families{M3uEpgDiscovery::cacheKey(sourceId),
                                              M3uIdentityStore::cacheKey(sourceId),
                                              M3uPlaybackStore::cacheKey(sourceId)};
      for (const std::string& family : families) {
        auto task = meta.deleteKeyFamily(family, separator, &tx);
        co_await std::move(task);
      }

      // The last three of these tables are left alone by wipeCatalogue. They go here because the
      // source itself is being removed, including the order and user state kept for its channels.
      for (const char* table : {"local_source_sync_states", "local_source_content_sync_states",
                                "local_channel_order", "local_channel_user_state"}) {
        const std::string name = table;
        auto task = deleteBySource(tx, name, sourceId);
        co_await std::move(task);
      }
      // The grids' stored order without the source's titles.
      auto reorder = [](db::Connection& c) { BrowseTitleOrder::refreshStale(c); };
      // Runs after the deletions and inside the transaction, so readers never see the new
      // catalogue with the old order.
      auto reorderTask = tx.run(std::move(reorder));
      co_await std::move(reorderTask);
    };
    auto transactionTask = database.transaction(std::move(action));
    co_await std::move(transactionTask);
  };
  auto locked = db_.catalogueWriteMutex().protect(std::move(purge));
  co_await std::move(locked);

  // Reached only after the commit; an exception from the purge passes to the caller and skips this
  // line. The count covers channels, not the other rows deleted.
  debugLine("[purgeSource] done — purged " + std::to_string(purged) + " channels for " + sourceId);
}

}  // namespace ombrix
