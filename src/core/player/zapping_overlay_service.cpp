#include "core/player/zapping_overlay_service.h"

#include <algorithm>

#include "base/async/async.h"
#include "data/local/repositories/local_epg_repository.h"

namespace ombrix {

QCoro::Task<std::vector<EpgProgram>> ZappingOverlayService::loadChannelDayEpg(std::string sourceId,
                                                                              int days,
                                                                              std::string tvgId) {
  // The window: the asked days back (or the default), and the days ahead.
  const DateTime now = clock_.now();
  const int back = days < 1 ? kDefaultDaysBack : days;
  const DateTime start = now.subtract(std::chrono::hours(24 * back));
  const DateTime end = now.add(std::chrono::hours(24 * kDaysAhead));
  // A read that takes too long answers no programmes.
  std::vector<LocalEpgProgram> rows;
  try {
    auto reading = withTimeout(repository_.getProgramsForChannel(sourceId, tvgId, start, end),
                               kReadLimit, "loadChannelDayEpg", clock_);
    rows = co_await std::move(reading);
  } catch (const TimeoutException&) {
    if (log_) log_("loadChannelDayEpg TIMEOUT tvgId=" + tvgId);
    rows.clear();
  }
  // The programmes in start order.
  std::vector<EpgProgram> programs;
  programs.reserve(rows.size());
  for (const LocalEpgProgram& row : rows) programs.push_back(LocalEpgProgramMapper::toModel(row));
  std::stable_sort(programs.begin(), programs.end(), [](const EpgProgram& a, const EpgProgram& b) {
    return a.startTime < b.startTime;
  });
  if (log_) {
    log_("loadChannelDayEpg tvgId=" + tvgId + " fetched=" + std::to_string(programs.size()));
  }
  co_return programs;
}

}  // namespace ombrix
