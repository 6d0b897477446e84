/*
 * Builds the picker's rows in passes over one sorted list: sort, count what repeats, then label
 * and mark. The counts must be complete before the first label, because a later copy can decide
 * whether an earlier one needs its source name.
 */
#include "core/live/live_quality_picker_rows.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "models/quality_rank.h"

namespace ombrix {

LiveQualityPickerRows liveQualityPickerRows(const std::optional<std::string>& savedQuality,
                                            const std::optional<std::string>& savedSourceId,
                                            const std::map<std::string, int64_t>& sourceOrder,
                                            std::vector<QualityVariant> variants) {
  // Listed positions that run from 0 stay below the map's size: with three sources listed at 0 to
  // 2, a missing one gets 3.
  const auto unlisted = static_cast<int64_t>(sourceOrder.size());
  auto positionOf = [&](const QualityVariant& v) {
    auto it = sourceOrder.find(v.sourceId);
    return it != sourceOrder.end() ? it->second : unlisted;
  };
  std::stable_sort(variants.begin(), variants.end(),
                   [&](const QualityVariant& a, const QualityVariant& b) {
                     // The references let the tuples compare the strings without copying them.
                     return std::make_tuple(positionOf(a), std::cref(a.sourceId),
                                            pickerQualityRank(a.quality), std::cref(a.name)) <
                            std::make_tuple(positionOf(b), std::cref(b.sourceId),
                                            pickerQualityRank(b.quality), std::cref(b.name));
                   });
  std::map<std::string, int> perQuality;
  std::set<std::string> sources;
  for (const QualityVariant& v : variants) {
    ++perQuality[v.quality];
    sources.insert(v.sourceId);
  }
  const bool multiSource = sources.size() > 1;
  LiveQualityPickerRows out;
  // -1 stands for "no selected row yet", so a second selected row does not move the start.
  out.initialRow = -1;
  out.rows.reserve(variants.size());
  for (QualityVariant& v : variants) {
    LiveQualityPickerRow row;
    std::string label = v.quality.empty() ? v.name : v.quality;
    if ((multiSource || perQuality[v.quality] > 1) && !v.sourceName.empty()) {
      label += " · " + v.sourceName;
    }
    row.label = std::move(label);
    row.selected = savedQuality && v.quality == *savedQuality &&
                   (!savedSourceId || savedSourceId->empty() || *savedSourceId == v.sourceId);
    if (row.selected && out.initialRow < 0) out.initialRow = static_cast<int>(out.rows.size());
    // The variant is moved last, since the label and the selection test still read it.
    row.variant = std::move(v);
    out.rows.push_back(std::move(row));
  }
  if (out.initialRow < 0) out.initialRow = 0;
  return out;
}

}  // namespace ombrix
