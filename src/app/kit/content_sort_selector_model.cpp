/*
 * Builds the sort drop-down's entries from two fixed tables of keys and label getters, and maps a
 * key back to its label or its position. A model takes its entries once, in the constructor, so
 * their label texts are the ones read then, while contentSortLabel reads the localizations on each
 * call. Choosing an entry only emits its key; the current value moves only through setValue, so
 * whoever handles the choice must call it.
 */
#include "app/kit/content_sort_selector_model.h"

#include <QVariantMap>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

using SortLabel = QString (AppLocalizations::*)() const;

struct SortKeyLabel {
  const char* key;
  SortLabel label;
};

constexpr SortKeyLabel kStandardSorts[] = {
    {"popularity_desc", &AppLocalizations::contentSortPopularityDesc},
    {"popularity_asc", &AppLocalizations::contentSortPopularityAsc},
    {"rating_desc", &AppLocalizations::contentSortRatingDesc},
    {"rating_asc", &AppLocalizations::contentSortRatingAsc},
    {"vote_count_desc", &AppLocalizations::contentSortVotesDesc},
    {"vote_count_asc", &AppLocalizations::contentSortVotesAsc},
    {"release_date_desc", &AppLocalizations::contentSortReleaseDateDesc},
    {"release_date_asc", &AppLocalizations::contentSortReleaseDateAsc},
    {"title_asc", &AppLocalizations::contentSortTitleAsc},
    {"title_desc", &AppLocalizations::contentSortTitleDesc},
};

// contentSortEntries picks these by position, so a change of order here must change its indexes 0,
// 1 and 2 too.
constexpr SortKeyLabel kOptionalSorts[] = {
    {"favorites_order", &AppLocalizations::contentSortFavoritesOrder},
    {"source_order", &AppLocalizations::contentSortSourceOrder},
    {"added_desc", &AppLocalizations::sortByDateAdded},
};

ContentSortEntry sortEntryOf(const SortKeyLabel& s) {
  return {s.key, (AppLocalizations::instance().*s.label)()};
}

}  // namespace

std::vector<ContentSortEntry> contentSortEntries(bool addedDesc, bool sourceOrder,
                                                 bool favoritesOrder) {
  std::vector<ContentSortEntry> out;
  // Each flag that is set moves the standard keys down by one: "popularity_desc" is at index 0
  // with no flags and at 3, of 13 entries, with all three.
  if (favoritesOrder) out.push_back(sortEntryOf(kOptionalSorts[0]));
  if (sourceOrder) out.push_back(sortEntryOf(kOptionalSorts[1]));
  if (addedDesc) out.push_back(sortEntryOf(kOptionalSorts[2]));
  for (const SortKeyLabel& s : kStandardSorts) out.push_back(sortEntryOf(s));
  return out;
}

QString contentSortLabel(std::string_view key) {
  // Searches both tables whatever the menu offers, so "added_desc" gets its own label even in a
  // model where currentIndex gives -1 for it.
  for (const SortKeyLabel& s : kOptionalSorts) {
    if (key == s.key) return (AppLocalizations::instance().*s.label)();
  }
  for (const SortKeyLabel& s : kStandardSorts) {
    if (key == s.key) return (AppLocalizations::instance().*s.label)();
  }
  // Also reached by the empty value a model holds until the first setValue.
  return AppLocalizations::instance().contentSortPopularityDesc();
}

ContentSortSelectorModel::ContentSortSelectorModel(bool addedDesc, bool sourceOrder,
                                                   bool favoritesOrder, QObject* parent)
    : QObject(parent), entries_(contentSortEntries(addedDesc, sourceOrder, favoritesOrder)) {}

QVariantList ContentSortSelectorModel::entries() const {
  QVariantList out;
  for (const ContentSortEntry& e : entries_) {
    out.push_back(QVariantMap{{"key", QString::fromStdString(e.key)}, {"label", e.label}});
  }
  return out;
}

void ContentSortSelectorModel::setValue(std::string key) {
  // An unchanged key emits nothing, so a handler that writes the same value back causes no further
  // updates.
  if (key == value_) return;
  value_ = std::move(key);
  emit valueChanged();
}

int ContentSortSelectorModel::currentIndex() const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].key == value_) return static_cast<int>(i);
  }
  return -1;
}

void ContentSortSelectorModel::choose(int index) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
  emit chosen(QString::fromStdString(entries_[static_cast<size_t>(index)].key));
}

}  // namespace ombrix
