// The database write of a parsed catalogue and the catalogue transaction.
#include "core/sync/parsed_catalogue_writer.h"

#include <QMetaObject>

#include <chrono>
#include <optional>
#include <unordered_map>

#include "base/async/async.h"
#include "core/sync/sync_cancellation.h"
#include "core/sync/sync_context.h"
#include "data/local/app_database.h"
#include "data/local/catalogue_side_build.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "runtime/platform/sync_temp_workspace.h"

namespace ombrix {

namespace {

// From this many rows on, a write raises the writer's page cache to this (KiB).
constexpr int64_t kLargeWriteRows = 5000;
constexpr int64_t kLargeWriteCacheKib = 32768;

// Gives "[]" for an empty list and "[a, b]" for two items.
std::string joined(const std::vector<std::string>& items) {
  std::string text = "[";
  for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text + "]";
}

std::string millisecondsText(std::chrono::steady_clock::duration d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + "ms";
}

// The overloads of channelIdOf and setChannelId let writeCategories treat link patches, which own
// their ids, and link views, which only point at them, with the same code.
std::string_view channelIdOf(const LocalChannelCategoriesRowPatch& l) {
  return l.channelId.value();
}
std::string_view channelIdOf(const CategoryLinkView& l) { return l.channelId; }
// `id` outlives the link (it is the diff's).
void setChannelId(LocalChannelCategoriesRowPatch& l, const std::string& id) { l.channelId = id; }
void setChannelId(CategoryLinkView& l, const std::string& id) { l.channelId = id; }

// How an M3U write tells `onRows`, on the thread of `anchor`, the rows stored
// so far: the rows' progress as the diff tells it (its last total kept), then
// the links, one per row. The writer's and the links' callbacks stay empty
// when there is no `onRows`, and say nothing once `alive` is gone.
struct M3uWriteProgress {
  // Takes the diff's own total and adds the links to it, so callers pass row totals without the
  // links.
  std::function<void(int64_t written, int64_t total)> tell;
  std::shared_ptr<int64_t> told;  // the diff's last total
  LocalChannelRepository::RowProgress fromWriter;
  LocalCategoryRepository::LinkProgress fromLinks;
};

// Rows and links share one scale. With 100 rows and 100 links, 40 written rows are told as 40 of
// 200, and 25 stored links after them as 125 of 200.
M3uWriteProgress m3uWriteProgress(const ParsedCatalogueWriter::RowProgress& onRows, int64_t links,
                                  const std::weak_ptr<bool>& alive, QObject* anchor) {
  auto told = std::make_shared<int64_t>(0);
  auto tell = [onRows, told, links](int64_t written, int64_t total) {
    *told = total;
    if (onRows) onRows(written, total + links);
  };
  LocalChannelRepository::RowProgress fromWriter;
  if (onRows) {
    fromWriter = [alive, anchor, tell](int64_t written, int64_t total) {
      QMetaObject::invokeMethod(
          anchor,
          [alive, tell, written, total] {
            if (alive.lock()) tell(written, total);
          },
          Qt::QueuedConnection);
    };
  }
  // The links stored so far, after the rows.
  LocalCategoryRepository::LinkProgress fromLinks;
  if (onRows) {
    fromLinks = [alive, anchor, tell, told](int64_t stored) {
      QMetaObject::invokeMethod(
          anchor,
          [alive, tell, told, stored] {
            // The last row total is read here, when the queued call runs, and not when the link
            // count is posted. Row reports queued earlier have set it by then.
            if (alive.lock()) tell(*told + stored, *told);
          },
          Qt::QueuedConnection);
    };
  }
  return {tell, told, std::move(fromWriter), std::move(fromLinks)};
}

// One link per row, viewing the ids the rows have after the write (the
// catalogue's own into an empty source).
std::vector<CategoryLinkView> linksAfterWrite(const M3uCatalogue& catalogue,
                                              const DiffStats& diff) {
  // Row i of the catalogue is looked up as entry i of the diff, so the rows must still be in the
  // order the diff saw. Without recorded ids the rows went in under their own ids. The views point
  // into the catalogue and the diff, and both must stay unchanged until the links are stored.
  std::vector<CategoryLinkView> views;
  views.reserve(catalogue.size());
  const bool storedIds = !diff.rowIdEnds.empty();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const M3uCatalogueRow& row = catalogue.rows()[i];
    views.push_back({storedIds ? diff.idAfterWrite(i) : row.id, catalogue.categoryIdOf(row)});
  }
  return views;
}

// The ids of a diff, given back once its links are stored.
void releaseWrittenIds(DiffStats& diff) {
  // Swapping with an empty temporary returns the memory, while clear() would keep the capacity.
  // Links that view these ids dangle afterwards. The rest of the diff stays for the caller.
  std::unordered_map<std::string, std::string>().swap(diff.idRemap);
  std::string().swap(diff.rowIds);
  std::vector<uint32_t>().swap(diff.rowIdEnds);
}

}  // namespace

