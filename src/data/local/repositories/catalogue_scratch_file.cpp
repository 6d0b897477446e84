#include "data/local/repositories/catalogue_scratch_file.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "data/local/database_pragmas.h"
#include "data/local/tables/staged_catalogue.h"

namespace ombrix {

namespace {

std::string scratchSchema() {
  return "CREATE TABLE channels (" + stagedChannelColumnDefinitions() +
         ", PRIMARY KEY (parser_id)) WITHOUT ROWID;"
         R"sql(
CREATE TABLE categories (
  run_id TEXT NOT NULL,
  id TEXT PRIMARY KEY,
  source_id TEXT NOT NULL,
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  display_order INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE links (
  run_id TEXT NOT NULL,
  parser_channel_id TEXT NOT NULL,
  category_id TEXT NOT NULL,
  PRIMARY KEY (parser_channel_id, category_id)
) WITHOUT ROWID;
)sql";
}

// Rows arrive in parse order and are appended to the two "_in" tables, which
// have no key: inserting random parser ids straight into the keyed tables
// touches a random page per row, far more than the small page cache holds.
// The keyed tables are then filled in key order, which only appends pages.
constexpr const char* kAppendSchema = R"sql(
CREATE TABLE channels_in AS SELECT * FROM channels WHERE 0;
CREATE TABLE links_in AS SELECT * FROM links WHERE 0;
)sql";

// Duplicate streams of a type keep the row of the first category in panel
// order (then the first on the wire); their links go with them. The rows
// that lose are found while the items arrive (`duplicateRows`) and left out
// by their parser ids.
constexpr const char* kDroppedTable =
    "CREATE TABLE dropped_in (parser_id TEXT PRIMARY KEY) WITHOUT ROWID";
constexpr const char* kFillChannels =
    "INSERT OR IGNORE INTO channels SELECT * FROM channels_in WHERE parser_id NOT IN (SELECT "
    "parser_id FROM dropped_in) ORDER BY parser_id";
constexpr const char* kFillLinks =
    "INSERT OR IGNORE INTO links SELECT * FROM links_in WHERE parser_channel_id NOT IN (SELECT "
    "parser_id FROM dropped_in) ORDER BY parser_channel_id, category_id";
// Without duplicates every row is kept: nothing to look up per row.
constexpr const char* kFillChannelsWhole =
    "INSERT OR IGNORE INTO channels SELECT * FROM channels_in ORDER BY parser_id";
constexpr const char* kFillLinksWhole =
    "INSERT OR IGNORE INTO links SELECT * FROM links_in ORDER BY parser_channel_id, category_id";
constexpr const char* kDropAppendTables =
    "DROP TABLE channels_in; DROP TABLE links_in; DROP TABLE IF EXISTS dropped_in;";

std::string insertStagedChannelSql(const char* table) {
  std::string sql = std::string("INSERT INTO ") + table + " (run_id,parser_id," +
                    columnNameList(kStagedChannelColumns) +
                    ",category_order,wire_order,content_hash) VALUES (?,?";
  for (size_t i = 0; i < kStagedChannelColumns.size() + 3; ++i) sql += ",?";
  return sql + ")";
}

// The rows' texts are bound without a copy: each statement runs while its
// row lives, and running it clears the bindings.
void bindOptionalText(db::Statement& s, int i, const Field<std::string>& f) {
  if (f.hasValue()) {
    s.bindTextView(i, f.value());
  } else {
    s.bindNull(i);
  }
}

void bindOptionalInt(db::Statement& s, int i, const Field<int64_t>& f) {
  if (f.hasValue()) {
    s.bindInt(i, f.value());
  } else {
    s.bindNull(i);
  }
}

}  // namespace

CatalogueScratchFile::CatalogueScratchFile(const std::string& path, Arrival arrival)
    : connection_(path), arrival_(arrival) {
  // Large pages: a quarter of the reads and writes for the fill and the sorts.
  applyScratchFilePragmas(connection_);
  connection_.executeScript(scratchSchema());
  const bool keyed = arrival_ != Arrival::anyOrder;
  if (!keyed) connection_.executeScript(kAppendSchema);
  channels_.emplace(
      connection_.prepare(insertStagedChannelSql(keyed ? "channels" : "channels_in")));
  categories_.emplace(
      connection_.prepare("INSERT OR REPLACE INTO categories VALUES (?,?,?,?,?,?)"));
  links_.emplace(connection_.prepare(keyed ? "INSERT INTO links VALUES (?,?,?)"
                                           : "INSERT INTO links_in VALUES (?,?,?)"));
  transaction_.emplace(
      db::ScopedTransaction::begin(connection_, db::ScopedTransaction::Mode::deferred));
}

