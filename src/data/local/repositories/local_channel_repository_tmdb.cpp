// TMDB match writes and per-source facts of LocalChannelRepository.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/async/clock.h"
#include "data/local/app_database.h"
#include "data/local/browse_title_order.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/sql_lists.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

namespace {

// Bounds the placeholders of one UPDATE in writeGroups: a full slice binds 500 references plus at
// most 14 fixed values. 1,200 references of one group therefore go out as 500, 500 and 200.
constexpr size_t kRefSlice = 500;
// Bounds the id list of one SELECT in tmdbContentKeysForChannelIds, where the ids are the only
// values bound.
constexpr size_t kKeySlice = 400;

using Hits = std::vector<std::pair<std::string, TmdbResolveHit>>;

// References grouped by TMDB id, groups in first-seen order; each group
// carries the first hit met for its id.
struct TmdbGroup {
  // Points into the hit list given to groupByTmdbId and owns nothing, so that list must outlive
  // the group and must not be changed while groups exist.
  const TmdbResolveHit* hit = nullptr;
  std::vector<std::string> refs;
};

// A source's matched rows, asked of the partial TMDB index, which holds
// matched rows only: the reads, counts and guards below never walk the rows
// of items without a TMDB id. Binds the source id.
constexpr const char* kMatchedRowsOfSource =
    "local_channels INDEXED BY idx_channels_type_tmdb WHERE tmdb_id IS NOT NULL AND source_id = ?";

// A guard for reads of a source's matched rows that walk its rows in
// reference order: on a source without matches that walk would read every
// row to return none. Uncorrelated, it is evaluated once. Binds the source id,
// then the types of `typeList`.
std::string anyMatchedRowOfSource(const std::string& typeList) {
  // The type list is pasted in as SQL text, so pass only literals or placeholders. The guard's own
  // binds come before those of any condition written after it.
  return std::string("EXISTS (SELECT 1 FROM ") + kMatchedRowsOfSource + " AND type IN " + typeList +
         ")";
}

// Grouping lets rows that share a TMDB id also share one UPDATE, since they receive identical
// values. Hits (a, 7), (b, 9), (c, 7) become 7 with a and c, then 9 with b; the details of c's hit
// are ignored in favour of a's. Don't pass a temporary list whose groups are used after the full
// expression, as the groups point into it.
std::vector<TmdbGroup> groupByTmdbId(const Hits& hits) {
  std::vector<TmdbGroup> groups;
  std::unordered_map<int64_t, size_t> index;
  for (const auto& [ref, hit] : hits) {
    // The current group count is the index the new group would get. When the id is already known,
    // emplace leaves the stored index alone, so the next line appends to the existing group.
    auto [it, added] = index.emplace(hit.tmdbId, groups.size());
    if (added) groups.push_back(TmdbGroup{&hit, {}});
    groups[it->second].refs.push_back(ref);
  }
  return groups;
}

// Updates the TMDB column group of the source's rows of `type` whose
// reference is in each slice of 500; returns the rows changed.
int64_t writeGroups(db::Connection& c, const std::vector<TmdbGroup>& groups,
                    const std::string& sourceId, const std::string& type, int64_t nowSeconds,
                    bool setTmdbId, bool onlyUnmatched) {
  // Summed over all groups and slices. A reference without a row that meets the conditions adds
  // nothing.
  int64_t changed = 0;
  for (const auto& g : groups) {
    const TmdbResolveHit& h = *g.hit;
    for (size_t from = 0; from < g.refs.size(); from += kRefSlice) {
      const size_t n = std::min(kRefSlice, g.refs.size() - from);
      std::string sql = "UPDATE local_channels SET ";
      db::SqlArgs args;
      // Rows whose id is merely confirmed skip this column and keep their stored id. The
      // placeholder comes first in the statement, so its value has to be the first one bound.
      if (setTmdbId) {
        sql += "tmdb_id = ?, ";
        args.emplace_back(h.tmdbId);
      }
      sql +=
          "tmdb_validated_at = ?, tmdb_certification_age = ?, tmdb_is_kids_safe = ?, "
          "tmdb_genres = ?, tmdb_popularity = ?, tmdb_rating = ?, tmdb_vote_count = ?, "
          "tmdb_release_date = ?, tmdb_title = ?, tmdb_sort_hydrated_at = ?, updated_at = ? "
          "WHERE source_id = ? AND type = ? ";
      // Only a hit with a non-empty title counts as hydrated. Without one the hydration time is
      // reset to null, even if it was set before, so hasUnhydratedTmdbSortRows and
      // staleValidatedTmdbChannels report the matched row again.
      const bool hydrated = h.title && !h.title->empty();
      // From here the binds must follow the column order of the SET list exactly. The whole column
      // group is overwritten on each write, so facts from an earlier match do not linger beside
      // new ones.
      args.emplace_back(nowSeconds);
      args.emplace_back(h.certificationAge);
      args.emplace_back(h.isKidsSafe);
      args.emplace_back(h.genres);
      args.emplace_back(h.popularity);
      args.emplace_back(h.rating);
      args.emplace_back(h.voteCount);
      args.emplace_back(h.releaseDate);
      args.emplace_back(h.title);
      if (hydrated) {
        args.emplace_back(nowSeconds);
      } else {
        args.emplace_back(std::nullopt);
      }
      args.emplace_back(nowSeconds);
      args.emplace_back(sourceId);
      args.emplace_back(type);
      // Checked inside the UPDATE itself, so a row that gained an id since the caller read it is
      // left untouched. It also settles a reference listed under two ids: the first group fills
      // the row and the later one no longer matches it. The condition has no placeholder, so the
      // bind order stays intact.
      if (onlyUnmatched) sql += "AND tmdb_id IS NULL ";
      sql += "AND source_local_ref IN (" + placeholders(n) + ")";
      for (size_t i = 0; i < n; ++i) args.emplace_back(g.refs[from + i]);
      changed += c.execute(sql, args);
    }
  }
  return changed;
}

// Integer division drops the milliseconds, so 1,999 ms becomes 1 s.
int64_t nowSeconds() { return Clock::system().now().millisecondsSinceEpoch() / 1000; }

}  // namespace

