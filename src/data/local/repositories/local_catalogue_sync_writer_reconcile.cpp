// The reconciliation of a staged catalogue into the catalogue tables.
//
// Every staged item is read once: one pass ranks the items and pairs each with
// the stored item of the same natural key (`_local_sync_staged_items`); the
// counts, the changed set, the live order check and the link resolution then
// read that narrow table instead of the wide staged rows. A first load into a
// (nearly) empty table writes without secondary indexes and builds them after.
#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include <sqlite3.h>
#include <QDebug>

#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "data/local/browse_title_order.h"
#include "data/local/catalogue_side_build.h"
#include "data/local/db/connection.h"
#include "data/local/db/database.h"
#include "data/local/db/table.h"
#include "data/local/db/work_progress.h"
#include "data/local/publication_ranking.h"
#include "data/local/repositories/local_catalogue_sync_writer.h"
#include "data/local/repositories/sql_lists.h"
#include "data/local/schema_migrations.h"
#include "data/local/string_key_index.h"
#include "data/local/tables/staged_catalogue.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

namespace {

constexpr db::ColumnInfo kSourceOrder =
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::sourceOrder);
static_assert(!kSourceOrder.name.empty());

// Every column `changedItemAssignments` writes.
constexpr auto kUpdatedColumns = [] {
  std::array<std::string_view, kProviderNameColumns.size() + kProviderStreamColumns.size() + 4>
      out{};
  size_t n = 0;
  for (const auto& column : kProviderNameColumns) out[n++] = column.name;
  for (const auto& column : kProviderStreamColumns) out[n++] = column.name;
  for (std::string_view name : {"tmdb_id", "tmdb_validated_at", "updated_at", "content_hash"}) {
    out[n++] = name;
  }
  return out;
}();

// The changed items one statement of a re-sync writes.
constexpr int64_t kChangedItemsPerStatement = 4096;

// The row ids one statement of a full-text rebuild reads.
constexpr int64_t kFullTextRowsPerStatement = 65536;

// From this many new or changed items on, the full-text rows are written with
// the large FTS5 buffer.
constexpr int64_t kBulkFullTextRows = 5000;

// From this many new or changed items on, and a quarter of the stored ones,
// the browse orders are rebuilt in full (`suspendBrowseNotesForBulkWrite`).
constexpr int64_t kBulkBrowseRows = BrowseTitleOrder::kBulkWriteRows;

// The incoming item differs from the stored item in what the provider sent
// (both named by their table name or alias in the statement). The order is
// not compared, a missing TMDB id never counts, and a content hash only when
// the incoming side has a real one.
std::string channelChangedPredicate(const std::string& incoming, const std::string& stored) {
  std::string predicate;
  auto term = [&](const db::ColumnInfo& column) {
    const std::string name(column.name);
    if (!predicate.empty()) predicate += " OR ";
    predicate += stored + "." + name + " IS NOT " + incoming + "." + name;
  };
  for (const auto& column : kProviderNameColumns) term(column);
  predicate += " OR (" + incoming + ".tmdb_id IS NOT NULL AND " + stored + ".tmdb_id IS NOT " +
               incoming + ".tmdb_id)";
  for (const auto& column : kProviderStreamColumns) term(column);
  predicate += " OR (" + incoming + ".content_hash IS NOT NULL AND " + incoming +
               ".content_hash != '" + kDirectPublicationMarker + "' AND " + stored +
               ".content_hash IS NOT " + incoming + ".content_hash)";
  return predicate;
}

std::string guardedTypeClause(const std::vector<std::string>& guarded) {
  if (guarded.empty()) return {};
  return "AND type NOT IN (" + placeholders(guarded.size()) + ") ";
}

std::map<std::string, int64_t> countsByType(db::Connection& c, const std::string& sql,
                                            const db::SqlArgs& args) {
  db::ResultSet rs = c.select(sql, args);
  std::map<std::string, int64_t> out;
  for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asText()] = rs[i][1].asInt();
  return out;
}

int64_t scalarOf(db::Connection& c, const std::string& sql, const db::SqlArgs& args = {}) {
  db::ResultSet rs = c.select(sql, args);
  return rs.empty() || rs[0][0].isNull() ? 0 : rs[0][0].asInt();
}

constexpr const char* kStoredRowidFunction = "_local_sync_stored_rowid";

// The row ids of the source's stored items by type and source reference, as
// the SQL function "_local_sync_stored_rowid(type, ref)" (NULL when none is
// stored) while the object lives. Pairing the staged items through it costs
// a hash lookup per item where the natural-key index would cost a seek that
// compares three text columns at every level (the source id, equal in every
// key, never decides). The keys are read once through that index, which
// covers them.
class StoredRowids {
 public:
  StoredRowids(db::Connection& c, const std::string& sourceId) : c_(c) {
    auto state = std::make_unique<State>();
    db::Statement read = c.prepareUncached(
        "SELECT type,source_local_ref,rowid FROM local_channels WHERE source_id = ?");
    read.bindText(1, sourceId);
    while (read.step()) state->add(read.columnText(0), read.columnText(1), read.columnInt(2));
    state->index();
    // SQLite owns the state from here and frees it when the function goes,
    // also if taking the function away below fails.
    const int rc = sqlite3_create_function_v2(
        c.handle(), kStoredRowidFunction, 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, state.get(), &lookup,
        nullptr, nullptr, [](void* p) { delete static_cast<State*>(p); });
    // SQLite owns the state now: its destroy callback deletes it.
    // NOLINTNEXTLINE(bugprone-unused-return-value)
    state.release();
    if (rc != SQLITE_OK) c.fail(rc, kStoredRowidFunction);
  }
  ~StoredRowids() {
    sqlite3_create_function_v2(c_.handle(), kStoredRowidFunction, 2, SQLITE_UTF8, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
  }
  StoredRowids(const StoredRowids&) = delete;
  StoredRowids& operator=(const StoredRowids&) = delete;

 private:
  // The keys by type number (the types in order of first sight).
  class State {
   public:
    void add(std::string_view type, std::string_view ref, int64_t rowid) {
      keys_.add(typeNumber(type), ref, rowid);
    }
    void index() { keys_.index(); }
    std::optional<int64_t> find(std::string_view type, std::string_view ref) const {
      auto typeIt = std::find(types_.begin(), types_.end(), type);
      if (typeIt == types_.end()) return std::nullopt;
      return keys_.find(static_cast<uint32_t>(typeIt - types_.begin()), ref);
    }

   private:
    uint32_t typeNumber(std::string_view type) {
      auto it = std::find(types_.begin(), types_.end(), type);
      if (it != types_.end()) return static_cast<uint32_t>(it - types_.begin());
      types_.emplace_back(type);
      return static_cast<uint32_t>(types_.size() - 1);
    }
    std::vector<std::string> types_;
    StringKeyIndex keys_;
  };

  static std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p == nullptr ? std::string_view() : std::string_view(p, sqlite3_value_bytes(v));
  }

