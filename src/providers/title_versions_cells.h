#pragma once

// The versions of a catalogue title: its copies in the profile's other
// active sources (the title page's versions selector) and those copies
// followed by the title's add-on streams.

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/quality_variant.h"
#include "runtime/state/state.h"

namespace ombrix {

// The versions of one title with what the title page shows of its own row.
struct ChannelQualityVariants {
  std::vector<QualityVariant> variants;
  // The category names of the title's own row, without the hidden ones.
  std::vector<std::string> categoryNames;
  // The raw name of the title's own row ("" in the empty value).
  std::optional<std::string> rawName = std::string();
  friend bool operator==(const ChannelQualityVariants&, const ChannelQualityVariants&) = default;
};

// The other copies of a catalogue title in the profile's active sources, in
// storage order, without those in hidden categories, M3U series episode rows
// reduced to one per (source, quality, language tag), each with its source
// name and its visible category names. The empty value for a missing row or
// a row of an inactive source. The hidden ids and names count as empty when
// they fail; the other failures (database, sources) fail the cell.
QCoro::Task<ChannelQualityVariants> loadChannelQualityVariants(state::Ref& ref,
                                                               std::string channelId);

extern const state::Family<state::FutureProvider<ChannelQualityVariants>, std::string>
    channelQualityVariantsProvider;

// The copies above followed by the title's add-on streams (through its TMDB
// id, then its IMDb id). An id "tmdb:<n>" without a row takes the first
// film of TMDB id n among the active sources as the title, and asks the
// add-ons as a series and then as a film. The add-on step never fails the
// cell: its failures print a "[stremio-merge]" line and keep the copies.
QCoro::Task<ChannelQualityVariants> loadMergedQualityVariants(state::Ref& ref,
                                                              std::string channelId);

extern const state::Family<state::FutureProvider<ChannelQualityVariants>, std::string>
    mergedQualityVariantsProvider;

}  // namespace ombrix
