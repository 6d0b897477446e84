#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// One video of an add-on item's metadata: for a series, one episode.
struct StremioVideo {
  std::string id{};
  std::string title{};
  int64_t season = 0;
  int64_t episode = 0;
  std::optional<std::string> thumbnail{};
  std::optional<std::string> overview{};
  std::optional<std::string> released{};
  std::optional<std::string> runtime{};
  friend bool operator==(const StremioVideo&, const StremioVideo&) = default;
};

// What an add-on's "meta" resource says of a series that its readers use.
struct StremioSeriesMeta {
  std::string id{};
  std::string name{};
  std::vector<StremioVideo> videos{};
  friend bool operator==(const StremioSeriesMeta&, const StremioSeriesMeta&) = default;
};

}  // namespace ombrix
