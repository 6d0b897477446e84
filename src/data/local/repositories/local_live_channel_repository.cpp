#include "data/local/repositories/local_live_channel_repository.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include <QString>

#include "base/text/search_normalize.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/repositories/catalogue_sql.h"

namespace ombrix {

using catalogue_sql::channelsOf;
using catalogue_sql::numberedPlaceholders;
using catalogue_sql::placeholders;

namespace {

constexpr const char* kVariantsOrder = " ORDER BY c.source_order ASC, c.id ASC";

std::string str(size_t n) { return std::to_string(n); }

// The live rows of one group within the sources bound as ?1 … ?n, the group
// key bound as ?n+1 (not empty): through the group index, plus the row
// without a group key whose id is the key (a group of its own). The
// equivalent filter on the grouping expression scans every live row of the
// sources.
std::string liveGroupRowsAmongSources(size_t sourceCount) {
  const std::string sources = numberedPlaceholders(1, sourceCount);
  const std::string key = "?" + str(sourceCount + 1);
  return "SELECT c.* FROM local_channels c WHERE c.rowid IN (SELECT rowid FROM local_channels "
         "WHERE type = 'live' AND source_id IN (" +
         sources + ") AND live_group_key = " + key +
         " UNION ALL SELECT rowid FROM local_channels WHERE id = " + key +
         " AND (live_group_key IS NULL OR live_group_key = '')) AND c.type = 'live' AND "
         "c.source_id IN (" +
         sources + ") AND c.is_hidden = 0" + kVariantsOrder;
}

}  // namespace

SqlPiece LocalLiveChannelRepository::sourcePriorityOrderExpr(
    const std::optional<SourcePriority>& priority, size_t firstParam) {
  if (!priority || priority->empty()) return {"source_order ASC", {}};
  std::vector<std::pair<std::string, int64_t>> entries(priority->begin(), priority->end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  SqlPiece out;
  out.sql = "CASE source_id";
  size_t n = firstParam;
  for (const auto& [id, rank] : entries) {
    out.sql += " WHEN ?" + str(n++) + " THEN " + std::to_string(rank);
    out.args.emplace_back(id);
  }
  out.sql += " ELSE 999999 END ASC, source_order ASC";
  return out;
}

std::string LocalLiveChannelRepository::sourceInClause(size_t count, size_t first) {
  return " AND source_id IN (" + numberedPlaceholders(first, count) + ")";
}

int64_t LocalLiveChannelRepository::liveQualityRank(std::string_view quality) {
  // LOWER and LIKE of SQLite fold ASCII letters only.
  std::string folded(quality);
  for (char& ch : folded) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  const auto has = [&folded](std::string_view part) {
    return folded.find(part) != std::string::npos;
  };
  if (has("4k") || has("uhd") || has("2160p")) return 10;
  if (has("hevc")) return 5;
  return 1;
}

std::vector<LiveCategoryGroup> LocalLiveChannelRepository::groupsOf(const db::ResultSet& rows) {
  std::vector<LocalChannel> channels = channelsOf(rows);
  const int vcount = rows.columnIndex("_vcount");
  const int total = rows.columnIndex("_total_groups");
  std::vector<LiveCategoryGroup> out;
  out.reserve(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    LiveCategoryGroup g{std::move(channels[i]), 1, std::nullopt};
    if (vcount >= 0) g.variantCount = rows.cell(i, static_cast<size_t>(vcount)).asInt();
    if (total >= 0) g.totalGroups = rows.cell(i, static_cast<size_t>(total)).optInt();
    out.push_back(std::move(g));
  }
  return out;
}

std::optional<LocalChannel> LocalLiveChannelRepository::findByLiveGroupKeyOn(
    db::Connection& c, const std::string& key) {
  if (key.empty()) return std::nullopt;
  const db::SqlArgs args{key, key, key};
  auto rows =
      channelsOf(c.select("SELECT * FROM local_channels WHERE type = 'live' AND is_hidden = 0 AND "
                          "(live_group_key = ?1 OR search_name = ?2 OR lower(cleaned_name) = ?3) "
                          "ORDER BY source_order ASC LIMIT 1",
                          args));
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

QCoro::Task<std::optional<LocalChannel>> LocalLiveChannelRepository::findByLiveGroupKey(
    std::string key) {
  return db_.read(
      [key = std::move(key)](db::Connection& c) { return findByLiveGroupKeyOn(c, key); });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::liveChannels(
    int64_t limit, std::optional<std::string> categoryId, int64_t offset,
    std::optional<std::string> sourceId, std::optional<std::vector<std::string>> sourceIds) {
  return db_.read(
      [=, categoryId = std::move(categoryId), sourceId = std::move(sourceId),
       sourceIds = std::move(sourceIds)](db::Connection& c) -> std::vector<LocalChannel> {
        if (sourceIds && sourceIds->empty()) return {};
        std::string sql;
        db::SqlArgs args;
        if (categoryId) {
          sql =
              "SELECT c.* FROM local_channels c INNER JOIN local_channel_categories lcc ON "
              "lcc.channel_id = c.id WHERE lcc.category_id = ? AND";
          args.emplace_back(*categoryId);
        } else {
          sql = "SELECT c.* FROM local_channels c WHERE";
        }
        sql += " c.type = 'live' AND c.is_hidden = 0";
        if (sourceId) {
          sql += " AND c.source_id = ?";
          args.emplace_back(*sourceId);
        }
        if (sourceIds) {
          sql += " AND c.source_id IN (" + placeholders(sourceIds->size()) + ")";
          catalogue_sql::appendAll(args, *sourceIds);
        }
        sql += " ORDER BY c.source_order ASC LIMIT ? OFFSET ?";
        args.emplace_back(limit);
        args.emplace_back(offset);
        return channelsOf(c.select(sql, args));
      });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::liveQualityVariants(
    std::string categoryId, std::string groupKey) {
  return db_.read(
      [categoryId = std::move(categoryId), groupKey = std::move(groupKey)](db::Connection& c) {
        const db::SqlArgs args{categoryId, groupKey};
        return channelsOf(c.select(
            std::string("SELECT c.* FROM local_channels c INNER JOIN local_channel_categories lcc "
                        "ON lcc.channel_id = c.id WHERE lcc.category_id = ?1 AND c.type = 'live' "
                        "AND c.is_hidden = 0 AND ") +
                kLiveGroupKeySql + " = ?2" + kVariantsOrder,
            args));
      });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::liveQualityVariantsByGroup(
    std::string groupKey, std::string sourceId) {
  return db_.read([groupKey = std::move(groupKey),
                   sourceId = std::move(sourceId)](db::Connection& c) -> std::vector<LocalChannel> {
    if (groupKey.empty() || sourceId.empty()) return {};
    const db::SqlArgs args{sourceId, groupKey};
    return channelsOf(c.select(liveGroupRowsAmongSources(1), args));
  });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::liveQualityVariantsAcrossSources(
    std::string groupKey, std::vector<std::string> sourceIds) {
  return db_.read([groupKey = std::move(groupKey), sourceIds = std::move(sourceIds)](
                      db::Connection& c) -> std::vector<LocalChannel> {
    if (groupKey.empty() || sourceIds.empty()) return {};
    db::SqlArgs args;
    catalogue_sql::appendAll(args, sourceIds);
    args.emplace_back(groupKey);
    return channelsOf(c.select(liveGroupRowsAmongSources(sourceIds.size()), args));
  });
}

QCoro::Task<int64_t> LocalLiveChannelRepository::countLiveCategoryGroups(std::string categoryId,
                                                                         bool groupVariants) {
  return db_.read([categoryId = std::move(categoryId), groupVariants](db::Connection& c) {
    const db::SqlArgs args{categoryId};
    auto rs = c.select(std::string("SELECT COUNT(DISTINCT ") + partitionExpression(groupVariants) +
                           ") AS cnt FROM local_channels c INNER JOIN local_channel_categories "
                           "lcc ON lcc.channel_id = c.id WHERE lcc.category_id = ?1 AND c.type = "
                           "'live' AND c.is_hidden = 0",
                       args);
    return rs.empty() ? int64_t{0} : rs[0].at("cnt").asInt();
  });
}

namespace {

// One live row of a grouped read, before grouping: what places it within
// its group and its group among the others.
struct LiveGroupCandidate {
  int64_t rowid = 0;
  std::string key;
  std::string id;
  int64_t priority = 0;
  int64_t sourceOrder = 0;
  int64_t qualityRank = 0;
  std::optional<int64_t> userOrder;
};

// One group: its representative and what the group's rows add up to.
struct LiveGroupTally {
  const LiveGroupCandidate* representative = nullptr;
  int64_t count = 0;
  std::optional<int64_t> userOrder;
  int64_t sourceOrder = 0;
};

// The columns of a candidate row over the aliases "c" (the channel) and
// "lcc" (its link to the category), from FROM on left to the caller. The
// quality rank is worked out from the quality text once the row is read:
// the same rule in SQL folds the text four times a row, nearly the cost of
// the join itself.
std::string candidateColumns(bool groupVariants) {
  return std::string("SELECT c.rowid, ") +
         LocalLiveChannelRepository::partitionExpression(groupVariants) +
         ", c.id, c.source_id, c.source_order, c.quality, lcc.user_order";
}

// The candidates of a statement over `candidateColumns`, a channel linked
// to several of the categories once, with the smallest of its places.
std::vector<LiveGroupCandidate> candidatesOf(db::Statement& st,
                                             const std::optional<SourcePriority>& priority,
                                             bool mergeRepeatedChannels) {
  constexpr int64_t kUnranked = 999999;
  const bool ranked = priority && !priority->empty();
  std::vector<LiveGroupCandidate> out;
  std::unordered_map<int64_t, size_t> byRowid;
  while (st.step()) {
    const int64_t rowid = st.columnInt(0);
    std::optional<int64_t> userOrder;
    if (!st.columnIsNull(6)) userOrder = st.columnInt(6);
    if (mergeRepeatedChannels) {
      const auto [it, added] = byRowid.try_emplace(rowid, out.size());
      if (!added) {
        std::optional<int64_t>& kept = out[it->second].userOrder;
        if (userOrder && (!kept || *userOrder < *kept)) kept = userOrder;
        continue;
      }
    }
    LiveGroupCandidate& row = out.emplace_back();
    row.rowid = rowid;
    row.key = st.columnText(1);
    row.id = st.columnText(2);
    if (ranked) {
      const auto it = priority->find(std::string(st.columnText(3)));
      row.priority = it == priority->end() ? kUnranked : it->second;
    }
    row.sourceOrder = st.columnInt(4);
    row.qualityRank = LocalLiveChannelRepository::liveQualityRank(st.columnText(5));
    row.userOrder = userOrder;
  }
  return out;
}

// Groups the candidates: each group's representative is its row of the most
// preferred source, then the smallest source_order, then the lowest quality
// rank, then the smallest id; groups are placed by their smallest place in
// the category (none last), then their smallest source_order, then the
// representative's id. Returns the page [offset, offset + limit) (limit < 0:
// to the end) and the number of groups before paging.
std::pair<std::vector<LiveGroupTally>, size_t> groupCandidates(
    const std::vector<LiveGroupCandidate>& rows, int64_t limit, int64_t offset) {
  std::vector<LiveGroupTally> groups;
  std::unordered_map<std::string_view, size_t> byKey;
  byKey.reserve(rows.size());
  auto preferred = [](const LiveGroupCandidate& a, const LiveGroupCandidate& b) {
    return std::tie(a.priority, a.sourceOrder, a.qualityRank, a.id) <
           std::tie(b.priority, b.sourceOrder, b.qualityRank, b.id);
  };
  for (const LiveGroupCandidate& row : rows) {
    const auto [it, added] = byKey.try_emplace(row.key, groups.size());
    if (added) {
      groups.push_back({&row, 1, row.userOrder, row.sourceOrder});
      continue;
    }
    LiveGroupTally& g = groups[it->second];
    ++g.count;
    if (preferred(row, *g.representative)) g.representative = &row;
    if (row.userOrder && (!g.userOrder || *row.userOrder < *g.userOrder))
      g.userOrder = row.userOrder;
    g.sourceOrder = std::min(g.sourceOrder, row.sourceOrder);
  }
  const size_t total = groups.size();
  const size_t first =
      static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(total)));
  const size_t last =
      limit < 0 ? total : first + std::min(static_cast<size_t>(limit), total - first);
  auto placed = [](const LiveGroupTally& a, const LiveGroupTally& b) {
    if (a.userOrder.has_value() != b.userOrder.has_value()) return a.userOrder.has_value();
    const int64_t aPlace = a.userOrder.value_or(0);
    const int64_t bPlace = b.userOrder.value_or(0);
    return std::tie(aPlace, a.sourceOrder, a.representative->id) <
           std::tie(bPlace, b.sourceOrder, b.representative->id);
  };
  if (last < total) {
    std::partial_sort(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(last),
                      groups.end(), placed);
  } else {
    std::sort(groups.begin(), groups.end(), placed);
  }
  groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(last), groups.end());
  groups.erase(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(first));
  return {std::move(groups), total};
}

// The full rows of the page's representatives, in page order.
std::vector<LiveCategoryGroup> readGroups(db::Connection& c,
                                          const std::vector<LiveGroupTally>& page,
                                          std::optional<int64_t> totalGroups) {
  if (page.empty()) return {};
  std::string rowids = "[";
  for (const LiveGroupTally& g : page) {
    if (rowids.size() > 1) rowids += ',';
    rowids += std::to_string(g.representative->rowid);
  }
  rowids += ']';
  const db::SqlArgs args{std::move(rowids)};
  const db::ResultSet rows = c.select(
      "SELECT c.*, j.key AS _position FROM json_each(?1) AS j CROSS JOIN local_channels c ON "
      "c.rowid = j.value",
      args);
  std::vector<LocalChannel> channels = channelsOf(rows);
  const size_t position = static_cast<size_t>(rows.columnIndex("_position"));
  std::vector<LiveCategoryGroup> out(page.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    const size_t at = static_cast<size_t>(rows.cell(i, position).asInt());
    out[at] = {std::move(channels[i]), page[at].count, totalGroups};
  }
  return out;
}

}  // namespace

std::vector<LiveCategoryGroup> LocalLiveChannelRepository::findLiveCategoryGroupedOn(
    db::Connection& c, const std::string& categoryId, bool groupVariants, int64_t limit,
    int64_t offset, const std::optional<SourcePriority>& priority) {
  // One snapshot for the grouping read and the rows it picks (a savepoint
  // opens a read transaction, or nests in the connection's open one).
  auto snapshot = db::ScopedTransaction::savepoint(c, "live_grouped_read");
  const std::vector<LiveGroupCandidate> rows = [&] {
    db::Statement st = c.prepare(
        candidateColumns(groupVariants) +
        " FROM local_channel_categories lcc CROSS JOIN local_channels c ON c.id = "
        "lcc.channel_id WHERE lcc.category_id = ?1 AND c.type = 'live' AND c.is_hidden = 0");
    st.bindText(1, categoryId);
    return candidatesOf(st, priority, false);
  }();
  auto [page, total] = groupCandidates(rows, limit, offset);
  std::vector<LiveCategoryGroup> out = readGroups(c, page, std::nullopt);
  snapshot.commit();
  return out;
}

std::vector<LiveCategoryGroup> LocalLiveChannelRepository::findLiveGroupedAcrossCategoriesOn(
    db::Connection& c, const std::vector<std::string>& categoryIds, bool groupVariants,
    int64_t limit, const std::optional<SourcePriority>& priority, int64_t offset) {
  if (categoryIds.empty()) return {};
  auto snapshot = db::ScopedTransaction::savepoint(c, "live_grouped_read");
  // A channel in several of the categories counts once, at its first place
  // (merged here: grouping the links in SQL sorts them all first).
  const std::vector<LiveGroupCandidate> rows = [&] {
    db::Statement st = c.prepare(
        candidateColumns(groupVariants) +
        " FROM local_channel_categories lcc CROSS JOIN local_channels c ON c.id = "
        "lcc.channel_id WHERE lcc.category_id IN (" +
        numberedPlaceholders(1, categoryIds.size()) + ") AND c.type = 'live' AND c.is_hidden = 0");
    for (size_t i = 0; i < categoryIds.size(); ++i) {
      st.bindText(static_cast<int>(i + 1), categoryIds[i]);
    }
    return candidatesOf(st, priority, categoryIds.size() > 1);
  }();
  auto [page, total] = groupCandidates(rows, limit, offset);
  std::vector<LiveCategoryGroup> out = readGroups(c, page, static_cast<int64_t>(total));
  snapshot.commit();
  return out;
}

QCoro::Task<std::vector<LiveCategoryGroup>> LocalLiveChannelRepository::findLiveCategoryGrouped(
    std::string categoryId, bool groupVariants, int64_t limit, int64_t offset,
    std::optional<SourcePriority> priority) {
  return db_.read(
      [=, categoryId = std::move(categoryId), priority = std::move(priority)](db::Connection& c) {
        return findLiveCategoryGroupedOn(c, categoryId, groupVariants, limit, offset, priority);
      });
}

QCoro::Task<std::vector<LiveCategoryGroup>>
LocalLiveChannelRepository::findLiveGroupedAcrossCategories(std::vector<std::string> categoryIds,
                                                            bool groupVariants, int64_t limit,
                                                            std::optional<SourcePriority> priority,
                                                            int64_t offset) {
  return db_.read(
      [=, categoryIds = std::move(categoryIds), priority = std::move(priority)](db::Connection& c) {
        return findLiveGroupedAcrossCategoriesOn(c, categoryIds, groupVariants, limit, priority,
                                                 offset);
      });
}

namespace {

// One channel of the management list before paging: where it is placed.
struct ManagedPlace {
  int64_t rowid = 0;
  std::string id;
  int64_t sourceOrder = 0;
  std::optional<int64_t> userOrder;
};

// The channels of the links a statement gives (rowid, id, source_order,
// user_order), a channel linked to several categories once with its
// smallest place, and the page [offset, offset + limit) of them ordered by
// that place (else the source order), then the source order, then the id.
std::vector<ManagedPlace> managedPage(db::Statement& st, int64_t offset, int64_t limit) {
  std::vector<ManagedPlace> places;
  std::unordered_map<int64_t, size_t> byRowid;
  while (st.step()) {
    std::optional<int64_t> userOrder;
    if (!st.columnIsNull(3)) userOrder = st.columnInt(3);
    const auto [it, added] = byRowid.try_emplace(st.columnInt(0), places.size());
    if (!added) {
      std::optional<int64_t>& kept = places[it->second].userOrder;
      if (userOrder && (!kept || *userOrder < *kept)) kept = userOrder;
      continue;
    }
    places.push_back({it->first, std::string(st.columnText(1)), st.columnInt(2), userOrder});
  }
  const size_t total = places.size();
  const size_t first = static_cast<size_t>(std::clamp<int64_t>(offset, 0, int64_t(total)));
  const size_t last =
      first + std::min(static_cast<size_t>(std::max<int64_t>(limit, 0)), total - first);
  const auto before = [](const ManagedPlace& a, const ManagedPlace& b) {
    const int64_t aPlace = a.userOrder.value_or(a.sourceOrder);
    const int64_t bPlace = b.userOrder.value_or(b.sourceOrder);
    return std::tie(aPlace, a.sourceOrder, a.id) < std::tie(bPlace, b.sourceOrder, b.id);
  };
  std::partial_sort(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(last),
                    places.end(), before);
  places.erase(places.begin() + static_cast<std::ptrdiff_t>(last), places.end());
  places.erase(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(first));
  return places;
}

}  // namespace

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::browseManagedLiveChannels(
    std::vector<std::string> categoryIds, int64_t offset, std::string query) {
  return db_.read([=, categoryIds = std::move(categoryIds),
                   query = std::move(query)](db::Connection& c) -> std::vector<LocalChannel> {
    if (categoryIds.empty()) return {};
    auto snapshot = db::ScopedTransaction::savepoint(c, "managed_live_page");
    // From the links of the members first (CROSS JOIN fixes the order):
    // without statistics SQLite would walk every live channel instead. The
    // matches are merged and ordered on their keys here and only the page's
    // rows are read whole: grouping and sorting them in SQL, or reading
    // thousands of whole rows, was most of the time.
    std::string sql =
        "SELECT c.rowid, c.id, c.source_order, lcc.user_order FROM local_channel_categories lcc "
        "CROSS JOIN local_channels c ON c.id = lcc.channel_id WHERE lcc.category_id IN (" +
        placeholders(categoryIds.size()) + ") AND c.type = ?";
    db::SqlArgs args;
    catalogue_sql::appendAll(args, categoryIds);
    args.emplace_back("live");
    const std::string trimmedQuery = QString::fromStdString(query).trimmed().toStdString();
    const std::string folded = searchFold(trimmedQuery);
    if (!folded.empty()) {
      // A channel without a rename cannot match the pattern (never empty):
      // testing that first spares folding an empty text for most rows.
      const std::string pattern = "%" + catalogue_sql::escapeLike(folded) + "%";
      sql +=
          " AND (COALESCE(c.search_name, LOWER(c.cleaned_name)) LIKE ? ESCAPE '\\' OR "
          "(c.user_rename IS NOT NULL AND LOWER(c.user_rename) LIKE ? ESCAPE '\\'))";
      args.emplace_back(pattern);
      args.emplace_back(pattern);
    }
    const std::vector<ManagedPlace> page = [&] {
      db::Statement st = c.prepare(sql);
      st.bindAll(args);
      return managedPage(st, offset, 100);
    }();
    if (page.empty()) {
      snapshot.commit();
      return {};
    }
    db::SqlArgs rowids;
    for (const ManagedPlace& place : page) rowids.emplace_back(place.rowid);
    std::vector<LocalChannel> rows = channelsOf(c.select(
        "SELECT * FROM local_channels WHERE rowid IN (" + placeholders(rowids.size()) + ")",
        rowids));
    snapshot.commit();
    std::unordered_map<std::string, LocalChannel> byId;
    for (LocalChannel& row : rows) byId.emplace(row.id, std::move(row));
    std::vector<LocalChannel> out;
    out.reserve(page.size());
    for (const ManagedPlace& place : page) {
      const auto it = byId.find(place.id);
      if (it != byId.end()) out.push_back(std::move(it->second));
    }
    return out;
  });
}

QCoro::Task<std::vector<LocalChannel>>
LocalLiveChannelRepository::loadManagedLiveChannelsForReordering(
    std::vector<std::string> categoryIds) {
  return db_.read(
      [categoryIds = std::move(categoryIds)](db::Connection& c) -> std::vector<LocalChannel> {
        if (categoryIds.empty()) return {};
        db::SqlArgs args;
        catalogue_sql::appendAll(args, categoryIds);
        args.emplace_back("live");
        return channelsOf(
            c.select("SELECT c.* FROM local_channels c INNER JOIN local_channel_categories lcc ON "
                     "lcc.channel_id = c.id WHERE lcc.category_id IN (" +
                         placeholders(categoryIds.size()) +
                         ") AND c.type = ? GROUP BY c.id ORDER BY COALESCE(MIN(lcc.user_order), "
                         "c.source_order), c.source_order, c.id",
                     args));
      });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::catchupChannels() {
  return db_.read([](db::Connection& c) {
    return channelsOf(c.select(
        "SELECT * FROM local_channels WHERE type = 'live' AND is_hidden = 0 AND tv_archive = 1 "
        "ORDER BY source_order ASC LIMIT 1000"));
  });
}

}  // namespace ombrix
