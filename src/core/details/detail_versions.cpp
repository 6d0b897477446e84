/*
 * Works out what a title's page says and offers about its copies: quality labels, sources usable
 * in all-versions mode, the version to remember or pick, and the selector's options.
 * titleVersionsOf fills a TitleVersions, and most of the other functions read it without changing
 * it. The own row is kept apart from the variants, so it appears as a null pointer, an empty
 * optional or index 0 depending on the function. The quality labels built here feed the remembered
 * label, the automatic choice and the selector rows alike. For the selector, display labels and
 * sorted rows are computed separately and joined again by row index.
 */
#include "core/details/detail_versions.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "core/player/quality_matcher.h"
#include "core/sources/m3u/variant_labels.h"
#include "models/rules/language_tag.h"

namespace ombrix {

namespace {

constexpr std::string_view kVersionLabelSeparator = " \u00B7 ";

// Turns empty text into no value, so that resolveQuality is told the quality is absent rather than
// blank.
std::optional<std::string> nonEmptyText(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::string trimmedText(std::string_view text) {
  // The cast matters because std::isspace is undefined for negative values, which the bytes of
  // non-ASCII UTF-8 text have where char is signed.
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The first category name, else the group title, without a leading "|TAG|".
std::string categoryLabel(const std::optional<std::string>& groupTitle,
                          const std::vector<std::string>& categoryNames) {
  std::string_view text;
  // A first category name wins even when it is empty; the group title is read only when the list
  // has no entry.
  if (!categoryNames.empty()) {
    text = categoryNames.front();
  } else if (groupTitle) {
    text = *groupTitle;
  } else {
    return {};
  }
  // "|FR| Films" has its second bar at index 3, so four characters go and "Films" remains. Text
  // with an opening bar but no closing one is kept whole, and so is text with a space before the
  // first bar, because the trimming comes last.
  if (text.starts_with('|')) {
    const size_t close = text.find('|', 1);
    if (close != std::string_view::npos) {
      text.remove_prefix(close + 1);
      while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
      }
    }
  }
  return trimmedText(text);
}

// A null version stands for the own row, which is then looked up by sourceId like a catalogue
// copy. Add-on streams use their own map, keyed by the version's source id.
int64_t priorityOrderFor(const QualityVariant* version, const std::string& sourceId,
                         const WatchedQualityInputs& inputs) {
  if (version && version->isAddon()) {
    const auto found = inputs.addonPriorities.find(version->sourceId);
    return found != inputs.addonPriorities.end() ? found->second : kUnrankedPriorityOrder;
  }
  const auto found = inputs.sourcePriorities.find(sourceId);
  if (found != inputs.sourcePriorities.end()) return found->second;
  // With no source priorities at all, catalogue rows share -1 and so tie with each other. Once the
  // map has an entry, a source absent from it gets the unranked value instead.
  return inputs.sourcePriorities.empty() ? -1 : kUnrankedPriorityOrder;
}

std::string rawOrName(const std::optional<std::string>& rawName, const std::string& name) {
  return rawName && !rawName->empty() ? *rawName : name;
}

}  // namespace

TitleVersions titleVersionsOf(Channel title, std::vector<QualityVariant> variants,
                              const std::optional<std::string>& reportedRawName,
                              std::vector<std::string> reportedCategoryNames) {
  TitleVersions versions{.title = std::move(title), .variants = std::move(variants)};
  // Has to read the name from versions.title, since the parameter was moved from just above. An
  // empty reported name counts as none.
  versions.ownRawName =
      reportedRawName && !reportedRawName->empty() ? *reportedRawName : versions.title.name;
  versions.ownCategoryNames = std::move(reportedCategoryNames);
  return versions;
}

// A version has no group title to offer, so resolveQuality gets an empty one; the own row passes
// its real one.
std::string versionQualityLabel(const QualityVariant& version) {
  return resolveQuality(nonEmptyText(version.quality), version.name, "", version.categoryNames);
}

std::string ownRowQualityLabel(const TitleVersions& versions) {
  const Channel& t = versions.title;
  return resolveQuality(t.quality, t.name, t.groupTitle.value_or(std::string()),
                        versions.ownCategoryNames);
}

// The own row's tag is extracted from its raw name on each call, whereas a version carries its tag
// as a field.
std::optional<std::string> ownRowLanguageTag(const TitleVersions& versions) {
  return extractLanguageTag(versions.ownRawName);
}

std::string versionEnrichedLabel(const QualityVariant& version) {
  return enrichedQualityLabel(versionQualityLabel(version), version.languageTag);
}

std::string ownRowEnrichedLabel(const TitleVersions& versions) {
  return enrichedQualityLabel(ownRowQualityLabel(versions), ownRowLanguageTag(versions));
}

// Builds one id per catalogue copy, repeats included, because the repeats are what marks a source.
// An own row on A with variants on A and B gives {A, A, B}, of which A qualifies. A TMDB-only
// title adds no id of its own, and add-on streams are left out.
std::vector<std::string> allVersionsSources(const TitleVersions& versions) {
  if (versions.title.type != "series") return {};
  std::vector<std::string> ids;
  if (!versions.title.isTmdbOnly()) ids.push_back(versions.title.sourceId);
  for (const QualityVariant& v : versions.variants) {
    if (!v.isAddon()) ids.push_back(v.sourceId);
  }
  return sourcesWithMultipleVersions(ids);
}

// With the order {B, C} and the sources {C, A}, the result is C. If nothing in the order matches,
// the first all-versions source is taken.
std::optional<std::string> firstLoadAllVersionsCandidate(
    const std::vector<std::string>& sourceOrder, const std::vector<std::string>& allVersions) {
  for (const std::string& id : sourceOrder) {
    if (std::ranges::find(allVersions, id) != allVersions.end()) return id;
  }
  if (!allVersions.empty()) return allVersions.front();
  return std::nullopt;
}

// An empty result has two causes: the source is the title's own, or no catalogue version belongs
// to it. A caller that must tell them apart has to compare the source ids itself.
std::optional<QualityVariant> allVersionsActiveVariant(const TitleVersions& versions,
                                                       const std::string& allVersionsSourceId) {
  if (allVersionsSourceId == versions.title.sourceId) return std::nullopt;
  for (const QualityVariant& v : versions.variants) {
    if (!v.isAddon() && v.sourceId == allVersionsSourceId) return v;
  }
  return std::nullopt;
}

RememberedVersion rememberedVersionOf(const TitleVersions& versions,
                                      const std::optional<QualityVariant>& version) {
  if (version)
    return {.channelId = version->channelId, .enrichedLabel = versionEnrichedLabel(*version)};
  return {.channelId = versions.title.id, .enrichedLabel = ownRowEnrichedLabel(versions)};
}

std::optional<RememberedVersion> launchedVersion(const TitleVersions& versions,
                                                 const std::optional<QualityVariant>& chosen,
                                                 std::string_view streamUrl,
                                                 std::string_view channelId) {
  // Either the URL or the id is enough, so a launch is still recognised when only one of them
  // agrees.
  const auto matches = [&](const std::string& url, const std::string& id) {
    return url == streamUrl || id == channelId;
  };
  // The chosen version is tested first so that, when several copies share a URL, the launch is
  // credited to the one the user picked.
  if (chosen && matches(chosen->streamUrl, chosen->channelId)) {
    return rememberedVersionOf(versions, chosen);
  }
  if (matches(versions.title.streamUrl, versions.title.id)) {
    return rememberedVersionOf(versions, std::nullopt);
  }
  for (const QualityVariant& v : versions.variants) {
    if (matches(v.streamUrl, v.channelId)) return rememberedVersionOf(versions, v);
  }
  return std::nullopt;
}

std::optional<WatchedQualityChoice> redirectToWatchedQuality(const TitleVersions& versions,
                                                             const WatchedQualityInputs& inputs) {
  if (versions.variants.empty()) return std::nullopt;
  std::optional<std::string> lastQuality = inputs.lastQuality;
  // Without a stored quality, one is derived from the watch history: the first version, in the
  // order of the variants and not of the history, that was watched and has a quality label. The
  // own row is not considered in this step.
  if (!lastQuality || lastQuality->empty()) {
    for (const QualityVariant& v : versions.variants) {
      if (std::ranges::find(inputs.historyIds, v.channelId) == inputs.historyIds.end()) continue;
      if (versionQualityLabel(v).empty()) continue;
      lastQuality = versionEnrichedLabel(v);
      break;
    }
  }
  const Channel& title = versions.title;
  std::vector<QualityCandidate> candidates;
  // Runs parallel to candidates, with null for the own row. Both lists must grow together, because
  // the picked index is used on this one.
  std::vector<const QualityVariant*> ofCandidate;
  if (!title.isTmdbOnly()) {
    // A missing priority becomes -1 or 1073741824 (2 to the power 30), both of which fit a 32-bit
    // int after the cast.
    candidates.push_back(QualityCandidate{
        .quality = title.quality.value_or(std::string()),
        .name = title.name,
        .groupTitle = title.groupTitle.value_or(std::string()),
        .categoryNames = versions.ownCategoryNames,
        .rawName = versions.ownRawName,
        .id = title.id,
        .priority = static_cast<int>(priorityOrderFor(nullptr, title.sourceId, inputs)),
        .languageTag = ownRowLanguageTag(versions)});
    ofCandidate.push_back(nullptr);
  }
  for (const QualityVariant& v : versions.variants) {
    candidates.push_back(
        QualityCandidate{.quality = v.quality,
                         .name = v.name,
                         .groupTitle = {},
                         .categoryNames = v.categoryNames,
                         .rawName = v.rawName.value_or(std::string()),
                         .id = v.channelId,
                         .priority = static_cast<int>(priorityOrderFor(&v, v.sourceId, inputs)),
                         .languageTag = v.languageTag});
    ofCandidate.push_back(&v);
  }
  const std::optional<size_t> picked =
      pickPreferredVariant(candidates, inputs.preferredQuality, lastQuality, inputs.lastVariantId);
  if (!picked) return std::nullopt;
  if (!ofCandidate[*picked]) return WatchedQualityChoice{.ownRow = true};
  // Copies the version out, so the result does not depend on the pointers into versions.
  return WatchedQualityChoice{.version = *ofCandidate[*picked]};
}

std::map<std::string, std::string> allVersionsLabels(
    const std::vector<std::string>& allVersions,
    const std::map<std::string, std::string>& sourceNames, bool multipleSources) {
  std::map<std::string, std::string> labels;
  for (const std::string& id : allVersions) {
    // With a single source the name would tell the user nothing; the empty label makes
    // versionOptionText show its text alone.
    if (!multipleSources) {
      labels[id] = "";
      continue;
    }
    const auto found = sourceNames.find(id);
    // A source with a missing or empty name is shown by its id, so that its label does not look
    // like the single-source case.
    labels[id] = found != sourceNames.end() && !found->second.empty() ? found->second : id;
  }
  return labels;
}

namespace {

// How the options read a source: its name and its place in the user's order.
struct VersionSourceOrder {
  // Held by reference, so this object must not outlive the inputs it was built from.
  const VersionSelectorInputs& inputs;

