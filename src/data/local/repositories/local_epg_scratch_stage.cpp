/*
 * Forwards staging, publishing and closing to the LocalEpgScratchWriter it owns, and passes
 * results and exceptions on unchanged. A caller gets a stage from the factory, stages its batches,
 * publishes once and closes; the writer, not this layer, enforces that order.
 */
#include "data/local/repositories/local_epg_scratch_stage.h"

namespace ombrix {

QCoro::Task<void> LocalEpgScratchStage::stageBatch(std::vector<LocalEpgProgramsRowPatch> rows) {
  auto task = writer_->stageBatch(std::move(rows));
  co_await std::move(task);
}

QCoro::Task<int64_t> LocalEpgScratchStage::publish(std::function<void()> guard,
                                                   DateTime earliestStart, DateTime latestStart,
                                                   bool replace) {
  auto task = writer_->publish(std::move(guard), earliestStart, latestStart, replace);
  const int64_t removed = co_await std::move(task);
  co_return removed;
}

QCoro::Task<void> LocalEpgScratchStage::close() {
  auto task = writer_->close();
  co_await std::move(task);
}

namespace {

// Takes sourceId by value so that the coroutine keeps it while waiting. The database stays a
// reference and must outlive the stage.
QCoro::Task<std::unique_ptr<EpgScratchStage>> createStage(AppDatabase& database,
                                                          std::string sourceId) {
  auto task = LocalEpgScratchWriter::create(database, std::move(sourceId));
  std::unique_ptr<LocalEpgScratchWriter> writer = co_await std::move(task);
  co_return std::make_unique<LocalEpgScratchStage>(std::move(writer));
}

}  // namespace

EpgScratchFactory LocalEpgScratchStage::factory() {
  return [](AppDatabase& database, std::string sourceId) {
    return createStage(database, std::move(sourceId));
  };
}

}  // namespace ombrix
