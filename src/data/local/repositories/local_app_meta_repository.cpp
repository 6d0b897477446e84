/*
 * Stores, reads, deletes and watches text values by key in one table. Single-row work goes through
 * the table object, while the prefix and family deletes run their own SQL. The deletes that accept
 * a transaction run the same condition on either path. Each raw statement names the table it
 * changes, the same name the watching query is registered under.
 */
#include "data/local/repositories/local_app_meta_repository.h"

#include "data/local/app_database.h"
#include "data/local/repositories/query_value_stream.h"

namespace ombrix {
namespace {

// Shared by the raw deletes and the watch, so that both speak of the same table.
const std::string kAppMetaTable = "local_app_meta";

// substr/length count characters on both sides and "=" compares bytes, so the
// prefix is matched literally and case-sensitively (LIKE would treat "%" and
// "_" as wildcards and fold ASCII case).
constexpr const char* kDeleteByPrefix =
    "DELETE FROM local_app_meta WHERE substr(key, 1, length(?1)) = ?1";
// The exact key and its children are separate conditions, so a longer key that merely starts with
// `key` stays. An empty separator would make the two prefixes equal and lose that distinction.
constexpr const char* kDeleteKeyFamily =
    "DELETE FROM local_app_meta WHERE key = ?1 OR substr(key, 1, length(?2)) = ?2";

}  // namespace

LocalAppMetaRepository::LocalAppMetaRepository(AppDatabase& db) : db_(db) {}

QCoro::Task<void> LocalAppMetaRepository::put(std::string key, std::optional<std::string> value) {
  LocalAppMetaRowPatch row = LocalAppMetaRowPatch::insert(std::move(key));
  // An absent value is still written as a field, so it overwrites an earlier text with NULL.
  row.value = Field<std::string>::of(std::move(value));
  auto task = db_.localAppMeta().insertOnConflictUpdate(row);
  co_await std::move(task);
}

QCoro::Task<std::optional<std::string>> LocalAppMetaRepository::get(std::string key) {
  auto task = db_.localAppMeta().select("\"key\" = ? LIMIT 1", db::args(key));
  auto rows = co_await std::move(task);
  if (rows.empty()) co_return std::nullopt;
  // The column is itself optional, so a stored NULL and a missing row look the same to the caller.
  co_return std::move(rows.front().value);
}

QCoro::Task<void> LocalAppMetaRepository::remove(std::string key, db::Transaction* tx) {
  // The transaction is borrowed and must stay open until this task has finished; committing is
  // left to its owner.
  if (tx) {
    std::string sql = "DELETE FROM local_app_meta WHERE \"key\" = ?";
    db::SqlArgs args = db::args(key);
    db::TableSet changed = db::tables(kAppMetaTable);
    auto task = tx->execute(std::move(sql), std::move(args), std::move(changed));
    co_await std::move(task);
    co_return;
  }
  auto task = db_.localAppMeta().deleteWhere("\"key\" = ?", db::args(key));
  co_await std::move(task);
}

QCoro::Task<int64_t> LocalAppMetaRepository::deleteByPrefix(std::string prefix) {
  // An empty prefix matches every key and so clears the table.
  auto task = db_.execute(kDeleteByPrefix, db::args(prefix), db::tables(kAppMetaTable));
  co_return co_await std::move(task);
}

QCoro::Task<int64_t> LocalAppMetaRepository::deleteKeyFamily(std::string key, std::string separator,
                                                             db::Transaction* tx) {
  std::string childPrefix = key + separator;
  if (tx) {
    db::SqlArgs args = db::args(key, childPrefix);
    db::TableSet changed = db::tables(kAppMetaTable);
    auto task = tx->execute(kDeleteKeyFamily, std::move(args), std::move(changed));
    co_return co_await std::move(task);
  }
  auto task = db_.execute(kDeleteKeyFamily, db::args(key, childPrefix), db::tables(kAppMetaTable));
  co_return co_await std::move(task);
}

state::ValueStream<std::vector<std::string>> LocalAppMetaRepository::watchValues(
    const std::set<std::string>& keys) {
  // Answered without a query, so later writes to the table emit nothing here.
  if (keys.empty()) {
    return state::ValueStream<std::vector<std::string>>::fromValues({std::vector<std::string>{}});
  }
  std::string sql = "SELECT \"value\" FROM \"local_app_meta\" WHERE \"key\" IN (";
  db::SqlArgs args;
  args.reserve(keys.size());
  for (const auto& key : keys) {
    // `args` is still empty only at the first key, which decides whether a comma is needed.
    sql += args.empty() ? "?" : ", ?";
    args.emplace_back(key);
  }
  sql += ")";
  auto query = db_.watch(std::move(sql), std::move(args), db::tables(kAppMetaTable));
  return mapQueryStream<std::vector<std::string>>(std::move(query), [](const db::ResultSet& rs) {
    std::vector<std::string> values;
    values.reserve(rs.size());
    for (size_t i = 0; i < rs.size(); ++i) {
      // Skipping NULLs can make the list shorter than `keys`, and a value cannot be traced back to
      // its key.
      if (!rs[i][0].isNull()) values.push_back(rs[i][0].asText());
    }
    return values;
  });
}

}  // namespace ombrix
