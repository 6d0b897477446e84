#include "core/sources/xtream/xtream_scratch_stager.h"

#include "core/io/path_not_found_exception.h"

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "core/async/async.h"

namespace ombrix {

namespace {

// SQLite failures of the scratch file.
class ScratchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* kSchema = R"sql(
CREATE TABLE channels (
  run_id TEXT NOT NULL,
  parser_id TEXT PRIMARY KEY,
  source_id TEXT NOT NULL,
  source_local_ref TEXT NOT NULL,
  xtream_id INTEGER,
  type TEXT NOT NULL,
  raw_name TEXT NOT NULL,
  cleaned_name TEXT NOT NULL,
  search_name TEXT,
  live_group_key TEXT,
  year INTEGER,
  quality TEXT NOT NULL,
  source_poster_url TEXT,
  source_rating REAL,
  tmdb_id INTEGER,
  source_order INTEGER NOT NULL,
  tvg_id TEXT,
  stream_url TEXT,
  container_extension TEXT,
  tv_archive INTEGER NOT NULL,
  tv_archive_duration INTEGER NOT NULL,
  added_at INTEGER,
  category_order INTEGER NOT NULL,
  wire_order INTEGER NOT NULL,
  content_hash TEXT
) WITHOUT ROWID;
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

// Rows arrive in parse order and are appended to the two "_in" tables, which
// have no key: inserting random parser ids straight into the keyed tables
// touches a random page per row, far more than the small page cache holds.
// The keyed tables are then filled in key order, which only appends pages.
constexpr const char* kAppendSchema = R"sql(
CREATE TABLE channels_in AS SELECT * FROM channels WHERE 0;
CREATE TABLE links_in AS SELECT * FROM links WHERE 0;
)sql";

// Duplicate streams of a type keep the row of the first category in panel
// order (then the first on the wire); their links go with them.
constexpr const char* kFillKeyedTables = R"sql(
CREATE TABLE dropped_in (parser_id TEXT PRIMARY KEY) WITHOUT ROWID;
INSERT INTO dropped_in SELECT parser_id FROM (
  SELECT parser_id, ROW_NUMBER() OVER (
    PARTITION BY type, xtream_id ORDER BY category_order, wire_order) AS position
  FROM channels_in)
WHERE position > 1;
INSERT OR IGNORE INTO channels SELECT * FROM channels_in
  WHERE parser_id NOT IN (SELECT parser_id FROM dropped_in) ORDER BY parser_id;
INSERT OR IGNORE INTO links SELECT * FROM links_in
  WHERE parser_channel_id NOT IN (SELECT parser_id FROM dropped_in)
  ORDER BY parser_channel_id, category_id;
DROP TABLE channels_in;
DROP TABLE links_in;
DROP TABLE dropped_in;
)sql";

