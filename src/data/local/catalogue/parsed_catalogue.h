#pragma once

#include <cstdint>
#include <vector>

#include "data/local/tables/local_categories.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

// A parsed catalogue of one source: rows to write plus per-type counts.
struct ParsedCatalogue {
  std::vector<LocalChannelsRowPatch> channels;
  std::vector<LocalCategoriesRowPatch> categories;
  std::vector<LocalChannelCategoriesRowPatch> links;
  // Channel rows produced per type.
  int64_t moviesCount = 0;
  int64_t seriesCount = 0;
  int64_t liveCount = 0;
  // Items the provider sent per type, valid or not.
  int64_t providerMoviesCount = 0;
  int64_t providerSeriesCount = 0;
  int64_t providerLiveCount = 0;
};

}  // namespace ombrix
