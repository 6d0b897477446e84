#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// Ranking and choice among copies of one title (qualities, sources,
// languages). Labels, best first: "4K DV", "4K HDR10+", "4K HDR10", "4K HDR",
// other "4K…", "HEVC", "1080p…", "720p…", "SD", then anything else. All
// functions are pure.

inline constexpr int kUnknownQualityRank = 10;

// 1 (best) to 10 (unknown); exact and case-sensitive tests.
int qualityRank(std::string_view label);

// The label of a copy: its own quality text when not empty, else the label
// read from its name, group title and further texts (possibly empty).
std::string resolveQuality(const std::optional<std::string>& quality, std::string_view name,
                           std::string_view groupTitle,
                           const std::vector<std::string>& categoryNames);

// Whether `label` belongs to the family of the preferred quality ("4K" takes
// every 4K label, "1080p" also the empty label).
bool matchesQualityFamily(const std::optional<std::string>& preferred, std::string_view label);

// A comparator (negative, zero, positive): the preferred family first (best
// first), then worse labels (nearest first), then better ones (nearest first),
// then unknown labels; ties by label text.
int compareQualitiesForPreference(std::string_view a, std::string_view b,
                                  const std::optional<std::string>& preferred);

// A playable copy for automatic or manual quality switching.
struct QualityVariantPair {
  std::string channelId;
  std::string quality;

  friend bool operator==(const QualityVariantPair&, const QualityVariantPair&) = default;
};

// The nearest copy ranked worse than the current one, or none.
std::optional<QualityVariantPair> nextLowerVariant(std::string_view currentChannelId,
                                                   const std::vector<QualityVariantPair>& variants);

// The nearest copy ranked better than the current one, not better than the
// ceiling copy when one is given, or none.
std::optional<QualityVariantPair> nextHigherVariant(
    std::string_view currentChannelId, const std::vector<QualityVariantPair>& variants,
    const std::optional<std::string>& ceilingChannelId);

// One copy offered to pickPreferredVariant.
struct QualityCandidate {
  std::optional<std::string> quality;  // the copy's own quality text
  std::string name;
  std::string groupTitle;
  std::vector<std::string> categoryNames;
  std::string rawName;  // provider's raw name, may be empty
  std::string id;
  int priority = 0;                        // source priority, smaller first
  std::optional<std::string> languageTag;  // release language ("VF", "MULTI", "VOSTFR", "VO")
};

// The copy to open: the remembered copy, else the remembered label (with or
// without its language), else among the best source priority the best copy of
// the preferred family, else the best copy. Answers an index into
// `candidates`, or none for an empty list.
std::optional<size_t> pickPreferredVariant(const std::vector<QualityCandidate>& candidates,
                                           const std::optional<std::string>& preferredQuality,
                                           const std::optional<std::string>& rememberedLabel,
                                           const std::optional<std::string>& rememberedId);

// The non-empty source ids that occur more than once, in order of first
// appearance.
std::vector<std::string> sourcesWithMultipleVersions(const std::vector<std::string>& sourceIds);

}  // namespace ombrix
