/*
 * Builds full-text and browse tables in a side file on a background thread, then lets a writer
 * copy them into the main database. Construction starts `run`, which fills the feed tables,
 * derives the rest in one transaction and sets `built_` after the commit. The owner calls
 * `waitAtMost`, checks the attached file with `fitsInto` or `holdsItemsOf`, and then calls the
 * copy functions on its own connection. `handleMutex_` guards what both threads touch during the
 * build: the open handle, the cancel flag and the finished flag. Destruction cancels, joins and
 * deletes the file.
 */
#include "data/local/catalogue_side_build.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QLoggingCategory>

#include "data/local/browse_category_previews.h"
#include "data/local/browse_title_order.h"
#include "data/local/database_pragmas.h"
#include "data/local/db/connection.h"
#include "data/local/db/database.h"
#include "data/local/publication_ranking.h"
#include "data/local/schema_migrations.h"

namespace ombrix {

namespace {

// The items and links that feed the derived tables: the columns the browse
// orders and the full-text table read, under the catalogue's names. Items go
// in in parser id order, so that their row ids are those the writer's insert
// gives them; links are kept in category order, as the orders read them.
constexpr const char* kFeedTables = R"sql(
CREATE TABLE local_channels (
  id TEXT PRIMARY KEY, source_id TEXT NOT NULL, type TEXT NOT NULL, tmdb_id INTEGER,
  cleaned_name TEXT NOT NULL, search_name TEXT, year INTEGER, quality TEXT NOT NULL DEFAULT '',
  source_poster_url TEXT, source_rating REAL, source_order INTEGER NOT NULL, added_at INTEGER,
  is_hidden INTEGER NOT NULL DEFAULT 0);
CREATE TABLE local_channel_categories (
  category_id TEXT NOT NULL, channel_id TEXT NOT NULL, user_order INTEGER,
  PRIMARY KEY (category_id, channel_id)) WITHOUT ROWID;
)sql";

// Thrown between the build's steps once the owner has let go of it.
struct Cancelled : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

// Errors go into `ec` and are ignored, so a file that does not exist is no failure and the
// destructor cannot throw from here.
void removeFile(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal"}) std::filesystem::remove(path + suffix, ec);
}

}  // namespace

bool CatalogueSideBuild::spareCoreLikely() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts the cores this process may use, which can be fewer than the machine
  // has online.
  if (::sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) < 2) return false;
  double load = 0;
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  // Without a usable load figure the affinity test alone decides.
  if (::getloadavg(&load, 1) != 1 || online < 1) return true;
  // The new thread counts as 1.0 of load: with 4 cores online a load of 3.0 gives 4.0 and passes,
  // while 3.2 gives 4.2 and does not.
  return load + 1.0 <= static_cast<double>(online);
}

const std::vector<std::string>& CatalogueSideBuild::fullTextTables() {
  static const std::vector<std::string> tables{
      "local_channels_fts_data", "local_channels_fts_idx", "local_channels_fts_content",
      "local_channels_fts_docsize", "local_channels_fts_config"};
  return tables;
}

// The full-text names followed by the browse tables. `sameDefinitions` compares all of them, and
// `copyBrowseOrdersInto` skips the full-text part, so a table added here is both checked and
// copied.
const std::vector<std::string>& CatalogueSideBuild::copiedTables() {
  static const std::vector<std::string> tables = [] {
    std::vector<std::string> all = fullTextTables();
    for (const char* t :
         {"local_browse_titles", "local_browse_title_state", "local_browse_dirty_titles",
          "local_browse_category_previews", "local_browse_category_order",
          "local_browse_category_sorts", "local_browse_dirty_categories"}) {
      all.emplace_back(t);
    }
    return all;
  }();
  return tables;
}

CatalogueSideBuild::CatalogueSideBuild(std::string scratchPath, std::string path, std::string runId,
                                       std::string sourceId, PublicationOrder order)
    : scratchPath_(std::move(scratchPath)),
      path_(std::move(path)),
      runId_(std::move(runId)),
      sourceId_(std::move(sourceId)),
      order_(order) {
  // Started in the body, when every member is initialised, because `run` reads them at once.
  thread_ = std::thread([this] { run(); });
}

