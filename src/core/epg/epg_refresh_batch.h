#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "core/epg/prepared_epg_guide.h"

namespace ombrix {

// The prepared guides of one refresh run over several sources: sources that
// share a guide address download and unpack it once. Files stay on disk
// until `close`.
//
// Thread affinity: one thread with a Qt event loop.
class EpgRefreshBatch {
 public:
  using Prepare = std::function<QCoro::Task<std::shared_ptr<PreparedEpgGuide>>()>;

  // The guide under `key`, else prepared now and kept under it.
  QCoro::Task<std::shared_ptr<PreparedEpgGuide>> loadOrPrepare(std::string key, Prepare prepare);
  QCoro::Task<void> close();

  size_t size() const { return files_.size(); }

 private:
  std::map<std::string, std::shared_ptr<PreparedEpgGuide>> files_;
};

}  // namespace ombrix
