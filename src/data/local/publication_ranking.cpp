#include "data/local/publication_ranking.h"

#include <algorithm>
#include <cstdint>
#include <optional>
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
  struct Key {
    uint32_t idOffset;
    uint32_t idLength;
    bool live;
    int typeRank;
    int64_t categoryOrder;
    int64_t wireOrder;
    int64_t newOrder;
  };
  std::string ids;
  std::vector<Key> keys;
  {
    db::Statement read =
        c.prepareUncached("SELECT parser_id,type,category_order,wire_order FROM " +
                          stagedItemsTable + " WHERE run_id = ? ORDER BY parser_id");
    read.bindText(1, runId);
    while (read.step()) {
      const std::string_view id = read.columnText(0);
      const auto type = catalogueContentTypeFromName(read.columnText(1));
      keys.push_back(
          {static_cast<uint32_t>(ids.size()), static_cast<uint32_t>(id.size()),
           type == CatalogueContentType::live,
           type == CatalogueContentType::movie ? 0 : (type == CatalogueContentType::series ? 1 : 2),
           read.columnInt(2), read.columnInt(3), 0});
      ids.append(id);
    }
  }
  std::vector<uint32_t> order(keys.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) {
    const Key& x = keys[a];
    const Key& y = keys[b];
    return std::tie(x.typeRank, x.categoryOrder, x.wireOrder) <
           std::tie(y.typeRank, y.categoryOrder, y.wireOrder);
  });
  int64_t nextLive = 0;
  int64_t nextOther = 0;
  for (uint32_t i : order) keys[i].newOrder = keys[i].live ? nextLive++ : nextOther++;

  // Written many rows per statement: one statement per row would spend more
  // on running statements than on the rows.
  constexpr size_t kRowsPerInsert = 256;
  auto insertOf = [](size_t rows) {
    std::string sql = "INSERT INTO _local_sync_ranked(parser_id,new_order) VALUES ";
    for (size_t i = 0; i < rows; ++i) sql += i == 0 ? "(?,?)" : ",(?,?)";
    return sql;
  };
  db::Statement full = c.prepareUncached(insertOf(kRowsPerInsert));
  for (size_t first = 0; first < keys.size(); first += kRowsPerInsert) {
    const size_t rows = std::min(kRowsPerInsert, keys.size() - first);
    std::optional<db::Statement> rest;
    if (rows < kRowsPerInsert) rest.emplace(c.prepareUncached(insertOf(rows)));
    db::Statement& write = rest ? *rest : full;
    for (size_t i = 0; i < rows; ++i) {
      const Key& key = keys[first + i];
      const int at = static_cast<int>(2 * i);
      write.bindText(at + 1, std::string_view(ids).substr(key.idOffset, key.idLength));
      write.bindInt(at + 2, key.newOrder);
    }
    write.run();
  }
}

}  // namespace ombrix
