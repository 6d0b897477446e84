#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "core/sources/source.h"
#include "models/category_summary.h"

namespace ombrix {

class AppLocalizations;

// One content type of the category picker: "live", "movie" (films, with
// the "m3u_group" playlist groups) or "series", its categories in list order
// and how many of them are hidden.
struct CategorySection {
  std::string type;
  std::vector<CategorySummary> categories;
  int hiddenCount = 0;

  int totalCount() const { return static_cast<int>(categories.size()); }
  // Every category is hidden: the bulk action shows them all.
  bool allHidden() const { return hiddenCount == totalCount(); }
};

// The section type a category is listed under.
std::string pickerTypeOf(const std::string& categoryType);

// The sources, in their order, that own at least one of `categories`.
std::vector<Source> pickerSourceCandidates(const std::vector<Source>& sources,
                                           const std::vector<CategorySummary>& categories);

// The source whose categories are shown: with two or more candidates the
// selected one when it is a candidate, else the first; with one, that one;
// with none, none (every category is shown).
std::optional<std::string> pickerSelectedSource(const std::vector<Source>& candidates,
                                                const std::optional<std::string>& selected);

// The sections of the categories of `sourceId` (all of them without one),
// live, films and series, each present only when it has a category.
std::vector<CategorySection> pickerSections(const std::vector<CategorySummary>& categories,
                                            const std::optional<std::string>& sourceId,
                                            const std::set<std::string>& hiddenIds);

// The index of the section shown: the selected type's when a section has
// it, else the first; -1 without sections.
int pickerCurrentSection(const std::vector<CategorySection>& sections,
                         const std::optional<std::string>& selectedType);

// The section's title ("Live TV", "Movies", "Series").
QString pickerSectionTitle(const std::string& type, const AppLocalizations& l);

// The number of `hiddenIds` that belong to one of `categories`.
int hiddenCountOfExisting(const std::set<std::string>& hiddenIds,
                          const std::vector<CategorySummary>& categories);

// The subtitle of the hidden-categories row for `count` hidden categories.
QString hiddenCategoriesSummary(int count, const AppLocalizations& l);

}  // namespace ombrix
