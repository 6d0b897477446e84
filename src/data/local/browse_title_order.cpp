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
// which also move when an item is hidden or shown or its TMDB sort keys
// change (triggers of their own, so that these note no title).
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
         BrowseCategoryPreviews::noteCategoriesOfItem("new") +
         " END; CREATE TRIGGER IF NOT EXISTS local_channels_browse_order_sort_au AFTER UPDATE OF "
         "tmdb_popularity, tmdb_rating, tmdb_vote_count, tmdb_release_date, tmdb_title ON "
         "local_channels WHEN old.tmdb_popularity IS NOT new.tmdb_popularity OR old.tmdb_rating "
         "IS NOT new.tmdb_rating OR old.tmdb_vote_count IS NOT new.tmdb_vote_count OR "
         "old.tmdb_release_date IS NOT new.tmdb_release_date OR old.tmdb_title IS NOT "
         "new.tmdb_title BEGIN " +
         BrowseCategoryPreviews::noteCategoriesOfItem("new") + " END;";
}

constexpr char kSourceSeparator = '\n';

// The sources that hold rows of type ?1, in id order: one seek per source on
// the (source, type) index, where a distinct read of the type's rows would
// seek the table page of each row for its source.
constexpr const char* kSourcesOfTypeSql =
    "WITH RECURSIVE s(id) AS (SELECT MIN(source_id) FROM local_channels UNION ALL SELECT (SELECT "
    "MIN(source_id) FROM local_channels WHERE source_id > s.id) FROM s WHERE s.id IS NOT NULL) "
    "SELECT id FROM s WHERE id IS NOT NULL AND EXISTS (SELECT 1 FROM local_channels c WHERE "
    "c.source_id = s.id AND c.type = ?1)";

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

// A row of the type; its texts are ranges of the rows' text buffer, a NULL
// number is `absent` (source order and id break ties, a NULL order before any).
struct BrowseTitleRow {
  uint32_t key, keyLength, id, idLength, name, nameLength, poster, posterLength;
  int64_t order, tmdbId, year, added;
  double rating;
  uint8_t rank;
  bool orderIsNull, hasPoster, hasTmdbId, hasYear, hasRating, hasAdded;
};

struct BrowseTitleRows {
  std::string texts;
  std::vector<BrowseTitleRow> rows;

  void append(std::string_view text, uint32_t& at, uint32_t& length) {
    at = static_cast<uint32_t>(texts.size());
    length = static_cast<uint32_t>(text.size());
    texts.append(text);
  }
  std::string_view text(uint32_t at, uint32_t length) const {
    return std::string_view(texts).substr(at, length);
  }
};

// The rows of `type` (in `scope`, or every source), each with its title key.
BrowseTitleRows readBrowseTitleRows(db::Connection& c, const std::string& type,
                                    const std::string& scope) {
  BrowseTitleRows out;
  db::Statement read = c.prepareUncached(
      "SELECT id, tmdb_id, cleaned_name, source_poster_url, year, source_rating, "
      "source_order, added_at, quality FROM local_channels c WHERE +c.type = ?1 AND (?2 = '' "
      "OR c.source_id = ?2)");
  read.bindText(1, type).bindText(2, scope);
  std::string key;
  while (read.step()) {
    BrowseTitleRow row{};
    row.hasTmdbId = !read.columnIsNull(1);
    row.tmdbId = row.hasTmdbId ? read.columnInt(1) : 0;
    row.hasYear = !read.columnIsNull(4);
    row.year = row.hasYear ? read.columnInt(4) : 0;
    const std::string_view name = read.columnText(2);
    if (row.hasTmdbId) {
      key = "t:" + std::to_string(row.tmdbId);
    } else {
      key = "n:";
      key.append(name).append("|");
      if (row.hasYear) key += std::to_string(row.year);
    }
    out.append(key, row.key, row.keyLength);
    out.append(read.columnText(0), row.id, row.idLength);
    out.append(name, row.name, row.nameLength);
    row.hasPoster = !read.columnIsNull(3);
    if (row.hasPoster) out.append(read.columnText(3), row.poster, row.posterLength);
    row.hasRating = !read.columnIsNull(5);
    row.rating = row.hasRating ? read.columnDouble(5) : 0;
    row.orderIsNull = read.columnIsNull(6);
    row.order = row.orderIsNull ? 0 : read.columnInt(6);
    row.hasAdded = !read.columnIsNull(7);
    row.added = row.hasAdded ? read.columnInt(7) : 0;
    row.rank = static_cast<uint8_t>(browseQualityRank(read.columnText(8)));
    out.rows.push_back(row);
  }
  return out;
}

