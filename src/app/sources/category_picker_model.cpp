/*
 * Turns three providers (categories, hidden ids, sources) into the picker's view, tabs, header and
 * rows, and runs the writes that hide or show categories. A provider change goes through
 * refresh(), which chooses the view, and then rebuild(), which derives sections and rows; a
 * selection goes straight to rebuild(). Writes are coroutines started through the shared change
 * registry; they mark pending_ or busy_, wait for the stored ids to be read again, and touch the
 * model afterwards only if it still exists. Closing passes the starting ids and the registry on.
 */
#include "app/sources/category_picker_model.h"

#include <utility>

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/sources/sources_page_model.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "providers/category_picker_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

// Types other than "live" and "series" get the film glyph, matching the fallback to the movies
// title in pickerSectionTitle().
QString pickerGlyphOf(const std::string& type) {
  if (type == "live") return lucide::glyph(lucide::tv);
  if (type == "series") return lucide::glyph(lucide::tvMinimal);
  return lucide::glyph(lucide::film);
}

}  // namespace

// ---- rows ----

void CategoryPickerRows::reset(std::vector<CategorySummary> categories) {
  beginResetModel();
  // Compared before the move below replaces the old list.
  const bool countChanges = categories.size() != categories_.size();
  categories_ = std::move(categories);
  rows_.clear();
  // emplace keeps the first row if an id occurs twice.
  for (size_t i = 0; i < categories_.size(); ++i) rows_.emplace(categories_[i].id, int(i));
  // The flags start cleared, so setStates() has to follow a reset before the rows show their real
  // state; rebuild() does this through updateStates().
  hidden_.assign(categories_.size(), 0);
  pending_.assign(categories_.size(), 0);
  endResetModel();
  if (countChanges) emit countChanged();
}

void CategoryPickerRows::setStates(const std::set<std::string>& hidden,
                                   const std::map<std::string, bool>& pending) {
  // Changes are reported as one range from the first to the last changed row. If rows 2 and 7
  // change, one signal covers 2 to 7, including the unchanged rows between them.
  int first = -1, last = -1;
  for (size_t i = 0; i < categories_.size(); ++i) {
    const std::string& id = categories_[i].id;
    const auto running = pending.find(id);
    const char isPending = running != pending.end() ? 1 : 0;
    // A running write wins over the stored set: an id pending with false shows as visible even
    // while the stored set still contains it.
    const char shown = isPending ? char(running->second) : char(hidden.contains(id));
    if (shown == hidden_[i] && isPending == pending_[i]) continue;
    hidden_[i] = shown;
    pending_[i] = isPending;
    if (first < 0) first = int(i);
    last = int(i);
  }
  if (first >= 0) emit dataChanged(index(first), index(last), {HiddenRole, PendingRole});
}

int CategoryPickerRows::rowOf(const std::string& categoryId) const {
  const auto it = rows_.find(categoryId);
  return it == rows_.end() ? -1 : it->second;
}

bool CategoryPickerRows::shownHidden(int row) const {
  return row >= 0 && row < count() && hidden_[size_t(row)];
}

bool CategoryPickerRows::pending(int row) const {
  return row >= 0 && row < count() && pending_[size_t(row)];
}

int CategoryPickerRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant CategoryPickerRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const auto row = size_t(index.row());
  switch (role) {
    case CategoryIdRole:
      return QString::fromStdString(categories_[row].id);
    case NameRole:
      return QString::fromStdString(categories_[row].name);
    case HiddenRole:
      return bool(hidden_[row]);
    case PendingRole:
      return bool(pending_[row]);
    default:
      return {};
  }
}

QHash<int, QByteArray> CategoryPickerRows::roleNames() const {
  return {{CategoryIdRole, "categoryId"},
          {NameRole, "name"},
          {HiddenRole, "hidden"},
          {PendingRole, "pending"}};
}

// ---- the picker ----

CategoryPickerModel::CategoryPickerModel(QObject* parent) : ContentModel(parent) {}

