/*
 * Keeps the state behind the sheet that orders and hides the categories, sections and add-on rails
 * of one content type. Category moves change only the rows in memory until save() uploads them,
 * while section and rail changes, and the hiding of categories, are sent off at once and show
 * through the watched providers. refresh() builds the category list once, when its data and both
 * order tables are ready; after that only the hidden ids are renewed, until a reset. Long
 * operations are coroutines that share alive_ and check it before they touch the model again.
 */
#include "app/catalogue/manage_categories_sheet_model.h"

#include <algorithm>

#include <QDebug>
#include <QVariantMap>

#include "app/catalogue/category_list_rules.h"
#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/api/api_error.h"
#include "providers/catalogue_section_cells.h"
#include "providers/category_order_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

QString sheetText(const std::string& s) { return QString::fromStdString(s); }

QVariantMap reorderRow(const QString& key, const QString& label, bool hidden, size_t index,
                       size_t count) {
  // The down test adds to index rather than subtracting from the unsigned count, which would wrap
  // at 0. With 3 rows, row 0 can only go down and row 2 only up.
  return QVariantMap{{QStringLiteral("key"), key},
                     {QStringLiteral("label"), label},
                     {QStringLiteral("hidden"), hidden},
                     {QStringLiteral("canMoveUp"), index > 0},
                     {QStringLiteral("canMoveDown"), index + 1 < count}};
}

}  // namespace

void ManageCategoryRows::setCategories(std::vector<ManageableCategory> categories) {
  beginResetModel();
  categories_ = std::move(categories);
  endResetModel();
  emit countChanged();
}

void ManageCategoryRows::setHiddenIds(std::set<std::string> ids) {
  if (ids == hidden_) return;
  hidden_ = std::move(ids);
  // With no rows, index(count() - 1) would ask for row -1. Only the hidden role depends on these
  // ids.
  if (!categories_.empty()) emit dataChanged(index(0), index(count() - 1), {HiddenRole});
}

bool ManageCategoryRows::isHidden(size_t index) const {
  return index < categories_.size() && manageableCategoryHidden(categories_[index], hidden_);
}

bool ManageCategoryRows::move(int from, int to) {
  const int n = count();
  if (from == to || from < 0 || to < 0 || from >= n || to >= n) return false;
  // Qt counts the destination before the row is taken out.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  // After the erase, `to` is already the final index: moving 1 to 3 in A B C D leaves A C D and
  // then gives A C D B, while Qt was told 4.
  ManageableCategory moved = std::move(categories_[static_cast<size_t>(from)]);
  categories_.erase(categories_.begin() + from);
  categories_.insert(categories_.begin() + to, std::move(moved));
  endMoveRows();
  // Every row between the two positions has shifted, and its hint and arrows follow from the row
  // number.
  emit dataChanged(index(std::min(from, to)), index(std::max(from, to)),
                   {SubtitleRole, CanMoveUpRole, CanMoveDownRole});
  return true;
}

int ManageCategoryRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant ManageCategoryRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const auto row = static_cast<size_t>(index.row());
  const ManageableCategory& c = categories_[row];
  switch (role) {
    case KeyRole:
      return sheetText(c.id);
    case LabelRole:
      return sheetText(c.name);
    case SubtitleRole:
      return row == 0 ? AppLocalizations::instance().shownFirstOnHome()
                      : AppLocalizations::instance().positionNumber(static_cast<qint64>(row) + 1);
    case HiddenRole:
      return isHidden(row);
    case CanMoveUpRole:
      return row > 0;
    case CanMoveDownRole:
      return row + 1 < categories_.size();
    default:
      return {};
  }
}

QHash<int, QByteArray> ManageCategoryRows::roleNames() const {
  // Named apart from the properties of the rows and cards that show them.
  return {{KeyRole, "key"},       {LabelRole, "name"},          {SubtitleRole, "hint"},
          {HiddenRole, "hidden"}, {CanMoveUpRole, "upAllowed"}, {CanMoveDownRole, "downAllowed"}};
}

ManageCategoriesSheetModel::ManageCategoriesSheetModel(QObject* parent)
    : ContentModel(parent),
      tv_(PlatformUtils::isTVCached()),
      rows_(std::make_unique<ManageCategoryRows>()) {}

