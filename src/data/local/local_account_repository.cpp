/*
 * Keeps the account state in a single database row with id 1 and offers reads and writes of it as
 * coroutines. The getters all go through one select and pick their field from the row. Storing an
 * account reads and writes inside one transaction, because the new login time depends on the
 * stored one; recording a vacuum touches just its own column.
 */
#include "data/local/local_account_repository.h"

#include "data/local/app_database.h"

namespace ombrix {
namespace {

// The login time to store: now, unless the previous login is not earlier in
// whole seconds; then one second after the previous login.
DateTime nextLoginTime(const std::optional<DateTime>& previous, const DateTime& now) {
  // With 1000 stored, a clock at 1000 or 990 gives 1001, while a clock at 1005 is taken as it is.
  // The comparison is in whole seconds, so two logins within the same second still get different
  // times.
  if (previous && previous->secondsSinceEpoch() >= now.secondsSinceEpoch()) {
    return DateTime::fromSecondsSinceEpoch(previous->secondsSinceEpoch() + 1);
  }
  return now;
}

db::SqlArgs valuesOf(const db::ColumnValues& columns) {
  db::SqlArgs out;
  out.reserve(columns.size());
  // Keeps the order of the columns, which must be the order of the placeholders in the SQL built
  // from the same patch.
  for (const auto& [name, value] : columns) out.push_back(value);
  return out;
}

}  // namespace

LocalAccountRepository::LocalAccountRepository(AppDatabase& db, Clock& clock)
    : db_(db), clock_(clock) {}

QCoro::Task<std::optional<LocalAccount>> LocalAccountRepository::getAccount() {
  // Needs no filter, as the writes below all use id 1. An empty table means that no account state
  // has been stored yet.
  auto task = db_.localAccountState().select();
  auto rows = co_await std::move(task);
  if (rows.empty()) co_return std::nullopt;
  co_return std::move(rows.front());
}

QCoro::Task<std::optional<std::string>> LocalAccountRepository::getStoredUserId() {
  auto account = co_await getAccount();
  if (!account) co_return std::nullopt;
  co_return std::move(account->userId);
}

QCoro::Task<std::optional<DateTime>> LocalAccountRepository::getLastVacuumAt() {
  auto account = co_await getAccount();
  if (!account) co_return std::nullopt;
  co_return account->lastVacuumAt;
}

QCoro::Task<void> LocalAccountRepository::setAccount(std::optional<std::string> email,
                                                     std::string userId) {
  const DateTime now = clock_.now();
  // Inside a transaction the typed writes run as its statements (the
  // accessor's own writes would wait for the transaction to end).
  auto action = [this, &email, &userId, now](db::Transaction& tx) -> QCoro::Task<void> {
    const auto& spec = localAccountStateTable;
    auto read = tx.select(db_.localAccountState().selectSql({}, {}));
    db::ResultSet current = co_await std::move(read);
    std::optional<LocalAccount> row;
    if (!current.empty()) row = db::mapRow(spec, current, 0);
    // Uses the last login of whichever user is stored, so the time also moves forward when the
    // user changes.
    const DateTime login = nextLoginTime(row ? row->lastLoginAt : std::nullopt, now);

    LocalAccountStateRowPatch patch;
    std::string sql;
    // The first login time is left out of this patch, and so keeps its stored value.
    if (row && row->userId == userId) {
      patch.accountEmail = Field<std::string>::of(email);
      patch.lastLoginAt = login;
      db::validateIntegrity(spec, patch, false);
      sql = db::updateSql(spec.name, db::companionToColumns(spec, patch), "id = 1");
    } else {
      // Serves both an empty table and a change of user. The fixed id makes the insert meet an
      // existing row, which is then updated through the conflict target "id"; the vacuum time is
      // not in the patch and therefore stays.
      patch.id = int64_t{1};
      patch.userId = userId;
      patch.accountEmail = Field<std::string>::of(email);
      patch.firstLoginAt = login;
      patch.lastLoginAt = login;
      db::validateIntegrity(spec, patch, true);
      const auto columns = db::companionToColumns(spec, patch);
      sql = db::insertSql(spec.name, columns, db::InsertMode::insert, {"id"});
    }
    // Built from the same patch as the SQL above, so values and placeholders match in number and
    // order.
    db::SqlArgs args = valuesOf(db::companionToColumns(spec, patch));
    db::TableSet changed = db::tables(std::string(spec.name));
    auto write = tx.execute(std::move(sql), std::move(args), std::move(changed));
    co_await std::move(write);
  };
  // The action refers to this call's email and userId, which live in the coroutine's frame; the
  // transaction must be awaited here before they go away.
  auto task = db_.transaction(std::move(action));
  co_await std::move(task);
}

QCoro::Task<void> LocalAccountRepository::markVacuumComplete() {
  const DateTime now = clock_.now();
  auto account = co_await getAccount();
  LocalAccountStateRowPatch patch;
  patch.lastVacuumAt = now;
  if (!account) {
    // The id has to be set for a new row, since later updates look for id = 1.
    patch.id = int64_t{1};
    auto task = db_.localAccountState().insertOnConflictUpdate(patch);
    co_await std::move(task);
  } else {
    auto task = db_.localAccountState().update(patch, "id = 1");
    co_await std::move(task);
  }
}

}  // namespace ombrix