CategoryPickerModel::CategoryPickerModel(Services services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {
  start();
}

CategoryPickerModel::~CategoryPickerModel() {
  *alive_ = false;
  subscriptions_.clear();
  // A sheet torn down without its close still restores what it showed again.
  if (started_) closed();
}

void CategoryPickerModel::setPage(SourcesPageModel* page) {
  if (page == page_) return;
  page_ = page;
  emit pageChanged();
}

void CategoryPickerModel::componentComplete() {
  // A container passed in Services comes first, then the page's, then the content's.
  if (!services_.container && page_) services_.container = page_->container();
  if (!services_.container && content()) services_.container = &content()->container();
  start();
}

void CategoryPickerModel::start() {
  // Both the Services constructor and componentComplete() may call this; only the first call that
  // has a container subscribes.
  if (!services_.container || started_) return;
  started_ = true;
  if (!services_.report) services_.report = [](const QString& m) { showSnackBar(m); };
  handle_ = state::ContainerHandle::of(*services_.container);
  state::ProviderContainer& c = *services_.container;
  const auto hidden = c.read(hiddenCategoryLocalIdsProvider);
  // Taken once, ahead of this model's own writes. Later refreshes update hidden_ and leave before_
  // alone, so closed() can pass on the starting state.
  if (hidden.hasValue()) before_ = *hidden.valueOrNull();
  auto onChange = [this](const auto&...) { refresh(); };
  subscriptions_.push_back(c.listen(allCategoriesProvider, onChange));
  subscriptions_.push_back(c.listen(hiddenCategoryLocalIdsProvider, onChange));
  subscriptions_.push_back(c.listen(sourcesStateProvider, onChange));
  // Fills the view from the current values without waiting for a provider to change.
  refresh();
}

// Chooses the view from the two required lists, categories first. An empty category list gives
// Empty even if the hidden ids are still loading or have failed. Outside Content the earlier
// sections and rows are kept, and toggling() and togglingAll() refuse to run.
void CategoryPickerModel::refresh() {
  if (!handle_.isAlive()) return;
  state::ProviderContainer& c = handle_.get();
  const AppLocalizations& l = AppLocalizations::instance();
  const auto categories = c.read(allCategoriesProvider);
  const auto hidden = c.read(hiddenCategoryLocalIdsProvider);
  View next = View::Content;
  errorText_.clear();
  if (!categories.hasValue()) {
    // An error that is being reloaded counts as loading, so a retry shows Loading instead of the
    // old error.
    if (categories.hasError() && !categories.isLoading()) {
      next = View::Error;
      errorText_ = l.failedToLoadError(humanizeError(categories.error(), l));
    } else {
      next = View::Loading;
    }
  } else if (categories.valueOrNull()->empty()) {
    next = View::Empty;
  } else if (!hidden.hasValue()) {
    if (hidden.hasError() && !hidden.isLoading()) {
      next = View::Error;
      errorText_ = l.failedToLoadError(humanizeError(hidden.error(), l));
    } else {
      next = View::Loading;
    }
  }
  // Set before rebuild(), which may still turn Content into Empty.
  view_ = next;
  if (next == View::Content) {
    std::vector<Source> active;
    const auto sources = c.read(sourcesStateProvider);
    // Sources are optional: without a value there are no candidates, so rebuild() shows the
    // categories of every source.
    if (sources.hasValue()) {
      for (const Source& s : *sources.valueOrNull()) {
        if (s.isActive) active.push_back(s);
      }
    }
    categories_ = *categories.valueOrNull();
    hidden_ = *hidden.valueOrNull();
    candidates_ = pickerSourceCandidates(active, categories_);
    rebuild(false);
  }
  emit changed();
}

// The sections of the shown source and the rows of the current one; the
// rows are made anew only when their list differs.
void CategoryPickerModel::rebuild(bool restart) {
  // The order matters: the shown source filters the sections, and the sections determine the
  // current index. The user's choices stay in selectedSource_ and selectedType_ even when a
  // fallback is shown, so they apply again once they are available.
  shownSource_ = pickerSelectedSource(candidates_, selectedSource_);
  sections_ = pickerSections(categories_, shownSource_, hidden_);
  current_ = pickerCurrentSection(sections_, selectedType_);
  if (sections_.empty() && view_ == View::Content) view_ = View::Empty;
  const std::vector<CategorySummary> shown =
      current_ >= 0 ? sections_[size_t(current_)].categories : std::vector<CategorySummary>{};
  // When only visibility changed, the lists are equal and the reset is skipped; updateStates()
  // then signals just the affected rows and the view keeps its place.
  if (restart || shown != rows_->categories()) rows_->reset(shown);
  updateStates();
  if (restart) emit listRestarted();
}

void CategoryPickerModel::updateStates() { rows_->setStates(hidden_, pending_); }

QStringList CategoryPickerModel::sourceNames() const {
  QStringList out;
  for (const Source& s : candidates_) out.push_back(QString::fromStdString(s.name));
  return out;
}

int CategoryPickerModel::sourceIndex() const {
  for (size_t i = 0; i < candidates_.size(); ++i) {
    if (shownSource_ && candidates_[i].id == *shownSource_) return int(i);
  }
  return -1;
}

QString CategoryPickerModel::sourceGlyph() { return lucide::glyph(lucide::folderOpen); }

QVariantList CategoryPickerModel::tabs() const {
  const AppLocalizations& l = AppLocalizations::instance();
  QVariantList out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const CategorySection& s = sections_[i];
    out.push_back(QVariantMap{{"title", pickerSectionTitle(s.type, l)},
                              {"hiddenText", l.nHiddenOfTotal(s.hiddenCount, s.totalCount())},
                              {"glyph", pickerGlyphOf(s.type)},
                              {"selected", int(i) == current_}});
  }
  return out;
}

