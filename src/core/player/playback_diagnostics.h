#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

class UnifiedPlayer;

// One reading of the engine's decoding state for the statistics overlay.
// A field is none when the engine gives no readable value.
struct PlaybackDiagnostics {
  std::optional<std::string> hwdec;
  std::optional<double> estimatedFps;
  std::optional<int64_t> droppedFrames;
  std::optional<int64_t> decoderDroppedFrames;
  std::optional<std::string> videoCodec;
  std::optional<int64_t> width;
  std::optional<int64_t> height;
  std::optional<double> cacheDurationSeconds;
  std::optional<std::string> colorMatrix;
  std::optional<std::string> primaries;
  std::optional<std::string> gamma;
  std::optional<std::string> colorLevels;

  // BT.2020 primaries, or a PQ or HLG transfer.
  bool isHdr() const {
    return primaries == "bt.2020" || gamma == "smpte2084" || gamma == "pq" ||
           gamma == "arib-std-b67" || gamma == "hlg";
  }

  friend bool operator==(const PlaybackDiagnostics&, const PlaybackDiagnostics&) = default;
};

// Reads the diagnostics properties one after the other; never throws for
// a property that cannot be read or parsed.
QCoro::Task<PlaybackDiagnostics> readPlaybackDiagnosticsFromPlayer(UnifiedPlayer& player);

}  // namespace ombrix