  std::string sourceName(const std::string& id) const {
    const auto found = inputs.sourceNames.find(id);
    return found != inputs.sourceNames.end() ? found->second : std::string();
  }
  // "1080p" from a source named "Home" gives "1080p · Home". Without a name the fallback is used,
  // and if that is empty too the label stays as it is. An empty label gives the suffix alone, with
  // no separator.
  std::string withSource(const std::string& label, const std::string& sourceId,
                         const std::string& fallback) const {
    std::string suffix = sourceName(sourceId);
    if (suffix.empty()) suffix = fallback;
    if (suffix.empty()) return label;
    if (label.empty()) return suffix;
    return label + std::string(kVersionLabelSeparator) + suffix;
  }
  int64_t position(const std::string& id, bool addon) const {
    const auto& map = addon ? inputs.addonPriorities : inputs.sourcePositions;
    const auto found = map.find(id);
    return found != map.end() ? found->second : kUnrankedPriorityOrder;
  }
  // Source and add-on positions are compared on one scale. Equal positions, such as two unranked
  // sources, are settled by id, which keeps the rows of one source together instead of mixing them
  // by quality.
  int compare(const std::string& a, bool aAddon, const std::string& b, bool bAddon) const {
    const int64_t pa = position(a, aAddon);
    const int64_t pb = position(b, bAddon);
    if (pa != pb) return pa < pb ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
};

// The shown label of the own row (index 0) and of each version (i + 1).
std::vector<std::string> versionDisplayLabels(const TitleVersions& versions) {
  std::vector<VariantLabelEntry> entries;
  entries.reserve(versions.variants.size() + 1);
  // The own row is entered even when the selector will not show it, because callers rely on
  // version i being at index i + 1.
  entries.push_back(
      {.label = ownRowQualityLabel(versions),
       .qualifier = ownRowLanguageTag(versions),
       .rawName = versions.ownRawName,
       .fallback = categoryLabel(versions.title.groupTitle, versions.ownCategoryNames)});
  for (const QualityVariant& v : versions.variants) {
    entries.push_back({.label = versionQualityLabel(v),
                       .qualifier = v.languageTag,
                       .rawName = rawOrName(v.rawName, v.name),
                       .fallback = categoryLabel(std::nullopt, v.categoryNames)});
  }
  return buildVariantLabels(entries);
}

// Rows: index 0 is the own row, i + 1 the version i.
struct VersionRow {
  // Set before sorting and unchanged by it; it leads a sorted row back to its display label and
  // its variant.
  size_t index;
  std::string sourceId;
  bool addon;
  std::string quality;
  std::optional<std::string> tag;
  std::string raw;
};

// The rows by source order, then quality, language and name.
std::vector<VersionRow> sortedVersionRows(const VersionSelectorInputs& inputs,
                                          const VersionSourceOrder& order) {
  const TitleVersions& versions = inputs.versions;
  std::vector<VersionRow> rows;
  rows.reserve(versions.variants.size() + 1);
  if (inputs.hasOwnRow) {
    rows.push_back({0, versions.title.sourceId, false, ownRowQualityLabel(versions),
                    ownRowLanguageTag(versions), versions.ownRawName});
  }
  // Numbering starts at 1 whether or not the own row was added.
  for (size_t i = 0; i < versions.variants.size(); ++i) {
    const QualityVariant& v = versions.variants[i];
    rows.push_back({i + 1, v.sourceId, v.isAddon(), versionQualityLabel(v), v.languageTag,
                    rawOrName(v.rawName, v.name)});
  }
  // Source order outweighs quality: a lower-quality copy from an earlier source comes before a
  // better one from a later source. The index settles full ties, so the order is the same on each
  // call.
  std::ranges::stable_sort(rows, [&](const VersionRow& a, const VersionRow& b) {
    if (const int c = order.compare(a.sourceId, a.addon, b.sourceId, b.addon); c != 0) return c < 0;
    const int ra = qualityRank(a.quality);
    const int rb = qualityRank(b.quality);
    if (ra != rb) return ra < rb;
    if (a.quality != b.quality) return a.quality < b.quality;
    const int la = languageRank(a.tag);
    const int lb = languageRank(b.tag);
    if (la != lb) return la < lb;
    if (a.raw != b.raw) return a.raw < b.raw;
    return a.index < b.index;
  });
  return rows;
}

// An add-on version reads as its label, the stream's description and the add-on.
std::string addonVersionLabel(const QualityVariant& v, const std::string& shown) {
  std::string label;
  for (const std::string* part :
       {&shown,
        v.stremioStream && v.stremioStream->description ? &*v.stremioStream->description : nullptr,
        &v.sourceName}) {
    // Skipping empty parts before adding the separator avoids a leading or doubled " · ". A null
    // part means the stream has no description.
    if (!part || part->empty()) continue;
    if (!label.empty()) label += kVersionLabelSeparator;
    label += *part;
  }
  if (label.empty()) label = v.sourceName;
  return label;
}

}  // namespace

std::vector<VersionOption> buildVersionOptions(const VersionSelectorInputs& inputs) {
  const TitleVersions& versions = inputs.versions;
  const Channel& title = versions.title;
  const size_t sourceCount = inputs.sourceNames.size();
  const std::vector<std::string> display = versionDisplayLabels(versions);
  const VersionSourceOrder order{inputs};

  std::vector<VersionOption> options;
  options.reserve(inputs.allVersionsLabels.size() + versions.variants.size() + 1 +
                  inputs.addonNames.size());
  std::vector<std::pair<std::string, std::string>> allVersions(inputs.allVersionsLabels.begin(),
                                                               inputs.allVersionsLabels.end());
  // The pairs arrive sorted by source id from the map and are put in the user's order here.
  std::ranges::stable_sort(allVersions, [&](const auto& a, const auto& b) {
    return order.compare(a.first, false, b.first, false) < 0;
  });
  for (const auto& [sourceId, label] : allVersions) {
    options.push_back({.kind = VersionOptionKind::allVersions,
                       .label = label,
                       .value = std::string(kAllVersionsOptionPrefix) + sourceId});
  }

  const std::vector<VersionRow> rows = sortedVersionRows(inputs, order);
  std::string ownLabel = order.withSource(display.front(), title.sourceId, "");
  // Gives the own row a text to show when it has neither a quality label nor a source name.
  if (ownLabel.empty()) ownLabel = title.name;
  std::set<std::string> seen;
  const auto seenKey = [](const std::string& label, const std::string& sourceId) {
    // The NUL between the two parts keeps different pairs apart: "ab" with "c" would otherwise
    // give the same key as "a" with "bc".
    return label + '\0' + sourceId;
  };
  // Entered before the loop because a version may sort ahead of the own row; with the same label
  // and source, it is that version that is dropped.
  if (inputs.hasOwnRow) seen.insert(seenKey(ownLabel, title.sourceId));

  for (const VersionRow& row : rows) {
    if (row.index == 0) {
      options.push_back({.kind = VersionOptionKind::ownRow, .label = ownLabel, .value = ""});
      continue;
    }
    const QualityVariant& v = versions.variants[row.index - 1];
    const std::string& shown = display[row.index];
    std::string label = v.isAddon() ? addonVersionLabel(v, shown)
                                    : order.withSource(shown, v.sourceId, v.sourceName);
    if (label.empty()) continue;
    // Versions that would read the same within one source are shown once, and the first in sorted
    // order stays. The key uses the label before any id ending is added below.
    if (!seen.insert(seenKey(label, v.sourceId)).second) continue;
    // Reached by catalogue versions whose source has no name in the inputs or on the version
    // itself, in a profile with several named sources. The count of options includes all-versions
    // entries and the own row. An id "src-12ab" then turns "1080p" into "1080p · 12ab", while an
    // id of four bytes or fewer is added whole.
    if (sourceCount > 1 && order.sourceName(v.sourceId).empty() && v.sourceName.empty() &&
        !v.isAddon() && options.size() >= 2) {
      const std::string& id = v.sourceId;
      label += kVersionLabelSeparator;
      label += id.size() > 4 ? id.substr(id.size() - 4) : id;
    }
    options.push_back({.kind = VersionOptionKind::version, .label = label, .value = v.channelId});
  }

  // Add-ons keep the order they were given in; neither the position maps nor the duplicate check
  // applies to them.
  for (const auto& [addonId, name] : inputs.addonNames) {
    options.push_back({.kind = VersionOptionKind::extension,
                       .label = name,
                       .value = std::string(kExtensionOptionPrefix) + addonId});
  }
  return options;
}

// With the text "All versions", an empty label gives just that and the label "Home" gives "All
// versions · Home".
std::string versionOptionText(const VersionOption& option, std::string_view allVersionsText) {
  if (option.kind != VersionOptionKind::allVersions) return option.label;
  if (option.label.empty()) return std::string(allVersionsText);
  return std::string(allVersionsText) + std::string(kVersionLabelSeparator) + option.label;
}

}  // namespace ombrix
