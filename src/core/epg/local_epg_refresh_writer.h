#pragma once

#include <cstdint>
#include <string>

#include <QCoro/QCoroTask>

#include "core/time/date_time.h"
#include "data/local/db/sql_value.h"
#include "data/local/tables/local_epg_programs.h"

namespace ombrix {

class AppDatabase;
namespace db {
class Transaction;
}

// Writes the stored guide of one source (`local_epg_programs`).
// Thread affinity: the database's thread; the database must outlive it.
class LocalEpgRefreshWriter {
 public:
  LocalEpgRefreshWriter(AppDatabase& db, std::string sourceId)
      : db_(db), sourceId_(std::move(sourceId)) {}

  // Appends the twelve column values of `row` in the order id, source_id,
  // tvg_id, title, description, start_time, end_time, category, icon_url,
  // catchup_id, star_rating, is_premiere (instants as whole seconds, the
  // premiere flag as 1 or 0; an absent value becomes NULL).
  static void appendProgramValues(db::SqlArgs& out, const LocalEpgProgramsCompanion& row);

  // Deletes the source's programmes that start before `windowStart` or after
  // `windowEnd`; the number deleted. Runs inside `tx` when given.
  QCoro::Task<int64_t> commit(DateTime windowStart, DateTime windowEnd,
                              db::Transaction* tx = nullptr);

  const std::string& sourceId() const { return sourceId_; }

 private:
  AppDatabase& db_;
  std::string sourceId_;
};

}  // namespace ombrix