ParsedCatalogueWriter::ParsedCatalogueWriter(SyncContext& context)
    : context_(context),
      db_(context.db),
      channels_(context.channels),
      categories_(context.categories) {}

void ParsedCatalogueWriter::debug(const std::string& line) const { context_.debug(line); }

// Runs in one catalogue transaction: the rows first, because their diff yields the guarded types
// and the id changes that the categories and links need, then the caller's onWritten. An exception
// from any of them rolls everything back.
QCoro::Task<DiffStats> ParsedCatalogueWriter::applyToDb(
    std::function<QCoro::Task<void>()> onWritten, ParsedCatalogue catalogue, std::string sourceId,
    bool skipDeletes) {
  auto diff = std::make_shared<DiffStats>();
  // A std::function must be copyable, so the catalogue and the diff are held by shared pointers
  // that its copies have in common. The body moves the input's lists out and can therefore run
  // only once.
  auto input = std::make_shared<ParsedCatalogue>(std::move(catalogue));
  std::function<QCoro::Task<void>()> body = [this, diff, input, onWritten, sourceId,
                                             skipDeletes]() -> QCoro::Task<void> {
    throwIfShareEnded(sourceId);
    auto apply = channels_.diffApply(std::move(input->channels), sourceId, skipDeletes);
    *diff = co_await std::move(apply);
    auto rest = writeCategories(*diff, sourceId, std::move(input->categories),
                                std::move(input->links), skipDeletes);
    co_await std::move(rest);
    if (onWritten) {
      auto written = onWritten();
      co_await std::move(written);
    }
    // Checked again right before the commit: a share that ended during the awaits above throws
    // here, and the finished write is rolled back.
    throwIfShareEnded(sourceId);
  };
  co_await inCatalogueTransaction(std::move(body));
  DiffStats out = *diff;
  co_return out;
}

