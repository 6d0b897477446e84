#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "runtime/platform/sync_temp_workspace.h"

namespace ombrix {

// A guide file on disk (downloaded, or unpacked from a download) in a
// private workspace that is deleted with the last reference.
class PreparedEpgGuide {
 public:
  PreparedEpgGuide(std::unique_ptr<SyncTempWorkspace> workspace, std::filesystem::path file)
      : workspace_(std::move(workspace)), file_(std::move(file)) {}
  ~PreparedEpgGuide() {
    if (workspace_) workspace_->closeNow();
  }
  PreparedEpgGuide(const PreparedEpgGuide&) = delete;
  PreparedEpgGuide& operator=(const PreparedEpgGuide&) = delete;

  const std::filesystem::path& file() const { return file_; }
  uint64_t size() const {
    std::error_code ec;
    const auto n = std::filesystem::file_size(file_, ec);
    return ec ? 0 : n;
  }

 private:
  std::unique_ptr<SyncTempWorkspace> workspace_;
  std::filesystem::path file_;
};

}  // namespace ombrix