ManageCategoriesSheetModel::ManageCategoriesSheetModel(Services services, std::string contentType,
                                                       bool tv, QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      type_(std::move(contentType)),
      tv_(tv),
      rows_(std::make_unique<ManageCategoryRows>()) {
  // The services and the type are complete here, whereas the QML constructor leaves the start to
  // componentComplete(), after the properties are set.
  start();
}

// Running coroutines hold their own reference to this flag, so they can still read it after the
// model is gone.
ManageCategoriesSheetModel::~ManageCategoriesSheetModel() { *alive_ = false; }

void ManageCategoriesSheetModel::setContentType(const QString& type) {
  const std::string next = type.toStdString();
  if (next == type_) return;
  type_ = next;
  emit contentTypeChanged();
}

void ManageCategoriesSheetModel::setTv(bool tv) {
  if (tv == tv_) return;
  tv_ = tv;
  emit changed();
}

void ManageCategoriesSheetModel::componentComplete() {
  if (content() && !services_.container) services_.container = &content()->container();
  start();
}

template <typename P>
void ManageCategoriesSheetModel::watch(const P& provider, bool sections) {
  // The section and rail getters read their providers on each call, so a signal is enough there;
  // the category rows are held in a model and need refresh(). The first run is left to start(),
  // after all providers are watched.
  subscriptions_.push_back(services_.container->listen(
      provider,
      [this, sections](const auto&) {
        if (sections) {
          emit sectionsChanged();
        } else {
          refresh();
        }
      },
      /*fireImmediately=*/false));
}

void ManageCategoriesSheetModel::start() {
  // Existing subscriptions mark a started model, so a second call adds none.
  if (!services_.container || !subscriptions_.empty()) return;
  if (!services_.report) services_.report = [](const QString& m) { showSnackBar(m); };
  watch(manageableCategoriesProvider(type_), false);
  watch(categoryOrderMapProvider, false);
  watch(categoryOrderByNameProvider, false);
  watch(hiddenCategoryLocalIdsProvider, false);
  if (showSections()) {
    watch(catalogueSectionsProvider(type_), true);
    watch(hiddenCatalogueSectionsProvider(type_), true);
    watch(stremioCatalogsProvider(type_), true);
    watch(stremioCatalogOrderProvider(type_), true);
    watch(hiddenStremioCatalogsProvider(type_), true);
  }
  refresh();
  emit sectionsChanged();
}

void ManageCategoriesSheetModel::refresh() {
  state::ProviderContainer& c = *services_.container;
  // Hidden ids are applied to a built list too, since a toggle has to show without a rebuild;
  // while they have no value, the last set stays.
  if (const auto hidden = c.read(hiddenCategoryLocalIdsProvider).valueOrNull()) {
    rows_->setHiddenIds(*hidden);
  }
  Kind next = kind_;
  // A built list is not sorted again when a provider changes, or moves not yet saved would be
  // lost.
  if (built_) {
    next = Kind::content;
  } else {
    // All three inputs must be there: as the list is built only once, building from the categories
    // alone would settle it without the stored order. resetting_ holds the build back too, until
    // the tables have been awaited.
    const auto categories = c.read(manageableCategoriesProvider(type_));
    const auto byId = c.read(categoryOrderMapProvider).valueOrNull();
    const auto byName = c.read(categoryOrderByNameProvider).valueOrNull();
    if (categories.hasError() && !categories.isLoading()) {
      next = Kind::error;
      errorText_ = humanizeError(categories.error(), AppLocalizations::instance());
    } else if (categories.hasValue() && !categories.isLoading() && byId && byName && !resetting_) {
      rows_->setCategories(sortManageableCategories(*categories.valueOrNull(), *byId, *byName));
      built_ = true;
      next = Kind::content;
    } else {
      next = Kind::loading;
    }
  }
  kind_ = next;
  emit changed();
}

QString ManageCategoriesSheetModel::title() const {
  return AppLocalizations::instance().manageCategories(manageCategoriesTypeLabel(type_));
}

QString ManageCategoriesSheetModel::description() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return tv_ ? l.useUpDownRemoteToReorder() : l.manageCategoriesDescription();
}