  static void lookup(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* state = static_cast<const State*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
      return sqlite3_result_null(ctx);
    }
    if (auto rowid = state->find(textOf(argv[0]), textOf(argv[1]))) {
      return sqlite3_result_int64(ctx, *rowid);
    }
    sqlite3_result_null(ctx);
  }

  db::Connection& c_;
};

// Every staged item of the run paired with the stored item of the same
// natural key, if any, in the order of the staged table, with whether it must
// be written and, for a live item, its place among the live items. Read
// instead of the wide staged rows by the later steps. An item of this source
// is paired through `StoredRowids`, one of another source through the index.
std::string fillStagedItems(const std::string& work, const std::string& stagedItemsTable) {
  return "INSERT OR IGNORE INTO " + work +
         "._local_sync_staged_items(parser_id,type,source_local_ref,"
         "stored_rowid,stored_id,stored_order,other_source,changed,live_category_order,"
         "live_wire_order) SELECT s.parser_id,s.type,s.source_local_ref,c.rowid,c.id,"
         "c.source_order,s.source_id IS NOT ?1,(c.id IS NULL OR " +
         channelChangedPredicate("s", "c") +
         "),iif(s.type = 'live',s.category_order,NULL),iif(s.type = 'live',s.wire_order,NULL) "
         "FROM " +
         stagedItemsTable + " s LEFT JOIN local_channels c ON c.rowid = iif(s.source_id = ?1," +
         kStoredRowidFunction +
         "(s.type,s.source_local_ref),(SELECT o.rowid FROM local_channels o WHERE o.source_id = "
         "s.source_id AND o.type = s.type AND o.source_local_ref = s.source_local_ref)) WHERE "
         "s.run_id = ?2";
}

// A staged live item's place among the staged live items and its stored order.
struct LiveKey {
  int64_t categoryOrder;
  int64_t wireOrder;
  std::optional<int64_t> storedOrder;
};

// What the later steps need to know of the paired items, read in one pass:
// the items per type, how many must be written, whether any belongs to
// another source, the live keys in parser id order, and per type how many
// distinct stored items of the source the staged items pair with.
struct StagedSummary {
  std::map<std::string, int64_t> counts;
  int64_t changed = 0;
  bool otherSource = false;
  std::vector<LiveKey> live;
  std::map<std::string, int64_t> paired;
  // New items among the changed ones (paired with no stored item).
  int64_t added = 0;
  // Two changed items pair with one stored item: only an upsert in parser id
  // order writes them as a re-sync always has.
  bool changedPairsShared = false;
};

LiveKey liveKeyAt(const db::Statement& read, int column) {
  return {read.columnInt(column), read.columnInt(column + 1),
          read.columnIsNull(column + 2) ? std::nullopt : std::optional(read.columnInt(column + 2))};
}

StagedSummary summarizeStaged(db::Connection& c, const std::string& work) {
  StagedSummary out;
  struct Tally {
    std::string type;
    int64_t count = 0;
    std::vector<int64_t> storedRowids;  // of the source's stored items paired
  };
  std::vector<Tally> tally;
  std::vector<int64_t> changedRowids;  // of the stored items changed items pair with
  db::Statement read = c.prepareUncached(
      "SELECT type,changed,other_source,live_category_order,live_wire_order,stored_order,"
      "stored_rowid FROM " +
      work + "._local_sync_staged_items ORDER BY parser_id");
  while (read.step()) {
    const std::string_view type = read.columnText(0);
    auto it =
        std::find_if(tally.begin(), tally.end(), [type](const auto& t) { return t.type == type; });
    if (it == tally.end()) it = tally.insert(tally.end(), Tally{std::string(type)});
    ++it->count;
    if (read.columnInt(1) != 0) {
      ++out.changed;
      if (read.columnIsNull(6)) {
        ++out.added;
      } else {
        changedRowids.push_back(read.columnInt(6));
      }
    }
    if (read.columnInt(2) != 0) {
      out.otherSource = true;
    } else if (!read.columnIsNull(6)) {
      it->storedRowids.push_back(read.columnInt(6));
    }
    if (catalogueContentTypeFromName(type) == CatalogueContentType::live) {
      out.live.push_back(liveKeyAt(read, 3));
    }
  }
  for (Tally& t : tally) {
    out.counts[t.type] = t.count;
    // Two staged items may pair with one stored item: counted once.
    std::sort(t.storedRowids.begin(), t.storedRowids.end());
    out.paired[t.type] = static_cast<int64_t>(
        std::unique(t.storedRowids.begin(), t.storedRowids.end()) - t.storedRowids.begin());
  }
  std::sort(changedRowids.begin(), changedRowids.end());
  out.changedPairsShared =
      std::adjacent_find(changedRowids.begin(), changedRowids.end()) != changedRowids.end();
  return out;
}

std::vector<LiveKey> readLiveKeys(db::Connection& c, const std::string& work) {
  std::vector<LiveKey> live;
  db::Statement read =
      c.prepareUncached("SELECT live_category_order,live_wire_order,stored_order FROM " + work +
                        "._local_sync_staged_items WHERE type = 'live' ORDER BY parser_id");
  while (read.step()) live.push_back(liveKeyAt(read, 0));
  return live;
}

