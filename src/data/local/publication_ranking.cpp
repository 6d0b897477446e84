#include "data/local/publication_ranking.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/local/db/connection.h"
#include "data/local/db/database.h"
#include "data/local/string_key_index.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

namespace {

// One staged item's ranking keys and its rank; its parser id lies in the
// ids' buffer.
struct RankedKey {
  uint32_t idOffset;
  uint32_t idLength;
  bool live;
  int typeRank;
  int64_t categoryOrder;
  int64_t wireOrder;
  int64_t newOrder;
};

struct RankedItems {
  std::string ids;
  std::vector<RankedKey> keys;  // in parser id order
  std::string_view idOf(const RankedKey& key) const {
    return std::string_view(ids).substr(key.idOffset, key.idLength);
  }
};

// The publication ranking of the staged items of `runId`: films and series
// precede every live item. Only the narrow keys are read, in parser id order
// (the staged table's key), and ranked in memory; the ranks are kept in that
// order, so that a ranking table written from them is appended to and the
// upsert walks both tables side by side.
RankedItems rankStagedItems(db::Connection& c, const std::string& stagedItemsTable,
                            const std::string& runId) {
  RankedItems out;
  std::vector<RankedKey>& keys = out.keys;
  {
    db::Statement read =
        c.prepareUncached("SELECT parser_id,type,category_order,wire_order FROM " +
                          stagedItemsTable + " WHERE run_id = ? ORDER BY parser_id");
    read.bindText(1, runId);
    while (read.step()) {
      const std::string_view id = read.columnText(0);
      const auto type = catalogueContentTypeFromName(read.columnText(1));
      keys.push_back(
          {static_cast<uint32_t>(out.ids.size()), static_cast<uint32_t>(id.size()),
           type == CatalogueContentType::live,
           type == CatalogueContentType::movie ? 0 : (type == CatalogueContentType::series ? 1 : 2),
           read.columnInt(2), read.columnInt(3), 0});
      out.ids.append(id);
    }
  }
  std::vector<uint32_t> order(keys.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) {
    const RankedKey& x = keys[a];
    const RankedKey& y = keys[b];
    return std::tie(x.typeRank, x.categoryOrder, x.wireOrder) <
           std::tie(y.typeRank, y.categoryOrder, y.wireOrder);
  });
  int64_t nextLive = 0;
  int64_t nextOther = 0;
  for (uint32_t i : order) keys[i].newOrder = keys[i].live ? nextLive++ : nextOther++;
  return out;
}

}  // namespace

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
  const RankedItems ranked = rankStagedItems(c, stagedItemsTable, runId);
  const std::vector<RankedKey>& keys = ranked.keys;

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
      const RankedKey& key = keys[first + i];
      const int at = static_cast<int>(2 * i);
      write.bindText(at + 1, ranked.idOf(key));
      write.bindInt(at + 2, key.newOrder);
    }
    write.run();
  }
}

PublicationRankingFunction::PublicationRankingFunction(db::Connection& c,
                                                       const std::string& stagedItemsTable,
                                                       const std::string& runId)
    : c_(c) {
  auto ranks = std::make_unique<StringKeyIndex>();
  {
    const RankedItems ranked = rankStagedItems(c, stagedItemsTable, runId);
    ranks->reserve(ranked.keys.size(), ranked.ids.size());
    for (const RankedKey& key : ranked.keys) ranks->add(0, ranked.idOf(key), key.newOrder);
  }
  ranks->index();
  items_ = static_cast<int64_t>(ranks->size());
  // SQLite owns the ranks from here and frees them when the function goes,
  // also if registering it fails.
  const int rc = sqlite3_create_function_v2(
      c.handle(), kName, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, ranks.get(),
      &lookup, nullptr, nullptr, [](void* p) { delete static_cast<StringKeyIndex*>(p); });
  // NOLINTNEXTLINE(bugprone-unused-return-value): SQLite's destroy callback deletes it
  ranks.release();
  if (rc != SQLITE_OK) c.fail(rc, kName);
}

PublicationRankingFunction::~PublicationRankingFunction() {
  sqlite3_create_function_v2(c_.handle(), kName, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
}

void PublicationRankingFunction::lookup(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* ranks = static_cast<const StringKeyIndex*>(sqlite3_user_data(ctx));
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (text == nullptr) return sqlite3_result_null(ctx);
  const auto rank =
      ranks->find(0, std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(argv[0]))));
  if (!rank) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, *rank);
}

}  // namespace ombrix
