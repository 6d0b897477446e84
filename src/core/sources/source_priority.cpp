/*
 * Reads ranking entries from JSON, turns them into a map by source id and sorts sources with that
 * map. The sort works on positions rather than on the sources, so the input stays untouched and
 * the original position can break ties.
 */
#include "core/sources/source_priority.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "base/errors/errors.h"

namespace ombrix {

SourcePriorityEntry SourcePriorityEntry::fromJson(const nlohmann::json& map) {
  if (!map.is_object()) throw FormatException("A source priority entry must be an object");
  const auto id = map.find("source_id");
  const auto order = map.find("priority_order");
  if (id == map.end() || !id->is_string()) {
    throw FormatException("A source priority entry needs a text \"source_id\"");
  }
  if (order == map.end() || !order->is_number_integer()) {
    throw FormatException("A source priority entry needs an integer \"priority_order\"");
  }
  // Neither value is kept, but one of the wrong type still rejects the entry; a missing key is
  // accepted like null.
  for (const char* key : {"source_name", "source_type"}) {
    const auto it = map.find(key);
    if (it != map.end() && !it->is_null() && !it->is_string()) {
      throw FormatException(std::string("A source priority entry's \"") + key +
                            "\" must be text or null");
    }
  }
  return {id->get<std::string>(), order->get<int64_t>()};
}

SourcePriorityMap sourcePriorityMapOf(const std::vector<SourcePriorityEntry>& entries) {
  SourcePriorityMap map;
  for (const auto& entry : entries) map[entry.sourceId] = entry.priorityOrder;
  return map;
}

std::vector<Source> orderSourcesByPriority(const std::vector<Source>& sources,
                                           const SourcePriorityMap& priorityBySourceId) {
  std::vector<size_t> positions(sources.size());
  std::iota(positions.begin(), positions.end(), size_t{0});
  // The optional keeps an unranked source apart from one with priority 0, which is a valid rank.
  auto priorityOf = [&](const Source& s) -> std::optional<int64_t> {
    const auto it = priorityBySourceId.find(s.id);
    if (it == priorityBySourceId.end()) return std::nullopt;
    return it->second;
  };
  // A creation time that is absent counts as the earliest.
  auto createdOf = [](const Source& s) {
    return s.createdAt ? s.createdAt->microsecondsSinceEpoch() : INT64_MIN;
  };
  std::sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
    const Source& sa = sources[a];
    const Source& sb = sources[b];
    const auto pa = priorityOf(sa);
    const auto pb = priorityOf(sb);
    // Past this line both sources are ranked or both are not, so reading *pb after testing only
    // `pa` is valid.
    if (pa.has_value() != pb.has_value()) return pa.has_value();
    if (pa && *pa != *pb) return *pa < *pb;
    if (!pa && createdOf(sa) != createdOf(sb)) return createdOf(sa) < createdOf(sb);
    // std::sort is not stable, so the position decides ties. For A (unranked, created later), B
    // (priority 2), C (priority 1) and D (unranked, no creation time) the result is C, B, D, A.
    return a < b;
  });
  std::vector<Source> ordered;
  ordered.reserve(sources.size());
  for (const size_t i : positions) ordered.push_back(sources[i]);
  return ordered;
}

}  // namespace ombrix
