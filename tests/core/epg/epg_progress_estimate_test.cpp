/*
 * Feeds per-source load phases into the estimate and pins the resulting fraction, which rises
 * through downloading, preparing and importing and stands at 0.97 once a source is ready.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/epg/epg_progress_estimate.h"

namespace ombrix {
namespace {

EpgLoadProgress entry(const std::string& id, EpgLoadPhase phase, int64_t received = 0,
                      std::optional<int64_t> total = std::nullopt, int64_t imported = 0) {
  return EpgLoadProgress{id, phase, received, total, imported, false};
}

TEST(EpgProgressEstimate, MapsPhasesToAMonotonicCappedFigure) {
  EpgProgressEstimate e;
  EXPECT_DOUBLE_EQ(e.update({{"a", entry("a", EpgLoadPhase::downloading, 50, 100)}}, {}), 0.335);
  EXPECT_DOUBLE_EQ(e.update({{"a", entry("a", EpgLoadPhase::preparing)}}, {}), 0.70);
  EXPECT_DOUBLE_EQ(e.tick(), 0.7024);
  // For 10000 imported rows this is 0.80 + 0.17 * 0.632, about 0.907.
  EXPECT_NEAR(e.update({{"a", entry("a", EpgLoadPhase::importing, 0, {}, 10000)}}, {}),
              0.80 + 0.17 * (1 - std::exp(-1.0)), 1e-12);
  const double before = e.value();
  EXPECT_DOUBLE_EQ(e.update({{"a", entry("a", EpgLoadPhase::error)}}, {}), before);
  EXPECT_DOUBLE_EQ(e.update({{"a", entry("a", EpgLoadPhase::ready)}}, {}), 0.97);

  e.reset();
  // The figure is the mean over the run's two sources: 0.97 for a and 0.05 for b, whose total is
  // unknown, give 0.51.
  EXPECT_DOUBLE_EQ(e.update({{"a", entry("a", EpgLoadPhase::ready)},
                             {"b", entry("b", EpgLoadPhase::downloading)}},
                            {"a", "b"}),
                   0.51);
  // Here a is missing from the map and b has failed, yet the figure does not fall.
  EXPECT_DOUBLE_EQ(e.update({{"b", entry("b", EpgLoadPhase::error)}}, {"a", "b"}), 0.51);
}

}  // namespace
}  // namespace ombrix
