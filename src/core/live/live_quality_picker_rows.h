#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/quality_variant.h"

namespace ombrix {

// One row of the live quality picker.
struct LiveQualityPickerRow {
  QualityVariant variant;
  std::string label;
  bool selected = false;
};

// What the live quality picker lists: the copies ordered by their source's
// place in `sourceOrder` (missing sources after every listed one), then
// source id, quality rank and name; a label that is the quality (the name
// when it is empty), with " · " and the source name when several sources
// are listed or another copy shares the quality; the rows of the saved
// quality (compared exactly) from the saved source (any when none) marked
// selected. `initialRow` is the first selected row, else 0.
struct LiveQualityPickerRows {
  std::vector<LiveQualityPickerRow> rows;
  int initialRow = 0;
};

LiveQualityPickerRows liveQualityPickerRows(const std::optional<std::string>& savedQuality,
                                            const std::optional<std::string>& savedSourceId,
                                            const std::map<std::string, int64_t>& sourceOrder,
                                            std::vector<QualityVariant> variants);

}  // namespace ombrix
