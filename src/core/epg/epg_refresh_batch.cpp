/*
 * Keeps prepared guides in a map by key, so a repeated request gets the stored pointer as long as
 * its file still exists.
 */
#include "core/epg/epg_refresh_batch.h"

#include <filesystem>

namespace ombrix {

QCoro::Task<std::shared_ptr<PreparedEpgGuide>> EpgRefreshBatch::loadOrPrepare(std::string key,
                                                                              Prepare prepare) {
  if (auto it = files_.find(key); it != files_.end()) {
    std::error_code ec;
    if (std::filesystem::exists(it->second->file(), ec)) {
      auto guide = it->second;
      co_return guide;
    }
    files_.erase(it);  // the file went away: prepare it again
  }
  auto guide = co_await prepare();
  files_[key] = guide;
  co_return guide;
}

QCoro::Task<void> EpgRefreshBatch::close() {
  // Drops this map's references; a caller that still holds a guide keeps it alive.
  files_.clear();
  co_return;
}

}  // namespace ombrix
