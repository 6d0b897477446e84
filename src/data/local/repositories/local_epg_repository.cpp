/*
 * Answers guide questions from local_epg_programs and changes its rows. A read over many channels
 * goes through channelChunks, which yields per-source slices; each slice becomes one statement,
 * and its rows are merged into a map keyed by batchKey or folded into a single range. Reads run as
 * closures handed to db_.read, and getNowAndNextBatchOn takes the connection itself so that it can
 * also run on one the caller already has. Writes go through the table object, a batch, or the
 * caller's transaction in deleteBySource.
 */
#include "data/local/repositories/local_epg_repository.h"

#include <unordered_set>

#include "data/local/db/table_accessor.h"
#include "data/local/repositories/catalogue_sql.h"

namespace ombrix {

using catalogue_sql::placeholders;

namespace {

// start_time and end_time are stored in these epoch seconds, so a moment can be compared with a
// column, or shifted by an offset such as 86400 for a day, as a plain integer.
int64_t seconds(const DateTime& t) { return db::SqlValue::secondsOf(t); }

// Needs the columns of local_epg_programs in the result, which is why the queries passed here
// select * or p.* rather than a few columns.
std::vector<LocalEpgProgram> programsOf(const db::ResultSet& rs) {
  return db::mapRows(localEpgProgramsTable, rs);
}

}  // namespace

// The zero byte keeps different pairs apart: without it ("ab", "c") and ("a", "bc") would both
// give "abc". This holds as long as neither id contains a zero byte itself.
std::string LocalEpgRepository::batchKey(std::string_view sourceId, std::string_view tvgId) {
  std::string key;
  key.reserve(sourceId.size() + tvgId.size() + 1);
  key.append(sourceId);
  key.push_back('\0');
  key.append(tvgId);
  return key;
}

// Grouping comes first because a statement binds a single source id. For 900 distinct ids of one
// source the slices are 0-399, 400-799 and 800-899. No channels give no chunks, so callers then
// run no statement at all.
std::vector<EpgChannelChunk> LocalEpgRepository::channelChunks(
    const std::vector<EpgChannelRef>& channels) {
  std::vector<std::string> sourceOrder;
  std::unordered_map<std::string, std::vector<std::string>> bySource;
  std::unordered_set<std::string> seen;
  for (const auto& ch : channels) {
    // Dropping repeats here puts a channel in exactly one chunk, so its rows are not read twice
    // and its result never has to be merged from two statements.
    if (!seen.insert(batchKey(ch.sourceId, ch.tvgId)).second) continue;
    auto [it, added] = bySource.try_emplace(ch.sourceId);
    // The hash map has no useful order, so the first sight of a source is noted apart to keep the
    // output order stable.
    if (added) sourceOrder.push_back(ch.sourceId);
    it->second.push_back(ch.tvgId);
  }
  std::vector<EpgChannelChunk> out;
  for (const auto& source : sourceOrder) {
    const auto& ids = bySource.at(source);
    for (size_t i = 0; i < ids.size(); i += kChunkSize) {
      const size_t end = std::min(ids.size(), i + kChunkSize);
      out.push_back(
          {source, std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(i),
                                            ids.begin() + static_cast<std::ptrdiff_t>(end))});
    }
  }
  return out;
}

QCoro::Task<std::unordered_map<std::string, EpgNowNext>> LocalEpgRepository::getNowAndNextBatch(
    std::vector<EpgChannelRef> channels, DateTime at) {
  // This method is not a coroutine: its parameters are gone once it has returned the task, so the
  // closure takes the channel list with it. The other reads here do the same.
  return db_.read([channels = std::move(channels), at](db::Connection& c) {
    return getNowAndNextBatchOn(c, channels, at);
  });
}

