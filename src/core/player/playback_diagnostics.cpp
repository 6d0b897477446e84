/*
 * Takes a snapshot of the player's decoding state by awaiting its properties one by one. Textual
 * properties are stored as the player returned them, while counts, sizes, rates and durations
 * first pass through a strict number parser. Since the reads are sequential, the values of one
 * snapshot may belong to slightly different moments.
 */
#include "core/player/playback_diagnostics.h"

#include <charconv>

#include "core/player/mpv_names.h"
#include "core/player/unified_player.h"

namespace ombrix {

namespace {

// A property's text as a number of type T; none when empty or not wholly one.
template <typename T>
std::optional<T> diagnosticNumber(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  T value = 0;
  const char* end = text->data() + text->size();
  // from_chars ignores the locale and skips no leading spaces. Text left over after the number, or
  // a value outside T's range, gives none: "23.976" reads as 23.976 for double, but as int64_t
  // parsing stops at the dot and the result is none.
  auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<int64_t> diagnosticWhole(const std::optional<std::string>& text) {
  return diagnosticNumber<int64_t>(text);
}

std::optional<double> diagnosticReal(const std::optional<std::string>& text) {
  return diagnosticNumber<double>(text);
}

}  // namespace

// The coroutine keeps only a reference, so the player must stay alive until the task has finished.
QCoro::Task<PlaybackDiagnostics> readPlaybackDiagnosticsFromPlayer(UnifiedPlayer& player) {
  namespace n = mpv_names;
  PlaybackDiagnostics d;
  auto read = [&player](const char* name) { return player.getProperty(name); };
  {
    auto r = read(n::kHwdecCurrent);
    d.hwdec = co_await std::move(r);
  }
  {
    auto r = read(n::kEstimatedVfFps);
    d.estimatedFps = diagnosticReal(co_await std::move(r));
  }
  {
    auto r = read(n::kFrameDropCount);
    d.droppedFrames = diagnosticWhole(co_await std::move(r));
  }
  {
    auto r = read(n::kDecoderFrameDropCount);
    d.decoderDroppedFrames = diagnosticWhole(co_await std::move(r));
  }
  {
    auto r = read(n::kVideoCodec);
    d.videoCodec = co_await std::move(r);
  }
  {
    auto r = read(n::kVideoParamsWidth);
    d.width = diagnosticWhole(co_await std::move(r));
  }
  {
    auto r = read(n::kVideoParamsHeight);
    d.height = diagnosticWhole(co_await std::move(r));
  }
  {
    auto r = read(n::kDemuxerCacheDuration);
    d.cacheDurationSeconds = diagnosticReal(co_await std::move(r));
  }
  {
    auto r = read(n::kVideoParamsColormatrix);
    d.colorMatrix = co_await std::move(r);
  }
  {
    auto r = read(n::kVideoParamsPrimaries);
    d.primaries = co_await std::move(r);
  }
  {
    auto r = read(n::kVideoParamsGamma);
    d.gamma = co_await std::move(r);
  }
  {
    auto r = read(n::kVideoParamsColorlevels);
    d.colorLevels = co_await std::move(r);
  }
  co_return d;
}

}  // namespace ombrix
