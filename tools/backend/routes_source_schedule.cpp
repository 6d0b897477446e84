/*
 * Keeps the automatic refresh settings of a source as extra columns of the sources table, and the
 * read-only marks in a table of their own. The schema function has to run after sources exists and
 * before the other functions use the columns. storeSourceSchedule writes a request body into the
 * columns, and overlaySourceRecord later copies them into a source's JSON record. Both walk the
 * same two name lists, so the order of those lists ties JSON keys, columns and query positions
 * together.
 */
#include "backend/routes.h"
#include "backend/standin_database.h"

namespace ombrix::standin {

namespace {

// Each name serves both as JSON key and as column name. The general interval at index 0 is written
// by storeSourceSchedule but not overlaid, so overlaySourceRecord starts at index 1.
constexpr const char* kIntervals[] = {"auto_sync_every_days", "auto_sync_live_every_days",
                                      "auto_sync_movie_every_days", "auto_sync_series_every_days"};
// The order must match the three flag columns in the query of overlaySourceRecord.
constexpr const char* kFlags[] = {"auto_sync_live_on_startup", "auto_sync_movie_on_startup",
                                  "auto_sync_series_on_startup"};

}  // namespace

void createSourceScheduleSchema(Database& db) {
  for (const char* column :
       {"auto_sync_live_every_days INTEGER", "auto_sync_movie_every_days INTEGER",
        "auto_sync_series_every_days INTEGER", "auto_sync_live_on_startup INTEGER",
        "auto_sync_movie_on_startup INTEGER", "auto_sync_series_on_startup INTEGER"}) {
    const std::string spec(column);
    // The part before the first blank is the column name: "auto_sync_live_every_days INTEGER"
    // gives "auto_sync_live_every_days".
    const std::string name = spec.substr(0, spec.find(' '));
    // SQLite's ADD COLUMN fails when the column is already there, so it is looked up first and the
    // function can run on every start.
    if (db.query("SELECT 1 FROM pragma_table_info('sources') WHERE name = ?", {name}).empty()) {
      db.exec("ALTER TABLE sources ADD COLUMN " + spec);
    }
  }
  db.exec("CREATE TABLE IF NOT EXISTS read_only_sources (source_id TEXT PRIMARY KEY);");
}

// A source is read-only while it has a row here. Setting or clearing the mark twice has no further
// effect.
void setSourceReadOnly(Database& db, const std::string& sourceId, bool readOnly) {
  db.run(readOnly ? "INSERT OR IGNORE INTO read_only_sources (source_id) VALUES (?)"
                  : "DELETE FROM read_only_sources WHERE source_id = ?",
         {sourceId});
}

// Changes the record in place and expects its id to be set; a record whose id has no row in
// sources is left as it is.
void overlaySourceRecord(Database& db, nlohmann::json& source) {
  const std::string id = jsonText(source, "id");
  const auto rows = db.query(
      "SELECT s.auto_sync_live_every_days, s.auto_sync_movie_every_days, "
      "s.auto_sync_series_every_days, COALESCE(s.auto_sync_live_on_startup, 0), "
      "COALESCE(s.auto_sync_movie_on_startup, 0), COALESCE(s.auto_sync_series_on_startup, 0), "
      "EXISTS (SELECT 1 FROM read_only_sources r WHERE r.source_id = s.id), "
      "(SELECT COUNT(*) FROM profiles p WHERE p.user_id = s.user_id AND NOT EXISTS (SELECT 1 "
      "FROM profile_source_unlinks u WHERE u.profile_id = p.id AND u.source_id = s.id)) "
      "FROM sources s WHERE s.id = ?",
      {id});
  if (rows.empty()) return;
  const SqlRow& r = rows[0];
  // Query columns 0 to 2 belong to names 1 to 3 of kIntervals, and columns 3 to 5 to names 0 to 2
  // of kFlags.
  for (size_t i = 0; i < 3; ++i) {
    source[kIntervals[i + 1]] =
        r[i].kind == SqlValue::Kind::null ? nlohmann::json(nullptr) : nlohmann::json(r[i].integer);
  }
  for (size_t i = 0; i < 3; ++i) source[kFlags[i]] = r[i + 3].integer != 0;
  // Only ever sets the value to true, so a received share that the caller already marked read-only
  // stays so.
  if (r[6].integer != 0) source["is_read_only"] = true;
  // A received share counts the owner's profiles; an own source those it is linked to.
  if (!source.contains("share")) source["profile_count"] = r[7].integer;
}

// Replaces the whole schedule: an interval that is missing or not an integer becomes NULL and a
// flag becomes 0. With enabled true and only auto_sync_live_every_days = 2, the live interval is 2
// and all else is cleared; with enabled false everything is cleared. The body must be an object,
// since value() throws on other types.
void storeSourceSchedule(Database& db, const std::string& sourceId, const nlohmann::json& body) {
  const bool on = body.value("enabled", false);
  for (const char* key : kIntervals) {
    SqlValue days;
    if (auto it = body.find(key); on && it != body.end() && it->is_number_integer())
      days = SqlValue(it->get<int64_t>());
    db.run(std::string("UPDATE sources SET ") + key + " = ? WHERE id = ?", {days, sourceId});
  }
  for (const char* key : kFlags) {
    auto it = body.find(key);
    const bool flag = on && it != body.end() && it->is_boolean() && it->get<bool>();
    db.run(std::string("UPDATE sources SET ") + key + " = ? WHERE id = ?",
           {SqlValue(int64_t(flag ? 1 : 0)), sourceId});
  }
}

}  // namespace ombrix::standin