// The pointer refers into sections_ and is valid only until the next rebuild().
const CategorySection* CategoryPickerModel::currentSection() const {
  return current_ >= 0 ? &sections_[size_t(current_)] : nullptr;
}

QString CategoryPickerModel::headerTitle() const {
  const CategorySection* s = currentSection();
  return s ? pickerSectionTitle(s->type, AppLocalizations::instance()) : QString();
}

QString CategoryPickerModel::headerGlyph() const {
  const CategorySection* s = currentSection();
  return s ? pickerGlyphOf(s->type) : QString();
}

QString CategoryPickerModel::headerHiddenText() const {
  const CategorySection* s = currentSection();
  return s ? AppLocalizations::instance().nHiddenOfTotal(s->hiddenCount, s->totalCount())
           : QString();
}

QString CategoryPickerModel::headerActionText() const {
  const CategorySection* s = currentSection();
  const AppLocalizations& l = AppLocalizations::instance();
  // With 5 of 5 hidden the action is to show all; with 3 of 5 hidden, or without a section, it is
  // to hide all.
  return s && s->allHidden() ? l.showAll() : l.hideAll();
}

void CategoryPickerModel::selectSource(int index) {
  if (index < 0 || index >= int(candidates_.size())) return;
  selectedSource_ = candidates_[size_t(index)].id;
  // Forgetting the type makes the new source open on its first section.
  selectedType_.reset();
  rebuild(true);
  emit changed();
}

void CategoryPickerModel::selectType(int index) {
  if (index < 0 || index >= int(sections_.size())) return;
  const std::string& type = sections_[size_t(index)].type;
  // Compared with the explicit choice, not the tab shown: the first tap on the default tab still
  // records the type and restarts the list.
  if (selectedType_ == type) return;
  // The type is stored instead of the index, so the choice survives sections appearing or
  // disappearing. It is copied before rebuild() replaces sections_, which `type` refers into.
  selectedType_ = type;
  rebuild(true);
  emit changed();
}

void CategoryPickerModel::toggleRow(int row) {
  if (row < 0 || row >= rows_->count()) return;
  // The id is passed on instead of the row number, which a later reset could give to another
  // category.
  detach(toggling(rows_->categories()[size_t(row)].id), "hidden-categories");
}

void CategoryPickerModel::toggleAll() { detach(togglingAll(), "hidden-categories"); }

QCoro::Task<bool> CategoryPickerModel::toggling(std::string categoryId) {
  if (!handle_.isAlive() || view_ != View::Content) co_return false;
  const int row = rows_->rowOf(categoryId);
  if (row < 0) co_return false;
  // A copy, because the rows may be reset while the write is running.
  const CategorySummary category = rows_->categories()[size_t(row)];
  // Whether to hide is decided when the write starts, from the stored state.
  CategoryPickerChanges::Change change = [this, category]() -> QCoro::Task<void> {
    const bool hide = !hidden_.contains(category.id);
    return applyVisibility(category, hide);
  };
  // This local reference keeps the registry alive across the await even if the model is destroyed
  // meanwhile.
  std::shared_ptr<CategoryPickerChanges> changes = changes_;
  auto running = changes->run(category.id, std::move(change));
  co_return co_await std::move(running);
}