// The rows' positions by title, then by the representative's rank.
std::vector<uint32_t> browseTitleOrder(const BrowseTitleRows& all) {
  const std::vector<BrowseTitleRow>& rows = all.rows;
  std::vector<uint32_t> order(rows.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const BrowseTitleRow& x = rows[a];
    const BrowseTitleRow& y = rows[b];
    if (const int d = all.text(x.key, x.keyLength).compare(all.text(y.key, y.keyLength)); d != 0) {
      return d < 0;
    }
    if (x.rank != y.rank) return x.rank > y.rank;
    if (x.orderIsNull != y.orderIsNull) return x.orderIsNull;
    if (x.order != y.order) return x.order < y.order;
    return all.text(x.id, x.idLength) < all.text(y.id, y.idLength);
  });
  return order;
}

// Groups every row of `type` in `scope` as `groupedTitlesOf` does, and
// writes the titles in grouping key order; returns how many. The rows are
// read in table order ("+" keeps the type's indexes out: most of the table is
// of the grouped types, and through an index every row would cost a seek to
// a random table page), their keys and values kept side by side in one
// buffer, sorted by title and then by the representative's rank in memory,
// and grouped: a statement that sorted them would carry every column through
// its sorter, and windows would buffer every title's rows.
int64_t writeAllTitles(db::Connection& c, const std::string& type, const std::string& scope) {
  const BrowseTitleRows all = readBrowseTitleRows(c, type, scope);
  const std::vector<BrowseTitleRow>& rows = all.rows;
  const std::vector<uint32_t> order = browseTitleOrder(all);
  auto text = [&all](uint32_t at, uint32_t length) { return all.text(at, length); };

  db::Statement write = c.prepareUncached(
      "INSERT INTO local_browse_titles (type, scope, group_key, best_rank, last_added, id, "
      "tmdb_id, title, poster_url, year, rating) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  int64_t written = 0;
  for (size_t first = 0; first < order.size();) {
    // The first row of a title represents it; year, rating and addition are
    // the maxima of its copies.
    const BrowseTitleRow& head = rows[order[first]];
    const std::string_view key = text(head.key, head.keyLength);
    std::optional<int64_t> year, added;
    std::optional<double> rating;
    size_t end = first;
    for (; end < order.size(); ++end) {
      const BrowseTitleRow& row = rows[order[end]];
      if (text(row.key, row.keyLength) != key) break;
      if (row.hasYear && (!year || row.year > *year)) year = row.year;
      if (row.hasAdded && (!added || row.added > *added)) added = row.added;
      if (row.hasRating && (!rating || row.rating > *rating)) rating = row.rating;
    }
    write.bindText(1, type).bindText(2, scope).bindTextView(3, key).bindInt(4, head.rank);
    added ? write.bindInt(5, *added) : write.bindNull(5);
    write.bindTextView(6, text(head.id, head.idLength));
    head.hasTmdbId ? write.bindInt(7, head.tmdbId) : write.bindNull(7);
    write.bindTextView(8, text(head.name, head.nameLength));
    head.hasPoster ? write.bindTextView(9, text(head.poster, head.posterLength))
                   : write.bindNull(9);
    year ? write.bindInt(10, *year) : write.bindNull(10);
    rating ? write.bindDouble(11, *rating) : write.bindNull(11);
    write.run();
    ++written;
    first = end;
  }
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
  // Named in main, as the link triggers are (BrowseCategoryPreviews).
  for (const char* suffix : {"ai", "ad", "au", "hidden_au", "sort_au"}) {
    c.executeScript(std::string("DROP TRIGGER IF EXISTS main.local_channels_browse_order_") +
                    suffix);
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
  refreshStaleTitles(c);
  BrowseCategoryPreviews::refreshNoted(c);
}

void BrowseTitleOrder::refreshStaleTitles(db::Connection& c) {
  for (const std::string& type : types()) {
    std::set<std::string> scopes{""};
    const auto sources = c.select(kSourcesOfTypeSql, db::args(type));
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