QCoro::Task<void> LocalChannelRepository::refreshBrowseOrder() {
  // One transaction: the regrouped rows commit at once, not statement by
  // statement.
  auto task = db_.batch([](db::Connection& c) {
    BrowseTitleOrder::refreshStale(c);
    return 0;
  });
  co_await std::move(task);
}

QCoro::Task<int64_t> LocalChannelRepository::applyTmdbMatches(std::string sourceId, Hits matches,
                                                              std::string type) {
  // Without matches there is nothing to update, so no write job is started.
  if (matches.empty()) co_return 0;
  auto job = [sourceId = std::move(sourceId), matches = std::move(matches),
              type = std::move(type)](db::Connection& c) {
    // Taken when the job runs, not when it was requested, and shared by all rows of this call.
    const int64_t now = nowSeconds();
    const auto groups = groupByTmdbId(matches);
    // Groups and slices are separate UPDATE statements; the savepoint makes them one unit. The
    // flags write the TMDB id, but only to rows that have none yet, so this path never replaces an
    // existing match.
    return db::inSavepoint(c, "tmdb_write",
                           [&] { return writeGroups(c, groups, sourceId, type, now, true, true); });
  };
  auto task = db_.write(std::move(job), db::tables("local_channels"));
  co_return co_await std::move(task);
}

// Corrected rows get a new TMDB id together with its facts, while confirmed rows keep their id and
// only have facts and validation time refreshed. Either list may be empty. Both are written in one
// savepoint with the same timestamp.
QCoro::Task<int64_t> LocalChannelRepository::applyTmdbCorrections(std::string sourceId,
                                                                  Hits confirmed, Hits corrected,
                                                                  std::string type) {
  if (confirmed.empty() && corrected.empty()) co_return 0;
  const int64_t now = nowSeconds();
  auto job = [sourceId = std::move(sourceId), confirmed = std::move(confirmed),
              corrected = std::move(corrected), type = std::move(type), now](db::Connection& c) {
    return db::inSavepoint(c, "tmdb_write", [&] {
      int64_t changed = 0;
      if (!corrected.empty()) {
        // Unlike applyTmdbMatches this does not require an empty id, because replacing the stored
        // one is the purpose here.
        changed = writeGroups(c, groupByTmdbId(corrected), sourceId, type, now, true, false);
      }
      if (!confirmed.empty()) {
        // The row count is dropped on purpose: the result tells how many rows were written with a
        // corrected id, so 3 corrections and 40 confirmations on existing rows return 3.
        writeGroups(c, groupByTmdbId(confirmed), sourceId, type, now, false, false);
      }
      return changed;
    });
  };
  auto task = db_.write(std::move(job), db::tables("local_channels"));
  co_return co_await std::move(task);
}

