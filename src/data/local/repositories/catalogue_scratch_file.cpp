#include "data/local/repositories/catalogue_scratch_file.h"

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
// order (then the first on the wire); their links go with them. One script
// per step of the finish.
constexpr const char* kFillKeyedTables[] = {
    R"sql(
CREATE TABLE dropped_in (parser_id TEXT PRIMARY KEY) WITHOUT ROWID;
INSERT INTO dropped_in SELECT parser_id FROM (
  SELECT parser_id, ROW_NUMBER() OVER (
    PARTITION BY type, xtream_id ORDER BY category_order, wire_order) AS position
  FROM channels_in)
WHERE position > 1;
)sql",
    R"sql(
INSERT OR IGNORE INTO channels SELECT * FROM channels_in
  WHERE parser_id NOT IN (SELECT parser_id FROM dropped_in) ORDER BY parser_id;
)sql",
    R"sql(
INSERT OR IGNORE INTO links SELECT * FROM links_in
  WHERE parser_channel_id NOT IN (SELECT parser_id FROM dropped_in)
  ORDER BY parser_channel_id, category_id;
DROP TABLE channels_in;
DROP TABLE links_in;
DROP TABLE dropped_in;
)sql",
};

std::string insertStagedChannelSql() {
  std::string sql = "INSERT INTO channels_in (run_id,parser_id," +
                    columnNameList(kStagedChannelColumns) +
                    ",category_order,wire_order,content_hash) VALUES (?,?";
  for (size_t i = 0; i < kStagedChannelColumns.size() + 3; ++i) sql += ",?";
  return sql + ")";
}

void bindOptionalText(db::Statement& s, int i, const Field<std::string>& f) {
  if (f.hasValue()) {
    s.bindText(i, f.value());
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

CatalogueScratchFile::CatalogueScratchFile(const std::string& path) : connection_(path) {
  // Large pages: a quarter of the reads and writes for the fill and the sorts.
  connection_.executeScript("PRAGMA page_size = 16384");
  connection_.executeScript("PRAGMA journal_mode = OFF");
  connection_.executeScript("PRAGMA synchronous = OFF");
  connection_.executeScript("PRAGMA temp_store = FILE");
  connection_.executeScript("PRAGMA cache_size = -4096");
  connection_.executeScript(scratchSchema());
  connection_.executeScript(kAppendSchema);
  channels_.emplace(connection_.prepare(insertStagedChannelSql()));
  categories_.emplace(
      connection_.prepare("INSERT OR REPLACE INTO categories VALUES (?,?,?,?,?,?)"));
  links_.emplace(connection_.prepare("INSERT INTO links_in VALUES (?,?,?)"));
  transaction_.emplace(
      db::ScopedTransaction::begin(connection_, db::ScopedTransaction::Mode::deferred));
}

void CatalogueScratchFile::insertChannel(const std::string& runId, const LocalChannelsRowPatch& r,
                                         int64_t categoryOrder, int64_t wireOrder) {
  // In the order of kStagedChannelColumns.
  static_assert(kStagedChannelColumns.size() == 20);
  db::Statement& s = *channels_;
  int i = 1;
  s.bindText(i++, runId);
  s.bindText(i++, r.id.value());
  s.bindText(i++, r.sourceId.value());
  s.bindText(i++, r.sourceLocalRef.value());
  s.bindText(i++, r.type.value());
  bindOptionalInt(s, i++, r.xtreamId);
  s.bindText(i++, r.rawName.value());
  s.bindText(i++, r.cleanedName.value());
  bindOptionalText(s, i++, r.searchName);
  bindOptionalText(s, i++, r.liveGroupKey);
  bindOptionalInt(s, i++, r.year);
  s.bindText(i++, r.quality.hasValue() ? r.quality.value() : std::string());
  bindOptionalText(s, i++, r.sourcePosterUrl);
  if (r.sourceRating.hasValue()) {
    s.bindDouble(i++, r.sourceRating.value());
  } else {
    s.bindNull(i++);
  }
  bindOptionalInt(s, i++, r.tmdbId);
  s.bindInt(i++, 0);  // source order: the publication ranks the items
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
  s.bindText(i++, r.contentHash.hasValue() ? r.contentHash.value()
                                           : std::string(kDirectPublicationMarker));
  s.run();
}

void CatalogueScratchFile::insertCategory(const std::string& runId,
                                          const LocalCategoriesRowPatch& c) {
  db::Statement& s = *categories_;
  s.bindText(1, runId);
  s.bindText(2, c.id.value());
  s.bindText(3, c.sourceId.value());
  s.bindText(4, c.name.value());
  s.bindText(5, c.type.value());
  s.bindInt(6, c.displayOrder.hasValue() ? c.displayOrder.value() : 0);
  s.run();
}

void CatalogueScratchFile::insertLink(const std::string& runId,
                                      const LocalChannelCategoriesRowPatch& l) {
  db::Statement& s = *links_;
  s.bindText(1, runId);
  s.bindText(2, l.channelId.value());
  s.bindText(3, l.categoryId.value());
  s.run();
}

int64_t CatalogueScratchFile::finish(db::WorkProgress* progress) {
  const db::WorkProgress::Watch watch(connection_, progress);
  auto stepDone = [progress] {
    if (progress) progress->stepDone();
  };
  channels_.reset();
  categories_.reset();
  links_.reset();
  for (const char* script : kFillKeyedTables) {
    connection_.executeScript(script);
    stepDone();
  }
  const db::ResultSet count = connection_.select("SELECT COUNT(*) FROM channels");
  const int64_t items = count.empty() || count[0][0].isNull() ? 0 : count[0][0].asInt();
  transaction_->commit();
  stepDone();
  connection_.executeScript("CREATE INDEX channels_natural ON channels(type, source_local_ref)");
  stepDone();
  connection_.executeScript("CREATE INDEX channels_xtream ON channels(type, xtream_id)");
  stepDone();
  // Sampled statistics are enough for the publication's plans.
  connection_.executeScript("PRAGMA analysis_limit = 1000");
  connection_.executeScript("ANALYZE");
  stepDone();
  return items;
}

}  // namespace ombrix
