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

// The account that the local data belongs to (one row, id 1). Stored in `local_account_state`;
// date-times are local values of whole seconds.
struct LocalAccount {
  int64_t id = 1;
  std::optional<std::string> userId;
  std::optional<std::string> accountEmail;
  std::optional<DateTime> firstLoginAt;
  std::optional<DateTime> lastLoginAt;
  std::optional<DateTime> lastVacuumAt;

  friend bool operator==(const LocalAccount&, const LocalAccount&) = default;
};

// An insert or update of `local_account_state`: absent fields are not written.
struct LocalAccountStateRowPatch {
  Field<int64_t> id;
  Field<std::string> userId;
  Field<std::string> accountEmail;
  Field<DateTime> firstLoginAt;
  Field<DateTime> lastLoginAt;
  Field<DateTime> lastVacuumAt;

  friend bool operator==(const LocalAccountStateRowPatch&,
                         const LocalAccountStateRowPatch&) = default;
};

// The description of `local_account_state`.
inline constexpr auto localAccountStateTable =
    db::tableSpec<LocalAccount, LocalAccountStateRowPatch>(
        "local_account_state", "LocalAccount", "LocalAccountStateRowPatch",
        std::make_tuple(
            db::column("id", "id", &LocalAccount::id, &LocalAccountStateRowPatch::id, "1"),
            db::column("user_id", "userId", &LocalAccount::userId,
                       &LocalAccountStateRowPatch::userId),
            db::column("account_email", "accountEmail", &LocalAccount::accountEmail,
                       &LocalAccountStateRowPatch::accountEmail),
            db::column("first_login_at", "firstLoginAt", &LocalAccount::firstLoginAt,
                       &LocalAccountStateRowPatch::firstLoginAt),
            db::column("last_login_at", "lastLoginAt", &LocalAccount::lastLoginAt,
                       &LocalAccountStateRowPatch::lastLoginAt),
            db::column("last_vacuum_at", "lastVacuumAt", &LocalAccount::lastVacuumAt,
                       &LocalAccountStateRowPatch::lastVacuumAt)),
        std::array<std::string_view, 1>{"id"}, std::array<std::string_view, 1>{"CHECK (id = 1)"},
        false);
using LocalAccountStateTable = std::decay_t<decltype(localAccountStateTable)>;

// One small persistent fact (key-value). Stored in `local_app_meta`; date-times are local values of
// whole seconds.
struct LocalAppMetaRow {
  std::string key;
  std::optional<std::string> value;

  friend bool operator==(const LocalAppMetaRow&, const LocalAppMetaRow&) = default;
};

// An insert or update of `local_app_meta`: absent fields are not written.
struct LocalAppMetaRowPatch {
  Field<std::string> key;
  Field<std::string> value;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalAppMetaRowPatch insert(std::string key) {
    LocalAppMetaRowPatch c;
    c.key = std::move(key);
    return c;
  }

  friend bool operator==(const LocalAppMetaRowPatch&, const LocalAppMetaRowPatch&) = default;
};

// The description of `local_app_meta`.
inline constexpr auto localAppMetaTable = db::tableSpec<LocalAppMetaRow, LocalAppMetaRowPatch>(
    "local_app_meta", "LocalAppMetaRow", "LocalAppMetaRowPatch",
    std::make_tuple(
        db::column("key", "key", &LocalAppMetaRow::key, &LocalAppMetaRowPatch::key),
        db::column("value", "value", &LocalAppMetaRow::value, &LocalAppMetaRowPatch::value)),
    std::array<std::string_view, 1>{"key"}, std::array<std::string_view, 0>{});
using LocalAppMetaTable = std::decay_t<decltype(localAppMetaTable)>;

}  // namespace ombrix

namespace ombrix::db {
template <>
struct TableFor<LocalAccount> {
  static constexpr const auto& spec = localAccountStateTable;
};
template <>
struct TableFor<LocalAccountStateRowPatch> {
  static constexpr const auto& spec = localAccountStateTable;
};
template <>
struct TableFor<LocalAppMetaRow> {
  static constexpr const auto& spec = localAppMetaTable;
};
template <>
struct TableFor<LocalAppMetaRowPatch> {
  static constexpr const auto& spec = localAppMetaTable;
};
}  // namespace ombrix::db