// `scratchPath_` and `runId_` stay empty here: `run` reads them, and `order_`, only when there is
// no feed.
CatalogueSideBuild::CatalogueSideBuild(Feed feed, std::string path, std::string sourceId)
    : feed_(std::move(feed)),
      path_(std::move(path)),
      sourceId_(std::move(sourceId)),
      order_(PublicationOrder::staged) {
  thread_ = std::thread([this] { run(); });
}

CatalogueSideBuild::~CatalogueSideBuild() {
  {
    // The lock is released before the join, since `run` takes the same mutex to finish and would
    // otherwise never end. The file is removed after the join, when its connection is closed.
    const std::lock_guard lock(handleMutex_);
    cancelled_ = true;
    if (handle_ != nullptr) sqlite3_interrupt(handle_);
  }
  if (thread_.joinable()) thread_.join();
  removeFile(path_);
}

std::chrono::milliseconds CatalogueSideBuild::waitLimitAfter(
    std::chrono::steady_clock::duration writeSoFar) {
  // A write of 10 s so far waits up to 5 s; one of 300 ms would get 150 ms and is raised to 250
  // ms.
  return std::max(std::chrono::milliseconds(250),
                  std::chrono::duration_cast<std::chrono::milliseconds>(writeSoFar / 2));
}

bool CatalogueSideBuild::waitAtMost(std::chrono::milliseconds limit) {
  {
    std::unique_lock lock(handleMutex_);
    // The predicate covers a build that ended before this call as well as spurious wake-ups. On a
    // timeout the thread is not joined here, so the caller goes on at once and the destructor does
    // the join.
    if (!ended_.wait_for(lock, limit, [this] { return finished_; })) {
      cancelled_ = true;
      if (handle_ != nullptr) sqlite3_interrupt(handle_);
      qCInfo(lcDb).noquote() << "[publishScratch] side build not done in time; let go";
      return false;
    }
  }
  // `built_` and `failure_` are written without the lock; the join is what makes them safe to read
  // from this thread.
  if (thread_.joinable()) thread_.join();
  if (!built_ && !failure_.empty()) {
    qCWarning(lcDb).noquote() << QString::fromStdString("[publishScratch] side build failed: " +
                                                        failure_);
    // Cleared so that a second call does not log the same failure again.
    failure_.clear();
  }
  return built_;
}

// An interrupt only stops statements that are running at that moment. A cancel that falls between
// two statements is noticed here instead.
void CatalogueSideBuild::throwIfCancelled() {
  const std::lock_guard lock(handleMutex_);
  if (cancelled_) throw Cancelled();
}

