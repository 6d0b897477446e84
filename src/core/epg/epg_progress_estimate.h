#pragma once

#include <map>
#include <set>
#include <string>

#include "core/epg/epg_load_progress.h"

namespace ombrix {

// A monotonic estimate of guide refresh progress over several sources: it
// never goes back, creeps forward once per `tick` while a phase lasts, and
// stays at or below 97 % until the caller shows the end.
class EpgProgressEstimate {
 public:
  static constexpr double kCap = 0.97;

  double update(const std::map<std::string, EpgLoadProgress>& progress,
                const std::set<std::string>& sourceIds);
  double tick();
  void reset();
  double value() const { return value_; }

 private:
  double _aggregate();

  std::set<std::string> tracked_;
  std::map<std::string, double> estimates_;
  std::map<std::string, EpgLoadPhase> phases_;
  double value_ = 0;
};

}  // namespace ombrix
