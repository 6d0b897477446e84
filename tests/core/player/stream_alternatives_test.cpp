#include <gtest/gtest.h>

#include "core/player/stream_alternatives.h"

namespace ombrix {
namespace {

TEST(StreamAlternatives, OffersOneCopyPerOtherAllowedSourceSameQualityFirst) {
  const std::vector<AlternativeCopy> rows = {
      {"self", "s1", "1080p", 0},     // the channel itself
      {"own-src", "s1", "1080p", 0},  // its own source
      {"b-sd", "s2", "SD", 1},       {"b-hd", "s2", "1080p", 1},
      {"c-sd", "s3", "SD", 2},       {"d-hd", "s4", "1080p", 3},  // not allowed
  };
  const std::vector<std::string> allowed = {"s1", "s2", "s3"};
  EXPECT_EQ(chooseAlternativeCopies("self", "s1", std::string("1080p"), true, rows, allowed),
            (std::vector<size_t>{3, 4}));
  // Films and series keep the repository's order.
  EXPECT_EQ(chooseAlternativeCopies("self", "s1", std::string("1080p"), false, rows, allowed),
            (std::vector<size_t>{2, 4}));
  EXPECT_TRUE(chooseAlternativeCopies("self", "s1", std::string("1080p"), true, rows, {}).empty());
}

}  // namespace
}  // namespace ombrix