std::vector<CatalogueSection> ManageCategoriesSheetModel::shownSections() const {
  if (!services_.container || !showSections()) return {};
  // While the stored order has no value the fallback list stands in. sections(), moveSection() and
  // toggleSection() all go through here, so their indexes mean the same rows.
  return services_.container->read(catalogueSectionsProvider(type_))
      .valueOrNull()
      .value_or(allCatalogueSections());
}

std::vector<StremioCatalogRail> ManageCategoriesSheetModel::shownRails() const {
  if (!services_.container || !showSections()) return {};
  state::ProviderContainer& c = *services_.container;
  const auto rails = c.read(stremioCatalogsProvider(type_))
                         .valueOrNull()
                         .value_or(std::vector<StremioCatalogRail>{});
  const auto order =
      c.read(stremioCatalogOrderProvider(type_)).valueOrNull().value_or(std::vector<std::string>{});
  // moveRail() and toggleRail() resolve their index through this same list, so its order must stay
  // that of rails().
  return sheetRailOrder(order, rails);
}

QVariantList ManageCategoriesSheetModel::sections() const {
  if (!services_.container || !showSections()) return {};
  const std::vector<CatalogueSection> shown = shownSections();
  const auto hidden = services_.container->read(hiddenCatalogueSectionsProvider(type_))
                          .valueOrNull()
                          .value_or(std::vector<CatalogueSection>{});
  QVariantList out;
  for (size_t i = 0; i < shown.size(); ++i) {
    const CatalogueSection s = shown[i];
    const std::string_view name = catalogueSectionName(s);
    // A string_view need not end in a null, hence the explicit length.
    out.push_back(reorderRow(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                             catalogueSectionLabel(s, type_),
                             std::find(hidden.begin(), hidden.end(), s) != hidden.end(), i,
                             shown.size()));
  }
  return out;
}

QVariantList ManageCategoriesSheetModel::rails() const {
  if (!services_.container || !showSections()) return {};
  const std::vector<StremioCatalogRail> shown = shownRails();
  const auto hidden = services_.container->read(hiddenStremioCatalogsProvider(type_))
                          .valueOrNull()
                          .value_or(std::vector<std::string>{});
  QVariantList out;
  for (size_t i = 0; i < shown.size(); ++i) {
    // The key leaves out the installation, so two installations of one add-on that offer the same
    // catalogue show as hidden together.
    const std::string key = stremioRailKey(shown[i]);
    out.push_back(reorderRow(sheetText(key), sheetText(shown[i].title),
                             std::find(hidden.begin(), hidden.end(), key) != hidden.end(), i,
                             shown.size()));
  }
  return out;
}

void ManageCategoriesSheetModel::fail(const char* what, const std::exception_ptr& error) {
  try {
    // Rethrowing is how the message is reached through the exception pointer. The log gets the
    // detail, the user a general text.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    qCWarning(lcCategories).noquote() << "[manage-categories]" << what << "failed:" << e.what();
  } catch (...) {
    qCWarning(lcCategories).noquote() << "[manage-categories]" << what << "failed";
  }
  if (services_.report) services_.report(AppLocalizations::instance().somethingWentWrong());
}

namespace {

// Runs a preference change, reporting its failure through `model` while it
// lives.
QCoro::Task<void> reporting(QCoro::Task<void> task, std::shared_ptr<bool> alive,
                            std::function<void(std::exception_ptr)> onFailure) {
  // Task, flag and callback are taken by value, so they live in the coroutine frame until the
  // change ends.
  std::exception_ptr failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  // The callbacks capture the model's bare pointer, so the flag has to be read first.
  if (failure && *alive) onFailure(failure);
}

}  // namespace

void ManageCategoriesSheetModel::moveCategory(int oldIndex, int newIndex) {
  if (rows_->move(oldIndex, newIndex)) {
    edited_ = true;
    emit changed();
  }
}

void ManageCategoriesSheetModel::moveCategoryUp(int index) {
  if (index > 0) moveCategory(index, index - 1);
}

