/*
 * Describes two related tables at compile time: one row of sync state per source, and one row per
 * source and content type. Each table has its own row struct, patch struct and constexpr spec, and
 * the four TableFor specialisations at the end route each struct to the spec of its own table.
 * Both tables carry a source id and a last sync time, but no constraint here links them, so code
 * that changes or removes a source's state has to deal with each table itself.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/time/date_time.h"
#include "data/local/db/table.h"
#include "models/field.h"

namespace ombrix {

// The sync state of one source. Stored in `local_source_sync_states`; date-times are local values
// of whole seconds.
struct LocalSourceSyncState {
  // The key by itself, so a source has at most one row here. Recording a later sync means updating
  // that row; a second plain insert for the same source fails.
  std::string sourceId;
  // Null until a write sets it, which is how a newly inserted source looks. Success and error
  // times are separate columns, so writing one leaves the other as it was.
  std::optional<DateTime> lastSyncAt;
  std::optional<DateTime> lastSyncErrorAt;
  // Nothing resets this when lastSyncAt is written. A patch that records a good sync has to deal
  // with the old error fields explicitly if they should not remain.
  std::optional<std::string> lastSyncErrorMsg;
  std::optional<int64_t> lastSyncDurationMs;
  std::optional<int64_t> lastSyncItemsCount;
  // Three states: null for not known, then false and true. The CHECK allows 0 and 1, and lets null
  // pass because its result is then NULL and not false.
  std::optional<bool> supportsHls;
  // Nullable, so a source with no recorded version is distinguishable from one recorded at version
  // 0. The connection version below is held separately and can change alone.
  std::optional<int64_t> lastSyncedDefinitionVersion;
  std::optional<int64_t> lastSyncedConnectionVersion;
  std::optional<std::string> catalogueHash;
  std::optional<std::string> providerPayloadHash;

  // Covers the times, counts and hashes too, so equality means an identical record and not merely
  // the same source.
  friend bool operator==(const LocalSourceSyncState&, const LocalSourceSyncState&) = default;
};

// An insert or update of `local_source_sync_states`: absent fields are not written.
struct LocalSourceSyncStatesRowPatch {
  Field<std::string> sourceId;
  Field<DateTime> lastSyncAt;
  Field<DateTime> lastSyncErrorAt;
  Field<std::string> lastSyncErrorMsg;
  Field<int64_t> lastSyncDurationMs;
  Field<int64_t> lastSyncItemsCount;
  Field<bool> supportsHls;
  Field<int64_t> lastSyncedDefinitionVersion;
  Field<int64_t> lastSyncedConnectionVersion;
  Field<std::string> catalogueHash;
  Field<std::string> providerPayloadHash;
  // Not mapped by the column tuple and not present in the row struct.
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalSourceSyncStatesRowPatch insert(std::string sourceId) {
    // The source id is the only column that must be supplied. Everything else stays absent and,
    // with no column defaults in this table, begins as null.
    LocalSourceSyncStatesRowPatch c;
    c.sourceId = std::move(sourceId);
    return c;
  }

  friend bool operator==(const LocalSourceSyncStatesRowPatch&,
                         const LocalSourceSyncStatesRowPatch&) = default;
};

// The description of `local_source_sync_states`.
inline constexpr auto localSourceSyncStatesTable =
    db::tableSpec<LocalSourceSyncState, LocalSourceSyncStatesRowPatch>(
        "local_source_sync_states", "LocalSourceSyncState", "LocalSourceSyncStatesRowPatch",
        std::make_tuple(
            db::column("source_id", "sourceId", &LocalSourceSyncState::sourceId,
                       &LocalSourceSyncStatesRowPatch::sourceId),
            db::column("last_sync_at", "lastSyncAt", &LocalSourceSyncState::lastSyncAt,
                       &LocalSourceSyncStatesRowPatch::lastSyncAt),
            db::column("last_sync_error_at", "lastSyncErrorAt",
                       &LocalSourceSyncState::lastSyncErrorAt,
                       &LocalSourceSyncStatesRowPatch::lastSyncErrorAt),
            db::column("last_sync_error_msg", "lastSyncErrorMsg",
                       &LocalSourceSyncState::lastSyncErrorMsg,
                       &LocalSourceSyncStatesRowPatch::lastSyncErrorMsg),
            db::column("last_sync_duration_ms", "lastSyncDurationMs",
                       &LocalSourceSyncState::lastSyncDurationMs,
                       &LocalSourceSyncStatesRowPatch::lastSyncDurationMs),
            db::column("last_sync_items_count", "lastSyncItemsCount",
                       &LocalSourceSyncState::lastSyncItemsCount,
                       &LocalSourceSyncStatesRowPatch::lastSyncItemsCount),
            db::column("supports_hls", "supportsHls", &LocalSourceSyncState::supportsHls,
                       &LocalSourceSyncStatesRowPatch::supportsHls, "",
                       "CHECK (\"supports_hls\" IN (0, 1))"),
            db::column("last_synced_definition_version", "lastSyncedDefinitionVersion",
                       &LocalSourceSyncState::lastSyncedDefinitionVersion,
                       &LocalSourceSyncStatesRowPatch::lastSyncedDefinitionVersion),
            db::column("last_synced_connection_version", "lastSyncedConnectionVersion",
                       &LocalSourceSyncState::lastSyncedConnectionVersion,
                       &LocalSourceSyncStatesRowPatch::lastSyncedConnectionVersion),
            db::column("catalogue_hash", "catalogueHash", &LocalSourceSyncState::catalogueHash,
                       &LocalSourceSyncStatesRowPatch::catalogueHash),
            db::column("provider_payload_hash", "providerPayloadHash",
                       &LocalSourceSyncState::providerPayloadHash,
                       &LocalSourceSyncStatesRowPatch::providerPayloadHash)),
        std::array<std::string_view, 1>{"source_id"}, std::array<std::string_view, 0>{});
using LocalSourceSyncStatesTable = std::decay_t<decltype(localSourceSyncStatesTable)>;

// The sync state of one content type of one source. Stored in `local_source_content_sync_states`;
// date-times are local values of whole seconds.
struct LocalSourceContentSyncState {
  // One half of a two-column key. The source id alone may repeat: source "a" can have a row for
  // content type "x" and another for "y", but not two for "x".
  std::string sourceId;
  std::string contentType;
  std::optional<DateTime> lastSyncAt;
  // Never null in the row, with a column default of 0. A count of 0 therefore does not prove that
  // a sync ran; lastSyncAt, which may be null, keeps that distinction.
  int64_t itemsCount = 0;
  // Optional, in contrast to itemsCount: null says that no provider count was recorded, which
  // differs from a recorded 0.
  std::optional<int64_t> providerItemsCount;
  std::optional<std::string> payloadHash;

  friend bool operator==(const LocalSourceContentSyncState&,
                         const LocalSourceContentSyncState&) = default;
};

// An insert or update of `local_source_content_sync_states`: absent fields are not written.
struct LocalSourceContentSyncStatesRowPatch {
  // This patch has no insert() helper, so a caller creating a row sets both key fields, sourceId
  // and contentType, directly.
  Field<std::string> sourceId;
  Field<std::string> contentType;
  Field<DateTime> lastSyncAt;
  // May stay absent on insert, when the column default 0 applies. On update, absent means the
  // stored count is kept, so resetting it takes an explicit 0.
  Field<int64_t> itemsCount;
  Field<int64_t> providerItemsCount;
  Field<std::string> payloadHash;
  Field<int64_t> rowid;

  friend bool operator==(const LocalSourceContentSyncStatesRowPatch&,
                         const LocalSourceContentSyncStatesRowPatch&) = default;
};

// The description of `local_source_content_sync_states`.
inline constexpr auto localSourceContentSyncStatesTable =
    db::tableSpec<LocalSourceContentSyncState, LocalSourceContentSyncStatesRowPatch>(
        "local_source_content_sync_states", "LocalSourceContentSyncState",
        "LocalSourceContentSyncStatesRowPatch",
        std::make_tuple(
            db::column("source_id", "sourceId", &LocalSourceContentSyncState::sourceId,
                       &LocalSourceContentSyncStatesRowPatch::sourceId),
            db::column("content_type", "contentType", &LocalSourceContentSyncState::contentType,
                       &LocalSourceContentSyncStatesRowPatch::contentType),
            db::column("last_sync_at", "lastSyncAt", &LocalSourceContentSyncState::lastSyncAt,
                       &LocalSourceContentSyncStatesRowPatch::lastSyncAt),
            db::column("items_count", "itemsCount", &LocalSourceContentSyncState::itemsCount,
                       &LocalSourceContentSyncStatesRowPatch::itemsCount, "0"),
            db::column("provider_items_count", "providerItemsCount",
                       &LocalSourceContentSyncState::providerItemsCount,
                       &LocalSourceContentSyncStatesRowPatch::providerItemsCount),
            db::column("payload_hash", "payloadHash", &LocalSourceContentSyncState::payloadHash,
                       &LocalSourceContentSyncStatesRowPatch::payloadHash)),
        std::array<std::string_view, 2>{"source_id", "content_type"},
        std::array<std::string_view, 0>{});
using LocalSourceContentSyncStatesTable = std::decay_t<decltype(localSourceContentSyncStatesTable)>;

}  // namespace ombrix

namespace ombrix::db {
// These specialisations stand after both specs because each one binds a reference to a spec that
// must already be declared.
template <>
struct TableFor<LocalSourceSyncState> {
  static constexpr const auto& spec = localSourceSyncStatesTable;
};
template <>
struct TableFor<LocalSourceSyncStatesRowPatch> {
  static constexpr const auto& spec = localSourceSyncStatesTable;
};
// Row types of the two tables have similar names; pointing this one at the per-source spec would
// pair it with member pointers of another struct.
template <>
struct TableFor<LocalSourceContentSyncState> {
  static constexpr const auto& spec = localSourceContentSyncStatesTable;
};
template <>
struct TableFor<LocalSourceContentSyncStatesRowPatch> {
  // Shares the spec of the per-content-type row, so a write uses the same two-column key as a
  // read.
  static constexpr const auto& spec = localSourceContentSyncStatesTable;
};
}  // namespace ombrix::db