// Whether a staged live item's stored order differs from its rank among the
// staged live items (category order, then wire order; ties in parser id
// order, as the ranking of new items takes them).
bool liveOrderDiffersFromStored(std::vector<LiveKey> live) {
  std::stable_sort(live.begin(), live.end(), [](const LiveKey& a, const LiveKey& b) {
    return std::tie(a.categoryOrder, a.wireOrder) < std::tie(b.categoryOrder, b.wireOrder);
  });
  for (size_t n = 0; n < live.size(); ++n) {
    if (live[n].storedOrder != static_cast<int64_t>(n)) return true;
  }
  return false;
}

constexpr const char* kWorkTables[] = {"_local_sync_staged_items", "_local_sync_ranked"};

// Where the work tables go: the file a re-sync's publication attached as
// "sync_work" (beside its scratch file, with the changed keys' and resolved
// links' tables), else the connection's temporary database.
std::string workSchemaOf(db::Connection& c) {
  return c.select("SELECT 1 FROM pragma_database_list WHERE name = 'sync_work'").empty()
             ? "temp"
             : "sync_work";
}

// The ranking's table (kPublicationRankingTableSql) in `work`.
std::string rankingTableIn(const std::string& work) {
  constexpr std::string_view temp = "CREATE TEMP TABLE ";
  static_assert(std::string_view(kPublicationRankingTableSql).starts_with(temp));
  return "CREATE TABLE " + work + "." +
         std::string(std::string_view(kPublicationRankingTableSql).substr(temp.size()));
}

// In `work`; a table left in the temporary database by an earlier
// reconciliation goes, so that the ranking's unqualified name finds the new
// one.
void createWorkTables(db::Connection& c, const std::string& work) {
  for (const char* t : kWorkTables) c.execute(std::string("DROP TABLE IF EXISTS temp.") + t);
  c.execute("CREATE TABLE " + work +
            "._local_sync_staged_items(parser_id TEXT PRIMARY KEY, type TEXT NOT NULL, "
            "source_local_ref TEXT NOT NULL, stored_rowid INTEGER, stored_id TEXT, stored_order "
            "INTEGER, other_source INTEGER NOT NULL, changed INTEGER NOT NULL, live_category_order "
            "INTEGER, live_wire_order INTEGER) WITHOUT ROWID");
  c.execute(rankingTableIn(work));
}

void dropWorkTables(db::Connection& c, const std::string& work) {
  for (const char* t : kWorkTables) c.execute("DROP TABLE IF EXISTS " + work + "." + t);
}

// The links of the source's items, or more: when the source holds most
// items, every link minus those of other sources' items (links whose item is
// gone count too), which probes the fewer items.
int64_t linksOfSourceAtMost(db::Connection& c, const std::string& sourceId,
                            const std::map<std::string, int64_t>& storedCounts) {
  int64_t ofSource = 0;
  for (const auto& [type, count] : storedCounts) ofSource += count;
  const int64_t all = scalarOf(c, "SELECT COUNT(*) FROM local_channels");
  const char* linksOf =
      "SELECT COUNT(*) FROM local_channels c CROSS JOIN local_channel_categories l ON "
      "l.channel_id = c.id WHERE c.source_id ";
  if (2 * ofSource <= all) return scalarOf(c, std::string(linksOf) + "= ?", db::args(sourceId));
  // The other sources' items as the two ranges beside this source in the
  // source index ("!=" would scan every item).
  return scalarOf(c, "SELECT COUNT(*) FROM local_channel_categories") -
         scalarOf(c, std::string(linksOf) + "< ?", db::args(sourceId)) -
         scalarOf(c, std::string(linksOf) + "> ?", db::args(sourceId));
}

// Times the steps of one reconciliation for the debug log, and tells the
// writer's progress each step done.
class StepTimer {
 public:
  StepTimer(const std::string& sourceId, db::WorkProgress* progress)
      : sourceId_(sourceId), progress_(progress) {}
  void lap(const char* step) {
    const auto now = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count();
    last_ = now;
    qCDebug(lcCatalogue).noquote() << QString::fromStdString(
        "[publishScratch] " + sourceId_ + ": " + step + " in " + std::to_string(ms) + "ms");
    if (progress_) progress_->stepDone();
  }

 private:
  std::string sourceId_;
  db::WorkProgress* progress_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// One reconciliation: its names and what each step leaves to the later ones.
struct Reconciliation {
  db::Connection& c;
  const std::string& runId;                  // the staged run
  const std::string& sourceId;               // the source
  const std::string& stagedItemsTable;       // the table of the staged items
  const std::string& stagedCategoriesTable;  // the table of the staged categories
  const std::string& stagedLinksTable;       // the table of the staged links
  const std::string& work;  // the schema of the work tables ("temp" or an attached file)
  std::map<std::string, int64_t> stored;  // the source's stored items per type
  bool firstLoad = false;
  StagedSummary summary;
  std::vector<std::string> guarded;
  // Unguarded stored types that may hold items no staged item lists.
  std::vector<std::string> unlistedTypes;
  bool deletionNeeded = false;
  db::SqlArgs guardArgs;
  std::string guard;
  int64_t captured = 0;
  // The changed items paired with a stored item are written by row id
  // (`updatePairedItems`), the new ones by an upsert.
  bool updateByRowid = false;
  // The changed items' keys are in _local_sync_changed_channels.
  bool changedKeysListed = true;
  int64_t rowidBefore = 0;
  int64_t rowsBefore = 0;  // the table's rows before the upsert (when it writes)
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  CatalogueSideBuild* side = nullptr;                      // derived tables built beside, if any
  std::optional<std::chrono::milliseconds> sideWaitLimit;  // how long to wait for them
  bool sideReady = false;                                  // and they are to be copied in
  bool fullTextFromSide = false;                           // the full-text table was copied in
  PublicationOrder order = PublicationOrder::ranked;       // how new items take their orders
  // A first load's ranks, from the capture to the end of the upsert.
  std::unique_ptr<PublicationRankingFunction> firstLoadRanks;
  db::WorkProgress* progress = nullptr;  // told the slices of the loops

  // A work table by its name in `work`.
  std::string table(const char* name) const { return work + "." + name; }

