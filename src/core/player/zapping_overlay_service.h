#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "models/epg_program.h"

namespace ombrix {

class LocalEpgRepository;

// The guide window a zapping overlay shows for one channel: from `days`
// days back (7 when below 1) to 2 days ahead, in start order.
//
// Thread affinity: the UI thread; `repository` and `clock` outlive it.
class ZappingOverlayService {
 public:
  static constexpr Millis kReadLimit{5000};
  static constexpr int kDefaultDaysBack = 7;
  static constexpr int kDaysAhead = 2;

  using Log = std::function<void(const std::string& line)>;

  ZappingOverlayService(LocalEpgRepository& repository, Clock& clock, Log log = {})
      : repository_(repository), clock_(clock), log_(std::move(log)) {}

  // A read that takes longer than 5 s gives an empty list; other read
  // failures reach the caller.
  QCoro::Task<std::vector<EpgProgram>> loadChannelDayEpg(std::string sourceId, int days,
                                                         std::string tvgId);

 private:
  LocalEpgRepository& repository_;
  Clock& clock_;
  Log log_;
};

}  // namespace ombrix
