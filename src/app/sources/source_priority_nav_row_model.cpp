/*
 * Works out whether the source-priority row is hidden, inert or a working row, and which subtitle
 * goes with it. The result is not cached: mode() and subtitle() read the source list again when
 * called, and changed() tells QML to ask again. The subscription behind that signal begins in
 * start(), which needs a container from the constructor or from the page's content.
 */
#include "app/sources/source_priority_nav_row_model.h"

#include "app/kit/app_context.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// For example, (1, 1, false) gives row, (1, 0, true) gives inert and (0, 3, false) gives hidden:
// add-ons without a source never make a row.
SourcePriorityRowMode sourcePriorityRowMode(int sourceCount, int streamAddonCount,
                                            bool shownAsTarget) {
  if (sourceCount >= 2 || (sourceCount == 1 && streamAddonCount >= 1)) {
    return SourcePriorityRowMode::row;
  }
  return shownAsTarget ? SourcePriorityRowMode::inert : SourcePriorityRowMode::hidden;
}

SourcePriorityNavRowModel::SourcePriorityNavRowModel(QObject* parent) : ContentModel(parent) {}

SourcePriorityNavRowModel::SourcePriorityNavRowModel(state::ProviderContainer* container,
                                                     QObject* parent)
    : ContentModel(parent), container_(container) {}

void SourcePriorityNavRowModel::setShownAsTarget(bool value) {
  if (shownAsTarget_ == value) return;
  shownAsTarget_ = value;
  emit changed();
}

void SourcePriorityNavRowModel::componentComplete() {
  if (content() && !container_) container_ = &content()->container();
  start();
}

void SourcePriorityNavRowModel::start() {
  // Without a container started_ stays false, so a later call can still subscribe, but only once.
  if (started_ || !container_) return;
  started_ = true;
  subscription_ =
      container_->listen(sourcesStateProvider, [this](const auto&...) { emit changed(); });
  emit changed();
}

int SourcePriorityNavRowModel::sourceCount() const {
  if (!container_) return 0;
  const auto value = container_->read(sourcesStateProvider);
  const auto& list = value.valueOrNull();
  return list ? static_cast<int>(list->size()) : 0;
}

// mode() casts between the two enums by number, so reordering one alone must not compile.
static_assert(static_cast<int>(SourcePriorityNavRowModel::Mode::Hidden) ==
                  static_cast<int>(SourcePriorityRowMode::hidden) &&
              static_cast<int>(SourcePriorityNavRowModel::Mode::Row) ==
                  static_cast<int>(SourcePriorityRowMode::row));

SourcePriorityNavRowModel::Mode SourcePriorityNavRowModel::mode() const {
  // No add-on is known to provide streams until the add-on feature says so.
  return static_cast<Mode>(sourcePriorityRowMode(sourceCount(), 0, shownAsTarget_));
}

QString SourcePriorityNavRowModel::subtitle() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return mode() == Mode::Row ? l10n.sourcePrioritySubtitle()
                             : l10n.sourcePriorityNeedMultipleSources();
}

}  // namespace ombrix