void ManageCategoriesSheetModel::moveCategoryDown(int index) {
  if (index + 1 < rows_->count()) moveCategory(index, index + 1);
}

void ManageCategoriesSheetModel::toggleCategory(int index) {
  if (!services_.container || index < 0 || index >= rows_->count()) return;
  const auto row = static_cast<size_t>(index);
  // The category is passed by value, so a list rebuilt during the requests does not affect them. A
  // category with 1 of 2 members hidden counts as shown, so its toggle hides both.
  detach(toggling(rows_->categories()[row], rows_->isHidden(row)), "manage-categories");
}

QCoro::Task<void> ManageCategoriesSheetModel::toggling(ManageableCategory category, bool hidden) {
  const std::shared_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<HiddenCategoryActions> actions =
        services_.container->read(hiddenCategoryActionsProvider);
    // All requests are created before the first is awaited; QCoro tasks start running when
    // created, so they overlap instead of going one after another.
    std::vector<QCoro::Task<void>> requests;
    requests.reserve(category.members.size());
    for (const CategorySummary& m : category.members) {
      requests.push_back(hidden ? actions->unhideByLocal(m.id, m.sourceId)
                                : actions->hideByLocal(m.id, m.name, m.sourceId, m.type));
    }
    for (QCoro::Task<void>& request : requests) {
      try {
        co_await std::move(request);
      } catch (...) {
        // One failing member does not stop the others, and only the first failure is kept, so the
        // user gets one message.
        if (!failure) failure = std::current_exception();
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && *alive) fail("visibility", failure);
}

void ManageCategoriesSheetModel::moveSection(int oldIndex, int newIndex) {
  // Without a container or sections this is 0, so every index is refused before the container is
  // used.
  const int n = static_cast<int>(shownSections().size());
  if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= n || newIndex >= n) {
    return;
  }
  auto& notifier = services_.container->read(catalogueSectionsProvider(type_).notifier());
  // reorder() is given the target as counted before the section is taken out: a move from 0 to 2
  // passes 3, while one from 2 to 0 passes 0.
  detach(reporting(notifier.reorder(oldIndex, oldIndex < newIndex ? newIndex + 1 : newIndex),
                   alive_, [this](const std::exception_ptr& e) { fail("section order", e); }),
         "manage-categories");
}

void ManageCategoriesSheetModel::moveSectionUp(int index) {
  if (!services_.container || !showSections()) return;
  auto& notifier = services_.container->read(catalogueSectionsProvider(type_).notifier());
  detach(reporting(notifier.moveUp(index), alive_,
                   [this](const std::exception_ptr& e) { fail("section order", e); }),
         "manage-categories");
}

void ManageCategoriesSheetModel::moveSectionDown(int index) {
  if (!services_.container || !showSections()) return;
  auto& notifier = services_.container->read(catalogueSectionsProvider(type_).notifier());
  detach(reporting(notifier.moveDown(index), alive_,
                   [this](const std::exception_ptr& e) { fail("section order", e); }),
         "manage-categories");
}

void ManageCategoriesSheetModel::toggleSection(int index) {
  const std::vector<CatalogueSection> shown = shownSections();
  if (index < 0 || static_cast<size_t>(index) >= shown.size()) return;
  auto& notifier = services_.container->read(hiddenCatalogueSectionsProvider(type_).notifier());
  detach(reporting(notifier.toggle(shown[static_cast<size_t>(index)]), alive_,
                   [this](const std::exception_ptr& e) { fail("section visibility", e); }),
         "manage-categories");
}

void ManageCategoriesSheetModel::moveRail(int oldIndex, int newIndex) {
  std::vector<StremioCatalogRail> shown = shownRails();
  const int n = static_cast<int>(shown.size());
  if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= n || newIndex >= n) {
    return;
  }
  // The move is done on a copy of the shown list, whose full key order is then handed over. As the
  // rail is removed first, newIndex needs no shift, unlike in moveSection(): 0 to 2 in A B C gives
  // B C A.
  StremioCatalogRail moved = std::move(shown[static_cast<size_t>(oldIndex)]);
  shown.erase(shown.begin() + oldIndex);
  shown.insert(shown.begin() + newIndex, std::move(moved));
  std::vector<std::string> keys;
  keys.reserve(shown.size());
  for (const StremioCatalogRail& r : shown) keys.push_back(stremioRailKey(r));
  auto& notifier = services_.container->read(stremioCatalogOrderProvider(type_).notifier());
  detach(reporting(notifier.setOrder(std::move(keys)), alive_,
                   [this](const std::exception_ptr& e) { fail("rail order", e); }),
         "manage-categories");
}