  bool isGuarded(const std::string& type) const {
    return std::find(guarded.begin(), guarded.end(), type) != guarded.end();
  }
};

// Counts per type decide the guard and whether anything may go. None
// stored is the first load, which needs no staged counts.
void pairStagedItems(Reconciliation& r) {
  db::Connection& c = r.c;
  r.stored = countsByType(
      c, "SELECT type, COUNT(*) AS count FROM local_channels WHERE source_id = ? GROUP BY type",
      db::args(r.sourceId));
  r.firstLoad = r.stored.empty();
  if (!r.firstLoad) {
    {
      StoredRowids storedRowids(c, r.sourceId);
      c.prepareUncached(fillStagedItems(r.work, r.stagedItemsTable))
          .bindText(1, r.sourceId)
          .bindText(2, r.runId)
          .run();
    }
    r.summary = summarizeStaged(c, r.work);
  }
}

// A stored type that the staged items no longer hold is guarded: its
// items, categories and links stay.
void guardEmptiedTypes(Reconciliation& r, const std::vector<std::string>& preserved) {
  const std::map<std::string, int64_t>& staged = r.summary.counts;
  r.guarded = preserved;
  for (const auto& [type, count] : r.stored) {
    auto it = staged.find(type);
    const bool emptied = it == staged.end() || it->second == 0;
    if (count > 0 && emptied && !r.isGuarded(type)) r.guarded.push_back(type);
  }
  // Every stored item of a type is listed again when as many distinct ones
  // are paired. Staged items of another source keep this source's items of
  // their natural key too, which the pairing does not tell: then every type
  // is looked at.
  for (const auto& [type, count] : r.stored) {
    if (count <= 0 || r.isGuarded(type)) continue;
    auto it = r.summary.paired.find(type);
    if (r.summary.otherSource || count > (it == r.summary.paired.end() ? 0 : it->second)) {
      r.unlistedTypes.push_back(type);
    }
  }
  r.deletionNeeded = !r.unlistedTypes.empty();
  r.guardArgs = db::args(r.sourceId);
  for (const auto& type : r.guarded) r.guardArgs.emplace_back(type);
  r.guardArgs.emplace_back(r.runId);
  r.guard = guardedTypeClause(r.guarded);
}

// A re-sync that writes most of the table: its indexes and full text are
// built anew rather than kept up to date row by row.
bool rewritesMostRows(const Reconciliation& r) {
  return !r.firstLoad && r.captured >= kBulkBrowseRows && 2 * r.captured > r.rowsBefore;
}

// The new and changed items. A first load writes every staged item and
// keeps no list of them. Only new items need a rank.
void captureChangedItems(Reconciliation& r, bool supportsUpdateFrom) {
  db::Connection& c = r.c;
  r.updateByRowid = !r.firstLoad && supportsUpdateFrom && !r.summary.changedPairsShared;
  c.execute("DELETE FROM " + r.table("_local_sync_changed_channels") + " WHERE run_id = ?",
            db::args(r.runId));
  if (r.firstLoad) {
    // Ranked in memory: each item's rank is looked up once by the upsert.
    // Items that keep their staged orders need no rank.
    if (r.order == PublicationOrder::ranked) {
      r.firstLoadRanks =
          std::make_unique<PublicationRankingFunction>(c, r.stagedItemsTable, r.runId);
      r.captured = r.firstLoadRanks->items();
    } else {
      r.captured = scalarOf(c, "SELECT COUNT(*) FROM " + r.stagedItemsTable + " WHERE run_id = ?",
                            db::args(r.runId));
    }
  } else if (r.summary.changed > 0) {
    if (r.updateByRowid && !r.summary.otherSource && r.summary.added == 0) {
      // Each changed item names a stored item of its own, so the count is
      // known; when they are most of the table their keys are never read
      // (the full text is written anew).
      r.captured = r.summary.changed;
      r.rowsBefore = scalarOf(c, "SELECT COUNT(*) FROM local_channels");
      r.changedKeysListed = !rewritesMostRows(r);
    }
    if (r.changedKeysListed) {
      r.captured = c.execute("INSERT OR IGNORE INTO " + r.table("_local_sync_changed_channels") +
                                 "(run_id,type,source_local_ref) SELECT ?,type,source_local_ref "
                                 "FROM " +
                                 r.table("_local_sync_staged_items") + " WHERE changed",
                             db::args(r.runId));
    }
    if (r.captured > 0 && (!r.updateByRowid || r.summary.added > 0)) {
      writePublicationRanking(c, r.stagedItemsTable, r.runId, r.order);
    }
  }
}

// A first load into a table that holds fewer rows than it brings builds the
// secondary indexes once afterwards instead of row by row.
DeferredIndexes deferChannelIndexes(Reconciliation& r) {
  db::Connection& c = r.c;
  DeferredIndexes channelIndexes;
  r.rowidBefore = scalarOf(c, "SELECT MAX(rowid) FROM local_channels");
  if (r.captured <= 0) return channelIndexes;
  r.rowsBefore = scalarOf(c, "SELECT COUNT(*) FROM local_channels");
  // So does a write that changes most of the table: an index rebuilt in key
  // order costs less than one kept up to date at a random place per row.
  const bool most = r.firstLoad ? r.rowsBefore < r.captured : rewritesMostRows(r);
  if (!most) return channelIndexes;
  if (!r.updateByRowid || r.summary.added >= kBulkBrowseRows) {
    return dropSecondaryIndexes(c, "local_channels");
  }
  // Stored items rewritten by row id leave the entries of an index on none of
  // the columns they write as they are, and the few new items are added to
  // it: such an index stays.
  return dropSecondaryIndexes(c, "local_channels", [](const std::string& sql) {
    return std::none_of(
        kUpdatedColumns.begin(), kUpdatedColumns.end(),
        [&sql](std::string_view column) { return sql.find(column) != std::string::npos; });
  });
}

// A write of a large share of the catalogue regroups the browse orders and
// the category previews in full: their notes are not taken row by row.
bool suspendBrowseNotesForBulkWrite(Reconciliation& r) {
  if (!BrowseTitleOrder::isBulkWrite(r.captured, r.rowidBefore)) return false;
  BrowseTitleOrder::suspendNotes(r.c);
  return true;
}

// The last key (`key`: a column of the paired items) of each slice of
// kChangedItemsPerStatement changed items that `filter` selects, in key order
// (the last slice may be shorter).
std::vector<db::SqlValue> changedSliceEnds(db::Connection& c, const std::string& work,
                                           const std::string& key, const std::string& filter) {
  std::vector<db::SqlValue> ends;
  db::Statement read =
      c.prepareUncached("SELECT " + key + " FROM " + work + "._local_sync_staged_items WHERE " +
                        filter + " ORDER BY " + key);
  int64_t n = 0;
  db::SqlValue last;
  while (read.step()) {
    last = read.columnValue(0);
    if (++n % kChangedItemsPerStatement == 0) ends.push_back(last);
  }
  if (n % kChangedItemsPerStatement != 0) ends.push_back(last);
  return ends;
}

// Runs `sql` once per slice of the changed items that `filter` selects, in
// the order of `key` (a column of the paired items, named `m` in `sql`), with
// the slice's range of keys in ?2 (and ?3): stored rows are rewritten in
// place, and a statement inside the publication's transaction keeps, until
// it ends, a copy of every stored page it changes (to undo itself should it
// fail): one statement over every changed item would copy most of the table.
void runPerSlice(Reconciliation& r, const std::string& key, const std::string& filter,
                 const std::function<std::string(const std::string& range)>& sql) {
  const std::vector<db::SqlValue> ends = changedSliceEnds(r.c, r.work, key, filter);
  for (size_t i = 0; i < ends.size(); ++i) {
    if (i == 0) {
      r.c.execute(sql(" AND m." + key + " <= ?2"), db::args(r.runId, ends[i]));
    } else {
      r.c.execute(sql(" AND m." + key + " > ?2 AND m." + key + " <= ?3"),
                  db::args(r.runId, ends[i - 1], ends[i]));
    }
    if (r.progress) {
      r.progress->rowsDone(static_cast<int64_t>(i + 1), static_cast<int64_t>(ends.size()));
    }
  }
}

// What a write of a stored item takes of the incoming one (named `incoming`
// in the statement): the provider's values, a TMDB id only when it brings
// one (a new one clears the validation), the content hash; `updatedAt` is
// the time of the write.
std::string changedItemAssignments(const std::string& incoming, const std::string& updatedAt) {
  std::string sets;
  auto assign = [&](const std::string& assignment) {
    if (!sets.empty()) sets += ',';
    sets += assignment;
  };
  auto takeIncoming = [&](std::span<const db::ColumnInfo> columns) {
    for (const auto& column : columns) {
      const std::string name(column.name);
      assign(name + "=" + incoming + "." + name);
    }
  };
  takeIncoming(kProviderNameColumns);
  assign("tmdb_validated_at=CASE WHEN " + incoming + ".tmdb_id IS NOT NULL AND " + incoming +
         ".tmdb_id IS NOT local_channels.tmdb_id THEN NULL ELSE local_channels.tmdb_validated_at "
         "END");
  assign("tmdb_id=COALESCE(" + incoming + ".tmdb_id,local_channels.tmdb_id)");
  takeIncoming(kProviderStreamColumns);
  assign("updated_at=" + updatedAt + ",content_hash=" + incoming + ".content_hash");
  return sets;
}

constexpr const char* kNow = "(SELECT CAST(strftime('%s','now') AS INTEGER))";

// The changed items paired with a stored item rewrite that row, found by its
// row id, in place: an upsert would first try to insert each as a new row
// and only meet the stored one as a conflict. Needs UPDATE ... FROM and every
// stored item paired by at most one changed item. OR FAIL: a statement that
// fails keeps what it wrote rather than undoing itself, so it needs no copy
// of the pages it changes; the failure rolls the whole publication back.
//
// The slices follow the stored row ids, so that each statement rewrites one
// stretch of the table and every page of it is read and written once: parser
// ids are drawn at random each run, and a slice of them would touch pages all
// over the table, each read back and written out again slice after slice
// once the page cache is full. The staged rows are read by parser id, from a
// file that is only read. The index that finds the slices goes after them.
void updatePairedItems(Reconciliation& r) {
  const std::string staged = columnNameList(kStagedChannelColumns, "s.");
  const char* paired = "changed AND stored_rowid IS NOT NULL";
  r.c.execute("CREATE INDEX " + r.table("_local_sync_staged_by_rowid") +
              " ON _local_sync_staged_items(stored_rowid) WHERE " + paired);
  runPerSlice(r, "stored_rowid", paired, [&](const std::string& range) {
    return "UPDATE OR FAIL local_channels SET " + changedItemAssignments("u", kNow) +
           " FROM (SELECT m.stored_rowid," + staged + ",s.content_hash FROM " +
           r.table("_local_sync_staged_items") + " m CROSS JOIN " + r.stagedItemsTable +
           " s ON s.run_id = ?1 AND s.parser_id = m.parser_id WHERE m.changed AND m.stored_rowid "
           "IS NOT NULL" +
           range + ") AS u WHERE local_channels.rowid = u.stored_rowid AND (" +
           channelChangedPredicate("u", "local_channels") + ")";
  });
  r.c.execute("DROP INDEX " + r.table("_local_sync_staged_by_rowid"));
}

// Upsert the new and changed items in publication order. A stored item
// keeps its order; a new live item takes its rank among the live ones.
void upsertChangedItems(Reconciliation& r) {
  if (r.captured <= 0) return;
  // The staged values, but the order: a new item's rank.
  const std::string newOrder =
      !r.firstLoad       ? "r.new_order"
      : r.firstLoadRanks ? std::string(PublicationRankingFunction::kName) + "(s.parser_id)"
                         : "s." + std::string(kSourceOrder.name);
  std::string stagedValues;
  for (const auto& col : kStagedChannelColumns) {
    if (!stagedValues.empty()) stagedValues += ',';
    stagedValues += col.name == kSourceOrder.name ? newOrder : "s." + std::string(col.name);
  }
  const bool byRowid = r.updateByRowid;
  const std::string changed = byRowid ? "changed AND stored_rowid IS NULL" : "changed";
  // Staged rows are read in key order (and the new ids arrive in that
  // order); their rank is looked up. A first load's items take their row
  // ids in that order, which the side build relies on.
  const std::string from =
      r.firstLoad
          ? " FROM " + r.stagedItemsTable + " s WHERE s.run_id = ?1 ORDER BY s.parser_id"
          : " FROM " + r.table("_local_sync_staged_items") + " m CROSS JOIN " + r.stagedItemsTable +
                " s ON s.run_id = ?1 AND s.parser_id = m.parser_id CROSS JOIN " +
                r.table("_local_sync_ranked") + " r ON r.parser_id = m.parser_id WHERE m.changed" +
                (byRowid ? " AND m.stored_rowid IS NULL" : "");
  auto upsert = [&](const std::string& range) {
    return "INSERT INTO local_channels(id," + columnNameList(kStagedChannelColumns) +
           ",created_at,updated_at,content_hash) SELECT s.parser_id," + stagedValues + "," + kNow +
           "," + kNow + ",s.content_hash" + from + range +
           " ON CONFLICT(source_id,type,source_local_ref) DO UPDATE SET " +
           changedItemAssignments("excluded", "excluded.updated_at") + " WHERE " +
           channelChangedPredicate("excluded", "local_channels");
  };
  if (r.firstLoad) {
    r.c.execute(upsert(""), db::args(r.runId));
    r.firstLoadRanks.reset();
    return;
  }
  if (byRowid) {
    updatePairedItems(r);
    if (r.summary.added == 0) return;
  }
  runPerSlice(r, "parser_id", changed, upsert);
}

// Live items take their rank among the staged live items. A first load
// inserted them so; otherwise the stored orders are compared first.
void orderLiveItems(Reconciliation& r, bool supportsUpdateFrom) {
  db::Connection& c = r.c;
  bool liveOrderDiffers = false;
  if (!r.firstLoad) {
    if (r.captured > 0) {
      c.execute("UPDATE " + r.table("_local_sync_staged_items") +
                    " AS m SET (stored_rowid,stored_id,stored_order) = (SELECT c.rowid,c.id,"
                    "c.source_order FROM local_channels c WHERE c.source_id = ? AND c.type = "
                    "m.type AND c.source_local_ref = m.source_local_ref) WHERE stored_rowid IS "
                    "NULL",
                db::args(r.sourceId));
    }
    // Stored orders change only for the items just written.
    liveOrderDiffers = liveOrderDiffersFromStored(r.captured > 0 ? readLiveKeys(c, r.work)
                                                                 : std::move(r.summary.live));
  }
  if (!liveOrderDiffers) return;
  const std::string ranked =
      "WITH ranked AS (SELECT source_local_ref, ROW_NUMBER() OVER (ORDER BY "
      "category_order,wire_order)-1 AS final_order FROM " +
      r.stagedItemsTable + " WHERE run_id = ? AND type = 'live') ";
  if (supportsUpdateFrom) {
    c.execute(ranked +
                  "UPDATE local_channels SET source_order = ranked.final_order FROM ranked "
                  "WHERE local_channels.source_id = ? AND local_channels.type = 'live' AND "
                  "local_channels.source_local_ref = ranked.source_local_ref AND "
                  "local_channels.source_order IS NOT ranked.final_order",
              db::args(r.runId, r.sourceId));
  } else {
    c.execute(ranked +
                  "UPDATE local_channels SET source_order = (SELECT final_order FROM ranked "
                  "WHERE ranked.source_local_ref = local_channels.source_local_ref) WHERE "
                  "source_id = ? AND type = 'live' AND EXISTS (SELECT 1 FROM ranked WHERE "
                  "ranked.source_local_ref = local_channels.source_local_ref AND "
                  "local_channels.source_order IS NOT ranked.final_order)",
              db::args(r.runId, r.sourceId));
  }
}

// Categories: a stored one keeps its display order and source.
void upsertCategories(Reconciliation& r) {
  r.c.execute(
      "INSERT INTO local_categories(id,source_id,name,type,display_order) SELECT "
      "id,source_id,name,type,display_order FROM " +
          r.stagedCategoriesTable +
          " WHERE run_id = ? AND true ON CONFLICT(id) DO UPDATE SET "
          "name=excluded.name,type=excluded.type WHERE local_categories.name IS NOT "
          "excluded.name OR local_categories.type IS NOT excluded.type",
      db::args(r.runId));
}

// Links resolved to stored ids through the paired items. A first load
// stored every item under its parser id: its links are written as they
// are, after the categories (`replaceCategoriesAndFirstLinks`).
void resolveLinks(Reconciliation& r) {
  db::Connection& c = r.c;
  c.execute("DELETE FROM " + r.table("_local_sync_resolved_links") + " WHERE run_id = ?",
            db::args(r.runId));
  if (r.firstLoad) return;
  c.execute("INSERT OR IGNORE INTO " + r.table("_local_sync_resolved_links") +
                "(run_id,channel_id,category_id) SELECT l.run_id,m.stored_id,l.category_id FROM " +
                r.stagedLinksTable + " l JOIN " + r.table("_local_sync_staged_items") +
                " m ON m.parser_id = l.parser_channel_id WHERE l.run_id = ? AND m.stored_id IS "
                "NOT NULL",
            db::args(r.runId));
}

// The resolved links go in first; then stale links of unguarded items (also
// those about to be deleted) go. When nothing is guarded and every resolved
// link belongs to an item of this source, the source's links can only be
// stale if there are more of them than resolved links, which a count tells
// without probing each link.
void replaceStaleLinks(Reconciliation& r) {
  if (r.firstLoad) return;
  db::Connection& c = r.c;
  c.execute(
      "INSERT OR IGNORE INTO local_channel_categories(channel_id,category_id) SELECT "
      "channel_id,category_id FROM " +
          r.table("_local_sync_resolved_links") + " WHERE run_id = ?",
      db::args(r.runId));
  bool staleLinksPossible = true;
  if (r.guarded.empty() && !r.summary.otherSource) {
    const int64_t resolved = scalarOf(
        c, "SELECT COUNT(*) FROM " + r.table("_local_sync_resolved_links") + " WHERE run_id = ?",
        db::args(r.runId));
    staleLinksPossible = linksOfSourceAtMost(c, r.sourceId, r.stored) != resolved;
  }
  if (staleLinksPossible) {
    c.execute(
        "DELETE FROM local_channel_categories WHERE channel_id IN (SELECT id FROM "
        "local_channels WHERE source_id = ? " +
            r.guard + ") AND NOT EXISTS (SELECT 1 FROM " + r.table("_local_sync_resolved_links") +
            " l WHERE l.run_id = ? "
            "AND l.channel_id = local_channel_categories.channel_id AND l.category_id = "
            "local_channel_categories.category_id)",
        r.guardArgs);
  }
}

// Items the source no longer lists, type by type.
void deleteUnlistedItems(Reconciliation& r) {
  if (r.unlistedTypes.empty() || r.firstLoad) return;
  db::Connection& c = r.c;
  const std::string deleted = r.table("_deleted_channel_rowids");
  c.execute("CREATE TABLE IF NOT EXISTS " + deleted + "(rowid INTEGER PRIMARY KEY) WITHOUT ROWID");
  c.execute("DELETE FROM " + deleted);
  if (!r.summary.otherSource) {
    // Every staged item of the source is paired with its stored row by now
    // (the new ones since the upsert): an item whose row id no staged item
    // holds is unlisted.
    for (const std::string& type : r.unlistedTypes) {
      c.execute("INSERT INTO " + deleted +
                    "(rowid) SELECT rowid FROM local_channels WHERE source_id = ? AND type = ? "
                    "AND rowid NOT IN (SELECT stored_rowid FROM " +
                    r.table("_local_sync_staged_items") + " WHERE stored_rowid IS NOT NULL)",
                db::args(r.sourceId, type));
    }
    c.execute("DELETE FROM local_channels WHERE rowid IN (SELECT rowid FROM " + deleted + ")");
    return;
  }
  const std::string notStaged = " WHERE source_id = ? AND type = ? AND NOT EXISTS (SELECT 1 FROM " +
                                r.stagedItemsTable +
                                " s WHERE s.run_id = ? AND s.type = local_channels.type AND "
                                "s.source_local_ref = local_channels.source_local_ref)";
  for (const std::string& type : r.unlistedTypes) {
    const db::SqlArgs typeArgs = db::args(r.sourceId, type, r.runId);
    c.execute("INSERT INTO " + deleted + "(rowid) SELECT rowid FROM local_channels" + notStaged,
              typeArgs);
    c.execute("DELETE FROM local_channels" + notStaged, typeArgs);
  }
}

// Categories no longer listed; a first load's links.
void replaceCategoriesAndFirstLinks(Reconciliation& r) {
  db::Connection& c = r.c;
  c.execute("DELETE FROM local_categories WHERE source_id = ? " + r.guard +
                " AND NOT EXISTS (SELECT 1 FROM " + r.stagedCategoriesTable +
                " s WHERE s.run_id = ? AND s.id = local_categories.id)",
            r.guardArgs);
  if (!r.firstLoad) return;
  DeferredIndexes linkIndexes;
  if (scalarOf(c, "SELECT COUNT(*) FROM local_channel_categories") <
      scalarOf(c, "SELECT COUNT(*) FROM " + r.stagedLinksTable + " WHERE run_id = ?",
               db::args(r.runId))) {
    linkIndexes = dropSecondaryIndexes(c, "local_channel_categories");
  }
  c.execute(
      "INSERT OR IGNORE INTO local_channel_categories(channel_id,category_id) SELECT "
      "parser_channel_id,category_id FROM " +
          r.stagedLinksTable + " WHERE run_id = ?",
      db::args(r.runId));
  createIndexes(c, linkIndexes);
}

// Whether the tables built beside can be copied in: the build ended, and
// the first load inserted every staged item, without a conflict, under the
// row ids 1 to N in parser id order, as the build numbered them; the copied
// tables have the same definitions in both files.
bool sideBuildFits(Reconciliation& r, bool bulkBrowse) {
  if (r.side == nullptr || !r.firstLoad || !bulkBrowse || r.captured <= 0) return false;
  const auto waitStart = std::chrono::steady_clock::now();
  const auto limit =
      r.sideWaitLimit.value_or(CatalogueSideBuild::waitLimitAfter(waitStart - r.started));
  const bool built = r.side->waitAtMost(limit);
  qCDebug(lcCatalogue).noquote() << QString::fromStdString(
      "[publishScratch] " + r.sourceId + ": side build waited " +
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - waitStart)
                         .count()) +
      "ms");
  return built && CatalogueSideBuild::fitsInto(r.c, r.captured);
}

