#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "data/local/tables/local_epg_programs.h"

namespace ombrix {

class AppDatabase;

// Where a guide import stages its rows outside the writer lock before they
// are copied into the main database in one step (the guide scratch writer,
// `LocalEpgScratchWriter`, implements it).
class EpgScratchStage {
 public:
  virtual ~EpgScratchStage() = default;
  virtual QCoro::Task<void> stageBatch(std::vector<LocalEpgProgramsRowPatch> rows) = 0;
  // Copies the staged rows under the writer lock; `guard` throws to abort.
  // Answers the number of rows evicted outside [earliestStart, latestStart].
  virtual QCoro::Task<int64_t> publish(std::function<void()> guard, DateTime earliestStart,
                                       DateTime latestStart, bool replace) = 0;
  // Idempotent; deletes the scratch files.
  virtual QCoro::Task<void> close() = 0;
};

using EpgScratchFactory = std::function<QCoro::Task<std::unique_ptr<EpgScratchStage>>(
    AppDatabase& database, std::string sourceId)>;

}  // namespace ombrix
