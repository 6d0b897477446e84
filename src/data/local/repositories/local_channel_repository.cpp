/*
 * Looks up rows of the catalogue item table by id, TMDB id, cleaned name or reference, and gathers
 * the episode rows of an M3U series. Most lookups build SQL text and a list of positional
 * arguments side by side, so each placeholder added to the text needs its value appended at the
 * same position. The static `...On` functions hold the query itself, and their task versions run
 * them through `db_.read`. Episode reading first narrows by name in SQL, with the ranges from
 * `caseFoldedPrefixRanges`, then decides by parsing raw names on the reader.
 */
#include "data/local/repositories/local_channel_repository.h"

#include <cctype>
#include <charconv>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "data/local/app_database.h"
#include "data/local/repositories/catalogue_sql.h"
#include "data/local/repositories/sql_lists.h"
#include "models/catalogue_content_type.h"
#include "models/m3u/m3u_series_episode.h"
#include "models/rules/language_tag.h"

namespace ombrix {

namespace {

// A reference read as an integer: blanks around it, an optional sign, then
// decimal digits or hexadecimal digits after "0x".
std::optional<int64_t> parseReferenceInteger(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  // The sign is taken off here because the digits are parsed as unsigned, where `from_chars`
  // accepts no sign; a second one, as in "+-5", therefore fails.
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // `from_chars` does not skip a "0x" prefix itself. A bare "0x" stays decimal and is rejected at
  // the 'x', while "-0x10" gives -16.
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // Requires the whole text to be consumed, so "12a" is no number rather than 12; a value beyond
  // 64 bits is reported through `ec`.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // The negative side reaches one further than the positive: a magnitude of 9223372036854775808 is
  // accepted with a minus and refused without one. Subtracting from 0 while still unsigned avoids
  // overflowing a signed negation at that limit.
  if (v > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

// The ranges of texts (from inclusive, to exclusive; an empty end is no end)
// that hold every text `LIKE prefix || '%'` matches, so that an index on the
// text narrows the match. LIKE folds ASCII letters only: the prefix up to its
// third letter is written in each of its case forms. None for an empty prefix.
std::vector<std::pair<std::string, std::string>> caseFoldedPrefixRanges(std::string_view prefix) {
  std::vector<std::pair<std::string, std::string>> out;
  if (prefix.empty()) return out;
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::vector<size_t> letters;
  // With fewer than three letters the whole prefix is kept: "9-1-1" has none and gives the single
  // range "9-1-1" to "9-1-2". With three or more it is cut after the third, which widens the
  // ranges but caps them at eight.
  size_t end = prefix.size();
  for (size_t i = 0; i < prefix.size() && letters.size() < 3; ++i) {
    if (!isLetter(prefix[i])) continue;
    letters.push_back(i);
    if (letters.size() == 3) end = i + 1;
  }
  const std::string head(prefix.substr(0, end));
  // Bit k of `form` selects the case of the k-th letter. For "The Wire" the head is "The", and
  // form 5 (binary 101) yields "ThE", whose range ends before "ThF".
  for (unsigned form = 0; form < (1U << letters.size()); ++form) {
    std::string from = head;
    for (size_t k = 0; k < letters.size(); ++k) {
      char& c = from[letters[k]];
      c = (form >> k) & 1U ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                           : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The exclusive end is the start with its last byte raised by one. A trailing 0xFF cannot be
    // raised, so it is dropped and the byte before it is raised instead; if nothing remains, the
    // end stays empty and the range is open.
    std::string to = from;
    while (!to.empty() && static_cast<unsigned char>(to.back()) == 0xFF) to.pop_back();
    if (!to.empty()) to.back() = static_cast<char>(static_cast<unsigned char>(to.back()) + 1);
    out.emplace_back(std::move(from), std::move(to));
  }
  return out;
}

}  // namespace

// Runs a complete statement and maps its result through the `local_channels` table description, so
// the SQL has to yield that table's columns.
QCoro::Task<std::vector<LocalChannel>> LocalChannelRepository::selectRows(
    std::string sql, std::vector<db::SqlValue> args) {
  auto task = db_.select(std::move(sql), std::move(args));
  db::ResultSet rs = co_await std::move(task);
  co_return db::mapRows(localChannelsTable, rs);
}

QCoro::Task<std::optional<LocalChannel>> LocalChannelRepository::findById(std::string id) {
  auto task = db_.localChannels().select("\"id\" = ? LIMIT 1", db::args(std::move(id)));
  auto rows = co_await std::move(task);
  if (rows.empty()) co_return std::nullopt;
  co_return std::move(rows.front());
}

QCoro::Task<std::vector<LocalChannel>> LocalChannelRepository::findByIds(
    std::vector<std::string> ids) {
  if (ids.empty()) co_return std::vector<LocalChannel>{};
  // One statement for any number of ids: the ids travel as one JSON array.
  const std::string list = nlohmann::json(distinctInOrder(ids)).dump();
  // There is no ORDER BY, so the rows need not come back in the order of `ids`; callers that care
  // must match them up by id.
  auto task =
      db_.localChannels().select("\"id\" IN (SELECT value FROM json_each(?))", db::args(list));
  co_return co_await std::move(task);
}

QCoro::Task<std::vector<LocalChannel>> LocalChannelRepository::findByTmdbId(int64_t tmdbId,
                                                                            std::string type) {
  return db_.read([tmdbId, type = std::move(type)](db::Connection& c) {
    return findByTmdbIdOn(c, tmdbId, type);
  });
}

// Filters on type and TMDB id alone, so the result spans sources and includes hidden rows.
std::vector<LocalChannel> LocalChannelRepository::findByTmdbIdOn(db::Connection& c, int64_t tmdbId,
                                                                 const std::string& type) {
  return catalogue_sql::channelsOf(c.select(
      "SELECT * FROM local_channels WHERE type = ? AND tmdb_id = ?", db::args(type, tmdbId)));
}

QCoro::Task<std::vector<LocalChannel>> LocalChannelRepository::findByCleanedName(
    std::string title, std::string type, std::optional<int64_t> year) {
  // `title` is copied here, not moved, because the variant with the year is built from it below:
  // "Heat" with 1995 also looks for "Heat (1995)".
  db::SqlArgs args = db::args(std::move(type), title);
  std::string where = "\"type\" = ? AND \"cleaned_name\" IN (?";
  if (year) {
    where += ",?";
    args.emplace_back(title + " (" + std::to_string(*year) + ")");
  }
  where += ")";
  auto task = db_.localChannels().select(std::move(where), std::move(args));
  co_return co_await std::move(task);
}

QCoro::Task<std::optional<LocalChannel>> LocalChannelRepository::findByLocalRef(
    std::string sourceId, std::string ref, std::string type) {
  return db_.read([sourceId = std::move(sourceId), ref = std::move(ref), type = std::move(type)](
                      db::Connection& c) { return findByLocalRefOn(c, sourceId, ref, type); });
}

std::optional<LocalChannel> LocalChannelRepository::findByLocalRefOn(db::Connection& c,
                                                                     const std::string& sourceId,
                                                                     const std::string& ref,
                                                                     const std::string& type) {
  const bool byType = !type.empty();
  // Several rows may match one reference; the one with the lowest `source_order` is returned.
  auto first = [&](const std::string& sql, const db::SqlArgs& args) -> std::optional<LocalChannel> {
    auto rows =
        catalogue_sql::channelsOf(c.select(sql + " ORDER BY source_order ASC LIMIT 1", args));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  };
  std::string sql = "SELECT * FROM local_channels WHERE source_id = ? AND source_local_ref = ?";
  db::SqlArgs args = db::args(sourceId, ref);
  if (byType) {
    sql += " AND type = ?";
    args.emplace_back(type);
  }
  // A row whose stored reference matches ends the search, so a row that merely shares the guide id
  // or URL cannot take its place.
  if (auto row = first(sql, args)) return row;

  // Xtream ids are compared as integers, so " 12 " and "0xC" both look for id 12, whereas the text
  // columns are compared with `ref` unchanged.
  const std::optional<int64_t> number = parseReferenceInteger(ref);
  sql = "SELECT * FROM local_channels WHERE source_id = ?";
  args = db::args(sourceId);
  if (byType) {
    sql += " AND type = ?";
    args.emplace_back(type);
  }
  // The parentheses keep the source and type filters in force for every alternative; without them
  // an OR branch could match a row of another source.
  sql += " AND (tvg_id = ? OR stream_url = ?";
  args.emplace_back(ref);
  args.emplace_back(ref);
  // A reference that is not an integer leaves this term out altogether, so text such as "abc" is
  // compared with guide ids and URLs alone.
  if (number) {
    sql += " OR xtream_id = ?";
    args.emplace_back(*number);
  }
  sql += ")";
  return first(sql, args);
}

// Finds the rows of the same content in the given sources. The passed row is not excluded, so it
// is among the results when it is stored and its source is listed. An empty source list gives no
// rows without running a statement.
QCoro::Task<std::vector<LocalChannel>> LocalChannelRepository::findVariantsForContent(
    LocalChannel row, std::vector<std::string> sourceIds) {
  if (sourceIds.empty()) co_return std::vector<LocalChannel>{};
  db::SqlArgs args = db::args(row.type);
  std::string nameMatch = "(\"cleaned_name\" = ? AND ";
  // A missing year has to be tested with IS NULL, since `= NULL` matches nothing in SQL. A row
  // without a year therefore pairs only with rows that have none either.
  nameMatch += row.year ? "\"year\" = ?)" : "\"year\" IS NULL)";
  std::string where = "\"type\" = ? AND ";
  // With a TMDB id, name and year count only for rows that have no id yet: a namesake carrying a
  // different id is left out. Without one, name and year decide alone, whatever id the other rows
  // carry.
  if (row.tmdbId) {
    where += "(\"tmdb_id\" = ? OR (\"tmdb_id\" IS NULL AND " + nameMatch + "))";
    args.emplace_back(*row.tmdbId);
  } else {
    where += nameMatch;
  }
  // The arguments follow the placeholders: type, TMDB id if any, name, year if any, then the
  // sources.
  args.emplace_back(row.cleanedName);
  if (row.year) args.emplace_back(*row.year);
  where += " AND \"source_id\" IN (" + placeholders(sourceIds.size()) + ")";
  for (auto& s : sourceIds) args.emplace_back(std::move(s));
  auto task = db_.localChannels().select(std::move(where), std::move(args));
  co_return co_await std::move(task);
}

// Groups the matching ids under their cleaned name. A name without a match has no key in the map,
// and the order of ids within a group is not fixed, as the statement does not sort.
QCoro::Task<std::map<std::string, std::vector<std::string>>>
LocalChannelRepository::findVariantIdsByCleanedNames(std::set<std::string> names,
                                                     std::vector<std::string> sourceIds,
                                                     std::string type) {
  std::map<std::string, std::vector<std::string>> out;
  if (names.empty() || sourceIds.empty()) co_return out;
  std::string sql =
      "SELECT cleaned_name, id FROM local_channels WHERE type = ? AND cleaned_name IN (" +
      placeholders(names.size()) + ") AND source_id IN (" + placeholders(sourceIds.size()) + ")";
  db::SqlArgs args = db::args(std::move(type));
  for (const auto& n : names) args.emplace_back(n);
  for (auto& s : sourceIds) args.emplace_back(std::move(s));
  auto task = db_.select(std::move(sql), std::move(args));
  db::ResultSet rs = co_await std::move(task);
  for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asText()].push_back(rs[i][1].asText());
  co_return out;
}

// The counterpart by TMDB id: rows without one cannot match the IN list, and ids that found
// nothing are absent from the map.
QCoro::Task<std::map<int64_t, std::vector<std::string>>>
LocalChannelRepository::findVariantIdsByTmdbIds(std::vector<std::string> sourceIds,
                                                std::set<int64_t> tmdbIds, std::string type) {
  std::map<int64_t, std::vector<std::string>> out;
  if (tmdbIds.empty() || sourceIds.empty()) co_return out;
  std::string sql = "SELECT tmdb_id, id FROM local_channels WHERE type = ? AND tmdb_id IN (" +
                    placeholders(tmdbIds.size()) + ") AND source_id IN (" +
                    placeholders(sourceIds.size()) + ")";
  db::SqlArgs args = db::args(std::move(type));
  for (int64_t t : tmdbIds) args.emplace_back(t);
  for (auto& s : sourceIds) args.emplace_back(std::move(s));
  auto task = db_.select(std::move(sql), std::move(args));
  db::ResultSet rs = co_await std::move(task);
  for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asInt()].push_back(rs[i][1].asText());
  co_return out;
}

QCoro::Task<std::vector<M3uSeriesEpisodeRow>> LocalChannelRepository::findM3uSeriesEpisodes(
    LocalChannel series, bool allVersions, std::optional<std::string> sourceId) {
  // Shared with the callback, which fills the vector on the reader's thread; the rows are taken
  // out only after the awaited read has ended, so the two threads do not touch them at once.
  auto rows = std::make_shared<std::vector<M3uSeriesEpisodeRow>>();
  auto reading = readM3uSeriesEpisodes(
      std::move(series), allVersions, std::move(sourceId),
      [rows](std::vector<M3uSeriesEpisodeRow> read) { *rows = std::move(read); });
  co_await std::move(reading);
  co_return std::move(*rows);
}

QCoro::Task<void> LocalChannelRepository::readM3uSeriesEpisodes(
    LocalChannel series, bool allVersions, std::optional<std::string> sourceId,
    M3uSeriesEpisodeRowsHandler finish) {
  // The early exits still call `finish`, with no rows, so a caller waiting for its result gets
  // one; there it runs on the coroutine's own thread, not on a reader.
  if (catalogueContentTypeFromName(series.type) != CatalogueContentType::series) {
    finish({});
    co_return;
  }
  const std::optional<M3uSeriesEpisode> own = parseM3uSeriesEpisode(series.rawName);
  // Picking one version needs an episode-style raw name to take the series name from, and a row
  // without an Xtream id. With `allVersions` neither is required, and the cleaned name stands in
  // when the raw name does not parse.
  if (!allVersions && (series.xtreamId || !own)) {
    finish({});
    co_return;
  }
  std::string name = own ? own->seriesName : series.cleanedName;
  db::SqlArgs args =
      db::args(sourceId ? *sourceId : series.sourceId, series.year, name, likePrefixPattern(name));
  // Only the columns the episode lists read. The name ranges let the (type,
  // cleaned name) index find the few rows of the series rather than reading
  // every series row of the source; the source is then a filter ("+"). The
  // rows stay in index order: the lists rank them themselves.
  std::string sql =
      "SELECT id, source_id, source_local_ref, raw_name, quality, stream_url, source_poster_url, "
      "tvg_id, tmdb_id, added_at, source_order FROM local_channels WHERE +source_id = ? AND "
      "type = 'series' AND is_hidden = 0 AND year IS ? AND xtream_id IS NULL AND (cleaned_name = "
      "? OR cleaned_name LIKE ? ESCAPE '\\')";
  // The ranges only help the index: they cover every text the LIKE can match, the exact name
  // included, so adding them loses no row. An empty name gives no ranges, and then neither the
  // opening nor the closing parenthesis is written.
  const auto ranges = caseFoldedPrefixRanges(name);
  for (size_t i = 0; i < ranges.size(); ++i) {
    sql += i == 0 ? " AND (" : " OR ";
    sql +=
        ranges[i].second.empty() ? "cleaned_name >= ?" : "(cleaned_name >= ? AND cleaned_name < ?)";
    // Appended after the four arguments above, since the range placeholders come last in the
    // statement.
    args.emplace_back(ranges[i].first);
    if (!ranges[i].second.empty()) args.emplace_back(ranges[i].second);
  }
  if (!ranges.empty()) sql += ")";
  // Rows are read, parsed, filtered and handed on on the reader, off the
  // caller's thread; each raw name is parsed once.
  auto reading =
      db_.read([sql = std::move(sql), args = std::move(args), name = std::move(name),
                quality = std::move(series.quality), tag = extractLanguageTag(series.rawName),
                allVersions, finish = std::move(finish)](db::Connection& c) {
        db::Statement st = c.prepare(sql);
        st.bindAll(args);
        const auto optionalText = [&st](int i) {
          return st.columnIsNull(i) ? std::nullopt : std::optional<std::string>(st.columnText(i));
        };
        std::vector<M3uSeriesEpisodeRow> kept;
        while (st.step()) {
          // `url` and `raw` are views of the current row's columns, which is why a kept row copies
          // them into strings before the next step.
          const std::string_view url = st.columnText(5);
          if (url.empty()) continue;
          const std::string_view raw = st.columnText(3);
          std::optional<M3uSeriesEpisode> episode = parseM3uSeriesEpisode(raw);
          // The LIKE is only a coarse filter: a search for "Lost" also reads "Lost Girl". The
          // parsed series name must equal `name` exactly, including its case.
          if (!episode || episode->seriesName != name) continue;
          std::optional<std::string> rowTag = extractLanguageTag(raw);
          // For a single version both the quality and the language tag must agree with the series
          // row; two rows without a tag count as agreeing.
          if (!allVersions && (st.columnText(4) != quality || rowTag != tag)) continue;
          kept.push_back(M3uSeriesEpisodeRow{
              .id = std::string(st.columnText(0)),
              .sourceId = std::string(st.columnText(1)),
              .sourceLocalRef = std::string(st.columnText(2)),
              .rawName = std::string(raw),
              .quality = std::string(st.columnText(4)),
              .streamUrl = std::string(url),
              .sourcePosterUrl = optionalText(6),
              .tvgId = optionalText(7),
              .tmdbId = st.columnIsNull(8) ? std::nullopt : std::optional(st.columnInt(8)),
              .addedAt = st.columnIsNull(9)
                             ? std::nullopt
                             : std::optional(DateTime::fromSecondsSinceEpoch(st.columnInt(9))),
              .sourceOrder = st.columnInt(10),
              .episode = std::move(*episode),
              .languageTag = std::move(rowTag),
          });
        }
        // Called once after the last row, also when none was kept, and still inside the read, so a
        // slow handler holds the reader's connection for as long as it runs.
        finish(std::move(kept));
      });
  co_await std::move(reading);
}

}  // namespace ombrix
