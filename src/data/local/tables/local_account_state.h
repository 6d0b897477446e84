#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/field.h"
#include "core/time/date_time.h"
#include "data/local/db/table.h"

namespace ombrix {

// The account that the local data belongs to (one row, id 1). Stored in `local_account_state`; date-times are local values of whole seconds.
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
struct LocalAccountStateCompanion {
  Field<int64_t> id;
  Field<std::string> userId;
  Field<std::string> accountEmail;
  Field<DateTime> firstLoginAt;
  Field<DateTime> lastLoginAt;
  Field<DateTime> lastVacuumAt;

  friend bool operator==(const LocalAccountStateCompanion&, const LocalAccountStateCompanion&) = default;
};

// The description of `local_account_state`.
inline constexpr auto localAccountStateTable = db::tableSpec<LocalAccount, LocalAccountStateCompanion>(
    "local_account_state", "LocalAccount", "LocalAccountStateCompanion",
    std::make_tuple(
        db::column("id", "id", &LocalAccount::id, &LocalAccountStateCompanion::id, "1"),
        db::column("user_id", "userId", &LocalAccount::userId, &LocalAccountStateCompanion::userId),
        db::column("account_email", "accountEmail", &LocalAccount::accountEmail, &LocalAccountStateCompanion::accountEmail),
        db::column("first_login_at", "firstLoginAt", &LocalAccount::firstLoginAt, &LocalAccountStateCompanion::firstLoginAt),
        db::column("last_login_at", "lastLoginAt", &LocalAccount::lastLoginAt, &LocalAccountStateCompanion::lastLoginAt),
        db::column("last_vacuum_at", "lastVacuumAt", &LocalAccount::lastVacuumAt, &LocalAccountStateCompanion::lastVacuumAt)),
    std::array<std::string_view, 1>{"id"},
    std::array<std::string_view, 1>{"CHECK (id = 1)"}, false);
using LocalAccountStateTable = std::decay_t<decltype(localAccountStateTable)>;

// One small persistent fact (key-value). Stored in `local_app_meta`; date-times are local values of whole seconds.
struct LocalAppMetaRow {
  std::string key;
  std::optional<std::string> value;

  friend bool operator==(const LocalAppMetaRow&, const LocalAppMetaRow&) = default;
};

// An insert or update of `local_app_meta`: absent fields are not written.
struct LocalAppMetaCompanion {
  Field<std::string> key;
  Field<std::string> value;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalAppMetaCompanion insert(std::string key) {
    LocalAppMetaCompanion c;
    c.key = std::move(key);
    return c;
  }

  friend bool operator==(const LocalAppMetaCompanion&, const LocalAppMetaCompanion&) = default;
};

// The description of `local_app_meta`.
inline constexpr auto localAppMetaTable = db::tableSpec<LocalAppMetaRow, LocalAppMetaCompanion>(
    "local_app_meta", "LocalAppMetaRow", "LocalAppMetaCompanion",
    std::make_tuple(
        db::column("key", "key", &LocalAppMetaRow::key, &LocalAppMetaCompanion::key),
        db::column("value", "value", &LocalAppMetaRow::value, &LocalAppMetaCompanion::value)),
    std::array<std::string_view, 1>{"key"},
    std::array<std::string_view, 0>{});
using LocalAppMetaTable = std::decay_t<decltype(localAppMetaTable)>;

}  // namespace ombrix

namespace ombrix::db {
template <>
struct TableFor<LocalAccount> {
  static constexpr const auto& spec = localAccountStateTable;
};
template <>
struct TableFor<LocalAccountStateCompanion> {
  static constexpr const auto& spec = localAccountStateTable;
};
template <>
struct TableFor<LocalAppMetaRow> {
  static constexpr const auto& spec = localAppMetaTable;
};
template <>
struct TableFor<LocalAppMetaCompanion> {
  static constexpr const auto& spec = localAppMetaTable;
};
}  // namespace ombrix::db
