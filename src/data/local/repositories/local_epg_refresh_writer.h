#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/errors/errors.h"
#include "base/time/date_time.h"
#include "data/local/app_database.h"
#include "data/local/db/sql_value.h"
#include "data/local/tables/local_epg_programs.h"

namespace ombrix {

// Writes one source's programme rows into `local_epg_programs` with
// multi-row statements (1000 rows each), and ends an import by deleting the
// source's rows that start outside the new feed's span. Takes no lock: the
// caller holds the database's writer lock. Made for one import.
//
// Thread affinity: the database's thread.
class LocalEpgRefreshWriter {
 public:
  static constexpr size_t kRowsPerStatement = 1000;
  // The twelve columns, in the order every statement binds them.
  static constexpr const char* kColumns =
      "id,source_id,tvg_id,title,description,start_time,end_time,category,icon_url,"
      "catchup_id,star_rating,is_premiere";

  LocalEpgRefreshWriter(AppDatabase& database, std::string sourceId);

  // The value of a required column of a programme row; throws TypeError
  // ("EPG row without <name>") when the row has none.
  template <typename T>
  static const T& requiredValue(const Field<T>& column, const char* name) {
    if (!column.hasValue()) throw TypeError(std::string("EPG row without ") + name);
    return column.value();
  }

  // Runs `action` in one transaction; every write of the writer inside it
  // joins that transaction; a failure rolls all of them back and passes on.
  template <typename T>
  QCoro::Task<T> atomically(std::function<QCoro::Task<T>()> action) {
    std::function<QCoro::Task<T>(db::Transaction&)> body =
        [this, action = std::move(action)](db::Transaction& tx) { return inside<T>(tx, action); };
    return database_.transaction(std::move(body));
  }

  // Inserts the rows, or updates every column of a row whose id exists.
  QCoro::Task<void> upsertBatch(std::vector<LocalEpgProgramsRowPatch> rows);
  // Deletes the source's rows starting before `earliestStart` or after
  // `latestStart` (whole seconds); answers how many. Runs inside `tx` when
  // given (else inside `atomically`'s transaction when there is one).
  QCoro::Task<int64_t> commit(DateTime earliestStart, DateTime latestStart,
                              db::Transaction* tx = nullptr);
  // Deletes every row of the source (a replacing import); answers how many.
  QCoro::Task<int64_t> deleteSourceRows();
  // Deletes the source's rows on the same guide id that overlap one of `rows`
  // in time (other ids only), so that the rows can be written without a
  // channel holding two programmes at once; answers how many.
  QCoro::Task<int64_t> deleteOverlapping(const std::vector<LocalEpgProgramsRowPatch>& rows);

  // Appends the twelve values of `row` in column order. Throws TypeError when
  // the id, source id, tvg id, title, start or end is absent or null.
  static void appendProgramValues(std::vector<db::SqlValue>& values,
                                  const LocalEpgProgramsRowPatch& row);
  // "INSERT INTO local_epg_programs(<columns>) VALUES (?,…),… " for `rows` rows.
  static std::string valuesSql(std::string_view head, size_t rows);

  const std::string& sourceId() const { return sourceId_; }

  template <typename T>
  static db::SqlValue nullableValue(const Field<T>& column) {
    return column.hasValue() ? db::SqlValue(column.value()) : db::SqlValue();
  }

 private:
  template <typename T>
  QCoro::Task<T> inside(db::Transaction& tx, std::function<QCoro::Task<T>()> action) {
    tx_ = &tx;
    struct Reset {
      db::Transaction*& slot;
      ~Reset() { slot = nullptr; }
    } reset{tx_};
    if constexpr (std::is_void_v<T>) {
      co_await action();
    } else {
      T result = co_await action();
      co_return result;
    }
  }
  QCoro::Task<int64_t> run(std::string sql, db::SqlArgs args);

  AppDatabase& database_;
  std::string sourceId_;
  db::Transaction* tx_ = nullptr;
};

}  // namespace ombrix