void CatalogueSideBuild::run() {
  // Spare time only: on a busy machine the publication's own steps, which
  // wait for this build at their end, and the interface go first. Best
  // effort; the thread's own nice value on Linux.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  const auto started = std::chrono::steady_clock::now();
  // Closed under the lock, so that an interrupt never reaches a closed handle.
  std::optional<db::Connection> c;
  try {
    {
      // Checking the flag, opening and publishing the handle form one step under the lock: a
      // cancel either comes first and stops the build here, or finds a handle to interrupt.
      const std::lock_guard lock(handleMutex_);
      if (cancelled_) throw Cancelled();
      c.emplace(path_);
      handle_ = c->handle();
    }
    // A file thrown away on any failure: no journal, no syncs. It runs
    // beside the publication's own work, so its page cache and sorts stay
    // small (sorts spill to temporary files).
    applyScratchFilePragmas(*c);
    if (!feed_) c->execute("ATTACH DATABASE ? AS sync_scratch", db::args(scratchPath_));
    c->executeScript("BEGIN");
    c->executeScript(kFeedTables);
    BrowseTitleOrder::createSchema(*c);
    SchemaMigrations::createFts5(*c);
    // As the writer's bulk write: no notes while the rows go in.
    SchemaMigrations::dropFts5Triggers(*c);
    BrowseTitleOrder::suspendNotes(*c);
    throwIfCancelled();
    if (feed_) {
      feed_(*c);
    } else {
      c->execute(kPublicationRankingTableSql);
      writePublicationRanking(*c, "sync_scratch.channels", runId_, order_);
      // CROSS JOIN makes SQLite read the staged rows as the outer loop and look up each rank.
      // Inserting by parser id into an empty table numbers the rows in that order: ids a, b, c get
      // row ids 1, 2, 3.
      c->execute(
          "INSERT INTO local_channels(id,source_id,type,tmdb_id,cleaned_name,search_name,year,"
          "quality,source_poster_url,source_rating,source_order,added_at) SELECT s.parser_id,"
          "s.source_id,s.type,s.tmdb_id,s.cleaned_name,s.search_name,s.year,s.quality,"
          "s.source_poster_url,s.source_rating,r.new_order,s.added_at FROM sync_scratch.channels "
          "s CROSS JOIN _local_sync_ranked r ON r.parser_id = s.parser_id WHERE s.run_id = ? "
          "ORDER BY s.parser_id",
          db::args(runId_));
      c->execute("DROP TABLE temp._local_sync_ranked");
      throwIfCancelled();
      // A link staged twice is kept once. The sort matches the primary key, so rows are appended
      // to the table's tree instead of scattered over it.
      c->execute(
          "INSERT OR IGNORE INTO local_channel_categories(category_id,channel_id) SELECT "
          "category_id,parser_channel_id FROM sync_scratch.links WHERE run_id = ? ORDER BY "
          "category_id,parser_channel_id",
          db::args(runId_));
    }
    throwIfCancelled();
    SchemaMigrations::setFts5HashSize(*c, SchemaMigrations::kFts5BulkHashSize);
    // Entries take the row id of their item, which the check in `copyFullTextInto` looks up. Items
    // without a search name get no entry.
    c->execute(
        "INSERT INTO local_channels_fts(rowid,channel_id,search_name) SELECT rowid,id,"
        "search_name FROM local_channels WHERE search_name IS NOT NULL ORDER BY rowid");
    // FTS5 stores this setting in its config table, which is copied too, so the bulk value must be
    // undone before the commit.
    SchemaMigrations::setFts5HashSize(*c, SchemaMigrations::kFts5DefaultHashSize);
    throwIfCancelled();
    BrowseTitleOrder::resumeNotesAfterBulkWrite(*c, sourceId_);
    BrowseTitleOrder::refreshStale(*c);
    BrowseTitleOrder::suspendNotes(*c);
    c->executeScript("COMMIT");
    // Detached after the commit, because SQLite refuses to detach a database that the open
    // transaction still uses.
    if (!feed_) c->executeScript("DETACH DATABASE sync_scratch");
    // Set last, so an exception in any earlier step, the commit included, leaves it false.
    built_ = true;
    qCDebug(lcDb).noquote() << QString::fromStdString(
        "[publishScratch] side build done in " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count()) +
        "ms");
  } catch (const Cancelled&) {
  } catch (const std::exception& e) {
    failure_ = e.what();
  } catch (...) {
    failure_ = "unknown error";
  }
  // Runs after success, failure and cancel alike. `finished_` is set only once the connection is
  // closed, so a waiter that sees it can attach the file.
  const std::lock_guard lock(handleMutex_);
  handle_ = nullptr;
  c.reset();
  finished_ = true;
  ended_.notify_all();
}

namespace {

// Whether the copied tables have the same definitions in both files.
bool sameDefinitions(db::Connection& c) {
  auto definitions = [&c](const std::string& schema, const std::string& table) {
    // `tbl_name` also matches the indexes and triggers of a table, so one that exists in only one
    // file counts as a difference. Automatic indexes have null SQL and are compared by type and
    // name.
    const db::ResultSet rs = c.select("SELECT type, name, sql FROM " + schema +
                                          ".sqlite_master WHERE tbl_name = ? ORDER BY type, name",
                                      db::args(table));
    std::vector<std::string> out;
    for (size_t i = 0; i < rs.size(); ++i) {
      out.push_back(rs[i][0].asText() + "|" + rs[i][1].asText() + "|" +
                    (rs[i][2].isNull() ? std::string() : rs[i][2].asText()));
    }
    return out;
  };
  for (const std::string& table : CatalogueSideBuild::copiedTables()) {
    const std::vector<std::string> main = definitions("main", table);
    // A table absent from the main database fails the check even if the side file lacks it too.
    if (main.empty() || main != definitions("sync_derived", table)) return false;
  }
  return true;
}

}  // namespace

