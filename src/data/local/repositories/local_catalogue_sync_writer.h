#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/publication_ranking.h"
#include "data/local/repositories/diff_stats.h"

namespace ombrix {

class AppDatabase;
class CatalogueSideBuild;
namespace db {
class Connection;
class WorkProgress;
}  // namespace db

// Publishes the catalogue of one source that a background worker staged into
// a scratch SQLite file (tables channels, categories, links): the file is
// attached as "sync_scratch" and reconciled into the catalogue tables with
// set-based statements, so its rows never pass through memory.
//
// Use: build, `begin()`, let the stager write the file, `publishScratch()`,
// and always `cleanup()`. Called on the database's thread. Every statement
// runs on the writer connection, which owns the TEMP work tables; a
// re-sync's reconciliation keeps its own in a file attached as "sync_work"
// beside the scratch file, from the attach to the detach.
class LocalCatalogueSyncWriter {
 public:
  // Runs inside the publication transaction after the reconciliation; its
  // failure rolls the whole publication back.
  using PublishedCallback = std::function<QCoro::Task<void>()>;
  // The steps of the reconciliation, each told to the progress as it ends.
  static constexpr int kReconcileSteps = 10;

  // `preservedTypes`: content types this run does not sync; their items,
  // categories and links are never deleted.
  LocalCatalogueSyncWriter(AppDatabase& database, std::vector<std::string> preservedTypes,
                           std::string sourceId, bool supportsUpdateFrom = true);
  ~LocalCatalogueSyncWriter();
  LocalCatalogueSyncWriter(const LocalCatalogueSyncWriter&) = delete;
  LocalCatalogueSyncWriter& operator=(const LocalCatalogueSyncWriter&) = delete;

  // Creates the TEMP work tables and clears what earlier runs left.
  QCoro::Task<void> begin();
  // Throws StateError "begin() must be called first" before `begin`, and
  // PathNotFoundException when the file is missing ("Scratch catalogue was
  // removed") or holds no schema object ("Scratch catalogue is empty").
  // Holds the catalogue write mutex throughout; detaches the file whatever
  // happens. Returns zero counts and the guarded types.
  QCoro::Task<DiffStats> publishScratch(std::string scratchPath, PublishedCallback onPublished);
  // Told on the database's thread how the publication goes: the
  // kReconcileSteps steps of the reconciliation, the slices of their loops,
  // and the work of the writer's statements from the file's attach to its
  // detach. Set before `publishScratch`; must outlive it.
  void setProgress(db::WorkProgress* progress) { progress_ = progress; }
  // From this many staged items on (CatalogueSideBuild::kMinimumItems unless
  // set), a first load into an empty catalogue builds its full-text table and
  // browse orders beside the publication. Set before `publishScratch`.
  void setSideBuildMinimum(int64_t items) { sideBuildMinimum_ = items; }
  // Whether the side build waits for a spare core (CatalogueSideBuild::
  // spareCoreLikely); on unless set.
  void setSideBuildNeedsSpareCore(bool needs) { sideBuildNeedsSpareCore_ = needs; }
  // How long the publication waits for a side build still running when it
  // needs its tables: unless set, a tenth of the publication's time so far
  // (at least 250 ms); past it, the publication builds them itself.
  void setSideBuildWaitLimit(std::chrono::milliseconds limit) { sideBuildWaitLimit_ = limit; }
  // How new items take their orders (ranked unless set: a playlist's keep
  // the orders they were staged with). Set before `publishScratch`.
  void setPublicationOrder(PublicationOrder order) { order_ = order; }
  // Whether the last publication took the tables built beside it.
  bool tookSideBuild() const { return tookSideBuild_; }
  // Deletes this run's staged and derived rows; does nothing unless begun.
  QCoro::Task<void> cleanup();

  const std::string& runId() const { return runId_; }
  const std::string& sourceId() const { return sourceId_; }
  bool isBegun() const { return begun_; }

 private:
  struct Tables {
    std::string channels;
    std::string categories;
    std::string links;
  };
  static Tables stagingTables();
  static Tables scratchTables();
  // The key that selects the staged rows: the run id for the TEMP staging
  // tables, the source id for a scratch file.
  std::string inputRunId() const;
  DiffStats reconcile(db::Connection& c);
  // The steps of `publishScratch`, under the catalogue write mutex: the
  // file attached (returns the mapping limit to restore), the
  // reconciliation and the callback in one transaction, committed or rolled
  // back, then the derived rows deleted and the file detached.
  QCoro::Task<int64_t> attachScratch(std::string path);
  QCoro::Task<DiffStats> reconcileAndCommit(std::string path, PublishedCallback onPublished);
  QCoro::Task<void> detachScratch(std::string path, int64_t mappedLimit);
  // Before the publication's transaction, with the scratch file attached: a
  // large first load into an empty catalogue starts building its derived
  // tables beside the publication (`CatalogueSideBuild`), in a file attached
  // as "sync_derived".
  void startSideBuild(db::Connection& c, const std::string& scratchPath);

  AppDatabase& db_;
  std::vector<std::string> preservedTypes_;
  std::string sourceId_;
  bool supportsUpdateFrom_;
  std::string runId_;
  bool begun_ = false;
  Tables tables_;
  db::WorkProgress* progress_ = nullptr;
  // Set from `startSideBuild` until the scratch file is detached.
  std::unique_ptr<CatalogueSideBuild> sideBuild_;
  int64_t sideBuildMinimum_;
  bool sideBuildNeedsSpareCore_ = true;
  std::optional<std::chrono::milliseconds> sideBuildWaitLimit_;
  bool tookSideBuild_ = false;
  PublicationOrder order_ = PublicationOrder::ranked;
};

}  // namespace ombrix
