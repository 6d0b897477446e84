#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "runtime/state/value_stream.h"

namespace ombrix {

class AppDatabase;
namespace db {
class Transaction;
}

// The text key-value store `local_app_meta`, shared by many features under
// keys of their own ("cache:…", the sync lease rows, per-source options). It
// knows no key: it reads, writes, deletes and watches.
// Thread affinity: the database's thread; the database must outlive it.
class LocalAppMetaRepository {
 public:
  explicit LocalAppMetaRepository(AppDatabase& db);

  // Inserts or replaces the value; none stores NULL.
  QCoro::Task<void> put(std::string key, std::optional<std::string> value);
  // None without a row or for a stored NULL.
  QCoro::Task<std::optional<std::string>> get(std::string key);
  // Writes run inside `tx` when one is given (a bulk writer's transaction).
  QCoro::Task<void> remove(std::string key, db::Transaction* tx = nullptr);
  // Deletes every key that begins with `prefix`, compared exactly and
  // case-sensitively ("%", "_" and "\" are plain characters); the count.
  QCoro::Task<int64_t> deleteByPrefix(std::string prefix);
  // Deletes the key `key` and every key beginning with `key` + `separator`,
  // for key families that end in an id ("cache:m3u_epg:" + source id): the
  // family of source "abc" leaves that of source "abcd" alone. The count.
  QCoro::Task<int64_t> deleteKeyFamily(std::string key, std::string separator = ":",
                                       db::Transaction* tx = nullptr);
  // The non-NULL values stored under `keys` (missing keys are left out, in no
  // defined order), at once and after every write to the table. An empty set
  // emits one empty list and ends.
  state::ValueStream<std::vector<std::string>> watchValues(const std::set<std::string>& keys);

 private:
  AppDatabase& db_;
};

}  // namespace ombrix