// The open scratch database and its three insert statements; closes all on destruction.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& path) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) fail("open scratch catalogue");
  }
  ~ScratchFile() {
    for (sqlite3_stmt* s : {channels_, categories_, links_}) sqlite3_finalize(s);
    if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  void prepare() {
    channels_ = compile(
        "INSERT INTO channels_in VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    categories_ = compile("INSERT OR REPLACE INTO categories VALUES (?,?,?,?,?,?)");
    links_ = compile("INSERT INTO links_in VALUES (?,?,?)");
  }
  void begin() {
    exec("BEGIN");
    inTransaction_ = true;
  }
  void commit() {
    exec("COMMIT");
    inTransaction_ = false;
  }
  int64_t count() {
    sqlite3_stmt* s = compile("SELECT COUNT(*) FROM channels");
    int64_t n = 0;
    if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
  }

  void insertChannel(const std::string& runId, const LocalChannelsRowPatch& r,
                     int64_t categoryOrder, int64_t wireOrder) {
    sqlite3_stmt* s = channels_;
    int i = 1;
    text(s, i++, runId);
    text(s, i++, r.id.value());
    text(s, i++, r.sourceId.value());
    text(s, i++, r.sourceLocalRef.value());
    optionalInt(s, i++, r.xtreamId);
    text(s, i++, r.type.value());
    text(s, i++, r.rawName.value());
    text(s, i++, r.cleanedName.value());
    optionalText(s, i++, r.searchName);
    optionalText(s, i++, r.liveGroupKey);
    optionalInt(s, i++, r.year);
    text(s, i++, r.quality.hasValue() ? r.quality.value() : std::string());
    optionalText(s, i++, r.sourcePosterUrl);
    if (r.sourceRating.hasValue()) {
      sqlite3_bind_double(s, i++, r.sourceRating.value());
    } else {
      sqlite3_bind_null(s, i++);
    }
    optionalInt(s, i++, r.tmdbId);
    sqlite3_bind_int64(s, i++, 0);
    optionalText(s, i++, r.tvgId);
    optionalText(s, i++, r.streamUrl);
    optionalText(s, i++, r.containerExtension);
    sqlite3_bind_int(s, i++, r.tvArchive.hasValue() && r.tvArchive.value() ? 1 : 0);
    sqlite3_bind_int64(s, i++, r.tvArchiveDuration.hasValue() ? r.tvArchiveDuration.value() : 0);
    if (r.addedAt.hasValue()) {
      sqlite3_bind_int64(s, i++, r.addedAt.value().secondsSinceEpoch());
    } else {
      sqlite3_bind_null(s, i++);
    }
    sqlite3_bind_int64(s, i++, categoryOrder);
    sqlite3_bind_int64(s, i++, wireOrder);
    text(s, i++, r.contentHash.hasValue() ? r.contentHash.value() : std::string("direct-v1"));
    run(s);
  }

  void insertCategory(const std::string& runId, const LocalCategoriesRowPatch& c) {
    sqlite3_stmt* s = categories_;
    text(s, 1, runId);
    text(s, 2, c.id.value());
    text(s, 3, c.sourceId.value());
    text(s, 4, c.name.value());
    text(s, 5, c.type.value());
    sqlite3_bind_int64(s, 6, c.displayOrder.hasValue() ? c.displayOrder.value() : 0);
    run(s);
  }

  void insertLink(const std::string& runId, const LocalChannelCategoriesRowPatch& l) {
    sqlite3_stmt* s = links_;
    text(s, 1, runId);
    text(s, 2, l.channelId.value());
    text(s, 3, l.categoryId.value());
    run(s);
  }

 private:
  sqlite3_stmt* compile(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) fail(sql);
    return s;
  }
  void run(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) fail("insert into scratch catalogue");
  }
  static void text(sqlite3_stmt* s, int i, const std::string& value) {
    sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  static void optionalText(sqlite3_stmt* s, int i, const Field<std::string>& f) {
    if (f.hasValue()) {
      text(s, i, f.value());
    } else {
      sqlite3_bind_null(s, i);
    }
  }
  static void optionalInt(sqlite3_stmt* s, int i, const Field<int64_t>& f) {
    if (f.hasValue()) {
      sqlite3_bind_int64(s, i, f.value());
    } else {
      sqlite3_bind_null(s, i);
    }
  }
  [[noreturn]] void fail(const char* what) {
    throw ScratchError(std::string("SQLite error (") + what +
                       "): " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* channels_ = nullptr;
  sqlite3_stmt* categories_ = nullptr;
  sqlite3_stmt* links_ = nullptr;
  bool inTransaction_ = false;
};

// Reads a spool in chunks; throws with the system's reason on a read error.
class SpoolReader {
 public:
  explicit SpoolReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (!file_) {
      const int error = errno;
      // A spool removed by another hand: the caller may download it again.
      if (error == ENOENT) {
        throw PathNotFoundException(path, "Cannot read stream spool",
                                    OsError{std::strerror(error), error});
      }
      throw std::runtime_error(std::string("Cannot read stream spool: ") + std::strerror(error));
    }
  }
  ~SpoolReader() { std::fclose(file_); }
  SpoolReader(const SpoolReader&) = delete;
  SpoolReader& operator=(const SpoolReader&) = delete;

  std::optional<std::string> next() {
    std::string chunk(kChunkSize, '\0');
    const size_t n = std::fread(chunk.data(), 1, chunk.size(), file_);
    if (n == 0) {
      if (std::ferror(file_)) throw std::runtime_error("Cannot read stream spool");
      return std::nullopt;
    }
    chunk.resize(n);
    return chunk;
  }

 private:
  static constexpr size_t kChunkSize = 1 << 20;
  FILE* file_;
};

}  // namespace

