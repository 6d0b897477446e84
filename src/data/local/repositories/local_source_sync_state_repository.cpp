/*
 * Keeps one row of sync facts per source and works on tables with or without the newer columns.
 * The mark and HLS writers build a partial row that names only the columns they mean to change and
 * pass it to upsert, which reports a missing newer column as false and rethrows any other failure.
 * On false, markSynced and markError run a raw statement limited to the older columns, while
 * updateSupportsHls drops the value. recoverConnectionVersions works apart from that path, with a
 * select followed by guarded updates, and the remaining methods only read.
 */
#include "data/local/repositories/local_source_sync_state_repository.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <exception>

#include "base/text/ascii_text.h"
#include "data/local/app_database.h"
#include "data/local/repositories/query_value_stream.h"

namespace ombrix {
namespace {

// The parameters are positional, so the bound values must follow this column list. The update
// branch takes each older column from the new values, nulls included, which is how a success
// clears an earlier error.
constexpr const char* kRawMarkSynced =
    "      INSERT INTO local_source_sync_states\n"
    "      (source_id, last_sync_at, last_sync_error_at, last_sync_error_msg,\n"
    "       last_sync_duration_ms, last_sync_items_count)\n"
    "      VALUES (?, ?, ?, ?, ?, ?)\n"
    "      ON CONFLICT(source_id) DO UPDATE SET\n"
    "        last_sync_at = excluded.last_sync_at,\n"
    "        last_sync_error_at = excluded.last_sync_error_at,\n"
    "        last_sync_error_msg = excluded.last_sync_error_msg,\n"
    "        last_sync_duration_ms = excluded.last_sync_duration_ms,\n"
    "        last_sync_items_count = excluded.last_sync_items_count\n"
    "    ";

// Only the error columns are named, so a known source keeps its last_sync_at, duration and count.
// A source that fails before its first success gets a row without them.
constexpr const char* kRawMarkError =
    "      INSERT INTO local_source_sync_states\n"
    "      (source_id, last_sync_error_at, last_sync_error_msg)\n"
    "      VALUES (?, ?, ?)\n"
    "      ON CONFLICT(source_id) DO UPDATE SET\n"
    "        last_sync_error_at = excluded.last_sync_error_at,\n"
    "        last_sync_error_msg = excluded.last_sync_error_msg\n"
    "    ";

// UNION drops duplicates, so a source found in several tables comes back once. A table left out
// here would hide sources that have rows only there.
constexpr const char* kSourceIds =
    "      SELECT source_id FROM local_source_sync_states\n"
    "      UNION SELECT source_id FROM local_source_content_sync_states\n"
    "      UNION SELECT source_id FROM local_channels\n"
    "      UNION SELECT source_id FROM local_categories\n"
    "      UNION SELECT source_id FROM local_epg_programs\n"
    "      UNION SELECT source_id FROM local_channel_order\n"
    "      UNION SELECT source_id FROM local_channel_user_state\n"
    "    ";

const std::string kSyncStatesTable = "local_source_sync_states";

// The cast truncates: 1999.9 ms is stored as 1999.
int64_t wholeMilliseconds(Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

}  // namespace

LocalSourceSyncStateRepository::LocalSourceSyncStateRepository(AppDatabase& db, Clock& clock)
    : db_(db), clock_(clock) {}

// Both parts must match: the name of a newer column and the wording of a schema error. "table
// local_source_sync_states has no column named supports_hls" passes, while a failed constraint on
// provider_payload_hash does not and so still reaches the caller. Lowering the text first makes
// the match independent of case.
bool LocalSourceSyncStateRepository::isMissingColumn(const std::exception& error) {
  // SQLite's own message: the statement text that the layer appends to what()
  // names the newer columns itself and must not decide.
  const auto* sqlite = dynamic_cast<const db::SqliteException*>(&error);
  const std::string text = asciiLowered(sqlite ? sqlite->sqliteMessage() : error.what());
  static constexpr std::array<const char*, 4> kNewer = {
      "supports_hls", "last_synced_definition_version", "last_synced_connection_version",
      "provider_payload_hash"};
  const bool namesNewer = std::any_of(kNewer.begin(), kNewer.end(), [&](const char* column) {
    return text.find(column) != std::string::npos;
  });
  return namesNewer && (text.find("no column") != std::string::npos ||
                        text.find("logic error") != std::string::npos);
}

QCoro::Task<bool> LocalSourceSyncStateRepository::upsert(LocalSourceSyncStatesRowPatch row) {
  std::exception_ptr failure;
  try {
    auto task = db_.localSourceSyncStates().insertOnConflictUpdate(row);
    // Awaited inside the try, so a failure of the write itself is caught here and not in the
    // caller.
    co_await std::move(task);
    co_return true;
  } catch (const std::exception& e) {
    // Kept and rethrown outside the handler: a rethrow inside it escapes
    // the coroutine's promise and ends the process.
    if (!isMissingColumn(e)) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return false;
}

QCoro::Task<void> LocalSourceSyncStateRepository::markSynced(std::string sourceId,
                                                             SourceSyncRecord record) {
  // Read once, so the patch and the raw fallback record the same time.
  const DateTime now = clock_.now();
  const int64_t durationMs = wholeMilliseconds(record.duration);
  LocalSourceSyncStatesRowPatch row = LocalSourceSyncStatesRowPatch::insert(sourceId);
  row.lastSyncAt = now;
  // An assigned null is written and clears the column. A field that is never assigned is left out,
  // and the stored value stays.
  row.lastSyncErrorAt = std::nullopt;
  row.lastSyncErrorMsg = std::nullopt;
  row.lastSyncDurationMs = durationMs;
  row.lastSyncItemsCount = record.itemsCount;
  // A value that is not given leaves its column out of the statement, so the one from an earlier
  // sync survives.
  if (record.definitionVersion) row.lastSyncedDefinitionVersion = *record.definitionVersion;
  if (record.connectionVersion) row.lastSyncedConnectionVersion = *record.connectionVersion;
  if (record.providerPayloadHash) row.providerPayloadHash = *record.providerPayloadHash;

  // The patch has been moved away by now, so the fallback binds its values afresh from the
  // arguments. The versions and the hash are not stored on that path.
  if (co_await upsert(std::move(row))) co_return;
  auto raw = db_.execute(
      kRawMarkSynced,
      db::args(sourceId, now, std::nullopt, std::nullopt, durationMs, record.itemsCount),
      db::tables(kSyncStatesTable));
  co_await std::move(raw);
}

QCoro::Task<void> LocalSourceSyncStateRepository::markError(std::string sourceId,
                                                            std::string message) {
  const DateTime now = clock_.now();
  LocalSourceSyncStatesRowPatch row = LocalSourceSyncStatesRowPatch::insert(sourceId);
  row.lastSyncErrorAt = now;
  row.lastSyncErrorMsg = message;

  if (co_await upsert(std::move(row))) co_return;
  auto raw =
      db_.execute(kRawMarkError, db::args(sourceId, now, message), db::tables(kSyncStatesTable));
  co_await std::move(raw);
}

QCoro::Task<void> LocalSourceSyncStateRepository::updateSupportsHls(std::string sourceId,
                                                                    bool supportsHls) {
  LocalSourceSyncStatesRowPatch row = LocalSourceSyncStatesRowPatch::insert(sourceId);
  row.supportsHls = supportsHls;
  // The result is dropped because the older columns have no place for this flag, so there is
  // nothing to fall back to.
  co_await upsert(std::move(row));
}

QCoro::Task<void> LocalSourceSyncStateRepository::recoverConnectionVersions(
    std::vector<SourceVersions> sources) {
  const bool anyComplete = std::any_of(sources.begin(), sources.end(), [](const auto& s) {
    return s.definitionVersion && s.connectionVersion;
  });
  // Without a source that has both versions no row could be repaired, so the table is not even
  // read.
  if (!anyComplete) co_return;

  // Picks rows that were synced under a known definition version but have no connection version.
  // The NOT NULL condition is also what allows the dereference when storedDefinition is filled.
  auto select = db_.localSourceSyncStates().select(
      "last_synced_connection_version IS NULL AND last_synced_definition_version IS NOT NULL "
      "AND last_sync_at IS NOT NULL");
  const auto rows = co_await std::move(select);
  if (rows.empty()) co_return;
  std::map<std::string, int64_t> storedDefinition;
  for (const auto& row : rows) storedDefinition[row.sourceId] = *row.lastSyncedDefinitionVersion;

  for (const auto& source : sources) {
    if (!source.definitionVersion || !source.connectionVersion) continue;
    auto it = storedDefinition.find(source.id);
    // The current connection version is taken over only if the definition is still the one last
    // synced. With 4 stored, a source at definition 4 and connection 7 gets 7, while a source at
    // definition 5 is left alone.
    if (it == storedDefinition.end() || it->second != *source.definitionVersion) continue;
    LocalSourceSyncStatesRowPatch patch;
    patch.lastSyncedConnectionVersion = *source.connectionVersion;
    // Repeats the conditions of the select, because another write may land while this coroutine is
    // suspended. A row that changed in between then matches nothing and keeps its newer values.
    auto update = db_.localSourceSyncStates().update(
        patch,
        "source_id = ? AND last_synced_connection_version IS NULL AND "
        "last_synced_definition_version = ?",
        db::args(source.id, *source.definitionVersion));
    co_await std::move(update);
    // Once handled, an id that appears again in the list is skipped, so its first matching entry
    // decides.
    storedDefinition.erase(it);
  }
}

QCoro::Task<std::optional<LocalSourceSyncState>> LocalSourceSyncStateRepository::byId(
    std::string sourceId) {
  auto task = db_.localSourceSyncStates().select("source_id = ? LIMIT 1", db::args(sourceId));
  auto rows = co_await std::move(task);
  if (rows.empty()) co_return std::nullopt;
  co_return std::move(rows.front());
}

state::ValueStream<std::optional<LocalSourceSyncState>> LocalSourceSyncStateRepository::watchById(
    const std::string& sourceId) {
  auto query = db_.localSourceSyncStates().watch("source_id = ? LIMIT 1", db::args(sourceId));
  return mapQueryStream<std::optional<LocalSourceSyncState>>(
      std::move(query), [](const db::ResultSet& rs) -> std::optional<LocalSourceSyncState> {
        // An empty result is passed on as a value, so a watcher also learns that the row is gone.
        if (rs.empty()) return std::nullopt;
        return db::mapRow(localSourceSyncStatesTable, rs, 0);
      });
}

QCoro::Task<std::map<std::string, LocalSourceSyncState>>
LocalSourceSyncStateRepository::getAllAsMap() {
  auto task = db_.localSourceSyncStates().select();
  auto rows = co_await std::move(task);
  std::map<std::string, LocalSourceSyncState> out;
  for (auto& row : rows) {
    // Copied, because the row keeps its own sourceId when it is moved into the map.
    std::string id = row.sourceId;
    out.insert_or_assign(std::move(id), std::move(row));
  }
  co_return out;
}

QCoro::Task<std::set<std::string>> LocalSourceSyncStateRepository::getSourceIds() {
  auto task = db_.select(kSourceIds);
  const db::ResultSet rs = co_await std::move(task);
  std::set<std::string> out;
  for (size_t i = 0; i < rs.size(); ++i) {
    // The null check comes first, since a table in the union may hold rows without a source id.
    if (!rs[i][0].isNull()) out.insert(rs[i][0].asText());
  }
  co_return out;
}

}  // namespace ombrix
