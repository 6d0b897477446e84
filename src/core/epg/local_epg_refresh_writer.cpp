/*
 * Turns a guide row into positional SQL values and trims one source's stored rows to a time window
 * with a single DELETE. The two are independent: appendProgramValues works only on the list and
 * row it is given, while commit uses the stored source id and database handle.
 */
#include "core/epg/local_epg_refresh_writer.h"

#include "data/local/app_database.h"

namespace ombrix {

namespace {

template <typename T>
db::SqlValue valueOf(const Field<T>& field) {
  return db::SqlValue(field.optional());
}

}  // namespace

void LocalEpgRefreshWriter::appendProgramValues(db::SqlArgs& out,
                                                const LocalEpgProgramsCompanion& row) {
  out.push_back(valueOf(row.id));
  out.push_back(valueOf(row.sourceId));
  out.push_back(valueOf(row.tvgId));
  out.push_back(valueOf(row.title));
  out.push_back(valueOf(row.description));
  out.push_back(valueOf(row.startTime));
  out.push_back(valueOf(row.endTime));
  out.push_back(valueOf(row.category));
  out.push_back(valueOf(row.iconUrl));
  out.push_back(valueOf(row.catchupId));
  out.push_back(valueOf(row.starRating));
  out.push_back(valueOf(row.isPremiere));
}

QCoro::Task<int64_t> LocalEpgRefreshWriter::commit(DateTime windowStart, DateTime windowEnd,
                                                   db::Transaction* tx) {
  // Both comparisons are strict, so a row starting exactly at windowStart or windowEnd stays.
  // end_time plays no part.
  std::string sql =
      "DELETE FROM local_epg_programs WHERE source_id = ? AND (start_time < ? OR start_time > ?)";
  // The arguments bind by position, in the order of the question marks above.
  db::SqlArgs args = db::args(sourceId_, windowStart, windowEnd);
  db::TableSet changed = db::tables("local_epg_programs");
  if (tx) {
    auto task = tx->execute(std::move(sql), std::move(args), std::move(changed));
    co_return co_await std::move(task);
  }
  auto task = db_.execute(std::move(sql), std::move(args), std::move(changed));
  co_return co_await std::move(task);
}

}  // namespace ombrix
