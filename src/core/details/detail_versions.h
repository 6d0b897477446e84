#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/channel.h"
#include "models/quality_variant.h"

namespace ombrix {

// The versions of a title on its page: their labels, the sources that hold a
// series several times (all-versions mode), the version to remember after a
// launch, the automatic choice of the version watched last and the options
// of the versions selector. Pure.

// Priority order of a version whose source or add-on has no priority.
inline constexpr int64_t kUnrankedPriorityOrder = 1073741824;

// The title with what the versions cell reports of its own row.
struct TitleVersions {
  Channel title;
  // The catalogue copies and add-on streams, never the own row.
  std::vector<QualityVariant> variants;
  // The own row's raw name and visible category names (the title's name and
  // none when the cell reports nothing).
  std::string ownRawName;
  std::vector<std::string> ownCategoryNames;
};

// The own row's raw name and category names as the page uses them.
TitleVersions titleVersionsOf(Channel title, std::vector<QualityVariant> variants,
                              const std::optional<std::string>& reportedRawName,
                              std::vector<std::string> reportedCategoryNames);

// Quality label and enriched label ("1080p · VF") of a version or the own row.
std::string versionQualityLabel(const QualityVariant& version);
std::string ownRowQualityLabel(const TitleVersions& versions);
std::optional<std::string> ownRowLanguageTag(const TitleVersions& versions);
std::string versionEnrichedLabel(const QualityVariant& version);
std::string ownRowEnrichedLabel(const TitleVersions& versions);

// The sources that hold the series more than once (empty for films), in
// order of first appearance.
std::vector<std::string> allVersionsSources(const TitleVersions& versions);

// The first source in `sourceOrder` that holds several versions, else the
// first such source, else none.
std::optional<std::string> firstLoadAllVersionsCandidate(
    const std::vector<std::string>& sourceOrder, const std::vector<std::string>& allVersions);

// The first catalogue version of the all-versions source, when that source is
// not the title's own.
std::optional<QualityVariant> allVersionsActiveVariant(const TitleVersions& versions,
                                                       const std::string& allVersionsSourceId);

// What the "last_variant_" and "last_quality_" keys receive: the version's
// channel id and its enriched label (empty: the label key is left alone).
struct RememberedVersion {
  std::string channelId;
  std::string enrichedLabel;
  friend bool operator==(const RememberedVersion&, const RememberedVersion&) = default;
};

// The version itself, or the own row without one.
RememberedVersion rememberedVersionOf(const TitleVersions& versions,
                                      const std::optional<QualityVariant>& version);

// The version a launch played: the chosen version when its URL or id
// matches, else the own row, else the first matching copy; none otherwise.
std::optional<RememberedVersion> launchedVersion(const TitleVersions& versions,
                                                 const std::optional<QualityVariant>& chosen,
                                                 std::string_view streamUrl,
                                                 std::string_view channelId);

// What the automatic choice of the version watched last reads.
struct WatchedQualityInputs {
  std::optional<std::string> lastQuality;
  std::optional<std::string> preferredQuality;
  std::optional<std::string> lastVariantId;
  // Channel ids with a watch-history record.
  std::vector<std::string> historyIds;
  std::map<std::string, int64_t> sourcePriorities;
  std::map<std::string, int64_t> addonPriorities;
};

// The automatic choice: none (nothing to do), the own row, or a version.
struct WatchedQualityChoice {
  bool ownRow = false;
  std::optional<QualityVariant> version;
};
std::optional<WatchedQualityChoice> redirectToWatchedQuality(const TitleVersions& versions,
                                                             const WatchedQualityInputs& inputs);

// The label of each all-versions source: its name when the profile has
// several sources, else "".
std::map<std::string, std::string> allVersionsLabels(
    const std::vector<std::string>& allVersions,
    const std::map<std::string, std::string>& sourceNames, bool multipleSources);

// ---- The versions selector ----

inline constexpr std::string_view kAllVersionsOptionPrefix = "__all_versions_option__:";
inline constexpr std::string_view kExtensionOptionPrefix = "__extension__:";

enum class VersionOptionKind { ownRow, version, allVersions, extension };

// One option: its label and its value ("" for the own row, a channel id, or
// one of the prefixes above followed by a source or add-on id).
struct VersionOption {
  VersionOptionKind kind = VersionOptionKind::version;
  std::string label;
  std::string value;
  friend bool operator==(const VersionOption&, const VersionOption&) = default;
};

struct VersionSelectorInputs {
  TitleVersions versions;
  bool hasOwnRow = true;
  std::map<std::string, std::string> allVersionsLabels;         // source id → label
  std::vector<std::pair<std::string, std::string>> addonNames;  // add-on id → name, in order
  std::map<std::string, std::string> sourceNames;               // source id → name
  std::map<std::string, int64_t> sourcePositions;
  std::map<std::string, int64_t> addonPriorities;
};

// The options in display order: all-versions sources, the own row and the
// versions by source, quality and language, then the add-ons.
std::vector<VersionOption> buildVersionOptions(const VersionSelectorInputs& inputs);

// The option's text: "All versions" (`allVersionsText`) with its label after
// " · " when it has one; any other option its label.
std::string versionOptionText(const VersionOption& option, std::string_view allVersionsText);

}  // namespace ombrix