void ManageCategoriesSheetModel::toggleRail(int index) {
  const std::vector<StremioCatalogRail> shown = shownRails();
  if (index < 0 || static_cast<size_t>(index) >= shown.size()) return;
  auto& notifier = services_.container->read(hiddenStremioCatalogsProvider(type_).notifier());
  detach(reporting(notifier.toggle(stremioRailKey(shown[static_cast<size_t>(index)])), alive_,
                   [this](const std::exception_ptr& e) { fail("rail visibility", e); }),
         "manage-categories");
}

void ManageCategoriesSheetModel::save() {
  // Before the list is built its rows are empty or, after a reset, out of date, and must not be
  // uploaded. saving_ stops a second upload alongside the first.
  if (!services_.container || saving_ || !built_) return;
  saving_ = true;
  emit changed();
  detach(saving(rows_->categories()), "manage-categories");
}

QCoro::Task<void> ManageCategoriesSheetModel::saving(std::vector<ManageableCategory> order) {
  const std::shared_ptr<bool> alive = alive_;
  std::vector<CategoryOrderItem> records;
  records.reserve(order.size());
  for (const ManageableCategory& c : order) {
    // The records follow the sheet's order. A category with several members is filed under the
    // source of the first; one without members gets an empty source id.
    records.push_back({c.id, c.name, c.members.empty() ? std::string() : c.members[0].sourceId});
  }
  std::exception_ptr failure;
  try {
    const std::shared_ptr<CategoryOrderActions> actions =
        services_.container->read(categoryOrderActionsProvider);
    auto uploading = actions->saveOrder(type_, std::move(records));
    co_await std::move(uploading);
  } catch (...) {
    failure = std::current_exception();
  }
  // The sheet may have closed during the upload, and everything below uses members.
  if (!*alive) co_return;
  saving_ = false;
  emit changed();
  if (failure) {
    fail("save", failure);
  } else {
    emit closeRequested();
  }
}

void ManageCategoriesSheetModel::reset() {
  if (!services_.container || resetting_) return;
  // Set before the coroutine starts, since refresh() must not build the list from the old tables
  // in the meantime.
  resetting_ = true;
  detach(resetting(), "manage-categories");
}

QCoro::Task<void> ManageCategoriesSheetModel::resetting() {
  const std::shared_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<CategoryOrderActions> actions =
        services_.container->read(categoryOrderActionsProvider);
    auto deleting = actions->resetOrder(type_);
    co_await std::move(deleting);
    if (!*alive) co_return;
    // The list is built again from the tables as the server now has them.
    built_ = false;
    edited_ = false;
    kind_ = Kind::loading;
    emit changed();
    // Both tables are awaited in turn, so that the rebuild finds values in them. Refreshes set off
    // meanwhile cannot build the list, because resetting_ is still set.
    auto byId = services_.container->read(categoryOrderMapProvider.future());
    co_await std::move(byId);
    if (!*alive) co_return;
    auto byName = services_.container->read(categoryOrderByNameProvider.future());
    co_await std::move(byName);
  } catch (...) {
    // If the deletion itself failed, built_ is unchanged and a built list stays with its moves; if
    // a table failed, the list is no longer built and refresh() decides the state.
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  // Cleared before refresh(), which could not rebuild the list otherwise.
  resetting_ = false;
  if (failure) fail("reset", failure);
  refresh();
}

void ManageCategoriesSheetModel::retry() {
  if (!services_.container) return;
  // The watched provider calls refresh() again when its state changes; the call below shows the
  // state in between.
  services_.container->invalidate(manageableCategoriesProvider(type_));
  refresh();
}

}  // namespace ombrix