// Loads all unmatched movies and series of the source at once, in no defined order.
// nullTmdbChannelsPage reads one type in bounded pages instead.
QCoro::Task<std::vector<NullTmdbChannelRow>> LocalChannelRepository::nullTmdbChannels(
    std::string sourceId) {
  auto task = db_.select(
      "SELECT source_local_ref, cleaned_name, type, year FROM local_channels WHERE source_id = ? "
      "AND tmdb_id IS NULL AND type IN ('movie', 'series')",
      db::args(std::move(sourceId)));
  db::ResultSet rs = co_await std::move(task);
  std::vector<NullTmdbChannelRow> out;
  out.reserve(rs.size());
  for (size_t i = 0; i < rs.size(); ++i) {
    out.push_back({rs[i][0].asText(), rs[i][1].asText(), rs[i][2].asText(), rs[i][3].optInt()});
  }
  co_return out;
}

QCoro::Task<NullTmdbChannelPage> LocalChannelRepository::nullTmdbChannelsPage(
    std::string sourceId, std::string type, std::optional<NullTmdbCursor> after, int64_t limit) {
  // Walks the (source, type, order) index; the row id breaks ties of order.
  std::string sql =
      "SELECT source_local_ref, cleaned_name, type, year, source_order, rowid FROM local_channels "
      "WHERE source_id = ? AND type = ? AND tmdb_id IS NULL";
  db::SqlArgs args = db::args(std::move(sourceId), std::move(type));
  // Continues strictly after the last row seen, comparing the pair as a whole: after (7, 40) come
  // (7, 41) and then (8, 3). Because the position is a key and not an offset, rows that are
  // matched between two pages drop out of the filter without making later rows slip past.
  if (after) {
    sql += " AND (source_order, rowid) > (?, ?)";
    args.emplace_back(after->order);
    args.emplace_back(after->rowid);
  }
  sql += " ORDER BY source_order, rowid LIMIT ?";
  args.emplace_back(limit);
  auto task = db_.select(std::move(sql), std::move(args));
  db::ResultSet rs = co_await std::move(task);
  NullTmdbChannelPage page;
  page.rows.reserve(rs.size());
  for (size_t i = 0; i < rs.size(); ++i) {
    page.rows.push_back(
        {rs[i][0].asText(), rs[i][1].asText(), rs[i][2].asText(), rs[i][3].optInt()});
  }
  // A full page may have a successor, a shorter one cannot. With 200 rows and a limit of 100 the
  // second page still carries a cursor, and the third comes back empty without one. The check for
  // a positive limit matters because a limit of 0 yields 0 rows, which would count as full and
  // read a last row that does not exist.
  if (limit > 0 && static_cast<int64_t>(rs.size()) == limit) {
    page.next = NullTmdbCursor{rs[rs.size() - 1][4].asInt(), rs[rs.size() - 1][5].asInt()};
  }
  co_return page;
}

// The result is a subtraction: 120 rows of the wanted types, 45 of them with a TMDB id, give 75.
// Types other than movies and series are removed from the request first and never counted.
QCoro::Task<int64_t> LocalChannelRepository::countNullTmdbChannels(std::string sourceId,
                                                                   std::vector<std::string> types) {
  types.erase(std::remove_if(types.begin(), types.end(),
                             [](const std::string& t) {
                               return !isMovieOrSeries(catalogueContentTypeFromName(t));
                             }),
              types.end());
  // Also reached when the filter above removed every requested type.
  if (types.empty()) co_return 0;
  // All rows of the types (the source index alone) less those with a TMDB id
  // (the partial TMDB index, which holds only those).
  const std::string in = "(" + placeholders(types.size()) + ")";
  // The same type list appears in both subqueries, each with its own placeholders, so source id
  // and types are bound twice in that order. Two types make six values.
  db::SqlArgs args = db::args(sourceId);
  for (const auto& t : types) args.emplace_back(t);
  args.emplace_back(sourceId);
  for (const auto& t : types) args.emplace_back(t);
  auto task = db_.select(
      "SELECT (SELECT COUNT(*) FROM local_channels WHERE source_id = ? AND type IN " + in +
          ") - (SELECT COUNT(*) FROM " + kMatchedRowsOfSource + " AND type IN " + in + ")",
      std::move(args));
  db::ResultSet rs = co_await std::move(task);
  co_return rs.empty() ? 0 : rs[0][0].asInt();
}