// The full-text triggers back; the work tables go.
void finishFullText(Reconciliation& r) {
  db::Connection& c = r.c;
  SchemaMigrations::createFts5Triggers(c);
  // The changed keys and resolved links serve this reconciliation only;
  // emptied whole, which frees their pages instead of visiting every row.
  c.execute("DELETE FROM " + r.table("_local_sync_changed_channels"));
  c.execute("DELETE FROM " + r.table("_local_sync_resolved_links"));
  dropWorkTables(c, r.work);
}

// Full-text rows of the deleted and captured items; triggers back.
void refreshReconciledFullText(Reconciliation& r) {
  db::Connection& c = r.c;
  const bool bulkFullText = r.captured > kBulkFullTextRows;
  if (r.sideReady && CatalogueSideBuild::copyFullTextInto(c, r.sourceId)) {
    r.fullTextFromSide = true;
    finishFullText(r);
    return;
  }
  if (bulkFullText) SchemaMigrations::setFts5HashSize(c, SchemaMigrations::kFts5BulkHashSize);
  if (r.firstLoad && r.captured > 0) {
    // Every item of the source is new and took a row id above the former
    // largest one. The rows are read by row id: through the source index
    // they would be sorted back into row id order.
    c.execute("DELETE FROM local_channels_fts WHERE rowid > ?", db::args(r.rowidBefore));
    c.execute(
        "INSERT INTO local_channels_fts(rowid,channel_id,search_name) SELECT rowid,id,"
        "search_name FROM local_channels WHERE rowid > ? AND +source_id = ? AND search_name IS "
        "NOT NULL ORDER BY rowid",
        db::args(r.rowidBefore, r.sourceId));
  } else if (r.deletionNeeded && rewritesMostRows(r)) {
    // Most of the table was written: its full-text rows are written anew
    // rather than each replaced (a replaced row is first read back to take
    // its terms out of the index). The new table takes the bulk buffer (the
    // setting lives in the table), and is filled a stretch of row ids per
    // statement: the pages it takes come from the dropped table's and are
    // copied to the statement's journal, which one statement over every row
    // would hold until its end.
    SchemaMigrations::dropFts5(c);
    SchemaMigrations::createFts5Table(c);
    if (bulkFullText) SchemaMigrations::setFts5HashSize(c, SchemaMigrations::kFts5BulkHashSize);
    const int64_t last = scalarOf(c, "SELECT MAX(rowid) FROM local_channels");
    const int64_t first = scalarOf(c, "SELECT MIN(rowid) FROM local_channels") - 1;
    for (int64_t from = first; from < last; from += kFullTextRowsPerStatement) {
      c.execute(
          "INSERT OR IGNORE INTO local_channels_fts(rowid,channel_id,search_name) SELECT rowid,"
          "id,search_name FROM local_channels WHERE rowid > ? AND rowid <= ? AND search_name IS "
          "NOT NULL ORDER BY rowid",
          db::args(from, from + kFullTextRowsPerStatement));
      if (r.progress) r.progress->rowsDone(from + kFullTextRowsPerStatement - first, last - first);
    }
  } else if (r.deletionNeeded) {
    if (!r.unlistedTypes.empty()) {
      c.execute("DELETE FROM local_channels_fts WHERE rowid IN (SELECT rowid FROM " +
                r.table("_deleted_channel_rowids") + ")");
    }
    c.execute(
        "DELETE FROM local_channels_fts WHERE rowid IN (SELECT c.rowid FROM local_channels c "
        "JOIN " +
            r.table("_local_sync_changed_channels") +
            " d ON d.run_id = ? AND d.type = c.type AND "
            "d.source_local_ref = c.source_local_ref WHERE c.source_id = ?)",
        db::args(r.runId, r.sourceId));
    c.execute(
        "INSERT INTO local_channels_fts(rowid,channel_id,search_name) SELECT "
        "c.rowid,c.id,c.search_name FROM local_channels c JOIN " +
            r.table("_local_sync_changed_channels") +
            " d "
            "ON d.run_id = ? AND d.type = c.type AND d.source_local_ref = c.source_local_ref WHERE "
            "c.source_id = ? AND c.search_name IS NOT NULL ORDER BY c.rowid",
        db::args(r.runId, r.sourceId));
  }
  if (bulkFullText) {
    SchemaMigrations::setFts5HashSize(c, SchemaMigrations::kFts5DefaultHashSize);
  }
  finishFullText(r);
}

