#include "data/local/browse_title_order.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "data/local/browse_category_previews.h"
#include "data/local/db/connection.h"
#include "data/local/db/database.h"
#include "models/rules/browse_quality_rank.h"

namespace ombrix {

namespace {

constexpr const char* kCreateTitles =
    "CREATE TABLE IF NOT EXISTS local_browse_titles (type TEXT NOT NULL, scope TEXT NOT NULL, "
    "group_key TEXT NOT NULL, best_rank INTEGER NOT NULL, last_added INTEGER, id TEXT NOT NULL, "
    "tmdb_id INTEGER, title TEXT NOT NULL, poster_url TEXT, year INTEGER, rating REAL, PRIMARY "
    "KEY (type, scope, group_key)) WITHOUT ROWID;"
    // Covers the page's columns, so that the titles before a page are skipped
    // within the index.
    "CREATE INDEX IF NOT EXISTS idx_browse_titles_order ON local_browse_titles (type, scope, "
    "best_rank DESC, last_added DESC, group_key, id, tmdb_id, title, poster_url, year, rating);";
constexpr const char* kCreateState =
    "CREATE TABLE IF NOT EXISTS local_browse_title_state (type TEXT NOT NULL, scope TEXT NOT "
    "NULL, total INTEGER NOT NULL, source_ids TEXT NOT NULL, PRIMARY KEY (type, scope)) WITHOUT "
    "ROWID";
// No key: a conflict inside a trigger would take the conflict handling of the
// catalogue statement that fired it (an upsert fails on it), so a title may be
// noted twice and readers take the distinct keys.
constexpr const char* kCreateDirty =
    "CREATE TABLE IF NOT EXISTS local_browse_dirty_titles (type TEXT NOT NULL, source_id TEXT NOT "
    "NULL, group_key TEXT NOT NULL, tmdb_id INTEGER, cleaned_name TEXT, year INTEGER);"
    "CREATE INDEX IF NOT EXISTS idx_browse_dirty_titles ON local_browse_dirty_titles (type, "
    "source_id, group_key);";
// The grouping key of the trigger row `row` ("new" or "old").
std::string groupKeyOfRow(const std::string& row) {
  return "CASE WHEN " + row + ".tmdb_id IS NOT NULL THEN 't:' || " + row +
         ".tmdb_id ELSE 'n:' || " + row + ".cleaned_name || '|' || IFNULL(CAST(" + row +
         ".year AS TEXT), '') END";
}

// Notes the title of the trigger row `row` when it is a film or a series.
std::string noteTitleOf(const std::string& row) {
  return "INSERT INTO local_browse_dirty_titles SELECT " + row + ".type, " + row + ".source_id, " +
         groupKeyOfRow(row) + ", " + row + ".tmdb_id, " + row + ".cleaned_name, " + row +
         ".year WHERE " + row + ".type IN ('movie', 'series');";
}

// A title moves with its rows' type, source, identity, name, year, quality,
// addition, order, poster and rating; flags and metadata do not move it. The
// same triggers note the categories of the row for their stored previews,
// which also move when an item is hidden or shown (a trigger of its own, so
// that hiding notes no title).
std::string createTriggersSql() {
  return "CREATE TRIGGER IF NOT EXISTS local_channels_browse_order_ai AFTER INSERT ON "
         "local_channels BEGIN " +
         noteTitleOf("new") + " " + BrowseCategoryPreviews::noteCategoriesOfItem("new") +
         " END; CREATE TRIGGER IF NOT EXISTS local_channels_browse_order_ad AFTER DELETE ON "
         "local_channels BEGIN " +
         noteTitleOf("old") + " " + BrowseCategoryPreviews::noteCategoriesOfItem("old") +
         " END; CREATE TRIGGER IF NOT EXISTS local_channels_browse_order_au AFTER UPDATE OF id, "
         "type, source_id, tmdb_id, cleaned_name, year, quality, added_at, source_order, "
         "source_poster_url, source_rating ON local_channels BEGIN " +
         noteTitleOf("old") + " " + noteTitleOf("new") + " " +
         BrowseCategoryPreviews::noteCategoriesOfItem("old") + " " +
         BrowseCategoryPreviews::noteCategoriesOfItem("new") +
         " END; CREATE TRIGGER IF NOT EXISTS local_channels_browse_order_hidden_au AFTER UPDATE "
         "OF is_hidden ON local_channels BEGIN " +
         BrowseCategoryPreviews::noteCategoriesOfItem("new") + " END;";
}

constexpr char kSourceSeparator = '\n';

std::vector<std::string> splitSources(const std::string& joined) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < joined.size()) {
    size_t end = joined.find(kSourceSeparator, start);
    if (end == std::string::npos) end = joined.size();
    out.emplace_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The grouped titles of the rows selected by `rows` (a select of
// local_channels columns): representative by best quality rank, then lowest
// source order, then id; year and rating the maxima of the copies.
std::string groupedTitlesOf(const std::string& rows) {
  return std::string(
             "WITH tagged AS (SELECT type, tmdb_id, id, source_poster_url, cleaned_name, "
             "year, source_rating, source_order, added_at, ") +
         kBrowseQualityRankSql +
         " AS quality_rank, CASE WHEN tmdb_id IS NOT NULL THEN 't:' || tmdb_id ELSE 'n:' || "
         "cleaned_name || '|' || IFNULL(CAST(year AS TEXT), '') END AS grp_key FROM (" +
         rows +
         ")), ranked AS (SELECT *, ROW_NUMBER() OVER (PARTITION BY grp_key ORDER BY quality_rank "
         "DESC, source_order ASC, id ASC) AS rn, MAX(quality_rank) OVER w AS best_rank, MAX(year) "
         "OVER w AS max_year, MAX(source_rating) OVER w AS max_rating, MAX(added_at) OVER w AS "
         "last_added FROM tagged WINDOW w AS (PARTITION BY grp_key)) SELECT type, ?2, grp_key, "
         "best_rank, last_added, id, tmdb_id, cleaned_name, source_poster_url, max_year, "
         "max_rating FROM ranked WHERE rn = 1";
}

// Groups every row of `type` in `scope` as `groupedTitlesOf` does, and
// writes the titles; returns how many. The rows are read in table order ("+"
// keeps the type's indexes out: most of the table is of the grouped types,
// and through an index every row would cost a seek to a random table page),
// sorted by title and then by the representative's rank, and grouped as they
// stream: windows over them would buffer every title's rows.
int64_t writeAllTitles(db::Connection& c, const std::string& type, const std::string& scope) {
  db::Statement read = c.prepareUncached(
      std::string("SELECT grp_key, quality_rank, id, tmdb_id, cleaned_name, source_poster_url, "
                  "year, source_rating, added_at FROM (SELECT c.id, c.tmdb_id, c.cleaned_name, "
                  "c.source_poster_url, c.year, c.source_rating, c.source_order, c.added_at, ") +
      kBrowseQualityRankSql +
      " AS quality_rank, CASE WHEN c.tmdb_id IS NOT NULL THEN 't:' || c.tmdb_id ELSE 'n:' || "
      "c.cleaned_name || '|' || IFNULL(CAST(c.year AS TEXT), '') END AS grp_key FROM "
      "local_channels c WHERE +c.type = ?1 AND (?2 = '' OR c.source_id = ?2)) ORDER BY grp_key, "
      "quality_rank DESC, source_order ASC, id ASC");
  read.bindText(1, type).bindText(2, scope);
  db::Statement write = c.prepareUncached(
      "INSERT INTO local_browse_titles (type, scope, group_key, best_rank, last_added, id, "
      "tmdb_id, title, poster_url, year, rating) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The representative's values and the maxima of the title's copies.
  struct Title {
    std::string key, id, name;
    int64_t bestRank = 0;
    std::optional<int64_t> tmdbId, year, lastAdded;
    std::optional<std::string> poster;
    std::optional<double> rating;
  } title;
  int64_t written = 0;
  bool open = false;
  auto flush = [&] {
    write.bindText(1, type).bindText(2, scope).bindText(3, title.key).bindInt(4, title.bestRank);
    title.lastAdded ? write.bindInt(5, *title.lastAdded) : write.bindNull(5);
    write.bindText(6, title.id);
    title.tmdbId ? write.bindInt(7, *title.tmdbId) : write.bindNull(7);
    write.bindText(8, title.name);
    title.poster ? write.bindText(9, *title.poster) : write.bindNull(9);
    title.year ? write.bindInt(10, *title.year) : write.bindNull(10);
    title.rating ? write.bindDouble(11, *title.rating) : write.bindNull(11);
    write.run();
    ++written;
  };
  auto larger = [](std::optional<int64_t>& into, const db::Statement& row, int column) {
    if (row.columnIsNull(column)) return;
    const int64_t v = row.columnInt(column);
    if (!into || v > *into) into = v;
  };
  while (read.step()) {
    const std::string_view key = read.columnText(0);
    if (!open || key != title.key) {
      if (open) flush();
      open = true;
      title = Title{};
      title.key.assign(key);
      title.bestRank = read.columnInt(1);
      title.id.assign(read.columnText(2));
      if (!read.columnIsNull(3)) title.tmdbId = read.columnInt(3);
      title.name.assign(read.columnText(4));
      if (!read.columnIsNull(5)) title.poster.emplace(read.columnText(5));
    }
    larger(title.year, read, 6);
    if (!read.columnIsNull(7)) {
      const double rating = read.columnDouble(7);
      if (!title.rating || rating > *title.rating) title.rating = rating;
    }
    larger(title.lastAdded, read, 8);
  }
  if (open) flush();
  return written;
}

constexpr const char* kRowColumns =
    "c.type, c.tmdb_id, c.id, c.source_poster_url, c.cleaned_name, c.year, c.source_rating, "
    "c.source_order, c.added_at, c.quality";

}  // namespace

const std::vector<std::string>& BrowseTitleOrder::types() {
  static const std::vector<std::string> all{"movie", "series"};
  return all;
}

void BrowseTitleOrder::createSchema(db::Connection& c) {
  c.executeScript(kCreateTitles);
  c.executeScript(kCreateState);
  c.executeScript(kCreateDirty);
  BrowseCategoryPreviews::createSchema(c);
  c.executeScript(createTriggersSql());
}

void BrowseTitleOrder::dropTriggers(db::Connection& c) {
  for (const char* suffix : {"ai", "ad", "au", "hidden_au"}) {
    c.executeScript(std::string("DROP TRIGGER IF EXISTS local_channels_browse_order_") + suffix);
  }
}

void BrowseTitleOrder::suspendNotes(db::Connection& c) {
  dropTriggers(c);
  BrowseCategoryPreviews::dropLinkTriggers(c);
}

void BrowseTitleOrder::resumeNotesAfterBulkWrite(db::Connection& c, const std::string& sourceId) {
  c.execute("DELETE FROM local_browse_title_state WHERE scope IN ('', ?)", db::args(sourceId));
  BrowseCategoryPreviews::noteAll(c);
  createSchema(c);
}

// Writes the titles of `scope`: all of them, returning how many the order
// holds, or only the noted ones, returning how many it gained (negative when
// it lost some).
int64_t BrowseTitleOrder::regroup(db::Connection& c, const std::string& type,
                                  const std::string& scope, bool onlyNoted) {
  const db::SqlArgs args = db::args(type, scope);
  const std::string insert =
      "INSERT INTO local_browse_titles (type, scope, group_key, best_rank, last_added, id, "
      "tmdb_id, title, poster_url, year, rating) ";
  const std::string inScope = " AND (?2 = '' OR c.source_id = ?2)";
  if (!onlyNoted) {
    c.execute("DELETE FROM local_browse_titles WHERE type = ?1 AND scope = ?2", args);
    return writeAllTitles(c, type, scope);
  }
  // The noted titles of the scope: all of the type's for every source, the
  // source's own for one source.
  const std::string noted =
      "SELECT DISTINCT group_key, tmdb_id, cleaned_name, year FROM local_browse_dirty_titles "
      "WHERE type = ?1 AND (?2 = '' OR source_id = ?2)";
  const int64_t removed = c.execute(
      "DELETE FROM local_browse_titles WHERE type = ?1 AND scope = ?2 AND group_key IN (SELECT "
      "group_key FROM (" +
          noted + "))",
      args);
  // Their rows, found through the TMDB id and the name-and-year indexes.
  const std::string rows =
      std::string("SELECT ") + kRowColumns + " FROM (SELECT DISTINCT tmdb_id FROM (" + noted +
      ") WHERE tmdb_id IS NOT NULL) d JOIN local_channels c ON c.type = ?1 AND c.tmdb_id = "
      "d.tmdb_id" +
      inScope + " UNION ALL SELECT " + kRowColumns +
      " FROM (SELECT DISTINCT cleaned_name, year FROM (" + noted +
      ") WHERE tmdb_id IS NULL) d JOIN local_channels c ON c.type = ?1 AND c.cleaned_name = "
      "d.cleaned_name AND c.year IS d.year AND c.tmdb_id IS NULL" +
      inScope;
  const int64_t added = c.execute(insert + groupedTitlesOf(rows), args);
  return added - removed;
}

void BrowseTitleOrder::refreshStale(db::Connection& c) {
  for (const std::string& type : types()) {
    std::set<std::string> scopes{""};
    const auto sources =
        c.select("SELECT DISTINCT source_id FROM local_channels WHERE type = ? ORDER BY source_id",
                 db::args(type));
    std::string covered;
    for (size_t i = 0; i < sources.size(); ++i) {
      const std::string id = sources[i][0].asText();
      scopes.insert(id);
      covered += (covered.empty() ? "" : std::string(1, kSourceSeparator)) + id;
    }
    std::map<std::string, int64_t> totals;
    const auto states = c.select("SELECT scope, total FROM local_browse_title_state WHERE type = ?",
                                 db::args(type));
    for (size_t i = 0; i < states.size(); ++i) {
      totals[states[i].at("scope").asText()] = states[i].at("total").asInt();
    }
    for (const auto& [scope, total] : totals) {
      if (scopes.count(scope)) continue;
      c.execute("DELETE FROM local_browse_titles WHERE type = ? AND scope = ?",
                db::args(type, scope));
      c.execute("DELETE FROM local_browse_title_state WHERE type = ? AND scope = ?",
                db::args(type, scope));
    }
    std::set<std::string> noted;
    const auto dirty = c.select(
        "SELECT DISTINCT source_id FROM local_browse_dirty_titles WHERE type = ?", db::args(type));
    for (size_t i = 0; i < dirty.size(); ++i) noted.insert(dirty[i][0].asText());
    for (const std::string& scope : scopes) {
      const auto it = totals.find(scope);
      const bool built = it != totals.end();
      if (built && (scope.empty() ? noted.empty() : !noted.count(scope))) continue;
      // Past a quarter of the order noted, one pass over the rows is cheaper
      // than finding each noted title's copies.
      bool onlyNoted = built;
      if (built) {
        const auto count = c.select(
            "SELECT COUNT(*) FROM local_browse_dirty_titles WHERE type = ?1 AND (?2 = '' OR "
            "source_id = ?2)",
            db::args(type, scope));
        onlyNoted = count[0][0].asInt() <= it->second / 4 + 1000;
      }
      int64_t total = 0;
      if (!scope.empty() && sources.size() == 1 && !onlyNoted) {
        // The only source of the type: its titles are those of every source,
        // grouped just before ("" sorts first).
        c.execute("DELETE FROM local_browse_titles WHERE type = ? AND scope = ?",
                  db::args(type, scope));
        total = c.execute(
            "INSERT INTO local_browse_titles (type, scope, group_key, best_rank, last_added, id, "
            "tmdb_id, title, poster_url, year, rating) SELECT type, ?2, group_key, best_rank, "
            "last_added, id, tmdb_id, title, poster_url, year, rating FROM local_browse_titles "
            "WHERE type = ?1 AND scope = ''",
            db::args(type, scope));
      } else {
        total = (onlyNoted ? it->second : 0) + regroup(c, type, scope, onlyNoted);
      }
      c.execute(
          "INSERT OR REPLACE INTO local_browse_title_state (type, scope, total, source_ids) "
          "VALUES (?, ?, ?, ?)",
          db::args(type, scope, total, scope.empty() ? covered : scope));
    }
    c.execute("DELETE FROM local_browse_dirty_titles WHERE type = ?", db::args(type));
  }
  BrowseCategoryPreviews::refreshNoted(c);
}

std::optional<BrowseTitleOrder::Range> BrowseTitleOrder::rangeFor(
    db::Connection& c, const std::string& type, const std::vector<std::string>& sourceIds) {
  auto named = [&sourceIds](const std::string& id) {
    return std::find(sourceIds.begin(), sourceIds.end(), id) != sourceIds.end();
  };
  // Rows of a named source were written since the last regrouping.
  const auto dirty = c.select(
      "SELECT DISTINCT source_id FROM local_browse_dirty_titles WHERE type = ?", db::args(type));
  for (size_t i = 0; i < dirty.size(); ++i) {
    if (named(dirty[i][0].asText())) return std::nullopt;
  }
  const auto states =
      c.select("SELECT scope, total, source_ids FROM local_browse_title_state WHERE type = ?",
               db::args(type));
  std::map<std::string, int64_t> totals;
  std::optional<std::vector<std::string>> covered;
  for (size_t i = 0; i < states.size(); ++i) {
    const auto row = states[i];
    const std::string scope = row.at("scope").asText();
    totals[scope] = row.at("total").asInt();
    if (scope.empty()) covered = splitSources(row.at("source_ids").asText());
  }
  if (!covered) return std::nullopt;
  std::vector<std::string> inFilter;
  for (const std::string& id : *covered) {
    if (named(id)) inFilter.push_back(id);
  }
  // The named sources held no rows at the last regrouping, and got none since.
  if (inFilter.empty()) return Range{"", 0};
  if (inFilter.size() == covered->size()) return Range{"", totals[""]};
  if (inFilter.size() > 1) return std::nullopt;
  const auto own = totals.find(inFilter.front());
  if (own == totals.end()) return std::nullopt;
  return Range{inFilter.front(), own->second};
}

}  // namespace ombrix