std::unordered_map<std::string, EpgNowNext> LocalEpgRepository::getNowAndNextBatchOn(
    db::Connection& c, const std::vector<EpgChannelRef>& channels, DateTime at) {
  std::unordered_map<std::string, EpgNowNext> out;
  // Entries are made up front, so a channel without a matching programme is still in the result
  // with both fields empty.
  for (const auto& ch : channels) out.try_emplace(batchKey(ch.sourceId, ch.tvgId));
  const int64_t n = seconds(at);
  for (const auto& chunk : channelChunks(channels)) {
    std::string values;
    for (size_t i = 0; i < chunk.tvgIds.size(); ++i) values += i == 0 ? "(?)" : ",(?)";
    // One statement per slice: per channel, the running programme that
    // started last (the index on (source_id, tvg_id, start_time) walked
    // backwards from `at`, stopping at the first programme still running)
    // and the first one that starts after `at`. Rows are fetched by row id;
    // a start at or before `at` tells "now" from "next".
    db::SqlArgs args;
    // Arguments follow the question marks from left to right: the ids of the VALUES list, then
    // source, at, at for the running programme, then source, at for the following one. Three ids
    // therefore bind 3 + 5 = 8 values.
    catalogue_sql::appendAll(args, chunk.tvgIds);
    args.emplace_back(chunk.sourceId);
    args.emplace_back(n);
    args.emplace_back(n);
    args.emplace_back(chunk.sourceId);
    args.emplace_back(n);
    // A programme that ends exactly at the asked moment is over, and one that starts then is
    // running. With programmes 10:00-12:00 and 11:00-11:30, the answer at 11:15 is the second,
    // since it started later; at 11:45 it is the first again. A channel yields at most two rows,
    // one from each half of the UNION ALL.
    auto rows = programsOf(c.select(
        "WITH requested(tvg_id) AS (VALUES " + values +
            ") SELECT p.* FROM requested AS r JOIN local_epg_programs AS p ON p.rowid = "
            "(SELECT rowid FROM local_epg_programs WHERE source_id = ? AND tvg_id = r.tvg_id "
            "AND start_time <= ? AND end_time > ? ORDER BY start_time DESC LIMIT 1) UNION ALL "
            "SELECT p.* FROM requested AS r JOIN local_epg_programs AS p ON p.rowid = (SELECT "
            "rowid FROM local_epg_programs WHERE source_id = ? AND tvg_id = r.tvg_id AND "
            "start_time > ? ORDER BY start_time ASC LIMIT 1)",
        args));
    for (auto& row : rows) {
      auto& entry = out[batchKey(chunk.sourceId, row.tvgId)];
      if (seconds(row.startTime) <= n) {
        if (!entry.now) entry.now = std::move(row);
      } else {
        entry.next = std::move(row);
      }
    }
  }
  return out;
}

// Selects by overlap, not containment: for a window 12:00-14:00 a programme 11:30-12:30 is
// returned, one ending at 12:00 or starting at 14:00 is not. Unlike getProgramsForChannels, it
// sets no condition that a programme ends after it starts.
QCoro::Task<std::vector<LocalEpgProgram>> LocalEpgRepository::getProgramsForChannel(
    std::string sourceId, std::string tvgId, DateTime start, DateTime end) {
  return db_.read([=, sourceId = std::move(sourceId), tvgId = std::move(tvgId)](db::Connection& c) {
    const db::SqlArgs args{sourceId, tvgId, start, end};
    return programsOf(c.select(
        "SELECT * FROM local_epg_programs WHERE source_id = ? AND tvg_id = ? AND end_time > ? "
        "AND start_time < ? ORDER BY start_time ASC",
        args));
  });
}