void CatalogueScratchFile::insertChannel(const std::string& runId, const LocalChannelsRowPatch& r,
                                         int64_t categoryOrder, int64_t wireOrder) {
  // In the order of kStagedChannelColumns.
  static_assert(kStagedChannelColumns.size() == 20);
  db::Statement& s = *channels_;
  int i = 1;
  s.bindTextView(i++, runId);
  s.bindTextView(i++, r.id.value());
  s.bindTextView(i++, r.sourceId.value());
  s.bindTextView(i++, r.sourceLocalRef.value());
  s.bindTextView(i++, r.type.value());
  bindOptionalInt(s, i++, r.xtreamId);
  s.bindTextView(i++, r.rawName.value());
  s.bindTextView(i++, r.cleanedName.value());
  bindOptionalText(s, i++, r.searchName);
  bindOptionalText(s, i++, r.liveGroupKey);
  bindOptionalInt(s, i++, r.year);
  // Never an empty view without data: that binds NULL.
  s.bindTextView(i++,
                 r.quality.hasValue() ? std::string_view(r.quality.value()) : std::string_view(""));
  bindOptionalText(s, i++, r.sourcePosterUrl);
  if (r.sourceRating.hasValue()) {
    s.bindDouble(i++, r.sourceRating.value());
  } else {
    s.bindNull(i++);
  }
  bindOptionalInt(s, i++, r.tmdbId);
  // The publication ranks the items, unless told to keep their own order.
  s.bindInt(i++, r.sourceOrder.hasValue() ? r.sourceOrder.value() : 0);
  bindOptionalText(s, i++, r.tvgId);
  bindOptionalText(s, i++, r.streamUrl);
  bindOptionalText(s, i++, r.containerExtension);
  s.bindInt(i++, r.tvArchive.hasValue() && r.tvArchive.value() ? 1 : 0);
  s.bindInt(i++, r.tvArchiveDuration.hasValue() ? r.tvArchiveDuration.value() : 0);
  if (r.addedAt.hasValue()) {
    s.bindInt(i++, r.addedAt.value().secondsSinceEpoch());
  } else {
    s.bindNull(i++);
  }
  s.bindInt(i++, categoryOrder);
  s.bindInt(i++, wireOrder);
  s.bindTextView(i++, r.contentHash.hasValue() ? std::string_view(r.contentHash.value())
                                               : std::string_view(kDirectPublicationMarker));
  const bool inKeyOrder = arrival_ == Arrival::keyOrderWithDuplicates;
  // Places in key order stand for the items only while the order holds.
  if (inKeyOrder && written_ > 0 && !(lastItemId_ < r.id.value())) {
    throw std::logic_error("CatalogueScratchFile: an item out of key order");
  }
  s.run();
  const int64_t place = written_++;
  // Rows written in key order carry no duplicates to find.
  if (arrival_ == Arrival::keyOrder) return;
  if (inKeyOrder) lastItemId_ = r.id.value();
  const std::string& type = r.type.value();
  auto known = std::find(types_.begin(), types_.end(), type);
  if (known == types_.end()) known = types_.insert(types_.end(), type);
  keys_.push_back({r.xtreamId.hasValue() ? r.xtreamId.value() : 0, categoryOrder, wireOrder,
                   inKeyOrder ? place : connection_.lastInsertRowid(),
                   static_cast<uint32_t>(known - types_.begin()), r.xtreamId.hasValue()});
}

void CatalogueScratchFile::removeItemsAt(std::vector<int64_t> places) {
  std::sort(places.begin(), places.end());
  std::vector<std::string> ids;
  ids.reserve(places.size());
  {
    db::Statement scan = connection_.prepareUncached("SELECT parser_id FROM channels");
    int64_t place = 0;
    auto next = places.begin();
    while (next != places.end() && scan.step()) {
      if (place++ == *next) {
        ids.emplace_back(scan.columnText(0));
        ++next;
      }
    }
  }
  db::Statement item = connection_.prepareUncached("DELETE FROM channels WHERE parser_id = ?");
  db::Statement links =
      connection_.prepareUncached("DELETE FROM links WHERE parser_channel_id = ?");
  for (const std::string& id : ids) {
    item.bindTextView(1, id).run();
    links.bindTextView(1, id).run();
  }
}

