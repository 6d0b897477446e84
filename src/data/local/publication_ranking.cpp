#include "data/local/publication_ranking.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/local/db/connection.h"
#include "data/local/db/database.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

// Films and series precede every live item. Only the narrow keys are read, in parser id order (the
// staged table's key), ranked in memory and written back in that order, so that the ranking table
// is appended to and the upsert walks both tables side by side.
void writePublicationRanking(db::Connection& c, const std::string& stagedItemsTable,
                             const std::string& runId, PublicationOrder publicationOrder) {
  if (publicationOrder == PublicationOrder::staged) {
    c.execute(
        "INSERT INTO _local_sync_ranked(parser_id,new_order) SELECT parser_id,source_order "
        "FROM " +
            stagedItemsTable + " WHERE run_id = ? ORDER BY parser_id",
        db::args(runId));
    return;
  }
  PublicationRanking ranking;
  {
    db::Statement read =
        c.prepareUncached("SELECT parser_id,type,category_order,wire_order FROM " +
                          stagedItemsTable + " WHERE run_id = ? ORDER BY parser_id");
    read.bindText(1, runId);
    while (read.step()) {
      ranking.add(read.columnText(0), read.columnText(1), read.columnInt(2), read.columnInt(3));
    }
  }
  ranking.writeTo(c, "_local_sync_ranked");
}

void PublicationRanking::add(std::string_view parserId, std::string_view type,
                             int64_t categoryOrder, int64_t wireOrder) {
  if (ids_.size() + parserId.size() > UINT32_MAX || parserId.size() > UINT16_MAX) {
    throw std::length_error("PublicationRanking: parser ids too long");
  }
  const auto content = catalogueContentTypeFromName(type);
  const uint8_t rank = content == CatalogueContentType::movie
                           ? 0
                           : (content == CatalogueContentType::series ? 1 : 2);
  keys_.push_back({static_cast<uint32_t>(ids_.size()), static_cast<uint16_t>(parserId.size()), rank,
                   content == CatalogueContentType::live, categoryOrder, wireOrder});
  ids_.append(parserId);
}

void PublicationRanking::removeAt(const std::vector<int64_t>& places) {
  if (places.empty()) return;
  size_t kept = 0;
  auto next = places.begin();
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (next != places.end() && static_cast<int64_t>(i) == *next) {
      ++next;
      continue;
    }
    keys_[kept++] = keys_[i];
  }
  keys_.resize(kept);
}

void PublicationRanking::writeTo(db::Connection& c, const std::string& table) const {
  std::vector<uint32_t> order(keys_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    const Key& x = keys_[a];
    const Key& y = keys_[b];
    return std::tie(x.typeRank, x.categoryOrder, x.wireOrder) <
           std::tie(y.typeRank, y.categoryOrder, y.wireOrder);
  });
  std::vector<int64_t> newOrder(keys_.size());
  int64_t nextLive = 0;
  int64_t nextOther = 0;
  for (uint32_t i : order) newOrder[i] = keys_[i].live ? nextLive++ : nextOther++;

  // Written many rows per statement: one statement per row would spend more
  // on running statements than on the rows.
  constexpr size_t kRowsPerInsert = 256;
  auto insertOf = [&table](size_t rows) {
    std::string sql = "INSERT INTO " + table + "(parser_id,new_order) VALUES ";
    for (size_t i = 0; i < rows; ++i) sql += i == 0 ? "(?,?)" : ",(?,?)";
    return sql;
  };
  const std::string_view ids(ids_);
  db::Statement full = c.prepareUncached(insertOf(kRowsPerInsert));
  for (size_t first = 0; first < keys_.size(); first += kRowsPerInsert) {
    const size_t rows = std::min(kRowsPerInsert, keys_.size() - first);
    std::optional<db::Statement> rest;
    if (rows < kRowsPerInsert) rest.emplace(c.prepareUncached(insertOf(rows)));
    db::Statement& write = rest ? *rest : full;
    for (size_t i = 0; i < rows; ++i) {
      const Key& key = keys_[first + i];
      const int at = static_cast<int>(2 * i);
      write.bindTextView(at + 1, ids.substr(key.idOffset, key.idLength));
      write.bindInt(at + 2, newOrder[first + i]);
    }
    write.run();
  }
}

}  // namespace ombrix