bool CatalogueSideBuild::fitsInto(db::Connection& c, int64_t items) {
  if (items <= 0) return false;
  const db::ResultSet stored = c.select("SELECT COUNT(*), MAX(rowid) FROM main.local_channels");
  // With row ids from 1 up, a count and a greatest id both equal to `items` mean there are no
  // gaps: ids 1, 2, 4 give count 3 but maximum 4, and are refused.
  if (stored.empty() || stored[0][0].asInt() != items || stored[0][1].isNull() ||
      stored[0][1].asInt() != items) {
    return false;
  }
  const db::ResultSet built = c.select("SELECT COUNT(*) FROM sync_derived.local_channels");
  if (built.empty() || built[0][0].asInt() != items) return false;
  return sameDefinitions(c);
}

bool CatalogueSideBuild::holdsItemsOf(db::Connection& c, int64_t items) {
  if (items <= 0) return false;
  // Row ids 1, 4, 6 give 3, 1, 6, 11; with 5 in place of 4 only the sum changes, to 12.
  auto rowids = [&c](const char* schema) {
    const db::ResultSet rs = c.select(std::string("SELECT COUNT(*), MIN(rowid), MAX(rowid), "
                                                  "SUM(rowid) FROM ") +
                                      schema + ".local_channels");
    std::vector<int64_t> out;
    if (rs.empty()) return out;
    for (size_t i = 0; i < 4; ++i) out.push_back(rs[0][i].isNull() ? 0 : rs[0][i].asInt());
    return out;
  };
  const std::vector<int64_t> stored = rowids("main");
  if (stored.empty() || stored[0] != items || stored != rowids("sync_derived")) return false;
  return sameDefinitions(c);
}

namespace {

// Replaces the table's rows by the side build's (an empty table takes them
// page by page, in key order, without sorting).
void copyFromSide(db::Connection& c, const std::string& table) {
  // Even a new FTS5 table has rows in its own tables, so they are cleared first. `SELECT *` relies
  // on equal columns in equal order, which `sameDefinitions` has to confirm beforehand.
  c.execute("DELETE FROM main." + table);
  c.execute("INSERT INTO main." + table + " SELECT * FROM sync_derived." + table);
}

}  // namespace

bool CatalogueSideBuild::copyFullTextInto(db::Connection& c, const std::string& sourceId) {
  c.execute("DROP TABLE main.local_channels_fts");
  SchemaMigrations::createFts5Table(c);
  for (const std::string& table : fullTextTables()) copyFromSide(c, table);
  // The probe needs a name with at least one lower-case ASCII letter or digit, since punctuation
  // alone may give no token to match. If no item has one, the check counts as passed.
  const db::ResultSet last = c.select(
      "SELECT rowid, id, search_name FROM main.local_channels WHERE search_name GLOB "
      "'*[a-z0-9]*' ORDER BY rowid DESC LIMIT 1");
  bool found = last.empty();
  if (!found) {
    std::string phrase = "\"";
    // The name becomes one quoted FTS5 phrase with inner quotes doubled, so 7" mix turns into "7""
    // mix" and nothing in it is read as query syntax.
    for (char ch : last[0][2].asText())
      phrase += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    phrase += '"';
    try {
      const db::ResultSet hit = c.select(
          "SELECT channel_id FROM main.local_channels_fts WHERE local_channels_fts MATCH ? AND "
          "rowid = ?",
          db::args(phrase, last[0][0].asInt()));
      found = !hit.empty() && hit[0][0].asText() == last[0][1].asText();
    } catch (const std::exception&) {
      // An error from the query counts as a failed check, so the caller gets an empty table and
      // false rather than an exception.
      found = false;
    }
  }
  if (!found) {
    qCWarning(lcDb).noquote() << QString::fromStdString(
        "[publishScratch] " + sourceId + ": side full-text check failed; built in place");
    c.execute("DROP TABLE main.local_channels_fts");
    SchemaMigrations::createFts5Table(c);
  }
  return found;
}

void CatalogueSideBuild::copyBrowseOrdersInto(db::Connection& c) {
  const auto& fullText = fullTextTables();
  for (const std::string& table : copiedTables()) {
    if (std::find(fullText.begin(), fullText.end(), table) != fullText.end()) continue;
    copyFromSide(c, table);
  }
  // Comes last, over tables that exist and already hold the build's rows.
  BrowseTitleOrder::createSchema(c);
}

}  // namespace ombrix
