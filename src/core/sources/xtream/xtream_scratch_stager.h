#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/sources/xtream/growing_spool.h"
#include "core/sources/xtream/xtream_catalogue_stream.h"

namespace ombrix {

namespace db {
class WorkProgress;
}

// One content type to stage: its stream spool and the panel's category list.
// With `growing`, the spool is read from it while its download runs
// (`spoolPath` is not read); a download that fails fails the staging, which
// is then to be thrown away.
struct XtreamScratchInput {
  XtreamCatalogueType type = XtreamCatalogueType::live;
  std::string spoolPath;
  nlohmann::json categories;  // decoded answer of get_*_categories
  std::shared_ptr<GrowingSpool> growing;
};

struct XtreamCatalogueFiles {
  std::string sourceId;
  std::vector<XtreamScratchInput> inputs;
  std::set<std::string> hiddenCategoryIds;  // canonical ids
  int64_t batchSize = 3000;
  std::chrono::milliseconds pause{0};  // between batches
};

struct XtreamScratchRequest : XtreamCatalogueFiles {
  std::string scratchPath;  // created new; the caller owns the file
};

struct XtreamScratchResult {
  int64_t channelCount = 0;
  std::optional<std::string> archiveStreamId;  // first live row with an archive
  std::map<XtreamCatalogueType, int64_t> elementCounts;
};

// Stages stream lists into a new scratch SQLite file (tables channels,
// categories, links) as they become ready: each list added is parsed from
// then on by a thread of its own, while one writer thread appends the
// batches (a small queue bounds the rows held in memory). Rows from several
// lists interleave; what the file ends with does not depend on the order.
//
// Thread affinity: made, fed and awaited on one thread (the UI thread in the
// sync); its own threads hold a shared state, so dropping the object without
// awaiting it stops them at their next batch. Counts may be read from any
// thread.
class XtreamScratchStaging {
 public:
  // `request.inputs` are added at once; `expectedLists` sizes the queue.
  explicit XtreamScratchStaging(const XtreamScratchRequest& request, size_t expectedLists = 3);
  ~XtreamScratchStaging();
  XtreamScratchStaging(const XtreamScratchStaging&) = delete;
  XtreamScratchStaging& operator=(const XtreamScratchStaging&) = delete;

  // Starts parsing one more list. Not after `finish` or `stop`.
  void add(XtreamScratchInput input);
  // No list comes after the ones added: the result once every list is
  // written and the file finished. A format, spool or SQLite error is
  // rethrown unchanged once every thread ended. `progress`, when given, is
  // told the file's finish (CatalogueScratchFile::kFinishSteps steps) on the
  // writer thread once every list is written.
  QCoro::Task<XtreamScratchResult> finish(std::shared_ptr<db::WorkProgress> progress = nullptr);
  // Ends the threads at their next batch and waits for them; the file is
  // left unfinished. Nothing is thrown.
  QCoro::Task<void> stop();
  // Asks the threads to end at their next batch without waiting; a `finish`
  // then fails with a std::runtime_error.
  void requestStop();

  // The file ends without the indexes only a re-sync's publication reads:
  // for a first load of the source. Before `finish`; from any thread.
  void skipResyncIndexes();

  // Spool bytes parsed so far and channel rows written so far (all lists).
  int64_t bytesParsed() const;
  int64_t rowsWritten() const;

  // The state the threads share (also run on the calling thread by
  // stageXtreamCatalogueToScratchNow).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::optional<QCoro::Task<XtreamScratchResult>> writer_;
};

// Stages the spools of `request` into a new scratch SQLite file (tables
// channels, categories, links) on a worker thread of its own, one batch of
// rows in memory at a time; duplicate streams of a type keep the row of the
// first category in panel order. A format, spool or SQLite error leaves the
// half-written file to the caller's workspace and is rethrown unchanged.
QCoro::Task<XtreamScratchResult> stageXtreamCatalogueToScratch(XtreamScratchRequest request);

// The staging itself, on the calling thread.
XtreamScratchResult stageXtreamCatalogueToScratchNow(const XtreamScratchRequest& request);

}  // namespace ombrix