QCoro::Task<std::vector<ValidatableTmdbChannelRow>>
LocalChannelRepository::staleValidatedTmdbChannels(std::string sourceId,
                                                   std::optional<std::string> afterRef,
                                                   std::string type, DateTime cutoff) {
  // A matched row is due if it was never validated, was validated before the cutoff, or lacks its
  // hydration time. The last condition finds one-character names followed by the year whose match
  // has another title: "m (1931)" with the TMDB title "Memento" is returned, with the title "M" it
  // is not. A null year makes the concatenation null, so that condition then selects nothing.
  std::string sql =
      "SELECT source_local_ref, cleaned_name, type, year, tmdb_id FROM local_channels WHERE " +
      anyMatchedRowOfSource("(?)") +
      " AND source_id = ? AND tmdb_id IS NOT NULL AND type = ? AND (tmdb_validated_at IS NULL OR "
      "tmdb_validated_at < ? OR tmdb_sort_hydrated_at IS NULL OR (search_name = "
      "substr(search_name, 1, 1) || ' (' || year || ')' AND tmdb_title IS NOT NULL AND "
      "lower(tmdb_title) NOT IN (substr(search_name, 1, 1), search_name)))";
  db::SqlArgs args = db::args(sourceId, type, std::move(sourceId), std::move(type), cutoff);
  // The type is fixed by the filter, so the reference alone determines the order, and the last
  // reference of one page is the start of the next. The comparison is strict, so that row is not
  // returned twice.
  if (afterRef) {
    sql += " AND source_local_ref > ?";
    args.emplace_back(*afterRef);
  }
  sql += " ORDER BY type ASC, source_local_ref ASC LIMIT 1000";
  auto task = db_.select(std::move(sql), std::move(args));
  db::ResultSet rs = co_await std::move(task);
  std::vector<ValidatableTmdbChannelRow> out;
  out.reserve(rs.size());
  for (size_t i = 0; i < rs.size(); ++i) {
    out.push_back({rs[i][0].asText(), rs[i][1].asText(), rs[i][2].asText(), rs[i][3].optInt(),
                   rs[i][4].asInt()});
  }
  co_return out;
}

QCoro::Task<std::vector<MatchedTmdbItemRow>> LocalChannelRepository::matchedTmdbItemsForSource(
    std::string sourceId, std::optional<int64_t> limit, std::optional<int64_t> offset) {
  // SQLite accepts OFFSET only together with LIMIT, and a negative limit means no limit, hence -1
  // when the caller gives none. The source id is bound once for the guard and once for the outer
  // condition.
  db::SqlArgs args =
      db::args(sourceId, std::move(sourceId), limit.value_or(-1), offset.value_or(0));
  auto task = db_.select(
      "SELECT type, tmdb_id, added_at FROM local_channels WHERE " +
          anyMatchedRowOfSource("('movie', 'series')") +
          " AND source_id = ? AND tmdb_id IS NOT NULL AND type IN ('movie', 'series') ORDER BY "
          "type ASC, source_local_ref ASC LIMIT ? OFFSET ?",
      std::move(args));
  db::ResultSet rs = co_await std::move(task);
  std::vector<MatchedTmdbItemRow> out;
  out.reserve(rs.size());
  for (size_t i = 0; i < rs.size(); ++i) {
    out.push_back({rs[i][0].asText(), rs[i][1].asInt(), rs[i][2].optDateTime()});
  }
  co_return out;
}

