/*
 * Keeps the row's subtitle in step with the hidden ids and the category list. The container comes
 * from the constructor, the page or the content; start() then subscribes to both providers, and
 * their changes recompute the text in refresh().
 */
#include "app/sources/hidden_categories_row_model.h"

#include "app/kit/app_context.h"
#include "app/sources/category_picker_rules.h"
#include "app/sources/sources_page_model.h"
#include "providers/hidden_category_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

HiddenCategoriesRowModel::HiddenCategoriesRowModel(state::ProviderContainer& container,
                                                   QObject* parent)
    : ContentModel(parent), container_(&container) {
  start();
}

void HiddenCategoriesRowModel::setPage(SourcesPageModel* page) {
  if (page == page_) return;
  page_ = page;
  emit pageChanged();
}

void HiddenCategoriesRowModel::componentComplete() {
  if (!container_ && page_) container_ = page_->container();
  if (!container_ && content()) container_ = &content()->container();
  start();
}

void HiddenCategoriesRowModel::start() {
  // Reached from the constructor and again from componentComplete(); a filled list prevents a
  // second pair of subscriptions.
  if (!container_ || !subscriptions_.empty()) return;
  auto onChange = [this](const auto&...) { refresh(); };
  subscriptions_.push_back(container_->listen(hiddenCategoryLocalIdsProvider, onChange));
  subscriptions_.push_back(container_->listen(allCategoriesProvider, onChange));
  refresh();
}

void HiddenCategoriesRowModel::refresh() {
  const AppLocalizations& l = AppLocalizations::instance();
  const auto hidden = container_->read(hiddenCategoryLocalIdsProvider);
  const auto categories = container_->read(allCategoriesProvider);
  QString next;
  // An error counts only without a value, so a failed reload keeps the summary of the data still
  // held.
  if ((hidden.hasError() && !hidden.hasValue()) ||
      (categories.hasError() && !categories.hasValue())) {
    next = l.errorLoadingCategories();
  } else if (!hidden.hasValue() || !categories.hasValue()) {
    next = l.loading();
  } else {
    next = hiddenCategoriesSummary(
        hiddenCountOfExisting(*hidden.valueOrNull(), *categories.valueOrNull()), l);
  }
  // Changes that leave the text as it was send no signal.
  if (next == subtitle_) return;
  subtitle_ = next;
  emit changed();
}

}  // namespace ombrix