// Published by direct comparison.
void markPublishedDirectly(Reconciliation& r) {
  r.c.execute(
      "INSERT INTO local_source_sync_states(source_id, catalogue_hash) VALUES (?, ?) ON "
      "CONFLICT(source_id) DO UPDATE SET catalogue_hash = excluded.catalogue_hash",
      db::args(r.sourceId, kDirectPublicationMarker));
}

}  // namespace

DiffStats LocalCatalogueSyncWriter::reconcile(db::Connection& c) {
  const std::string runId = inputRunId();
  const std::string& sourceId = sourceId_;
  const std::string stagedItemsTable = tables_.channels;
  const std::string stagedCategoriesTable = tables_.categories;
  const std::string stagedLinksTable = tables_.links;

  // The caller's transaction holds every step (and rolls them all back on a
  // failure): a savepoint of its own here would keep a copy of every page the
  // steps rewrite until the end, and the slices of the upsert would commit
  // one by one without one.
  if (!c.inTransaction()) throw StateError("the reconciliation needs an open transaction");
  StepTimer timer(sourceId, progress_);
  {
    const std::string work = workSchemaOf(c);
    createWorkTables(c, work);
    Reconciliation r{
        c, runId, sourceId, stagedItemsTable, stagedCategoriesTable, stagedLinksTable, work};
    r.progress = progress_;
    if (tables_.channels == scratchTables().channels) r.side = sideBuild_.get();
    r.sideWaitLimit = sideBuildWaitLimit_;
    r.order = order_;
    pairStagedItems(r);
    timer.lap("staged items");
    guardEmptiedTypes(r, preservedTypes_);
    // The per-row triggers are replaced by the full-text delta below.
    SchemaMigrations::dropFts5Triggers(c);
    captureChangedItems(r, supportsUpdateFrom_);
    timer.lap("capture");
    DeferredIndexes channelIndexes = deferChannelIndexes(r);
    const bool bulkBrowse = suspendBrowseNotesForBulkWrite(r);
    upsertChangedItems(r);
    timer.lap("upsert");
    createIndexes(c, channelIndexes);
    timer.lap("indexes");
    orderLiveItems(r, supportsUpdateFrom_);
    timer.lap("live order");
    upsertCategories(r);
    resolveLinks(r);
    timer.lap("resolve links");
    // Written items need the full-text delta, which the deletion flag also drives.
    if (r.captured > 0) r.deletionNeeded = true;
    replaceStaleLinks(r);
    timer.lap("stale links");
    deleteUnlistedItems(r);
    replaceCategoriesAndFirstLinks(r);
    timer.lap("categories and links");
    r.sideReady = sideBuildFits(r, bulkBrowse);
    refreshReconciledFullText(r);
    tookSideBuild_ = r.fullTextFromSide;
    timer.lap("full-text");
    if (r.sideReady) {
      CatalogueSideBuild::copyBrowseOrdersInto(c);
    } else if (bulkBrowse) {
      BrowseTitleOrder::resumeNotesAfterBulkWrite(c, sourceId);
    }
    BrowseTitleOrder::refreshStale(c);
    timer.lap("browse order");
    markPublishedDirectly(r);

    DiffStats stats;
    stats.wipeGuarded = r.guarded;
    return stats;
  }
}

}  // namespace ombrix