// An existence test that stops at the first row found. It stays true as long as a matched movie or
// series was last written from a hit without a title.
QCoro::Task<bool> LocalChannelRepository::hasUnhydratedTmdbSortRows(std::string sourceId) {
  auto task = db_.select(
      "SELECT id FROM local_channels WHERE source_id = ? AND type IN ('movie', 'series') AND "
      "tmdb_id IS NOT NULL AND tmdb_sort_hydrated_at IS NULL LIMIT 1",
      db::args(std::move(sourceId)));
  db::ResultSet rs = co_await std::move(task);
  co_return !rs.empty();
}

QCoro::Task<std::optional<int64_t>> LocalChannelRepository::resolveTmdbForContent(
    LocalChannel row) {
  // The row's own match wins and saves the query.
  if (row.tmdbId) co_return row.tmdbId;
  // The search is not limited to the row's source, so a match made in one source serves the same
  // title in another. Type, cleaned name and year must all agree.
  std::string sql = "SELECT tmdb_id FROM local_channels WHERE type = ? AND cleaned_name = ? AND ";
  db::SqlArgs args = db::args(row.type, row.cleanedName);
  // A missing year needs its own condition, since comparing with = to null is never true in SQL. A
  // row without a year thus only borrows from rows that have none either.
  if (row.year) {
    sql += "year = ?";
    args.emplace_back(*row.year);
  } else {
    sql += "year IS NULL";
  }
  sql += " AND tmdb_id IS NOT NULL LIMIT 1";
  auto task = db_.select(std::move(sql), std::move(args));
  db::ResultSet rs = co_await std::move(task);
  if (rs.empty()) co_return std::nullopt;
  co_return rs[0][0].optInt();
}

// Builds keys of the form type:id, such as "movie:42". The result does not run parallel to the
// input: ids without a match are left out, and channels that share the same content yield one key.
QCoro::Task<std::vector<std::string>> LocalChannelRepository::tmdbContentKeysForChannelIds(
    std::vector<std::string> ids) {
  const std::vector<std::string> unique = distinctInOrder(ids);
  std::vector<std::string> out;
  // Kept across all slices, because two channels of the same content may fall into different ones.
  std::unordered_set<std::string> seen;
  for (size_t from = 0; from < unique.size(); from += kKeySlice) {
    const size_t n = std::min(kKeySlice, unique.size() - from);
    std::string sql = "SELECT type, tmdb_id FROM local_channels WHERE id IN (" + placeholders(n) +
                      ") AND tmdb_id IS NOT NULL";
    const auto first = unique.begin() + static_cast<std::ptrdiff_t>(from);
    db::SqlArgs args(first, first + static_cast<std::ptrdiff_t>(n));
    auto task = db_.select(std::move(sql), std::move(args));
    db::ResultSet rs = co_await std::move(task);
    for (size_t i = 0; i < rs.size(); ++i) {
      std::string key = rs[i][0].asText() + ":" + std::to_string(rs[i][1].asInt());
      // The set receives a copy, so the key can still be moved into the result afterwards.
      if (seen.insert(key).second) out.push_back(std::move(key));
    }
  }
  co_return out;
}

// Rows with an xtream_id count one each, while the others count once per distinct cleaned name, so
// several rows of one series are one title. Ten rows with an id plus six rows spread over two
// names give 12.
QCoro::Task<int64_t> LocalChannelRepository::seriesTitleCount(std::string sourceId) {
  auto task = db_.select(
      "SELECT (SELECT COUNT(*) FROM local_channels WHERE source_id = ? AND type = 'series' AND "
      "xtream_id IS NOT NULL) + (SELECT COUNT(DISTINCT cleaned_name) FROM local_channels WHERE "
      "source_id = ? AND type = 'series' AND xtream_id IS NULL)",
      db::args(sourceId, sourceId));
  db::ResultSet rs = co_await std::move(task);
  co_return rs.empty() ? 0 : rs[0][0].asInt();
}