std::vector<int64_t> CatalogueScratchFile::duplicateRows() {
  // Grouped by stream (items without a stream id form one group of their
  // type, as SQL groups NULLs), the first place first.
  std::sort(keys_.begin(), keys_.end(), [](const StreamKey& a, const StreamKey& b) {
    return std::tie(a.type, a.hasStreamId, a.streamId, a.categoryOrder, a.wireOrder,
                    a.appendedRow) <
           std::tie(b.type, b.hasStreamId, b.streamId, b.categoryOrder, b.wireOrder, b.appendedRow);
  });
  std::vector<int64_t> rows;
  for (size_t i = 1; i < keys_.size(); ++i) {
    const StreamKey& a = keys_[i - 1];
    const StreamKey& b = keys_[i];
    if (std::tie(a.type, a.hasStreamId, a.streamId) ==
        std::tie(b.type, b.hasStreamId, b.streamId)) {
      rows.push_back(b.appendedRow);
    }
  }
  keys_ = {};
  return rows;
}

void CatalogueScratchFile::insertCategory(const std::string& runId,
                                          const LocalCategoriesRowPatch& c) {
  db::Statement& s = *categories_;
  s.bindTextView(1, runId);
  s.bindTextView(2, c.id.value());
  s.bindTextView(3, c.sourceId.value());
  s.bindTextView(4, c.name.value());
  s.bindTextView(5, c.type.value());
  s.bindInt(6, c.displayOrder.hasValue() ? c.displayOrder.value() : 0);
  s.run();
}

void CatalogueScratchFile::insertLink(const std::string& runId,
                                      const LocalChannelCategoriesRowPatch& l) {
  db::Statement& s = *links_;
  s.bindTextView(1, runId);
  s.bindTextView(2, l.channelId.value());
  s.bindTextView(3, l.categoryId.value());
  s.run();
}

namespace {
// The indexes a re-sync reads of the staged items, one step of the finish each.
constexpr const char* kResyncIndexes[] = {"channels_natural ON channels(type, source_local_ref)",
                                          "channels_xtream ON channels(type, xtream_id)"};
}  // namespace

std::string CatalogueScratchFile::resyncIndexesSql(const std::string& schema) {
  const std::string prefix = schema.empty() ? std::string() : schema + ".";
  std::string sql;
  for (const char* index : kResyncIndexes)
    sql += "CREATE INDEX IF NOT EXISTS " + prefix + index + ";";
  return sql;
}

int64_t CatalogueScratchFile::finish(bool withResyncIndexes, db::WorkProgress* progress) {
  const db::WorkProgress::Watch watch(connection_, progress);
  auto stepDone = [progress] {
    if (progress) progress->stepDone();
  };
  channels_.reset();
  categories_.reset();
  links_.reset();
  int64_t items = 0;
  if (arrival_ == Arrival::anyOrder) {
    const std::vector<int64_t> dropped = duplicateRows();
    if (!dropped.empty()) {
      connection_.executeScript(kDroppedTable);
      db::Statement name = connection_.prepareUncached(
          "INSERT OR IGNORE INTO dropped_in SELECT parser_id FROM channels_in WHERE rowid = ?");
      for (int64_t row : dropped) name.bindInt(1, row).run();
    }
    stepDone();
    // The rows the insert wrote are the staged items: no count over the table.
    connection_.prepareUncached(dropped.empty() ? kFillChannelsWhole : kFillChannels).run();
    items = connection_.changes();
    stepDone();
    connection_.prepareUncached(dropped.empty() ? kFillLinksWhole : kFillLinks).run();
    connection_.executeScript(kDropAppendTables);
    stepDone();
  } else if (arrival_ == Arrival::keyOrderWithDuplicates) {
    const std::vector<int64_t> dropped = duplicateRows();
    if (!dropped.empty()) removeItemsAt(dropped);
    items = written_ - static_cast<int64_t>(dropped.size());
    for (int i = 0; i < 3; ++i) stepDone();
  } else {
    const db::ResultSet count = connection_.select("SELECT COUNT(*) FROM channels");
    items = count.empty() || count[0][0].isNull() ? 0 : count[0][0].asInt();
    for (int i = 0; i < 3; ++i) stepDone();
  }
  transaction_->commit();
  stepDone();
  for (const char* index : kResyncIndexes) {
    if (withResyncIndexes) connection_.executeScript(std::string("CREATE INDEX ") + index);
    stepDone();
  }
  // Sampled statistics are enough for the publication's plans.
  connection_.executeScript("PRAGMA analysis_limit = 1000");
  connection_.executeScript("ANALYZE");
  stepDone();
  return items;
}

}  // namespace ombrix
