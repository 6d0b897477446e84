#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace ombrix {

// The result of one guide refresh.
enum class LocalEpgRefreshOutcome { skipped, failed, refreshed };

enum class EpgLoadPhase { downloading, preparing, importing, ready, error };

// The load progress of one source's guide refresh.
struct EpgLoadProgress {
  std::string sourceId;
  EpgLoadPhase phase = EpgLoadPhase::downloading;
  int64_t receivedBytes = 0;
  std::optional<int64_t> totalBytes;
  int64_t importedPrograms = 0;
  // The source already had a usable guide: views that show progress ignore it.
  bool background = false;

  friend bool operator==(const EpgLoadProgress&, const EpgLoadProgress&) = default;

  // 1 when ready; received / total while downloading with a known total.
  std::optional<double> fraction() const {
    if (phase == EpgLoadPhase::ready) return 1.0;
    if (phase == EpgLoadPhase::downloading && totalBytes && *totalBytes > 0) {
      return std::clamp(static_cast<double>(receivedBytes) / static_cast<double>(*totalBytes), 0.0,
                        1.0);
    }
    return std::nullopt;
  }
};

}  // namespace ombrix
