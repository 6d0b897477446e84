#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/test_http_server.h"

namespace ombrix::tools {

// One live feed: a short MPEG-TS loop in equal segments. Segment `seq` of the
// endless feed is loop segment `seq mod n` with its clock references,
// timestamps and continuity counters moved on by the loops before it, so any
// run of consecutive segments is one continuous transport stream. Segment
// numbers count from the epoch: segment `seq` airs at `seq * segmentSeconds`.
class LiveFeed {
 public:
  // Reads "index.m3u8" and its segments from `dir`; throws when unreadable.
  explicit LiveFeed(const std::filesystem::path& dir);

  double segmentSeconds() const { return segmentSeconds_; }
  size_t loopSegments() const { return segments_.size(); }
  uint64_t segmentSize(int64_t seq) const;
  std::string segment(int64_t seq) const;
  // Segments [first, first + count) as one body, readable at any offset.
  test::BodySource run(int64_t first, int64_t count) const;
  // The segment airing at `unixSeconds`.
  int64_t segmentAt(double unixSeconds) const;

 private:
  void rewrite(char* packets, size_t length, int64_t loop) const;

  std::vector<std::string> segments_;
  std::vector<uint64_t> offsets_;  // of each segment within the loop
  double segmentSeconds_ = 0;
  int64_t loopTicks_ = 0;               // 90 kHz
  std::array<uint8_t, 8192> ccStep_{};  // per PID: counter advance per loop
};

// The media folder made by "make-demo-media": film and episode clips per
// container and the live feeds. Absent files make the matching getter empty.
class PanelMedia {
 public:
  explicit PanelMedia(std::filesystem::path dir);

  std::optional<std::filesystem::path> film(const std::string& extension) const;
  std::optional<std::filesystem::path> episode(const std::string& extension) const;
  size_t feedCount() const { return feeds_.size(); }
  const LiveFeed& feed(size_t index) const { return *feeds_.at(index % feeds_.size()); }
  // The feed of a copy of the quality channel ("quality/fhd", "hd", "sd"),
  // none when the folder lacks it.
  const LiveFeed* qualityFeed(int copy) const {
    return copy >= 0 && size_t(copy) < qualityFeeds_.size() ? qualityFeeds_[size_t(copy)].get()
                                                            : nullptr;
  }

 private:
  std::optional<std::filesystem::path> clip(const std::string& name) const;

  std::filesystem::path dir_;
  std::vector<std::unique_ptr<LiveFeed>> feeds_;
  std::vector<std::unique_ptr<LiveFeed>> qualityFeeds_;
};

}  // namespace ombrix::tools
