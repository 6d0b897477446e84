#include "data/local/repositories/local_catalogue_search_repository.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <QList>
#include <QString>

#include "base/text/search_normalize.h"
#include "data/local/repositories/catalogue_sql.h"
#include "models/rules/kids_filter.h"

namespace ombrix {

using catalogue_sql::appendAll;
using catalogue_sql::channelsOf;
using catalogue_sql::placeholders;

namespace {

// The query as the search sees it: trimmed (Unicode white space), and whether it
// is a single code point.
struct SearchText {
  std::string trimmed;
  bool singleCharacter = false;
};

SearchText searchTextOf(const std::string& query) {
  const QString t = QString::fromStdString(query).trimmed();
  return {t.toStdString(), t.toUcs4().size() == 1};
}

std::string unicodeLowered(const std::string& text) {
  return QString::fromStdString(text).toLower().toStdString();
}

std::string sourceFilter(const char* column, size_t count) {
  return std::string(" AND ") + column + " IN (" + placeholders(count) + ")";
}

// Filters shared by the film and series tiers: type, sources, kids rule.
struct ItemFilter {
  std::optional<int64_t> kidsAge;
  std::vector<std::string> sourceIds;
  std::optional<std::string> type;

  std::string sql(const char* prefix) const {
    const std::string p(prefix);
    std::string out;
    if (type) out += " AND " + p + "type = ?";
    out += sourceFilter((p + "source_id").c_str(), sourceIds.size());
    const std::string kids = kidsFilterSql(kidsAge, prefix);
    if (!kids.empty()) out += " AND " + kids;
    return out;
  }
  void bind(db::SqlArgs& args) const {
    if (type) args.emplace_back(*type);
    appendAll(args, sourceIds);
  }
};

// The full-text tiers rank by bm25. Ranking thousands of matches is most of a
// search's time, and most of that is FTS5 looking up each row's token count;
// bm25_sized gives the same scores from the joined "_docsize" row instead.
constexpr const char* kRank = "bm25_sized(local_channels_fts, d.sz)";
constexpr const char* kSizesJoin = " LEFT JOIN local_channels_fts_docsize d ON d.id = fts.rowid";
constexpr const char* kFtsJoin =
    " FROM local_channels c INNER JOIN local_channels_fts fts ON c.rowid = fts.rowid LEFT JOIN "
    "local_channels_fts_docsize d ON d.id = fts.rowid WHERE local_channels_fts MATCH ?";
constexpr const char* kLikeWhere =
    "search_name IS NULL AND (cleaned_name LIKE ? ESCAPE '\\' OR raw_name LIKE ? ESCAPE '\\')";
constexpr const char* kLikeOrder =
    " ORDER BY CASE WHEN cleaned_name LIKE ? ESCAPE '\\' THEN 0 WHEN raw_name LIKE ? ESCAPE "
    "'\\' THEN 1 ELSE 2 END, source_order ASC LIMIT ? OFFSET ?";

int64_t countOf(db::Connection& c, const std::string& sql, const db::SqlArgs& args) {
  auto rs = c.select(sql, args);
  return rs.empty() ? 0 : rs[0][0].asInt();
}

// Where the LIKE tier starts: the caller's offset minus the full-text matches
// that come before it. `ftsPage` is what the full-text tier gave at `offset`;
// `countFts` counts every full-text match when that page does not tell.
template <typename CountFn>
int64_t likeOffsetAfter(int64_t offset, size_t ftsPage, bool ranFts, CountFn countFts) {
  if (!ranFts) return offset;
  int64_t ftsTotal = 0;
  if (ftsPage > 0) {
    ftsTotal = offset + static_cast<int64_t>(ftsPage);
  } else if (offset > 0) {
    ftsTotal = countFts();
  }
  return std::max<int64_t>(0, offset - ftsTotal);
}

// One page of full-text matches that pass `filter`, best rank first (ties by
// row id). The ranking is the costly part: the index ranks its matches alone,
// and only the best of them are joined and filtered. When that window holds
// too few rows that pass, the filter runs over every match instead.
std::vector<LocalChannel> rankedMatches(db::Connection& c, const std::string& fts,
                                        const ItemFilter& filter, int64_t offset) {
  const int64_t want = offset + LocalCatalogueSearchRepository::kPageSize;
  const int64_t window = std::max<int64_t>(4 * want, 200);
  db::SqlArgs args{fts, window};
  filter.bind(args);
  args.emplace_back(want);
  auto rows = channelsOf(c.select(
      std::string("SELECT c.* FROM (SELECT fts.rowid AS rid, ") + kRank +
          " AS r FROM local_channels_fts fts" + kSizesJoin +
          " WHERE local_channels_fts MATCH ? ORDER BY r, rid LIMIT ?) top JOIN local_channels c "
          "ON c.rowid = top.rid WHERE true" +
          filter.sql("c.") + " ORDER BY top.r, top.rid LIMIT ?",
      args));
  const bool exact = static_cast<int64_t>(rows.size()) == want ||
                     countOf(c,
                             "SELECT COUNT(*) FROM (SELECT rowid FROM local_channels_fts WHERE "
                             "local_channels_fts MATCH ? LIMIT ?)",
                             db::SqlArgs{fts, window + 1}) <= window;
  if (exact) {
    if (static_cast<int64_t>(rows.size()) <= offset) return {};
    rows.erase(rows.begin(), rows.begin() + offset);
    return rows;
  }
  db::SqlArgs all{fts};
  filter.bind(all);
  all.emplace_back(LocalCatalogueSearchRepository::kPageSize);
  all.emplace_back(offset);
  return channelsOf(c.select(std::string("SELECT c.*") + kFtsJoin + filter.sql("c.") +
                                 " ORDER BY " + kRank + ", c.rowid LIMIT ? OFFSET ?",
                             all));
}

std::vector<LocalChannel> searchItems(db::Connection& c, std::optional<int64_t> kidsAge,
                                      int64_t offset, const std::string& query,
                                      const std::vector<std::string>& sourceIds,
                                      const std::optional<std::string>& type) {
  const SearchText text = searchTextOf(query);
  if (text.trimmed.empty() || sourceIds.empty()) return {};
  const ItemFilter filter{kidsAge, sourceIds, type};

  if (text.singleCharacter) {  // exact tier alone
    const std::string folded = searchFold(text.trimmed);
    db::SqlArgs args{folded, folded, text.trimmed, text.trimmed, text.trimmed};
    filter.bind(args);
    args.emplace_back(LocalCatalogueSearchRepository::kPageSize);
    args.emplace_back(offset);
    return channelsOf(c.select(
        "SELECT * FROM local_channels WHERE (search_name = ? OR (year IS NOT NULL AND "
        "search_name = ? || ' (' || year || ')') OR (search_name IS NULL AND "
        "(lower(cleaned_name) = lower(?) OR lower(raw_name) = lower(?) OR (year IS NOT NULL AND "
        "lower(cleaned_name) = lower(?) || ' (' || year || ')'))))" +
            filter.sql("") + " ORDER BY source_order ASC LIMIT ? OFFSET ?",
        args));
  }

  std::vector<LocalChannel> out;
  const std::string fts = buildFts5Query(text.trimmed);
  if (!fts.empty()) out = rankedMatches(c, fts, filter, offset);
  if (static_cast<int64_t>(out.size()) >= LocalCatalogueSearchRepository::kPageSize) return out;

  const int64_t likeOffset = likeOffsetAfter(offset, out.size(), !fts.empty(), [&] {
    db::SqlArgs args{fts};
    filter.bind(args);
    return countOf(c, std::string("SELECT COUNT(*)") + kFtsJoin + filter.sql("c."), args);
  });
  const std::string p = catalogue_sql::escapeLike(unicodeLowered(text.trimmed));
  db::SqlArgs args{"%" + p + "%", "%" + p + "%"};
  filter.bind(args);
  args.emplace_back(p + "%");
  args.emplace_back(p + "%");
  args.emplace_back(LocalCatalogueSearchRepository::kPageSize - static_cast<int64_t>(out.size()));
  args.emplace_back(likeOffset);
  auto like = channelsOf(c.select(
      std::string("SELECT * FROM local_channels WHERE ") + kLikeWhere + filter.sql("") + kLikeOrder,
      args));
  std::unordered_set<std::string> seen;
  for (const auto& row : out) seen.insert(row.id);
  for (auto& row : like) {
    if (seen.insert(row.id).second) out.push_back(std::move(row));
  }
  return out;
}

// Representative and variant count per live group over the matching rows `m`
// (an inner select aliased "c"), ordered by `order`.
std::string groupedOver(const char* k, const std::string& matching, const std::string& order) {
  return std::string("SELECT * FROM (SELECT c.*, ROW_NUMBER() OVER (PARTITION BY ") + k +
         " ORDER BY c.source_order ASC, c.id ASC) AS _rn, COUNT(*) OVER (PARTITION BY " + k +
         ") AS _vcount FROM (" + matching + ") c) WHERE _rn = 1" + order;
}

// One full-text match that is a visible live row of the selected sources.
struct LiveMatch {
  int64_t rowid = 0;
  double rank = 0;
  std::string id;
  int64_t sourceOrder = 0;
  bool ranked = false;  // within the window, so `rank` is known
};

// A group's representative: its matching row of the smallest source_order,
// then id.
const LiveMatch& representativeOf(const std::vector<LiveMatch>& rows) {
  return *std::min_element(rows.begin(), rows.end(), [](const LiveMatch& a, const LiveMatch& b) {
    return a.sourceOrder != b.sourceOrder ? a.sourceOrder < b.sourceOrder : a.id < b.id;
  });
}

// The sources as numbered parameters from `first` on.
std::string sourcesFrom(size_t first, const std::vector<std::string>& sourceIds) {
  return " AND c.source_id IN (" + catalogue_sql::numberedPlaceholders(first, sourceIds.size()) +
         ")";
}

void bindSources(db::Statement& st, int first, const std::vector<std::string>& sourceIds) {
  for (size_t i = 0; i < sourceIds.size(); ++i)
    st.bindText(first + static_cast<int>(i), sourceIds[i]);
}

// The live matches of a window of the index's best matches, by group.
struct WindowGroups {
  std::unordered_map<std::string, std::vector<LiveMatch>> groups;
  std::unordered_set<int64_t> ranked;
  std::vector<const std::string*> keys;  // in rank order of their first match
};

WindowGroups windowMatches(db::Connection& c, const std::string& fts, bool groupVariants,
                           const std::vector<std::string>& sourceIds, int64_t window) {
  db::Statement top = c.prepare(
      std::string("SELECT top.rid, top.r, ") +
      LocalLiveChannelRepository::partitionExpression(groupVariants) +
      ", c.id, c.source_order FROM (SELECT fts.rowid AS rid, " + kRank +
      " AS r FROM local_channels_fts fts" + kSizesJoin +
      " WHERE local_channels_fts MATCH ?1 ORDER BY r, rid LIMIT ?2) top JOIN local_channels c ON "
      "c.rowid = top.rid WHERE c.type = 'live' AND c.is_hidden = 0" +
      sourcesFrom(3, sourceIds) + " ORDER BY top.r, top.rid");
  top.bindText(1, fts).bindInt(2, window);
  bindSources(top, 3, sourceIds);
  WindowGroups out;
  while (top.step()) {
    auto [it, added] = out.groups.try_emplace(std::string(top.columnText(2)));
    if (added) out.keys.push_back(&it->first);
    const LiveMatch& m =
        it->second.emplace_back(LiveMatch{top.columnInt(0), top.columnDouble(1),
                                          std::string(top.columnText(3)), top.columnInt(4), true});
    out.ranked.insert(m.rowid);
  }
  top.reset();
  return out;
}

// Adds to each group its rows outside the window, kept when they match too.
// A group's key is its live_group_key, or the id of a row without one.
void completeGroups(db::Connection& c, const std::string& fts,
                    const std::vector<std::string>& sourceIds, WindowGroups& window) {
  db::Statement members = c.prepare(
      "SELECT c.rowid, c.id, c.source_order FROM local_channels c WHERE c.live_group_key = ?1 "
      "AND c.type = 'live' AND c.is_hidden = 0" +
      sourcesFrom(2, sourceIds) +
      " UNION ALL SELECT c.rowid, c.id, c.source_order FROM local_channels c WHERE c.id = ?1 "
      "AND IFNULL(c.live_group_key, '') = '' AND c.type = 'live' AND c.is_hidden = 0" +
      sourcesFrom(2, sourceIds));
  db::Statement matches = c.prepare(
      "SELECT 1 FROM local_channels_fts WHERE local_channels_fts MATCH ?1 AND rowid = ?2");
  for (const std::string* key : window.keys) {
    std::vector<LiveMatch>& rows = window.groups[*key];
    members.bindText(1, *key);
    bindSources(members, 2, sourceIds);
    while (members.step()) {
      const int64_t rowid = members.columnInt(0);
      if (window.ranked.contains(rowid)) continue;
      matches.bindText(1, fts).bindInt(2, rowid);
      const bool match = matches.step();
      matches.reset();
      if (match)
        rows.push_back(
            LiveMatch{rowid, 0, std::string(members.columnText(1)), members.columnInt(2), false});
    }
    members.reset();
  }
}

// A group placed by its representative's rank, with its number of variants.
struct PlacedGroup {
  const LiveMatch* representative;
  int64_t variants;
};

// The groups whose representative lies within the window.
std::vector<PlacedGroup> placedGroups(WindowGroups& window) {
  std::vector<PlacedGroup> placed;
  for (const std::string* key : window.keys) {
    const std::vector<LiveMatch>& rows = window.groups[*key];
    const LiveMatch& r = representativeOf(rows);
    if (r.ranked) placed.push_back({&r, static_cast<int64_t>(rows.size())});
  }
  return placed;
}

// The groups of [first, last) with their representatives' rows.
std::vector<LiveCategoryGroup> groupsWithRows(db::Connection& c,
                                              std::vector<PlacedGroup>::const_iterator first,
                                              std::vector<PlacedGroup>::const_iterator last) {
  db::SqlArgs ids;
  for (auto it = first; it != last; ++it) ids.emplace_back(it->representative->rowid);
  std::vector<LocalChannel> rows = channelsOf(c.select(
      "SELECT * FROM local_channels WHERE rowid IN (" + placeholders(ids.size()) + ")", ids));
  std::unordered_map<std::string, LocalChannel*> byId;
  for (LocalChannel& row : rows) byId.emplace(row.id, &row);
  std::vector<LiveCategoryGroup> out;
  out.reserve(ids.size());
  for (auto it = first; it != last; ++it) {
    const auto found = byId.find(it->representative->id);
    if (found != byId.end()) out.push_back({std::move(*found->second), it->variants, std::nullopt});
  }
  return out;
}

// One page of live groups by full-text rank, from a window of the index's best
// matches as `rankedMatches` does. A group is placed by its representative's
// rank, and the representative need not be the group's best match: so each
// group met in the window is completed with its other matching rows, and only
// the groups whose representative lies within the window are placed. Those
// are exactly the first groups of the whole ordered list, since every match
// outside the window ranks after every match within it. Null when they are
// too few for the page.
std::optional<std::vector<LiveCategoryGroup>> windowedLiveGroups(
    db::Connection& c, const std::string& fts, bool groupVariants,
    const std::vector<std::string>& sourceIds, int64_t offset) {
  const int64_t want = offset + LocalCatalogueSearchRepository::kPageSize;
  const int64_t window = std::max<int64_t>(4 * want, 200);
  WindowGroups matched = windowMatches(c, fts, groupVariants, sourceIds, window);
  const bool whole = countOf(c,
                             "SELECT COUNT(*) FROM (SELECT rowid FROM local_channels_fts WHERE "
                             "local_channels_fts MATCH ? LIMIT ?)",
                             db::SqlArgs{fts, window + 1}) <= window;
  if (!whole && groupVariants) completeGroups(c, fts, sourceIds, matched);

  std::vector<PlacedGroup> placed = placedGroups(matched);
  if (!whole && static_cast<int64_t>(placed.size()) < want) return std::nullopt;
  std::sort(placed.begin(), placed.end(), [](const PlacedGroup& a, const PlacedGroup& b) {
    return a.representative->rank != b.representative->rank
               ? a.representative->rank < b.representative->rank
               : a.representative->rowid < b.representative->rowid;
  });
  if (static_cast<int64_t>(placed.size()) <= offset) return std::vector<LiveCategoryGroup>{};
  const auto last = placed.cbegin() + std::min<int64_t>(want, static_cast<int64_t>(placed.size()));
  return groupsWithRows(c, placed.cbegin() + offset, last);
}

std::vector<LiveCategoryGroup> searchLive(db::Connection& c, bool groupVariants, int64_t offset,
                                          const std::string& query,
                                          const std::vector<std::string>& sourceIds) {
  const SearchText text = searchTextOf(query);
  if (text.trimmed.empty() || sourceIds.empty()) return {};
  const char* k = LocalLiveChannelRepository::partitionExpression(groupVariants);
  const std::string sources = sourceFilter("c.source_id", sourceIds.size());
  constexpr const char* kLive = " AND c.type = 'live' AND c.is_hidden = 0";

  if (text.singleCharacter) {
    db::SqlArgs args{searchFold(text.trimmed), text.trimmed, text.trimmed};
    appendAll(args, sourceIds);
    args.emplace_back(LocalCatalogueSearchRepository::kPageSize);
    args.emplace_back(offset);
    const std::string matching =
        std::string(
            "SELECT c.* FROM local_channels c WHERE (c.search_name = ? OR "
            "(c.search_name IS NULL AND (lower(c.cleaned_name) = lower(?) OR "
            "lower(c.raw_name) = lower(?))))") +
        kLive + sources;
    return LocalLiveChannelRepository::groupsOf(
        c.select(groupedOver(k, matching, " ORDER BY source_order ASC LIMIT ? OFFSET ?"), args));
  }

  std::vector<LiveCategoryGroup> out;
  const std::string fts = buildFts5Query(text.trimmed);
  const std::string ftsMatching = std::string("SELECT c.*, c.rowid AS _rid, ") + kRank +
                                  " AS _rank" + kFtsJoin + kLive + sources;
  if (!fts.empty()) {
    if (auto windowed = windowedLiveGroups(c, fts, groupVariants, sourceIds, offset)) {
      out = std::move(*windowed);
    } else {
      db::SqlArgs args{fts};
      appendAll(args, sourceIds);
      args.emplace_back(LocalCatalogueSearchRepository::kPageSize);
      args.emplace_back(offset);
      out = LocalLiveChannelRepository::groupsOf(
          c.select(groupedOver(k, ftsMatching, " ORDER BY _rank, _rid LIMIT ? OFFSET ?"), args));
    }
  }
  if (static_cast<int64_t>(out.size()) >= LocalCatalogueSearchRepository::kPageSize) return out;

  const int64_t likeOffset = likeOffsetAfter(offset, out.size(), !fts.empty(), [&] {
    db::SqlArgs args{fts};
    appendAll(args, sourceIds);
    return countOf(c, "SELECT COUNT(*) FROM (" + groupedOver(k, ftsMatching, "") + ")", args);
  });
  const std::string p = catalogue_sql::escapeLike(unicodeLowered(text.trimmed));
  db::SqlArgs args{"%" + p + "%", "%" + p + "%"};
  appendAll(args, sourceIds);
  args.emplace_back(p + "%");
  args.emplace_back(p + "%");
  args.emplace_back(LocalCatalogueSearchRepository::kPageSize - static_cast<int64_t>(out.size()));
  args.emplace_back(likeOffset);
  const std::string matching =
      std::string(
          "SELECT c.* FROM local_channels c WHERE c.search_name IS NULL AND "
          "(c.cleaned_name LIKE ? ESCAPE '\\' OR c.raw_name LIKE ? ESCAPE '\\')") +
      kLive + sources;
  auto like =
      LocalLiveChannelRepository::groupsOf(c.select(groupedOver(k, matching, kLikeOrder), args));
  std::unordered_set<std::string> seen;
  for (const auto& g : out) seen.insert(g.channel.id);
  for (auto& g : like) {
    if (seen.insert(g.channel.id).second) out.push_back(std::move(g));
  }
  return out;
}

}  // namespace

QCoro::Task<std::vector<LocalChannel>> LocalCatalogueSearchRepository::searchByName(
    std::optional<int64_t> kidsAge, int64_t offset, std::string query,
    std::vector<std::string> sourceIds, std::optional<std::string> type) {
  return db_.read([=, query = std::move(query), sourceIds = std::move(sourceIds),
                   type = std::move(type)](db::Connection& c) {
    return searchItems(c, kidsAge, offset, query, sourceIds, type);
  });
}

QCoro::Task<std::vector<LiveCategoryGroup>> LocalCatalogueSearchRepository::searchLiveGroupedByName(
    bool groupVariants, int64_t offset, std::string query, std::vector<std::string> sourceIds) {
  return db_.read(
      [=, query = std::move(query), sourceIds = std::move(sourceIds)](db::Connection& c) {
        return searchLive(c, groupVariants, offset, query, sourceIds);
      });
}

}  // namespace ombrix
