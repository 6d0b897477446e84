/*
 * Pure functions that turn categories, sources and hidden ids into what the picker shows.
 * Candidates lead to a selected source, that source to sections, and the sections to a current
 * index; each selection step falls back to the first entry when the wanted one is absent.
 */
#include "app/sources/category_picker_rules.h"

#include <algorithm>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// This order is also the order of the sections, and so of the tabs.
constexpr const char* kPickerTypes[] = {"live", "movie", "series"};

}  // namespace

std::string pickerTypeOf(const std::string& categoryType) {
  return categoryType == "m3u_group" ? std::string("movie") : categoryType;
}

std::vector<Source> pickerSourceCandidates(const std::vector<Source>& sources,
                                           const std::vector<CategorySummary>& categories) {
  // Collecting the owners first lets the result keep the order of `sources` without duplicates
  // from categories sharing a source.
  std::set<std::string> owners;
  for (const CategorySummary& c : categories) owners.insert(c.sourceId);
  std::vector<Source> out;
  for (const Source& s : sources) {
    if (owners.contains(s.id)) out.push_back(s);
  }
  return out;
}

std::optional<std::string> pickerSelectedSource(const std::vector<Source>& candidates,
                                                const std::optional<std::string>& selected) {
  if (candidates.empty()) return std::nullopt;
  if (selected && std::any_of(candidates.begin(), candidates.end(),
                              [&](const Source& s) { return s.id == *selected; })) {
    return selected;
  }
  return candidates.front().id;
}

std::vector<CategorySection> pickerSections(const std::vector<CategorySummary>& categories,
                                            const std::optional<std::string>& sourceId,
                                            const std::set<std::string>& hiddenIds) {
  std::vector<CategorySection> sections;
  for (const char* type : kPickerTypes) sections.push_back({type, {}, 0});
  for (const CategorySummary& c : categories) {
    if (sourceId && c.sourceId != *sourceId) continue;
    const std::string type = pickerTypeOf(c.type);
    for (CategorySection& section : sections) {
      // A category whose type matches no section is left out of the picker and its counts.
      if (section.type != type) continue;
      section.categories.push_back(c);
      if (hiddenIds.contains(c.id)) ++section.hiddenCount;
    }
  }
  // Besides removing blank tabs, this keeps allHidden() meaningful, since an empty section would
  // compare 0 with 0 and count as fully hidden.
  std::erase_if(sections, [](const CategorySection& s) { return s.categories.empty(); });
  return sections;
}

int pickerCurrentSection(const std::vector<CategorySection>& sections,
                         const std::optional<std::string>& selectedType) {
  if (sections.empty()) return -1;
  if (selectedType) {
    for (size_t i = 0; i < sections.size(); ++i) {
      if (sections[i].type == *selectedType) return static_cast<int>(i);
    }
  }
  return 0;
}

QString pickerSectionTitle(const std::string& type, const AppLocalizations& l) {
  if (type == "live") return l.liveTV();
  if (type == "series") return l.series();
  return l.movies();
}

int hiddenCountOfExisting(const std::set<std::string>& hiddenIds,
                          const std::vector<CategorySummary>& categories) {
  if (hiddenIds.empty()) return 0;
  // A set, so a repeated category counts once: hidden ids a, b, x with categories a, a, b give 2,
  // and x, which has no category, is ignored.
  std::set<std::string> counted;
  for (const CategorySummary& c : categories) {
    if (hiddenIds.contains(c.id)) counted.insert(c.id);
  }
  return static_cast<int>(counted.size());
}

QString hiddenCategoriesSummary(int count, const AppLocalizations& l) {
  if (count == 0) return l.noCategoriesHidden();
  if (count == 1) return l.oneCategoryHidden();
  return l.nCategoriesHidden(count);
}

}  // namespace ombrix
