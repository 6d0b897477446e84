/*
 * Describes three tables that hold users' arrangement of channels: a position per category, a
 * hidden flag with a rename, and a position per profile. Each table has a struct for a full row, a
 * patch struct whose fields may be absent, and a compile-time description that ties every column
 * to a member of both. The `TableFor` specialisations at the end lead from either struct type to
 * that description. A new column therefore needs a member in the row, a member in the patch and an
 * entry in the column tuple.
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

// A channel position inside a category. Stored in `local_channel_order`; date-times are local
// values of whole seconds.
struct LocalChannelOrderRow {
  // This and the next two members form the primary key, so a channel can have one position in each
  // category of a source.
  std::string channelKey;
  std::string sourceId;
  std::string categoryId;
  // The 0 is only the initial value in C++; the column description gives no default. The key does
  // not include the position, so two channels may share one.
  int64_t userOrder = 0;

  // Compares the position as well as the key, so a moved channel's row differs from its earlier
  // state.
  friend bool operator==(const LocalChannelOrderRow&, const LocalChannelOrderRow&) = default;
};

// An insert or update of `local_channel_order`: absent fields are not written.
struct LocalChannelOrderRowPatch {
  Field<std::string> channelKey;
  Field<std::string> sourceId;
  Field<std::string> categoryId;
  // Starts out absent rather than 0, so a patch that does not set it says nothing about the
  // position.
  Field<int64_t> userOrder;
  // Exists only in the patch: the column tuple below has no entry for it, and the row struct has
  // no such member.
  Field<int64_t> rowid;

  friend bool operator==(const LocalChannelOrderRowPatch&,
                         const LocalChannelOrderRowPatch&) = default;
};

// The description of `local_channel_order`.
inline constexpr auto localChannelOrderTable =
    db::tableSpec<LocalChannelOrderRow, LocalChannelOrderRowPatch>(
        "local_channel_order", "LocalChannelOrderRow", "LocalChannelOrderRowPatch",
        std::make_tuple(db::column("channel_key", "channelKey", &LocalChannelOrderRow::channelKey,
                                   &LocalChannelOrderRowPatch::channelKey),
                        db::column("source_id", "sourceId", &LocalChannelOrderRow::sourceId,
                                   &LocalChannelOrderRowPatch::sourceId),
                        db::column("category_id", "categoryId", &LocalChannelOrderRow::categoryId,
                                   &LocalChannelOrderRowPatch::categoryId),
                        db::column("user_order", "userOrder", &LocalChannelOrderRow::userOrder,
                                   &LocalChannelOrderRowPatch::userOrder)),
        std::array<std::string_view, 3>{"channel_key", "source_id", "category_id"},
        std::array<std::string_view, 0>{});
using LocalChannelOrderTable = std::decay_t<decltype(localChannelOrderTable)>;

// A user's hidden flag and rename of a channel. Stored in `local_channel_user_state`; date-times
// are local values of whole seconds.
struct LocalChannelUserStateRow {
  // Source and channel key alone form the primary key. With no category in it, one hidden flag and
  // one rename apply to the channel wherever it is listed within the source.
  std::string sourceId;
  std::string channelKey;
  // Agrees with the column default "0" below; the column's CHECK admits only 0 and 1.
  bool isHidden = false;
  // The one nullable value of this row: no value means no rename, which is distinct from an empty
  // text.
  std::optional<std::string> rename;
  DateTime updatedAt;

  friend bool operator==(const LocalChannelUserStateRow&,
                         const LocalChannelUserStateRow&) = default;
};

// An insert or update of `local_channel_user_state`: absent fields are not written.
struct LocalChannelUserStateRowPatch {
  Field<std::string> sourceId;
  Field<std::string> channelKey;
  Field<bool> isHidden;
  Field<std::string> rename;
  // When an insert leaves this absent, the column default supplies the current Unix time in whole
  // seconds. SQL defaults do not apply to updates, so an update must set it for the stored time to
  // move.
  Field<DateTime> updatedAt;
  Field<int64_t> rowid;

  friend bool operator==(const LocalChannelUserStateRowPatch&,
                         const LocalChannelUserStateRowPatch&) = default;
};

// The description of `local_channel_user_state`.
inline constexpr auto localChannelUserStateTable =
    db::tableSpec<LocalChannelUserStateRow, LocalChannelUserStateRowPatch>(
        "local_channel_user_state", "LocalChannelUserStateRow", "LocalChannelUserStateRowPatch",
        std::make_tuple(
            db::column("source_id", "sourceId", &LocalChannelUserStateRow::sourceId,
                       &LocalChannelUserStateRowPatch::sourceId),
            db::column("channel_key", "channelKey", &LocalChannelUserStateRow::channelKey,
                       &LocalChannelUserStateRowPatch::channelKey),
            db::column("is_hidden", "isHidden", &LocalChannelUserStateRow::isHidden,
                       &LocalChannelUserStateRowPatch::isHidden, "0",
                       "CHECK (\"is_hidden\" IN (0, 1))"),
            db::column("rename", "rename", &LocalChannelUserStateRow::rename,
                       &LocalChannelUserStateRowPatch::rename),
            db::column("updated_at", "updatedAt", &LocalChannelUserStateRow::updatedAt,
                       &LocalChannelUserStateRowPatch::updatedAt,
                       "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))")),
        std::array<std::string_view, 2>{"source_id", "channel_key"},
        std::array<std::string_view, 0>{});
using LocalChannelUserStateTable = std::decay_t<decltype(localChannelUserStateTable)>;

// A profile's position of an item inside a category. Stored in `local_channel_profile_order`;
// date-times are local values of whole seconds.
struct LocalChannelProfileOrderRow {
  // Part of the primary key together with the channel and the category, so two profiles can order
  // the same category independently. There is no source column here, and the item is named by
  // `channelId`, not by the `channelKey` of `local_channel_order`.
  std::string profileId;
  std::string channelId;
  std::string categoryId;
  // As in `local_channel_order`, the column has no default and the key does not keep positions
  // unique.
  int64_t userOrder = 0;

  friend bool operator==(const LocalChannelProfileOrderRow&,
                         const LocalChannelProfileOrderRow&) = default;
};

// An insert or update of `local_channel_profile_order`: absent fields are not written.
struct LocalChannelProfileOrderRowPatch {
  Field<std::string> profileId;
  Field<std::string> channelId;
  Field<std::string> categoryId;
  Field<int64_t> userOrder;
  Field<int64_t> rowid;

  // Includes `rowid`, so two patches that differ only there are unequal.
  friend bool operator==(const LocalChannelProfileOrderRowPatch&,
                         const LocalChannelProfileOrderRowPatch&) = default;
};

// The description of `local_channel_profile_order`.
inline constexpr auto localChannelProfileOrderTable =
    db::tableSpec<LocalChannelProfileOrderRow, LocalChannelProfileOrderRowPatch>(
        "local_channel_profile_order", "LocalChannelProfileOrderRow",
        "LocalChannelProfileOrderRowPatch",
        std::make_tuple(
            db::column("profile_id", "profileId", &LocalChannelProfileOrderRow::profileId,
                       &LocalChannelProfileOrderRowPatch::profileId),
            db::column("channel_id", "channelId", &LocalChannelProfileOrderRow::channelId,
                       &LocalChannelProfileOrderRowPatch::channelId),
            db::column("category_id", "categoryId", &LocalChannelProfileOrderRow::categoryId,
                       &LocalChannelProfileOrderRowPatch::categoryId),
            db::column("user_order", "userOrder", &LocalChannelProfileOrderRow::userOrder,
                       &LocalChannelProfileOrderRowPatch::userOrder)),
        std::array<std::string_view, 3>{"profile_id", "channel_id", "category_id"},
        std::array<std::string_view, 0>{});
using LocalChannelProfileOrderTable = std::decay_t<decltype(localChannelProfileOrderTable)>;

}  // namespace ombrix

namespace ombrix::db {
// These specialisations must be visible before code uses `TableFor` with one of these types, so
// such code has to include this header.
template <>
struct TableFor<LocalChannelOrderRow> {
  // A reference, so the description is not copied and both struct types share one object.
  static constexpr const auto& spec = localChannelOrderTable;
};
// The patch type leads to the same description as the row type, which keeps reads and writes on
// one column list.
template <>
struct TableFor<LocalChannelOrderRowPatch> {
  static constexpr const auto& spec = localChannelOrderTable;
};
template <>
struct TableFor<LocalChannelUserStateRow> {
  static constexpr const auto& spec = localChannelUserStateTable;
};
// The column default and CHECK of `is_hidden` and the time default of `updated_at` are reached
// through this description too.
template <>
struct TableFor<LocalChannelUserStateRowPatch> {
  static constexpr const auto& spec = localChannelUserStateTable;
};
template <>
struct TableFor<LocalChannelProfileOrderRow> {
  static constexpr const auto& spec = localChannelProfileOrderTable;
};
// A further table in this header would need the same pair of specialisations, one for its row and
// one for its patch.
template <>
struct TableFor<LocalChannelProfileOrderRowPatch> {
  static constexpr const auto& spec = localChannelProfileOrderTable;
};
}  // namespace ombrix::db