QCoro::Task<std::vector<std::pair<std::string, int64_t>>> LocalChannelRepository::typeBreakdown(
    std::string sourceId) {
  // Counts per type from the source index alone, then those with a TMDB id
  // from the partial TMDB index: neither reads the wide rows of items that
  // have no TMDB id.
  auto task = db_.select(std::string("SELECT 0 AS with_tmdb, type, COUNT(*) AS cnt FROM "
                                     "local_channels WHERE source_id = ? GROUP BY type UNION ALL "
                                     "SELECT 1, type, COUNT(*) FROM ") +
                             kMatchedRowsOfSource + " GROUP BY type",
                         db::args(sourceId, sourceId));
  db::ResultSet rs = co_await std::move(task);
  // The six standard keys are present even for a source without rows, and in this order. Other
  // types found are appended behind them.
  std::vector<std::pair<std::string, int64_t>> out{
      {"movie", 0},           {"series", 0},           {"live", 0},
      {"movie_with_tmdb", 0}, {"series_with_tmdb", 0}, {"live_with_tmdb", 0}};
  // Overwrites in place to keep that order, which a map would not preserve.
  auto set = [&](const std::string& key, int64_t value) {
    for (auto& e : out) {
      if (e.first == key) {
        e.second = value;
        return;
      }
    }
    out.emplace_back(key, value);
  };
  // Matched counts are collected in a first pass so that the second can write both numbers of a
  // type together, whatever order the rows of the union arrive in. Matched rows are a subset of
  // all rows, so each type here also occurs in the other half.
  std::unordered_map<std::string, int64_t> withTmdb;
  for (size_t i = 0; i < rs.size(); ++i) {
    if (rs[i][0].asInt() == 1) withTmdb[rs[i][1].asText()] = rs[i][2].asInt();
  }
  for (size_t i = 0; i < rs.size(); ++i) {
    // The first column tells the halves apart: 0 marks the totals, 1 the matched rows collected
    // above.
    if (rs[i][0].asInt() == 1) continue;
    const std::string type = rs[i][1].asText();
    set(type, rs[i][2].asInt());
    // A type without matched rows has no row in the second half and is reported as 0. With 120
    // movies, 45 of them matched, the entries are movie 120 and movie_with_tmdb 45.
    auto with = withTmdb.find(type);
    set(type + "_with_tmdb", with == withTmdb.end() ? 0 : with->second);
  }
  co_return out;
}

QCoro::Task<int64_t> LocalChannelRepository::countBySource(std::string sourceId) {
  // COUNT(*) (id is never null) is answered from the source index alone,
  // without reading the wide rows.
  auto task = db_.select("SELECT COUNT(*) FROM local_channels WHERE source_id = ?",
                         db::args(std::move(sourceId)));
  db::ResultSet rs = co_await std::move(task);
  co_return rs.empty() ? 0 : rs[0][0].optInt().value_or(0);
}

// Appends to the list passed in and hands it back, so entries of earlier calls are kept. Rows with
// an xtream_id or without a stream URL are skipped.
QCoro::Task<M3uIdentityList> LocalChannelRepository::m3uIdentitiesForSource(std::string sourceId,
                                                                            M3uIdentityList into) {
  // Stepped on the reader straight into the list's arena: a result set, or
  // texts of their own, of a large playlist's rows would hold every text
  // again and cost an allocation each.
  auto job = [sourceId = std::move(sourceId), into = std::move(into)](db::Connection& c) mutable {
    db::Statement read = c.prepareUncached(
        "SELECT type, tvg_id, stream_url, source_local_ref, raw_name, quality FROM local_channels "
        "WHERE source_id = ? AND xtream_id IS NULL AND stream_url IS NOT NULL");
    read.bindText(1, sourceId);
    // Counted on the source index alone: the list's index is sized once.
    db::Statement count =
        c.prepareUncached("SELECT COUNT(*) FROM local_channels WHERE source_id = ?");
    count.bindText(1, sourceId);
    // The count covers all rows of the source, including those the read skips, so it is an upper
    // bound for what gets added. A list of 200 entries and a source of 5,000 rows reserve 5,200.
    if (count.step()) into.reserve(into.size() + static_cast<size_t>(count.columnInt(0)));
    while (read.step()) {
      // The columns are read by position, so the SELECT list and the arguments of this call must
      // keep the same order.
      into.add(read.columnText(0), read.columnText(1), read.columnText(2), read.columnText(3),
               read.columnText(4), read.columnText(5), false);
    }
    // The list is a capture and not a local variable, so without the explicit move the whole arena
    // would be copied. It leaves the capture emptied, so the job is good for a single run.
    return std::move(into);
  };
  auto task = db_.read(std::move(job));
  co_return co_await std::move(task);
}

}  // namespace ombrix