QCoro::Task<std::unordered_map<std::string, std::vector<LocalEpgProgram>>>
LocalEpgRepository::getProgramsForChannels(std::vector<EpgChannelRef> channels, DateTime start,
                                           DateTime end) {
  return db_.read([channels = std::move(channels), start, end](db::Connection& c) {
    std::unordered_map<std::string, std::vector<LocalEpgProgram>> out;
    for (const auto& ch : channels) out.try_emplace(batchKey(ch.sourceId, ch.tvgId));
    // An empty or reversed window matches nothing, so the statements are skipped, yet the caller
    // still finds an empty list for each requested channel.
    if (!(start < end)) return out;
    for (const auto& chunk : channelChunks(channels)) {
      db::SqlArgs args{chunk.sourceId};
      catalogue_sql::appendAll(args, chunk.tvgIds);
      args.emplace_back(start);
      args.emplace_back(end);
      for (auto& row : programsOf(c.select(
               "SELECT * FROM local_epg_programs WHERE source_id = ? AND tvg_id IN (" +
                   placeholders(chunk.tvgIds.size()) +
                   ") AND end_time > ? AND start_time < ? AND end_time > start_time ORDER BY "
                   "start_time ASC, id ASC",
               args))) {
        // Rows of several channels arrive mixed but sorted by start and then id. As a channel
        // belongs to one chunk, appending in arrival order leaves its list sorted.
        out[batchKey(row.sourceId, row.tvgId)].push_back(std::move(row));
      }
    }
    return out;
  });
}

// Gives one range over all the channels together: the start may come from one channel and the end
// from another, and gaps between them do not show.
QCoro::Task<std::optional<EpgCoverage>> LocalEpgRepository::getProgramsCoverage(
    std::vector<EpgChannelRef> channels) {
  return db_.read([channels =
                       std::move(channels)](db::Connection& c) -> std::optional<EpgCoverage> {
    // Spliced into the SQL as a number instead of being bound, which keeps the limit visible to
    // the planner when it considers the index of long programmes.
    static const std::string longSeconds = std::to_string(kLongProgrammeSeconds);
    std::optional<int64_t> first;
    std::optional<int64_t> last;
    for (const auto& chunk : channelChunks(channels)) {
      std::string values;
      for (size_t i = 0; i < chunk.tvgIds.size(); ++i) values += i == 0 ? "(?)" : ",(?)";
      // Per channel, from the index on (source_id, tvg_id, start_time,
      // end_time) alone: its first valid programme and its last start. A
      // programme that ends latest either starts at most the long length
      // before that last start, or is longer than that and in the small
      // index of long programmes; anything else ends before the last start.
      db::SqlArgs args;
      catalogue_sql::appendAll(args, chunk.tvgIds);
      // One source id for each of the four subqueries: last start, first start, latest end among
      // the late starts, latest end among the long programmes.
      for (int i = 0; i < 4; ++i) args.emplace_back(chunk.sourceId);
      // Say a channel's last start is 100000. The second column looks at starts from 100000 -
      // 14400 = 85600 on. A programme that starts at 80000 and ends after 100000 is missed there,
      // but it runs over 20000 seconds, so the third column finds it. MATERIALIZED lets last_start
      // be worked out once per channel although it is used twice.
      const auto rs = c.select(
          "WITH requested(tvg_id) AS (VALUES " + values +
              "), latest AS MATERIALIZED (SELECT r.tvg_id AS tvg_id, (SELECT start_time FROM "
              "local_epg_programs WHERE source_id = ? AND tvg_id = r.tvg_id AND end_time > "
              "start_time ORDER BY start_time DESC LIMIT 1) AS last_start FROM requested AS r) "
              "SELECT MIN((SELECT start_time FROM local_epg_programs WHERE source_id = ? AND "
              "tvg_id = l.tvg_id AND end_time > start_time ORDER BY start_time ASC LIMIT 1)), "
              "MAX((SELECT MAX(end_time) FROM local_epg_programs WHERE source_id = ? AND tvg_id "
              "= l.tvg_id AND start_time >= l.last_start - " +
              longSeconds +
              " AND end_time > start_time)), MAX((SELECT MAX(end_time) FROM local_epg_programs "
              "WHERE source_id = ? AND tvg_id = l.tvg_id AND end_time - start_time > " +
              longSeconds + ")) FROM latest AS l WHERE l.last_start IS NOT NULL",
          args);
      if (rs.empty()) continue;
      // The aggregates return a row of nulls when no channel of the chunk has a valid programme;
      // optInt then leaves the range found so far as it is.
      if (auto lo = rs[0][0].optInt(); lo && (!first || *lo < *first)) first = lo;
      for (size_t column : {size_t{1}, size_t{2}}) {
        if (auto hi = rs[0][column].optInt(); hi && (!last || *hi > *last)) last = hi;
      }
    }
    // Reached with nothing found when the channel list is empty or none of the channels has a
    // programme that ends after it starts.
    if (!first || !last) return std::nullopt;
    return EpgCoverage{DateTime::fromSecondsSinceEpoch(*first, true),
                       DateTime::fromSecondsSinceEpoch(*last, true)};
  });
}