// The M3U variant keeps the catalogue whole and shared, since the diff, the link views and the
// side build all read it. The frame's steps run around the transaction, the body inside it.
QCoro::Task<DiffStats> ParsedCatalogueWriter::applyToDb(
    std::function<QCoro::Task<void>()> onWritten, M3uCatalogue catalogue, bool skipDeletes,
    RowProgress onRows) {
  auto diff = std::make_shared<DiffStats>();
  const std::shared_ptr<const M3uCatalogue> input = hold(std::move(catalogue));
  const std::string sourceId = input->sourceId();
  // Each row has exactly one link, so the row count is also the link count.
  const auto links = static_cast<int64_t>(input->size());
  const M3uWriteProgress progress =
      m3uWriteProgress(onRows, links, context_.alive, context_.anchor.get());
  // A large first load into an empty catalogue builds its full-text table and
  // browse orders beside the write, in a workspace of its own.
  struct Beside {
    std::unique_ptr<SyncTempWorkspace> workspace;
    std::shared_ptr<LocalChannelRepository::FirstLoadSideBuild> build;
  };
  // Shared by three callbacks: `before` fills it, the body reads the build when it runs, and
  // `after` ends it. Capturing the build pointer itself here would capture null, as nothing has
  // been started yet.
  auto beside = std::make_shared<Beside>();
  TransactionFrame frame;
  // With skipDeletes the frame stays empty, so no side build is tried and the transaction begins
  // in the plain way.
  if (!skipDeletes) {
    frame.before = [this, beside, input, sourceId]() -> QCoro::Task<bool> {
      const CatalogueSideBuild::Options& options = context_.m3uSideBuild;
      if (static_cast<int64_t>(input->size()) < options.minimumItems) co_return false;
      // Without a workspace the write builds everything itself.
      try {
        beside->workspace = co_await SyncTempWorkspace::create(context_.workspaceRoot);
      } catch (const std::exception& e) {
        // A missing workspace costs only the side build: the error is logged and the write goes on
        // with a null build.
        debug("[sync] " + sourceId + ": derived tables not built beside: " + e.what());
        co_return false;
      }
      auto start = channels_.startFirstLoadSideBuild(
          input, beside->workspace->directory() + "/derived.sqlite", options);
      beside->build = co_await std::move(start);
      // The answer decides how writerTransaction begins: true makes it take the write lock without
      // locking the attached file.
      co_return beside->build != nullptr;
    };
    frame.after = [this, beside]() -> QCoro::Task<void> {
      // Runs even when `before` started nothing, so the build handed over may be null. The build
      // ends before the workspace closes because its database file lies in that directory.
      auto end = channels_.endFirstLoadSideBuild(std::move(beside->build));
      co_await std::move(end);
      if (beside->workspace) co_await beside->workspace->close();
    };
  }
  std::function<QCoro::Task<void>()> body = [this, diff, input, onWritten, sourceId, skipDeletes,
                                             progress, links, beside]() -> QCoro::Task<void> {
    throwIfShareEnded(sourceId);
    // A large write keeps the pages it comes back to (the keys' trees of the
    // items and links) in a larger page cache for its rows and links, instead
    // of reading them again and spilling them to the log over and over.
    std::optional<int64_t> cacheBefore;
    // 5001 rows raise the cache, 5000 do not. An empty cacheBefore later means that there is
    // nothing to restore.
    if (links > kLargeWriteRows) {
      auto raiseTask = raisePageCache();
      cacheBefore = co_await std::move(raiseTask);
    }
    // The failure is kept and rethrown further down because a catch block cannot co_await, and the
    // page cache has to be restored on both paths.
    std::exception_ptr failure;
    try {
      const auto rowsStart = std::chrono::steady_clock::now();
      auto apply = channels_.diffApply(input, skipDeletes, progress.fromWriter, beside->build);
      *diff = co_await std::move(apply);
      const auto linksStart = std::chrono::steady_clock::now();
      // The links are built only now because they need the ids that the diff has just settled.
      auto rest = writeCategories(*diff, sourceId, input->categories(),
                                  linksAfterWrite(*input, *diff), skipDeletes, progress.fromLinks);
      co_await std::move(rest);
      // The links are stored: the ids of a large diff go now, not with the
      // catalogue's transaction.
      releaseWrittenIds(*diff);
      const auto derivedStart = std::chrono::steady_clock::now();
      auto finish = channels_.finishFirstLoad(beside->build, input);
      // Three outcomes reach the log line: true for tables copied from the side build, false for
      // tables built in place, and empty, which adds nothing to the line.
      const std::optional<bool> copied = co_await std::move(finish);
      debug("[sync] " + sourceId + ": rows written in " + millisecondsText(linksStart - rowsStart) +
            ", categories and links in " + millisecondsText(derivedStart - linksStart) +
            (copied ? std::string(*copied ? ", derived tables copied in "
                                          : ", derived tables built in place in ") +
                          millisecondsText(std::chrono::steady_clock::now() - derivedStart)
                    : std::string()));
    } catch (...) {
      failure = std::current_exception();
    }
    // The cache size belongs to the connection and not to the transaction, so without this step
    // later writes would keep the large cache, even after a rollback.
    if (cacheBefore) {
      auto restoreTask = restorePageCache(*cacheBefore);
      co_await std::move(restoreTask);
    }
    if (failure) std::rethrow_exception(failure);
    // Closing report, with all links counted as stored: for 100 rows it tells 200 of 200. If the
    // diff told no total, both numbers are the link count.
    progress.tell(*progress.told + links, *progress.told);
    if (onWritten) {
      const auto recordsStart = std::chrono::steady_clock::now();
      auto written = onWritten();
      co_await std::move(written);
      debug("[sync] " + sourceId + ": source records written in " +
            millisecondsText(std::chrono::steady_clock::now() - recordsStart));
    }
    throwIfShareEnded(sourceId);
  };
  co_await inCatalogueTransaction(std::move(body), std::move(frame));
  DiffStats out = *diff;
  co_return out;
}

