/*
 * Backs the sheet that orders and hides streaming platforms, and the launcher that opens it. The
 * launcher listens to the platform lists from start(), and open() awaits them, merges them and
 * hands a new sheet model to the view. The sheet keeps that merged list fixed and derives its rows
 * from it and the stored preferences. Edits go to the preferences notifier only; the rows follow
 * when the preferences listener runs recompute().
 */
#include "app/catalogue/platform_manage_sheet_model.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include <QVariantMap>

#include "app/catalogue/catalogue_rules.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/browse/platform_preferences.h"
#include "providers/platform_cells.h"
#include "providers/platform_preferences_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

// Joins the lists by id, keeping the first entry seen along with its name and count. Ids 8, 9
// merged with 9, 15 give 8, 9, 15, where 9 is the entry from the first list.
std::vector<PlatformProvider> mergePlatformLists(const std::vector<PlatformProvider>& films,
                                                 const std::vector<PlatformProvider>& series) {
  std::vector<PlatformProvider> out;
  std::set<int64_t> seen;
  for (const auto* list : {&films, &series}) {
    for (const PlatformProvider& p : *list) {
      if (seen.insert(p.id).second) out.push_back(p);
    }
  }
  return out;
}

// Turns the index a row has after the move into an insertion index counted while the row is still
// in its old place. Moving down therefore adds one: 1 to 3 gives 4, while 3 to 1 stays 1.
int platformDragTarget(int from, int to) { return from < to ? to + 1 : to; }

PlatformManageSheetModel::PlatformManageSheetModel(state::ProviderContainer& container,
                                                   std::vector<PlatformProvider> platforms,
                                                   QObject* parent)
    : QObject(parent), container_(container), platforms_(std::move(platforms)) {
  subscription_ = container_.listen(
      platformPreferencesProvider,
      [this](const state::AsyncValue<PlatformPreferences>&) { recompute(); }, false);
  recompute();
}

PlatformManageSheetModel::~PlatformManageSheetModel() { subscription_ = {}; }

void PlatformManageSheetModel::recompute() {
  const auto preferences = container_.read(platformPreferencesProvider);
  if (const auto& value = preferences.valueOrNull()) {
    ordered_ =
        orderedAllPlatforms(platforms_, *value, [](const PlatformProvider& p) { return p.id; });
    hidden_ = value->hidden;
  } else {
    ordered_.clear();
    hidden_.clear();
  }
  emit changed();
}

PlatformManageSheetModel::Status PlatformManageSheetModel::status() const {
  const auto preferences = container_.read(platformPreferencesProvider);
  // The value is tested first, so an error shows as Failed only when there are no preferences to
  // display.
  if (!preferences.hasValue()) return preferences.hasError() ? Status::Failed : Status::Loading;
  return ordered_.empty() ? Status::Empty : Status::Ready;
}

std::vector<int64_t> PlatformManageSheetModel::ids() const {
  std::vector<int64_t> out;
  out.reserve(ordered_.size());
  for (const PlatformProvider& p : ordered_) out.push_back(p.id);
  return out;
}

QVariantList PlatformManageSheetModel::rows() const {
  QVariantList out;
  const int last = count() - 1;
  for (int i = 0; i < count(); ++i) {
    const PlatformProvider& p = ordered_[static_cast<size_t>(i)];
    const bool hidden = std::ranges::find(hidden_, p.id) != hidden_.end();
    out.push_back(QVariantMap{{"id", static_cast<qlonglong>(p.id)},
                              {"name", QString::fromStdString(p.name)},
                              {"logoUrl", QString::fromStdString(p.logoUrl())},
                              {"count", static_cast<qlonglong>(p.count)},
                              {"hidden", hidden},
                              {"canMoveUp", i > 0},
                              {"canMoveDown", i < last}});
  }
  return out;
}

int PlatformManageSheetModel::indexOf(qint64 id) const {
  for (int i = 0; i < count(); ++i) {
    if (ordered_[static_cast<size_t>(i)].id == id) return i;
  }
  return -1;
}

void PlatformManageSheetModel::reorder(int oldIndex, int newIndex) {
  // Only the source row is checked here. newIndex is an insertion index, so it may equal count():
  // with five rows, move(1, 4) arrives as reorder(1, 5).
  if (oldIndex < 0 || oldIndex >= count()) return;
  detach(container_.read(platformPreferencesProvider.notifier()).reorder(ids(), oldIndex, newIndex),
         "[platforms] reorder");
}

