/*
 * Lets the user rearrange a private working copy of the source ranking and then store it or go
 * back to the default. build() fills session_ once, when both the sources and the ranking can be
 * read; after that, provider changes no longer touch the order. The move methods edit session_ and
 * set dirty_, saveNow() sends its ids, and resetNow() discards it and builds it anew. Both
 * coroutines check alive_ after their awaits, because the sheet may be gone by then.
 */
#include "app/sources/source_priority_sheet_model.h"

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "core/sources/source_priority.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

SourcePrioritySheetModel::SourcePrioritySheetModel(QObject* parent) : ContentModel(parent) {}

SourcePrioritySheetModel::SourcePrioritySheetModel(SourcePrioritySheetServices services,
                                                   QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

SourcePrioritySheetModel::~SourcePrioritySheetModel() { *alive_ = false; }

void SourcePrioritySheetModel::componentComplete() {
  // Services given to the constructor are kept; only what is absent is filled in here, before
  // start() needs the container.
  if (content() && !services_.container) services_.container = &content()->container();
  if (!services_.showSnackBar) {
    services_.showSnackBar = [](const QString& message) { SnackBarHost::instance().show(message); };
  }
  start();
}

void SourcePrioritySheetModel::start() {
  if (started_ || !services_.container) return;
  started_ = true;
  auto rebuild = [this](const auto&...) {
    build();
    emit changed();
  };
  subscriptions_.push_back(services_.container->listen(sourcesStateProvider, rebuild));
  subscriptions_.push_back(services_.container->listen(sourcePriorityMapProvider, rebuild));
  // Builds from values that are already loaded, without waiting for a provider to change.
  build();
  emit changed();
}

// The working order, once sources and ranking both have a value.
void SourcePrioritySheetModel::build() {
  // An existing session is never overwritten, so a provider update cannot undo the user's moves.
  // While a reset runs, the listeners must not build a list from the ranking that is being
  // replaced.
  if (session_ || resetting_ || !services_.container) return;
  state::ProviderContainer& container = *services_.container;
  const auto& sources = container.read(sourcesStateProvider);
  const auto& ranking = container.read(sourcePriorityMapProvider);
  // A reload that still carries the earlier value is good enough to build from; only a first load
  // has to wait.
  if (sources.isLoading() && !sources.hasValue()) return;
  if (!ranking.valueOrNull()) return;
  std::vector<Source> list;
  if (const auto& value = sources.valueOrNull()) list = *value;
  std::vector<PriorityItem> items;
  for (const Source& s : orderSourcesByPriority(list, *ranking.valueOrNull())) {
    items.push_back(PriorityItem{s.id, s.name, false});
  }
  session_.emplace(std::move(items));
}

std::optional<std::vector<PriorityItem>> SourcePrioritySheetModel::order() const {
  if (!session_) return std::nullopt;
  return session_->items();
}

SourcePrioritySheetModel::View SourcePrioritySheetModel::view() const {
  if (!session_) return View::Loading;
  return session_->items().size() >= 2 ? View::List : View::NeedMore;
}

QVariantList SourcePrioritySheetModel::rows() const {
  QVariantList out;
  if (!session_) return out;
  int position = 0;
  for (const PriorityItem& item : session_->items()) {
    QVariantMap row;
    row["key"] = QString::fromStdString(item.key());
    row["id"] = QString::fromStdString(item.id);
    row["name"] = QString::fromStdString(item.name);
    row["isExtension"] = item.isExtension;
    // The position shown to the user counts from 1, while the move methods take indexes from 0.
    row["position"] = position + 1;
    row["first"] = position == 0;
    out.push_back(row);
    ++position;
  }
  return out;
}

// The session's target index differs only for downward moves: dropping row 0 at final place 2
// passes 3, while dropping row 2 at place 0 passes 0 unchanged.
void SourcePrioritySheetModel::move(int oldIndex, int newIndex) {
  if (!session_ || oldIndex == newIndex) return;
  // The session counts the target before the item leaves its place.
  session_->move(oldIndex, newIndex > oldIndex ? newIndex + 1 : newIndex);
  dirty_ = true;
  emit changed();
}

void SourcePrioritySheetModel::moveUp(int index) {
  if (!session_ || index <= 0) return;
  session_->moveUp(index);
  dirty_ = true;
  emit changed();
}

void SourcePrioritySheetModel::moveDown(int index) {
  // The last row has nowhere to go: with three rows, index 2 is refused because 2 >= 3 - 1.
  if (!session_ || index >= static_cast<int>(session_->items().size()) - 1) return;
  session_->moveDown(index);
  dirty_ = true;
  emit changed();
}

void SourcePrioritySheetModel::failed() {
  if (services_.showSnackBar)
    services_.showSnackBar(AppLocalizations::instance().somethingWentWrong());
}

void SourcePrioritySheetModel::save() { detach(saveNow(), "source priority save"); }

QCoro::Task<void> SourcePrioritySheetModel::saveNow() {
  // A second call while a save is running ends here, so one tap too many does not send the order
  // twice.
  if (saving_ || !session_ || !services_.container) co_return;
  saving_ = true;
  emit changed();
  state::ProviderContainer* container = services_.container;
  // A copy of the shared flag, not of the pointer to the sheet: it stays readable after the
  // destructor has set it to false.
  const std::shared_ptr<bool> alive = alive_;
  std::vector<std::string> sourceIds;
  std::vector<std::string> addonIds;
  for (const PriorityItem& item : session_->items()) {
    (item.isExtension ? addonIds : sourceIds).push_back(item.id);
  }
  bool ok = true;
  try {
    if (!sourceIds.empty()) {
      auto saving = container->read(sourcePriorityActionsProvider)->saveOrder(sourceIds);
      co_await saving;
    }
    // The sheet lists no add-on rows (see the class comment): no add-on
    // order is sent.
  } catch (...) {
    ok = false;
  }
  // From here on members are used, so this check has to come first on the success path and the
  // failure path alike.
  if (!*alive) co_return;
  if (ok) {
    emit closeRequested();
  } else {
    failed();
  }
  // After a failure this makes saving possible again; session_ and dirty_ were not touched, so the
  // user can retry with the same order.
  saving_ = false;
  emit changed();
}

void SourcePrioritySheetModel::reset() { detach(resetNow(), "source priority reset"); }

QCoro::Task<void> SourcePrioritySheetModel::resetNow() {
  if (!services_.container || resetting_) co_return;
  state::ProviderContainer* container = services_.container;
  const std::shared_ptr<bool> alive = alive_;
  resetting_ = true;
  bool ok = true;
  try {
    auto resetting = container->read(sourcePriorityActionsProvider)->resetOrder();
    co_await resetting;
    container->invalidate(stremioAllAddonsProvider);
    container->invalidate(stremioAddonsProvider);
    // The fresh ranking, before the list is rebuilt from it.
    auto reading = container->read(sourcePriorityMapProvider.future());
    co_await reading;
  } catch (...) {
    ok = false;
  }
  if (!*alive) co_return;
  // Must be cleared before build(), which returns at once while it is set. The old session has to
  // go first for the same reason.
  resetting_ = false;
  if (ok) {
    session_.reset();
    dirty_ = false;
    build();
  } else {
    // session_ and dirty_ are left as they were, so a failed reset does not cost the user the
    // moves made so far.
    failed();
  }
  emit changed();
}

}  // namespace ombrix
