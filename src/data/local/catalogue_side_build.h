#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/local/publication_ranking.h"

struct sqlite3;

namespace ombrix {

namespace db {
class Connection;
}  // namespace db

// What a first load into an empty catalogue derives from its items, built on
// a thread and in a file of their own while the writer publishes the items:
// the full-text table and the browse orders (titles, category previews and
// orders). The writer copies the finished tables in afterwards
// (`LocalCatalogueSyncWriter`), so that both halves of a large first
// publication run side by side.
//
// The file takes the catalogue's own definitions of the copied tables
// (`copiedTables`); its items and links are narrow copies of the staged rows
// that only feed them, with the row ids the writer gives the items when it
// inserts them in parser id order into an empty table. The file holds no
// triggers: the writer names tables without their database while the file is
// attached. A failure leaves nothing the writer could copy: `waitAtMost` is
// false and the writer builds the tables itself.
//
// The items and links come from a scratch file, or from a feed that writes
// them itself (a write of rows held in memory, a first load's or that of a
// re-sync rewriting most of the catalogue's only source). The writer attaches the file
// as "sync_derived" before its transaction begins and copies the tables in
// with `fitsInto`, `copyFullTextInto` and `copyBrowseOrdersInto`.
class CatalogueSideBuild {
 public:
  // Writes the feed's items and links on the build's thread, inside its
  // transaction: into `local_channels` (rowid, id, source_id, type, tmdb_id,
  // cleaned_name, search_name, year, quality, source_poster_url,
  // source_rating, source_order, added_at, is_hidden) each item under the row
  // id the writer gives it, and into `local_channel_categories`
  // (category_id, channel_id) the links whose category previews it builds
  // (none: the writer notes the categories). May throw; the build then fails.
  using Feed = std::function<void(db::Connection&)>;

  // From this many staged items on, a first load builds its derived tables
  // beside the publication.
  static constexpr int64_t kMinimumItems = 20000;

  // When a write builds its derived tables beside it.
  struct Options {
    int64_t minimumItems = kMinimumItems;
    // Only with a core of its own likely free (`spareCoreLikely`).
    bool needsSpareCore = true;
    // How long the write waits for a build still running when it needs its
    // tables; unless set, the write's own rule.
    std::optional<std::chrono::milliseconds> waitLimit;
  };

  // Starts the thread, which reads the staged rows of `runId` (of source
  // `sourceId`) from the scratch file and writes a new file at `path` (an
  // empty file may stand there already; any content is replaced). The items
  // take their orders as the writer gives them (`order`).
  CatalogueSideBuild(std::string scratchPath, std::string path, std::string runId,
                     std::string sourceId, PublicationOrder order = PublicationOrder::ranked);
  // The same for items and links that `feed` writes (of source `sourceId`).
  CatalogueSideBuild(Feed feed, std::string path, std::string sourceId);
  // Interrupts a build still running, waits for the thread, removes the file.
  ~CatalogueSideBuild();
  CatalogueSideBuild(const CatalogueSideBuild&) = delete;
  CatalogueSideBuild& operator=(const CatalogueSideBuild&) = delete;

  // Waits for the build at most `limit`. True when the file holds every
  // copied table complete; a failure is logged. A build not done by then is
  // let go (it stops at its next step) and false returned: the writer's own
  // steps are then cheaper than waiting for a build that a busy machine
  // leaves no time to.
  bool waitAtMost(std::chrono::milliseconds limit);
  // How long a writer that has worked `writeSoFar` beside the build waits for
  // it: half that time, at least 250 ms. The build has run beside the whole
  // write and is mostly near its end by then, and building its tables in
  // place instead takes about as long as the build itself.
  static std::chrono::milliseconds waitLimitAfter(std::chrono::steady_clock::duration writeSoFar);
  const std::string& path() const { return path_; }

  // Whether a thread started now would likely find a core of its own: this
  // process may run on two cores or more, and the machine's one-minute load
  // leaves one of its cores free.
  static bool spareCoreLikely();

  // The tables the writer copies, in the main database as in the file.
  static const std::vector<std::string>& copiedTables();
  // The full-text table's own tables among them.
  static const std::vector<std::string>& fullTextTables();

  // On the writer's connection, with the finished file attached as
  // "sync_derived": whether its tables can be copied in. The write inserted
  // `items` items into an empty catalogue under the row ids 1 to `items`, as
  // the build numbered them, and the copied tables have the same definitions
  // in both files.
  static bool fitsInto(db::Connection& c, int64_t items);
  // The same for a write that kept the row ids of stored items (a re-sync):
  // the catalogue and the build hold `items` items each, under the same row
  // ids (their least, greatest and sum).
  static bool holdsItemsOf(db::Connection& c, int64_t items);
  // The full-text table of the build, as a table of its own: a new full-text
  // table (whose state nothing has read yet) takes the build's rows. Checked
  // on the last item that has a name; false, with the table empty again, when
  // the check fails (logged with `sourceId`).
  static bool copyFullTextInto(db::Connection& c, const std::string& sourceId);
  // The browse orders of the build; the notes' triggers back.
  static void copyBrowseOrdersInto(db::Connection& c);

 private:
  void run();
  // Throws once the destructor has begun.
  void throwIfCancelled();

  std::string scratchPath_;
  Feed feed_;  // set: the items and links come from it, not from the scratch file
  std::string path_;
  std::string runId_;
  std::string sourceId_;
  PublicationOrder order_;
  // The build's connection while it is open, for `interrupt`.
  std::mutex handleMutex_;
  sqlite3* handle_ = nullptr;
  bool cancelled_ = false;
  // Set under `handleMutex_` when `run` has ended, with `ended_` told.
  bool finished_ = false;
  std::condition_variable ended_;
  bool built_ = false;
  std::string failure_;
  std::thread thread_;
};

}  // namespace ombrix