// The deleter passes the rows to a pool worker, so whoever drops the last reference does not wait
// for a large catalogue to be freed.
std::shared_ptr<const M3uCatalogue> ParsedCatalogueWriter::hold(M3uCatalogue catalogue) {
  // Long to free while the log is copied back into the database file.
  return std::shared_ptr<const M3uCatalogue>(
      new M3uCatalogue(std::move(catalogue)),
      [](const M3uCatalogue* rows) { backgroundPool().start([rows] { delete rows; }); });
}

// Returns the setting as it was, for restorePageCache to write back with its sign: SQLite reads a
// positive number as pages and a negative one as KiB.
QCoro::Task<int64_t> ParsedCatalogueWriter::raisePageCache() {
  auto raise = [](db::Connection& c) {
    const db::ResultSet rs = c.select("PRAGMA main.cache_size");
    const int64_t before = rs.empty() ? 0 : rs[0][0].asInt();
    // The minus sign makes the number KiB, so 32768 stands for 32 MiB whatever the page size.
    c.execute("PRAGMA main.cache_size = -" + std::to_string(kLargeWriteCacheKib));
    return before;
  };
  auto raiseTask = db_.write(std::move(raise));
  co_return co_await std::move(raiseTask);
}

QCoro::Task<void> ParsedCatalogueWriter::restorePageCache(int64_t before) {
  auto restore = [before](db::Connection& c) {
    c.execute("PRAGMA main.cache_size = " + std::to_string(before));
  };
  auto restoreTask = db_.write(std::move(restore));
  co_await std::move(restoreTask);
}

// Stores the categories, prunes those that are gone, then stores the links under the ids the rows
// really have. With skipDeletes it only adds and updates, and nothing of the source is removed.
// The diff must outlive the call, since remapped link views point into it.
template <class Link>
QCoro::Task<void> ParsedCatalogueWriter::writeCategories(
    const DiffStats& diff, const std::string& sourceId,
    std::vector<LocalCategoriesRowPatch> categories, std::vector<Link> links, bool skipDeletes,
    LocalCategoryRepository::LinkProgress onLinks) {
  if (!diff.wipeGuarded.empty()) {
    debug("[sync] " + sourceId + ": WIPE GUARD fired for " + joined(diff.wipeGuarded) +
          " — incoming payload had zero rows of these types while the source still has some "
          "(flaked endpoint?); kept existing rows instead of deleting them");
  }
  // Categories and links of a guarded type stay as they are, like its rows.
  const std::vector<std::string> guarded = diff.wipeGuarded;
  // Collected before the upsert, which takes the list away. The prune below spares these ids.
  std::set<std::string> keepIds;
  for (const auto& c : categories) keepIds.insert(c.id.value());
  auto upsert = categories_.bulkUpsert(std::move(categories));
  co_await std::move(upsert);
  if (!skipDeletes) {
    auto prune = categories_.deleteBySourceWhereNotIn(sourceId, keepIds, guarded);
    co_await std::move(prune);
  }
  // With a remap of a to b, a link to a is changed to b, the id its row is stored under. Ids that
  // are absent from the map or mapped to themselves stay. A source that was empty had no stored
  // ids to take over, so the pass is skipped.
  if (!diff.sourceWasEmpty && !diff.idRemap.empty()) {
    for (auto& link : links) {
      auto it = diff.idRemap.find(std::string(channelIdOf(link)));
      if (it != diff.idRemap.end() && it->second != it->first) setChannelId(link, it->second);
    }
  }
  if (skipDeletes) {
    auto add = categories_.addCategoryLinks(std::move(links));
    co_await std::move(add);
  } else {
    // Only link views report progress. The branch is chosen at compile time, so each link type
    // needs just its own overload of replaceCategoryLinks. On the skipDeletes path above, no link
    // progress is told.
    if constexpr (std::is_same_v<Link, CategoryLinkView>) {
      auto replace = categories_.replaceCategoryLinks(sourceId, std::move(links),
                                                      diff.sourceWasEmpty, guarded, onLinks);
      co_await std::move(replace);
    } else {
      auto replace = categories_.replaceCategoryLinks(sourceId, std::move(links),
                                                      diff.sourceWasEmpty, guarded);
      co_await std::move(replace);
    }
  }
}

