#include "core/epg/epg_progress_estimate.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ombrix {

namespace {

std::optional<double> ceilingOf(EpgLoadPhase phase) {
  switch (phase) {
    case EpgLoadPhase::downloading:
      return 0.65;
    case EpgLoadPhase::preparing:
      return 0.78;
    case EpgLoadPhase::importing:
      return 0.97;
    default:
      return std::nullopt;
  }
}

}  // namespace

double EpgProgressEstimate::update(const std::map<std::string, EpgLoadProgress>& progress,
                                   const std::set<std::string>& sourceIds) {
  if (sourceIds.empty()) {
    for (const auto& [id, entry] : progress) tracked_.insert(id);
  } else {
    tracked_.insert(sourceIds.begin(), sourceIds.end());
  }
  for (const auto& id : tracked_) {
    const auto it = progress.find(id);
    if (it == progress.end()) continue;
    const EpgLoadProgress& p = it->second;
    phases_[id] = p.phase;
    const double current = estimates_.count(id) ? estimates_[id] : 0.0;
    double target = current;
    switch (p.phase) {
      case EpgLoadPhase::downloading: {
        double fraction = 0;
        if (p.totalBytes && *p.totalBytes > 0) {
          fraction = std::clamp(
              static_cast<double>(p.receivedBytes) / static_cast<double>(*p.totalBytes), 0.0, 1.0);
        }
        target = 0.02 + 0.63 * fraction;
        break;
      }
      case EpgLoadPhase::preparing:
        target = 0.70;
        break;
      case EpgLoadPhase::importing:
        target = 0.80 + 0.17 * (1 - std::exp(-static_cast<double>(p.importedPrograms) / 10000.0));
        break;
      case EpgLoadPhase::ready:
        target = 1.0;
        break;
      case EpgLoadPhase::error:
        break;
    }
    estimates_[id] = std::max(current, target);
  }
  return _aggregate();
}

double EpgProgressEstimate::tick() {
  for (const auto& id : tracked_) {
    const auto phase = phases_.find(id);
    if (phase == phases_.end()) continue;
    const auto ceiling = ceilingOf(phase->second);
    if (!ceiling) continue;
    double& estimate = estimates_[id];
    if (estimate < *ceiling) estimate += (*ceiling - estimate) * 0.03;
  }
  return _aggregate();
}

void EpgProgressEstimate::reset() {
  tracked_.clear();
  estimates_.clear();
  phases_.clear();
  value_ = 0;
}

double EpgProgressEstimate::_aggregate() {
  if (tracked_.empty()) return value_;
  double sum = 0;
  for (const auto& id : tracked_) {
    const auto it = estimates_.find(id);
    sum += it == estimates_.end() ? 0.0 : it->second;
  }
  const double mean = std::min(kCap, sum / static_cast<double>(tracked_.size()));
  value_ = std::max(value_, mean);
  return value_;
}

}  // namespace ombrix
