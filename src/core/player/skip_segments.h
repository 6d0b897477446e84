#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/player/player_enums.h"

namespace ombrix {

// A part of an episode the player offers to skip; 0 <= startMs < endMs.
struct SkipSegment {
  SkipSegmentType type = SkipSegmentType::intro;
  int64_t startMs = 0;
  int64_t endMs = 0;

  friend bool operator==(const SkipSegment&, const SkipSegment&) = default;
};

struct SkipSegments {
  std::optional<SkipSegment> intro;
  std::optional<SkipSegment> recap;
  std::optional<SkipSegment> outro;

  // Reads {"intro"|"recap"|"outro": {"start_ms": int, "end_ms": int}}; a member
  // that is not an object of two integers with 0 <= start < end is left out.
  // Anything but an object gives the empty value.
  static SkipSegments fromJson(const nlohmann::json& json);

  // The first of intro, recap and outro with start <= position < end - 1000:
  // the skip action disappears one second before the segment ends.
  std::optional<SkipSegment> activeSegmentAt(int64_t positionMs) const;

  bool empty() const { return !intro && !recap && !outro; }
  friend bool operator==(const SkipSegments&, const SkipSegments&) = default;
};

struct SkipSegmentsKey {
  int64_t tmdbId = 0;
  int season = 0;
  int episode = 0;

  friend bool operator==(const SkipSegmentsKey&, const SkipSegmentsKey&) = default;
};

struct SkipSegmentsKeyHash {
  size_t operator()(const SkipSegmentsKey& key) const noexcept;
};

// A GET to the backend: path and query parameters in, decoded JSON body out;
// throws on any failure (network, status). Supplied by the backend client.
using BackendGet = std::function<QCoro::Task<nlohmann::json>(
    std::string path, std::vector<std::pair<std::string, std::string>> query)>;

// The segments of one episode, fetched once per key from GET "/skip-segments"
// and kept for the lifetime of this object. Never fails: any failure answers
// (and keeps) the empty value. UI thread only.
class SkipSegmentsRepository {
 public:
  explicit SkipSegmentsRepository(BackendGet get) : get_(std::move(get)) {}

  QCoro::Task<SkipSegments> segmentsFor(SkipSegmentsKey key);

 private:
  BackendGet get_;
  std::unordered_map<SkipSegmentsKey, SkipSegments, SkipSegmentsKeyHash> cache_;
};

}  // namespace ombrix