// Begin, the body's writes and the commit are separate jobs for the writer, and the transaction
// stays open between them. The caller must therefore hold the catalogue write mutex, as
// inCatalogueTransaction does. A failure of the body or the commit leads to the rollback below.
QCoro::Task<void> ParsedCatalogueWriter::writerTransaction(std::function<QCoro::Task<void>()> body,
                                                           bool besideAttached) {
  // Any failure rolls the whole transaction back: its steps need no
  // savepoints of their own.
  auto begin = [besideAttached](db::Connection& c) {
    if (!besideAttached) {
      // Takes the write lock at once, so a busy database fails here and not in the middle of the
      // body.
      c.execute("BEGIN IMMEDIATE");
      c.setWholeTransaction(true);
      return;
    }
    // The catalogue's write lock at once, without the attached file's.
    c.execute("BEGIN");
    try {
      // Deletes no row, but as a write statement it makes SQLite take the lock on main. BEGIN
      // IMMEDIATE would lock every attached database as well.
      c.execute("DELETE FROM main.local_source_sync_states WHERE 0");
    } catch (...) {
      // The rollback at the end of this method does not cover a failed begin, so the transaction
      // just opened has to be closed here.
      c.executeScript("ROLLBACK");
      throw;
    }
    c.setWholeTransaction(true);
  };
  auto beginTask = db_.write(std::move(begin));
  co_await std::move(beginTask);
  std::exception_ptr failure;
  try {
    auto task = body();
    co_await std::move(task);
    auto commit = [](db::Connection& c) {
      c.execute("COMMIT");
      c.setWholeTransaction(false);
    };
    auto commitTask = db_.write(std::move(commit),
                                db::tables("local_channels", "local_categories",
                                           "local_channel_categories", "local_source_sync_states",
                                           "local_source_content_sync_states", "local_app_meta"));
    const auto commitStart = std::chrono::steady_clock::now();
    co_await std::move(commitTask);
    // Only commits slower than 100 ms are logged.
    if (const auto took = std::chrono::steady_clock::now() - commitStart;
        took > std::chrono::milliseconds(100)) {
      debug("[sync] catalogue transaction committed in " + millisecondsText(took));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto rollback = [](db::Connection& c) {
      c.setWholeTransaction(false);
      // SQLite rolls back by itself after some errors, such as a full disk, and a ROLLBACK without
      // an open transaction would be an error of its own.
      if (c.inTransaction()) c.executeScript("ROLLBACK");
    };
    // An error of the rollback is dropped so that the caller gets the one that caused it.
    try {
      auto rollbackTask = db_.write(std::move(rollback));
      co_await std::move(rollbackTask);
    } catch (...) {
    }
    std::rethrow_exception(failure);
  }
}

// Holds the catalogue write mutex over the whole frame, so another catalogue write cannot come
// between `before`, the transaction and `after`. Both frame steps run outside the transaction:
// `after` starts once it has been committed or rolled back.
QCoro::Task<void> ParsedCatalogueWriter::inCatalogueTransaction(
    std::function<QCoro::Task<void>()> body, TransactionFrame frame) {
  std::function<QCoro::Task<void>()> locked = [this, body, frame]() -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      bool besideAttached = false;
      if (frame.before) {
        auto before = frame.before();
        besideAttached = co_await std::move(before);
      }
      auto task = writerTransaction(body, besideAttached);
      co_await std::move(task);
    } catch (...) {
      failure = std::current_exception();
    }
    // Runs after a failure too, even one thrown by `before`, so it must cope with a half-prepared
    // state.
    if (frame.after) {
      try {
        auto after = frame.after();
        co_await std::move(after);
      } catch (...) {
        // The first failure wins. An error of `after` alone is also thrown, although the write has
        // been committed by then.
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  };
  auto task = db_.catalogueWriteMutex().protect(std::move(locked));
  co_await std::move(task);
}

}  // namespace ombrix
