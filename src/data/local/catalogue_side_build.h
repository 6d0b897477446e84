#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/local/publication_ranking.h"

struct sqlite3;

namespace ombrix {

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
class CatalogueSideBuild {
 public:
  // From this many staged items on, a first load builds its derived tables
  // beside the publication.
  static constexpr int64_t kMinimumItems = 20000;

  // Starts the thread, which reads the staged rows of `runId` (of source
  // `sourceId`) from the scratch file and writes a new file at `path` (an
  // empty file may stand there already; any content is replaced). The items
  // take their orders as the writer gives them (`order`).
  CatalogueSideBuild(std::string scratchPath, std::string path, std::string runId,
                     std::string sourceId, PublicationOrder order = PublicationOrder::ranked);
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
  const std::string& path() const { return path_; }

  // Whether a thread started now would likely find a core of its own: this
  // process may run on two cores or more, and the machine's one-minute load
  // leaves one of its cores free.
  static bool spareCoreLikely();

  // The tables the writer copies, in the main database as in the file.
  static const std::vector<std::string>& copiedTables();
  // The full-text table's own tables among them.
  static const std::vector<std::string>& fullTextTables();

 private:
  void run();
  // Throws once the destructor has begun.
  void throwIfCancelled();

  std::string scratchPath_;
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