XtreamScratchResult stageXtreamCatalogueToScratchNow(const XtreamScratchRequest& request) {
  ScratchFile db(request.scratchPath);
  // Large pages: a quarter of the reads and writes for the fill and the sorts.
  db.exec("PRAGMA page_size = 16384");
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db.exec("PRAGMA temp_store = FILE");
  db.exec("PRAGMA cache_size = -4096");
  db.exec(kSchema);
  db.exec(kAppendSchema);
  db.prepare();
  db.begin();

  XtreamScratchResult result;
  const std::string& runId = request.sourceId;
  // Each stream list is parsed on a thread of its own while this thread
  // writes the batches; a small queue bounds the rows held in memory.
  struct Queued {
    XtreamCatalogueType type;
    XtreamCatalogueBatch batch;
  };
  struct Pipeline {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Queued> queue;
    size_t producing = 0;
    bool stopped = false;
    std::exception_ptr failure;
  } pipe;
  const size_t capacity = 2 * std::max<size_t>(request.inputs.size(), 1);
  struct Stopped {};
  std::vector<std::thread> parsers;
  pipe.producing = request.inputs.size();
  for (const auto& input : request.inputs) {
    parsers.emplace_back([&pipe, &request, &input, capacity] {
      try {
        SpoolReader spool(input.spoolPath);
        parseXtreamCatalogueWireStream(
            request.batchSize, input.categories, request.hiddenCategoryIds, request.sourceId,
            [&spool] { return spool.next(); }, input.type,
            [&](XtreamCatalogueBatch&& batch) {
              std::unique_lock lock(pipe.mutex);
              pipe.changed.wait(lock, [&] { return pipe.stopped || pipe.queue.size() < capacity; });
              if (pipe.stopped) throw Stopped{};
              pipe.queue.push_back(Queued{input.type, std::move(batch)});
              pipe.changed.notify_all();
            });
      } catch (const Stopped&) {
      } catch (...) {
        std::lock_guard lock(pipe.mutex);
        if (!pipe.failure) pipe.failure = std::current_exception();
        pipe.stopped = true;
      }
      std::lock_guard lock(pipe.mutex);
      --pipe.producing;
      pipe.changed.notify_all();
    });
  }
  auto stopParsers = [&] {
    {
      std::lock_guard lock(pipe.mutex);
      pipe.stopped = true;
      pipe.changed.notify_all();
    }
    for (auto& t : parsers) t.join();
    parsers.clear();
  };
  try {
    while (true) {
      Queued item;
      {
        std::unique_lock lock(pipe.mutex);
        pipe.changed.wait(
            lock, [&] { return !pipe.queue.empty() || pipe.producing == 0 || pipe.failure; });
        if (pipe.failure) std::rethrow_exception(pipe.failure);
        if (pipe.queue.empty()) break;
        item = std::move(pipe.queue.front());
        pipe.queue.pop_front();
        pipe.changed.notify_all();
      }
      XtreamCatalogueBatch& batch = item.batch;
      for (size_t i = 0; i < batch.channels.size(); ++i) {
        const auto& row = batch.channels[i];
        db.insertChannel(runId, row, batch.categoryOrders[i], batch.wireOrders[i]);
        if (!result.archiveStreamId && item.type == XtreamCatalogueType::live &&
            row.tvArchive.hasValue() && row.tvArchive.value()) {
          result.archiveStreamId = row.sourceLocalRef.value();
        }
      }
      for (const auto& category : batch.categories) db.insertCategory(runId, category);
      for (const auto& link : batch.links) db.insertLink(runId, link);
      if (request.pause.count() > 0) std::this_thread::sleep_for(request.pause);
      if (batch.isLast) result.elementCounts[item.type] = batch.elementCount.value_or(0);
    }
  } catch (...) {
    stopParsers();
    throw;
  }
  stopParsers();

  db.exec(kFillKeyedTables);
  result.channelCount = db.count();
  db.commit();
  db.exec("CREATE INDEX channels_natural ON channels(type, source_local_ref)");
  db.exec("CREATE INDEX channels_xtream ON channels(type, xtream_id)");
  // Sampled statistics are enough for the publication's plans.
  db.exec("PRAGMA analysis_limit = 1000");
  db.exec("ANALYZE");
  return result;
}

QCoro::Task<XtreamScratchResult> stageXtreamCatalogueToScratch(XtreamScratchRequest request) {
  auto job = [request = std::move(request)] {
    // The parse threads' batches are freed by now but stay mapped in their
    // allocator arenas; hand them back before the publication needs memory.
    struct GiveBackFreedMemory {
      ~GiveBackFreedMemory() { malloc_trim(0); }
    } giveBack;
    return stageXtreamCatalogueToScratchNow(request);
  };
  co_return co_await runInBackground(std::move(job));
}

}  // namespace ombrix
