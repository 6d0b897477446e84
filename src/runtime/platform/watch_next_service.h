#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// One title for the platform's watch-next row.
struct WatchNextEntry {
  std::string contentType;  // "movie" or "series"
  std::optional<std::string> description{};
  int64_t durationMs = 0;  // 0 for a next episode
  std::string itemId;
  std::optional<std::string> posterUrl{};
  int64_t positionMs = 0;  // 0 for a next episode
  std::optional<std::string> secondImageUrl{};
  std::string title;
  std::string kind;  // "continue": a title to resume; "next": the episode after a finished one
  std::optional<std::string> seasonNumber{};
  std::optional<std::string> episodeNumber{};
  std::optional<std::string> episodeTitle{};
};

// The entry point to a platform's watch-next row (a system list of titles
// to continue or to start next). Calls never fail and never make the caller
// wait for the platform.
class WatchNextService {
 public:
  virtual ~WatchNextService() = default;
  // Puts a title into the row, or updates it.
  virtual QCoro::Task<void> upsert(WatchNextEntry entry) = 0;
  // Takes a title out of the row.
  virtual QCoro::Task<void> remove(std::string itemId) = 0;
};

// The desktop has no watch-next row: every call completes at once and
// changes nothing.
class DesktopWatchNextService final : public WatchNextService {
 public:
  QCoro::Task<void> upsert(WatchNextEntry entry) override;
  QCoro::Task<void> remove(std::string itemId) override;
};

}  // namespace ombrix
