#include "data/local/browse_title_order.h"

#include <algorithm>
#include <map>
#include <set>

#include "data/local/db/connection.h"
#include "data/local/db/database.h"
#include "models/rules/browse_quality_rank.h"

namespace ombrix {

namespace {

constexpr const char* kCreateTitles =
    "CREATE TABLE IF NOT EXISTS local_browse_titles (type TEXT NOT NULL, scope TEXT NOT NULL, pos "
    "INTEGER NOT NULL, group_key TEXT NOT NULL, best_rank INTEGER NOT NULL, last_added INTEGER, "
    "id TEXT NOT NULL, tmdb_id INTEGER, title TEXT NOT NULL, poster_url TEXT, year INTEGER, "
    "rating REAL, PRIMARY KEY (type, scope, pos)) WITHOUT ROWID";
constexpr const char* kCreateState =
    "CREATE TABLE IF NOT EXISTS local_browse_title_state (type TEXT NOT NULL, scope TEXT NOT "
    "NULL, is_current INTEGER NOT NULL, total INTEGER NOT NULL, source_ids TEXT NOT NULL, "
    "PRIMARY KEY (type, scope))";
// A title moves with its rows' type, source, identity, name, year, quality,
// addition, order, poster and rating; flags and metadata do not move it.
constexpr const char* kCreateTriggers =
    "CREATE TRIGGER IF NOT EXISTS local_channels_browse_order_ai AFTER INSERT ON local_channels "
    "BEGIN UPDATE local_browse_title_state SET is_current = 0 WHERE type = new.type AND scope IN "
    "('', new.source_id) AND is_current = 1; END;"
    "CREATE TRIGGER IF NOT EXISTS local_channels_browse_order_ad AFTER DELETE ON local_channels "
    "BEGIN UPDATE local_browse_title_state SET is_current = 0 WHERE type = old.type AND scope IN "
    "('', old.source_id) AND is_current = 1; END;"
    "CREATE TRIGGER IF NOT EXISTS local_channels_browse_order_au AFTER UPDATE OF id, type, "
    "source_id, tmdb_id, cleaned_name, year, quality, added_at, source_order, source_poster_url, "
    "source_rating ON local_channels BEGIN UPDATE local_browse_title_state SET is_current = 0 "
    "WHERE type IN (old.type, new.type) AND scope IN ('', old.source_id, new.source_id) AND "
    "is_current = 1; END;";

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

}  // namespace

const std::vector<std::string>& BrowseTitleOrder::types() {
  static const std::vector<std::string> all{"movie", "series"};
  return all;
}

void BrowseTitleOrder::createSchema(db::Connection& c) {
  c.executeScript(kCreateTitles);
  c.executeScript(kCreateState);
  c.executeScript(kCreateTriggers);
}

void BrowseTitleOrder::refreshStale(db::Connection& c) {
  for (const std::string& type : types()) {
    std::set<std::string> scopes{""};
    const auto sources =
        c.select("SELECT DISTINCT source_id FROM local_channels WHERE type = ? ORDER BY source_id",
                 db::args(type));
    for (size_t i = 0; i < sources.size(); ++i) scopes.insert(sources[i][0].asText());
    std::map<std::string, bool> stored;
    const auto states = c.select(
        "SELECT scope, is_current FROM local_browse_title_state WHERE type = ?", db::args(type));
    for (size_t i = 0; i < states.size(); ++i) {
      stored[states[i].at("scope").asText()] = states[i].at("is_current").asInt() != 0;
    }
    for (const auto& [scope, current] : stored) {
      if (scopes.count(scope)) continue;
      c.execute("DELETE FROM local_browse_titles WHERE type = ? AND scope = ?",
                db::args(type, scope));
      c.execute("DELETE FROM local_browse_title_state WHERE type = ? AND scope = ?",
                db::args(type, scope));
    }
    for (const std::string& scope : scopes) {
      const auto it = stored.find(scope);
      if (it == stored.end() || !it->second) rebuild(c, type, scope);
    }
  }
}

void BrowseTitleOrder::rebuild(db::Connection& c, const std::string& type,
                               const std::string& scope) {
  const db::SqlArgs args = db::args(type, scope);
  c.execute("DELETE FROM local_browse_titles WHERE type = ?1 AND scope = ?2", args);
  // The representative: best quality rank, then the lowest source order; the
  // title's year and rating are the maxima of its copies.
  c.execute(
      std::string(
          "INSERT INTO local_browse_titles (type, scope, pos, group_key, best_rank, last_added, "
          "id, tmdb_id, title, poster_url, year, rating) WITH tagged AS (SELECT type, tmdb_id, "
          "id, source_poster_url, cleaned_name, year, source_rating, source_order, added_at, ") +
          kBrowseQualityRankSql +
          " AS quality_rank, CASE WHEN tmdb_id IS NOT NULL THEN 't:' || tmdb_id ELSE 'n:' || "
          "cleaned_name || '|' || IFNULL(CAST(year AS TEXT), '') END AS grp_key FROM "
          "local_channels WHERE type = ?1 AND (?2 = '' OR source_id = ?2)), ranked AS (SELECT *, "
          "ROW_NUMBER() OVER (PARTITION BY grp_key ORDER BY quality_rank DESC, source_order ASC, "
          "id ASC) AS rn, MAX(quality_rank) OVER w AS best_rank, MAX(year) OVER w AS max_year, "
          "MAX(source_rating) OVER w AS max_rating, MAX(added_at) OVER w AS last_added FROM "
          "tagged WINDOW w AS (PARTITION BY grp_key)) SELECT type, ?2, ROW_NUMBER() OVER (ORDER "
          "BY best_rank DESC, last_added DESC, grp_key ASC), grp_key, best_rank, last_added, id, "
          "tmdb_id, cleaned_name, source_poster_url, max_year, max_rating FROM ranked WHERE rn = 1",
      args);
  c.execute(
      "INSERT OR REPLACE INTO local_browse_title_state (type, scope, is_current, total, "
      "source_ids) VALUES (?1, ?2, 1, (SELECT COUNT(*) FROM local_browse_titles WHERE type = ?1 "
      "AND scope = ?2), (SELECT IFNULL(group_concat(source_id, char(10)), '') FROM (SELECT "
      "DISTINCT source_id FROM local_channels WHERE type = ?1 AND (?2 = '' OR source_id = ?2) "
      "ORDER BY source_id)))",
      args);
}

std::optional<BrowseTitleOrder::Range> BrowseTitleOrder::rangeFor(
    db::Connection& c, const std::string& type, const std::vector<std::string>& sourceIds) {
  const auto states = c.select(
      "SELECT scope, is_current, total, source_ids FROM local_browse_title_state WHERE type = ?",
      db::args(type));
  std::map<std::string, std::pair<bool, int64_t>> byScope;
  std::vector<std::string> covered;
  for (size_t i = 0; i < states.size(); ++i) {
    const auto row = states[i];
    const std::string scope = row.at("scope").asText();
    byScope[scope] = {row.at("is_current").asInt() != 0, row.at("total").asInt()};
    if (scope.empty()) covered = splitSources(row.at("source_ids").asText());
  }
  const auto all = byScope.find("");
  // Without a current all-sources order, the covered sources are unknown.
  if (all == byScope.end() || !all->second.first) return std::nullopt;
  std::vector<std::string> named;
  for (const std::string& id : covered) {
    if (std::find(sourceIds.begin(), sourceIds.end(), id) != sourceIds.end()) named.push_back(id);
  }
  if (named.size() == covered.size()) return Range{"", all->second.second};
  if (named.empty()) return Range{"", 0};
  if (named.size() > 1) return std::nullopt;
  const auto own = byScope.find(named.front());
  if (own == byScope.end() || !own->second.first) return std::nullopt;
  return Range{named.front(), own->second.second};
}

}  // namespace ombrix