void PlatformManageSheetModel::move(int from, int to) {
  if (from == to || to < 0 || to >= count()) return;
  reorder(from, platformDragTarget(from, to));
}

void PlatformManageSheetModel::moveUp(int index) {
  if (index <= 0) return;
  reorder(index, platformMoveUpTarget(index));
}

void PlatformManageSheetModel::moveDown(int index) {
  // A negative index passes this test and is stopped by reorder().
  if (index >= count() - 1) return;
  reorder(index, platformMoveDownTarget(index));
}

void PlatformManageSheetModel::toggle(int index) {
  // Needed here because ordered_ is indexed directly below, without going through reorder().
  if (index < 0 || index >= count()) return;
  detach(container_.read(platformPreferencesProvider.notifier())
             .toggle(ordered_[static_cast<size_t>(index)].id),
         "[platforms] visibility");
}

void PlatformManageSheetModel::reset() {
  detach(container_.read(platformPreferencesProvider.notifier()).reset(), "[platforms] reset");
}

PlatformSheetLauncher::PlatformSheetLauncher(QObject* parent) : ContentModel(parent) {}

PlatformSheetLauncher::PlatformSheetLauncher(state::ProviderContainer& container,
                                             std::string region, QStringList contentTypes,
                                             QObject* parent)
    : ContentModel(parent), types_(std::move(contentTypes)) {
  start(container, std::move(region));
}

PlatformSheetLauncher::~PlatformSheetLauncher() {
  *alive_ = false;
  keepAlive_.clear();
}

void PlatformSheetLauncher::setContentTypes(const QStringList& types) {
  if (types == types_) return;
  types_ = types;
  emit contentTypesChanged();
}

void PlatformSheetLauncher::componentComplete() {
  // A launcher built with a container has already started, and a second start() would add its
  // listeners twice.
  if (content() && !container_) {
    start(content()->container(), catalogueRegion(AppLocalizations::instance().languageCode()));
  }
}

// Listens to the types held at this moment, so they are set beforehand. The callbacks are empty:
// the subscriptions are kept for their own sake, and open() does the reading.
void PlatformSheetLauncher::start(state::ProviderContainer& container, std::string region) {
  container_ = &container;
  region_ = std::move(region);
  for (const QString& type : types_) {
    keepAlive_.push_back(container.listen(
        platformProvidersProvider(PlatformListKey{type.toStdString(), region_}),
        [](const state::AsyncValue<std::vector<PlatformProvider>>&) {}, false));
  }
}

void PlatformSheetLauncher::open() {
  if (!container_) return;
  // The lambda takes parameters instead of capturing, because a coroutine copies its parameters
  // into its frame, while captures would die with this temporary lambda at the first suspension.
  // The copied alive flag can thus be read even after the launcher is gone.
  detach(
      [](PlatformSheetLauncher* self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        state::ProviderContainer& c = *self->container_;
        const std::string region = self->region_;
        // A copy, so that setContentTypes() during an await can't disturb the loop.
        const QStringList types = self->types_;
        std::vector<PlatformProvider> platforms;
        for (const QString& type : types) {
          std::vector<PlatformProvider> list;
          try {
            auto reading = c.read(
                platformProvidersProvider(PlatformListKey{type.toStdString(), region}).future());
            list = co_await std::move(reading);
          } catch (const std::exception& e) {
            // A list that fails stays empty and the loop goes on, so the sheet still opens with
            // the platforms of the other types.
            AppLogger::instance().warning("platforms",
                                          std::string("[platforms] list not read: ") + e.what());
          }
          // Checked after every await, failed ones included, before self is used again.
          if (!*alive) co_return;
          // The merged list goes first, so for a platform found under several types the earliest
          // type's entry wins.
          platforms = mergePlatformLists(platforms, list);
        }
        // Deferred deletion keeps the previous sheet alive until control returns to the event
        // loop, since a view may still be using it.
        if (self->sheet_) self->sheet_->deleteLater();
        self->sheet_ = new PlatformManageSheetModel(c, std::move(platforms), self);
        emit self->sheetReady(self->sheet_);
      }(this, alive_),
      "[platforms] sheet");
}

}  // namespace ombrix
