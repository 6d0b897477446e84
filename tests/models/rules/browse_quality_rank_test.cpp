/*
 * Checks the rank of quality labels, from 4 for 4K down to 0 for empty, absent or unknown ones;
 * the whole label must match, so 4K HDR gives 0.
 */
#include <gtest/gtest.h>

#include "models/rules/browse_quality_rank.h"

namespace ombrix {
namespace {

TEST(BrowseQualityRank, RanksLabelsIgnoringLetterCase) {
  const std::pair<const char*, int> cases[] = {
      {"4K", 4}, {"4k", 4},   {"FHD", 3}, {"fhd", 3}, {"1080p", 3}, {"1080P", 3},
      {"HD", 2}, {"720p", 2}, {"SD", 1},  {"", 0},    {"HEVC", 0},  {"4K HDR", 0}};
  for (const auto& [label, rank] : cases) EXPECT_EQ(browseQualityRank(label), rank) << label;
  EXPECT_EQ(browseQualityRank(std::optional<std::string>()), 0);
}

}  // namespace
}  // namespace ombrix
