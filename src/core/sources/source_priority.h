#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/sources/source.h"

namespace ombrix {

// One ranked source as the backend lists a profile's ranking.
struct SourcePriorityEntry {
  std::string sourceId;
  int64_t priorityOrder = 0;

  // "source_id" (text) and "priority_order" (integer) are required;
  // "source_name" and "source_type" may be text or null and are not kept.
  // Throws FormatException for anything else.
  static SourcePriorityEntry fromJson(const nlohmann::json& map);
  friend bool operator==(const SourcePriorityEntry&, const SourcePriorityEntry&) = default;
};

// Source id → priority; a lower number ranks first.
using SourcePriorityMap = std::map<std::string, int64_t>;

// The entries as a map, a later entry of the same id replacing an earlier one.
SourcePriorityMap sourcePriorityMapOf(const std::vector<SourcePriorityEntry>& entries);

// The one order every list of sources follows: ranked sources first by
// ascending priority, then the unranked ones by creation time, oldest
// first; ties keep the order given. The input is left unchanged.
std::vector<Source> orderSourcesByPriority(const std::vector<Source>& sources,
                                           const SourcePriorityMap& priorityBySourceId);

}  // namespace ombrix