// A programme starting exactly at the given moment is not next. If several share the earliest
// start, the greatest id wins, so the answer is the same on each call.
QCoro::Task<std::optional<LocalEpgProgram>> LocalEpgRepository::getNextGuideProgram(
    std::string sourceId, std::string tvgId, DateTime after) {
  return db_.read([=, sourceId = std::move(sourceId),
                   tvgId = std::move(tvgId)](db::Connection& c) -> std::optional<LocalEpgProgram> {
    const db::SqlArgs args{sourceId, tvgId, after};
    auto rows = programsOf(c.select(
        "SELECT * FROM local_epg_programs WHERE source_id = ? AND tvg_id = ? AND start_time > ? "
        "AND end_time > start_time ORDER BY start_time ASC, id DESC LIMIT 1",
        args));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  });
}

// Works per tvg id, so live channels that share one count once. Ids without a programme that ended
// within the last day or later are not in `covered`, and so do not lower the share.
QCoro::Task<EpgRefreshCoverage> LocalEpgRepository::getRefreshCoverage(std::string sourceId,
                                                                       DateTime now) {
  return db_.read([sourceId = std::move(sourceId), now](db::Connection& c) {
    const int64_t n = seconds(now);
    // In order of use: the source twice, the one-day look-back, the two edges of the 48-hour
    // window, now for the running test, now as the previous end of a first programme, and the time
    // that guide data must reach.
    const db::SqlArgs args{sourceId, sourceId, n - 86400, n, n + 172800, n, n, n + 172800};
    // previous_end is the largest end so far, not just that of the row before. With programmes
    // 0-7200, 1800-3600 and 7200-9000, the third is compared with 7200 and leaves no gap; against
    // 3600 it would wrongly show one. A hole of exactly 1800 seconds is still accepted.
    const auto rs = c.select(
        "WITH local_ids AS (SELECT DISTINCT tvg_id FROM local_channels WHERE source_id = ? AND "
        "type = 'live' AND tvg_id IS NOT NULL AND tvg_id != ''), "
        "eligible AS (SELECT tvg_id, start_time, end_time FROM local_epg_programs WHERE "
        "source_id = ? AND tvg_id IN (SELECT tvg_id FROM local_ids) AND end_time > start_time "
        "AND end_time >= ?), "
        "ordered AS (SELECT tvg_id, start_time, end_time, MAX(end_time) OVER (PARTITION BY "
        "tvg_id ORDER BY start_time, end_time ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) "
        "AS previous_end FROM eligible WHERE end_time > ? AND start_time < ?), "
        "channel_coverage AS (SELECT tvg_id, MAX(CASE WHEN start_time <= ? THEN 1 ELSE 0 END) "
        "AS current, MAX(end_time) AS last_end, MAX(CASE WHEN start_time > "
        "COALESCE(previous_end, ?) + 1800 THEN 1 ELSE 0 END) AS has_gap FROM ordered GROUP BY "
        "tvg_id) "
        "SELECT (SELECT COUNT(DISTINCT tvg_id) FROM eligible) AS covered, (SELECT "
        "COALESCE(SUM(current), 0) FROM channel_coverage) AS usable, (SELECT COUNT(*) FROM "
        "channel_coverage WHERE current = 1 AND has_gap = 0 AND last_end >= ?) AS sufficient",
        args);
    const int64_t covered = rs[0].at("covered").asInt();
    const int64_t usable = rs[0].at("usable").asInt();
    const int64_t sufficient = rs[0].at("sufficient").asInt();
    // Four fifths in whole numbers, without rounding: of 10 covered ids 8 are enough (40 >= 40)
    // and 7 are not (35 < 40). The test on `covered` is needed because 0 >= 0 would otherwise call
    // an empty guide sufficient.
    return EpgRefreshCoverage{covered >= 1 && 5 * sufficient >= 4 * covered, usable > 0};
  });
}

