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
  int64_t season = 0;   // any JSON number, truncated
  int64_t episode = 0;  // any JSON number, truncated
  std::optional<std::string> thumbnail{};
  std::optional<std::string> overview{};
  std::optional<std::string> released{};
  std::optional<std::string> runtime{};
  friend bool operator==(const StremioVideo&, const StremioVideo&) = default;
};

// An add-on item's metadata (read by stremioMetaFromJson).
struct StremioMeta {
  std::string id{};
  std::string name{};
  std::vector<StremioVideo> videos{};
  std::string type{};
  friend bool operator==(const StremioMeta&, const StremioMeta&) = default;
};

// What the series readers keep of an item's metadata.
using StremioSeriesMeta = StremioMeta;

}  // namespace ombrix
