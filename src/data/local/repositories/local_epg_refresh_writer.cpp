/*
 * Builds multi-row SQL for importing one source's guide programmes and runs it in the current
 * transaction if there is one, otherwise directly on the database. `deleteOverlapping` belongs
 * before `upsertBatch`, since it clears the time slots the new rows will take, and `commit` trims
 * what lies outside the feed's span. The shared state is `tx_`, set only while an action passed to
 * `atomically` runs; the writes consult it on each statement.
 */
#include "data/local/repositories/local_epg_refresh_writer.h"

#include <algorithm>

#include "base/errors/errors.h"

namespace ombrix {

LocalEpgRefreshWriter::LocalEpgRefreshWriter(AppDatabase& database, std::string sourceId)
    : database_(database), sourceId_(std::move(sourceId)) {}

// The order here must match `kColumns` and the twelve placeholders in `valuesSql`. A missing
// required value throws midway, leaving the values already appended in the vector.
void LocalEpgRefreshWriter::appendProgramValues(std::vector<db::SqlValue>& values,
                                                const LocalEpgProgramsRowPatch& row) {
  values.emplace_back(requiredValue(row.id, "id"));
  values.emplace_back(requiredValue(row.sourceId, "source_id"));
  values.emplace_back(requiredValue(row.tvgId, "tvg_id"));
  values.emplace_back(requiredValue(row.title, "title"));
  values.push_back(nullableValue(row.description));
  values.emplace_back(db::SqlValue::secondsOf(requiredValue(row.startTime, "start_time")));
  values.emplace_back(db::SqlValue::secondsOf(requiredValue(row.endTime, "end_time")));
  values.push_back(nullableValue(row.category));
  values.push_back(nullableValue(row.iconUrl));
  values.push_back(nullableValue(row.catchupId));
  values.push_back(nullableValue(row.starRating));
  // Keeps three states apart: absent becomes NULL, false 0 and true 1.
  values.push_back(row.isPremiere.hasValue() ? db::SqlValue(int64_t{row.isPremiere.value() ? 1 : 0})
                                             : db::SqlValue());
}

std::string LocalEpgRefreshWriter::valuesSql(std::string_view head, size_t rows) {
  std::string sql(head);
  // A group of twelve placeholders takes 25 characters and its separating comma one more, hence 26
  // a row.
  sql.reserve(head.size() + rows * 26);
  for (size_t i = 0; i < rows; ++i) {
    if (i) sql.push_back(',');
    sql.append("(?,?,?,?,?,?,?,?,?,?,?,?)");
  }
  return sql;
}

QCoro::Task<int64_t> LocalEpgRefreshWriter::run(std::string sql, db::SqlArgs args) {
  // Stays empty, so upserts name no updated table, whereas the deletes below name
  // `local_epg_programs`.
  db::TableSet updates;
  if (tx_) co_return co_await tx_->execute(std::move(sql), std::move(args), std::move(updates));
  co_return co_await database_.execute(std::move(sql), std::move(args), std::move(updates));
}

QCoro::Task<void> LocalEpgRefreshWriter::upsertBatch(std::vector<LocalEpgProgramsRowPatch> rows) {
  static const std::string head =
      std::string("INSERT INTO local_epg_programs(") + kColumns + ") VALUES ";
  // `excluded` is the incoming row, so an absent optional value overwrites a stored one with NULL.
  static const char* const tail =
      " ON CONFLICT(id) DO UPDATE SET source_id=excluded.source_id,tvg_id=excluded.tvg_id,"
      "title=excluded.title,description=excluded.description,start_time=excluded.start_time,"
      "end_time=excluded.end_time,category=excluded.category,icon_url=excluded.icon_url,"
      "catchup_id=excluded.catchup_id,star_rating=excluded.star_rating,"
      "is_premiere=excluded.is_premiere";
  // 2500 rows run as 1000, 1000 and 500, and an empty list runs nothing. If a later chunk throws,
  // earlier ones are undone only inside a surrounding transaction.
  for (size_t at = 0; at < rows.size(); at += kRowsPerStatement) {
    const size_t count = std::min(kRowsPerStatement, rows.size() - at);
    db::SqlArgs values;
    values.reserve(count * 12);
    // The source id comes from the row, not from `sourceId_`, so rows must already carry this
    // writer's source for its deletes to reach them.
    for (size_t i = at; i < at + count; ++i) appendProgramValues(values, rows[i]);
    std::string sql = valuesSql(head, count) + tail;
    co_await run(std::move(sql), std::move(values));
  }
}

QCoro::Task<int64_t> LocalEpgRefreshWriter::commit(DateTime earliestStart, DateTime latestStart,
                                                   db::Transaction* tx) {
  // Both comparisons are strict: a programme starting exactly at either bound stays.
  std::string sql =
      "DELETE FROM local_epg_programs WHERE source_id = ? AND (start_time < ? OR start_time > ?)";
  db::SqlArgs args = db::args(sourceId_, db::SqlValue::secondsOf(earliestStart),
                              db::SqlValue::secondsOf(latestStart));
  db::TableSet updates = db::tables("local_epg_programs");
  // An explicit transaction takes precedence over the one from `atomically`.
  db::Transaction* inside = tx ? tx : tx_;
  if (inside)
    co_return co_await inside->execute(std::move(sql), std::move(args), std::move(updates));
  co_return co_await database_.execute(std::move(sql), std::move(args), std::move(updates));
}

// The rows are held by reference and read again after each awaited statement, so the caller must
// keep the vector alive and unchanged until the task finishes.
QCoro::Task<int64_t> LocalEpgRefreshWriter::deleteOverlapping(
    const std::vector<LocalEpgProgramsRowPatch>& rows) {
  // 4 values a row; the index on (source_id, tvg_id, start_time) finds the candidates.
  constexpr size_t kRows = 2000;
  int64_t removed = 0;
  // A full chunk binds 8001 values: four for each of 2000 rows, plus the source id.
  for (size_t at = 0; at < rows.size(); at += kRows) {
    const size_t count = std::min(kRows, rows.size() - at);
    std::string sql = "WITH incoming(id, tvg_id, start_time, end_time) AS (VALUES ";
    db::SqlArgs args;
    args.reserve(count * 4 + 1);
    for (size_t i = at; i < at + count; ++i) {
      const LocalEpgProgramsRowPatch& row = rows[i];
      if (i > at) sql.push_back(',');
      sql.append("(?,?,?,?)");
      args.emplace_back(requiredValue(row.id, "id"));
      args.emplace_back(requiredValue(row.tvgId, "tvg_id"));
      args.emplace_back(db::SqlValue::secondsOf(requiredValue(row.startTime, "start_time")));
      args.emplace_back(db::SqlValue::secondsOf(requiredValue(row.endTime, "end_time")));
    }
    // Intervals that only touch do not overlap: against an incoming 11:00–12:00, a stored
    // 10:00–11:00 stays and a stored 10:30–11:30 goes. The id test spares the row's own stored
    // version, which the upsert updates. Selecting ids with IN deletes and counts a stored row
    // once, even if several incoming rows overlap it.
    sql.append(
        ") DELETE FROM local_epg_programs WHERE id IN (SELECT p.id FROM incoming n JOIN "
        "local_epg_programs p ON p.source_id = ? AND p.tvg_id = n.tvg_id AND "
        "p.start_time < n.end_time AND p.end_time > n.start_time AND p.id != n.id)");
    // Bound last because its placeholder comes after the whole VALUES list.
    args.emplace_back(sourceId_);
    db::TableSet updates = db::tables("local_epg_programs");
    if (tx_) {
      removed += co_await tx_->execute(std::move(sql), std::move(args), std::move(updates));
    } else {
      removed += co_await database_.execute(std::move(sql), std::move(args), std::move(updates));
    }
  }
  co_return removed;
}

QCoro::Task<int64_t> LocalEpgRefreshWriter::deleteSourceRows() {
  // Ignores start times, so it also removes rows that `commit` would keep.
  std::string sql = "DELETE FROM local_epg_programs WHERE source_id = ?";
  db::SqlArgs args = db::args(sourceId_);
  db::TableSet updates = db::tables("local_epg_programs");
  if (tx_) co_return co_await tx_->execute(std::move(sql), std::move(args), std::move(updates));
  co_return co_await database_.execute(std::move(sql), std::move(args), std::move(updates));
}

}  // namespace ombrix