QCoro::Task<bool> CategoryPickerModel::togglingAll() {
  const CategorySection* section = currentSection();
  if (busy_ || !section || view_ != View::Content) co_return false;
  // Unlike a single toggle, the direction is fixed at the request, as are the type and source
  // captured below, so a later selection can't redirect the write.
  const bool show = section->allHidden();
  CategoryPickerChanges::Change change = [this, type = section->type, source = shownSource_,
                                          show]() { return applyBulkChange(type, source, show); };
  std::shared_ptr<CategoryPickerChanges> changes = changes_;
  auto running = changes->run(std::nullopt, std::move(change));
  co_return co_await std::move(running);
}

QCoro::Task<void> CategoryPickerModel::applyVisibility(CategorySummary category, bool hide) {
  // Both copies live in the coroutine frame, so they can be checked after the model is gone.
  const std::weak_ptr<bool> alive = alive_;
  const state::ContainerHandle handle = handle_;
  // Marked before the first await, so the row shows the wanted visibility at once.
  pending_[category.id] = hide;
  updateStates();
  std::exception_ptr failure;
  try {
    std::shared_ptr<HiddenCategoryActions> actions =
        handle.get().read(hiddenCategoryActionsProvider);
    if (hide) {
      auto hiding =
          actions->hideByLocal(category.id, category.name, category.sourceId, category.type);
      co_await std::move(hiding);
    } else {
      auto showing = actions->unhideByLocal(category.id, category.sourceId);
      co_await std::move(showing);
    }
    // Waits for the stored ids to be read again before the pending mark goes; otherwise the row
    // could briefly fall back to its old state.
    if (alive.lock() && handle.isAlive()) {
      auto reading = handle.get().read(hiddenCategoryLocalIdsProvider.future());
      co_await std::move(reading);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // No member may be touched past this point once the model is destroyed. A failure is then not
  // reported.
  if (!alive.lock()) co_return;
  if (failure) fail(failure);
  // Cleared after success and failure alike; after a failure the row returns to the stored state.
  pending_.erase(category.id);
  updateStates();
  emit changed();
}

QCoro::Task<void> CategoryPickerModel::applyBulkChange(std::string type,
                                                       std::optional<std::string> sourceId,
                                                       bool show) {
  const std::weak_ptr<bool> alive = alive_;
  const state::ContainerHandle handle = handle_;
  // Bulk writes set no pending marks: the header shows busy, and the rows change when the stored
  // ids do.
  busy_ = true;
  emit changed();
  std::exception_ptr failure;
  try {
    std::shared_ptr<HiddenCategoryActions> actions =
        handle.get().read(hiddenCategoryActionsProvider);
    // Without a shown source the write covers the type across all sources; otherwise it is limited
    // to that source.
    QCoro::Task<void> writing =
        !sourceId ? (show ? actions->unhideAllByType(type) : actions->hideAllByType(type))
        : show    ? actions->unhideAllByTypeAndSource(type, *sourceId)
                  : actions->hideAllByTypeAndSource(type, *sourceId);
    co_await std::move(writing);
    if (alive.lock() && handle.isAlive()) {
      auto reading = handle.get().read(hiddenCategoryLocalIdsProvider.future());
      co_await std::move(reading);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive.lock()) co_return;
  if (failure) fail(failure);
  // Reset on failure too, or the bulk action would stay blocked.
  busy_ = false;
  emit changed();
}

void CategoryPickerModel::fail(const std::exception_ptr& error) {
  const AppLocalizations& l = AppLocalizations::instance();
  if (services_.report) services_.report(l.failedGenericWithError(humanizeError(error, l)));
}

void CategoryPickerModel::retry() {
  if (!handle_.isAlive()) return;
  state::ProviderContainer& c = handle_.get();
  // Same precedence as refresh(). If both lists failed, the first retry reloads the categories and
  // a second one the hidden ids.
  if (c.read(allCategoriesProvider).hasError()) {
    c.invalidate(allCategoriesProvider);
  } else {
    c.invalidate(hiddenCategoryLocalIdsProvider);
  }
}

void CategoryPickerModel::closed() {
  if (closed_ || !started_) return;
  // Set before the container check, so the destructor's call after an explicit close does nothing.
  closed_ = true;
  if (!handle_.isAlive()) return;
  // The registry is shared, so it can outlive this model while writes finish.
  handle_.get().read(categoryPickerClosingProvider)->start(before_, changes_);
}

}  // namespace ombrix
