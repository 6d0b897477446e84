#pragma once

// The records of the add-on genre search: one page's result and the
// ranking data of one title.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/time/date_time.h"
#include "models/channel.h"

namespace ombrix {

// Item id to the add-on's release text of it (absent when it gave none).
using StremioReleaseInfoById = std::map<std::string, std::optional<std::string>>;

// Per genre catalogue ("<installation>:<catalogue id>"), the number of
// items it returned so far, duplicates included: where its next page starts.
using StremioGenreCatalogueOffsets = std::map<std::string, int64_t>;

// One page of the add-on genre search; the default is the empty result.
struct StremioGenreFilterResult {
  std::vector<Channel> channels;  // the channels passed in, then the new ones
  bool hasMore = false;
  int64_t addedCount = 0;
  StremioReleaseInfoById releaseInfoById;
  StremioGenreCatalogueOffsets catalogueOffsets;
};

// What ranks one TMDB title in the genre search.
struct StremioRelevance {
  std::optional<DateTime> releaseDate;
  std::optional<double> popularity;
  friend bool operator==(const StremioRelevance&, const StremioRelevance&) = default;
};

}  // namespace ombrix