// Covers all sources. A programme that overlaps the window or just touches one of its edges stays.
QCoro::Task<int64_t> LocalEpgRepository::deleteOutsideRetentionWindow(DateTime start,
                                                                      DateTime end) {
  return db_.localEpgPrograms().deleteWhere("end_time < ? OR start_time > ?",
                                            db::SqlArgs{start, end});
}

// With a transaction the delete shares its fate with the caller's other statements;
// LocalEpgScratchWriter::publish relies on this to replace a guide. That path bypasses the table
// object, so it has to name the changed table itself.
QCoro::Task<int64_t> LocalEpgRepository::deleteBySource(std::string sourceId, db::Transaction* tx) {
  if (!tx) {
    return db_.localEpgPrograms().deleteWhere("source_id = ?", db::SqlArgs{std::move(sourceId)});
  }
  return tx->execute("DELETE FROM local_epg_programs WHERE source_id = ?",
                     db::SqlArgs{std::move(sourceId)}, db::tables("local_epg_programs"));
}

QCoro::Task<void> LocalEpgRepository::bulkUpsert(std::vector<LocalEpgProgramsRowPatch> companions) {
  // All patches are checked before the batch begins, so one rejected with an exception stops the
  // call while nothing has been written.
  for (const auto& comp : companions) db::validateIntegrity(localEpgProgramsTable, comp, true);
  return db_.batch(
      [companions = std::move(companions)](db::Connection& c) {
        const std::vector<std::string_view> key{"id"};
        for (const auto& comp : companions) {
          const auto values = db::companionToColumns(localEpgProgramsTable, comp);
          // The statement is built anew for each patch, because its column list comes from that
          // patch's own values.
          db::Statement st = c.prepare(
              db::insertSql(localEpgProgramsTable.name, values, db::InsertMode::insert, key));
          // SQLite numbers parameters from 1. Values are bound in the order of the same list
          // insertSql received, which pairs them with their columns.
          int i = 1;
          for (const auto& [name, value] : values) st.bind(i++, value);
          st.run();
        }
      },
      db::tables("local_epg_programs"));
}

QCoro::Task<int64_t> LocalEpgRepository::countBySource(std::string sourceId) {
  return db_.read([sourceId = std::move(sourceId)](db::Connection& c) {
    const db::SqlArgs args{sourceId};
    const auto rs = c.select("SELECT COUNT(id) FROM local_epg_programs WHERE source_id = ?", args);
    return rs.empty() ? int64_t{0} : rs[0][0].asInt();
  });
}

// Copies field by field, so a column added to the stored row reaches the model only once it is
// named here.
EpgProgram LocalEpgProgramMapper::toModel(const LocalEpgProgram& row,
                                          std::optional<DateTime> createdAt) {
  EpgProgram p;
  p.id = row.id;
  p.tvgId = row.tvgId;
  p.title = row.title;
  p.description = row.description;
  p.startTime = row.startTime;
  p.endTime = row.endTime;
  p.category = row.category;
  p.iconUrl = row.iconUrl;
  p.catchupId = row.catchupId;
  p.starRating = row.starRating;
  p.isPremiere = row.isPremiere;
  p.sourceId = row.sourceId;
  p.createdAt = createdAt ? *createdAt : row.startTime;
  return p;
}

}  // namespace ombrix
