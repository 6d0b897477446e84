#pragma once

#include <memory>
#include <string>

#include "data/local/repositories/epg_scratch_stage.h"
#include "data/local/repositories/local_epg_scratch_writer.h"

namespace ombrix {

// The guide scratch writer as the refresh service's scratch stage: each
// import stages its rows in a scratch database of its own and publishes them
// into the main database in one step.
class LocalEpgScratchStage final : public EpgScratchStage {
 public:
  explicit LocalEpgScratchStage(std::unique_ptr<LocalEpgScratchWriter> writer)
      : writer_(std::move(writer)) {}

  QCoro::Task<void> stageBatch(std::vector<LocalEpgProgramsRowPatch> rows) override;
  QCoro::Task<int64_t> publish(std::function<void()> guard, DateTime earliestStart,
                               DateTime latestStart, bool replace) override;
  QCoro::Task<void> close() override;

  LocalEpgScratchWriter& writer() { return *writer_; }

  // Makes a stage over `LocalEpgScratchWriter::create`; its failure passes on.
  static EpgScratchFactory factory();

 private:
  std::unique_ptr<LocalEpgScratchWriter> writer_;
};

}  // namespace ombrix
