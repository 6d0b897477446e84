/*
 * Feeds a checkbox sheet from two provider cells, the profile's custom lists and the lists that
 * hold one title, and sends ticks and new lists back through CustomListActions. An emission of
 * either cell runs rebuild(), which recomputes the rows from scratch. Changes and creations run as
 * detached coroutines that are counted in running_, report failures through feedback_ and announce
 * their end with stepFinished, which settled() waits for.
 */
#include "app/details/add_to_list_sheet_model.h"

#include <QPointer>

#include <QCoro/QCoroSignal>
#include <QVariantMap>

#include "base/async/async.h"
#include "core/api/api_error.h"
#include "providers/custom_list_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

AddToListSheetModel::AddToListSheetModel(state::ProviderContainer* container, Channel title,
                                         Clock& clock, QObject* parent)
    : QObject(parent), container_(container), title_(std::move(title)), feedback_(clock) {
  if (container_) {
    auto again = [this](const auto&...) { rebuild(); };
    subscriptions_.push_back(container_->listen(customListsProvider, again));
    subscriptions_.push_back(
        container_->listen(listsForChannelProvider(listMembershipKey(title_)), again));
  }
  rebuild();
}

// A suspended change() or create() shares this flag and, on resuming, returns before it reaches
// the destroyed members.
AddToListSheetModel::~AddToListSheetModel() { *alive_ = false; }

void AddToListSheetModel::rebuild() {
  rows_.clear();
  errorText_.clear();
  if (!container_) {
    kind_ = Kind::loading;
    emit changed();
    return;
  }
  const auto& lists = container_->read(customListsProvider);
  const auto& holding = container_->read(listsForChannelProvider(listMembershipKey(title_)));
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Only a first load shows the loading state. A reload that still has its old value keeps the
  // rows on screen.
  if ((lists.isLoading() && !lists.hasValue()) || (holding.isLoading() && !holding.hasValue())) {
    kind_ = Kind::loading;
  } else if (lists.hasError()) {
    kind_ = Kind::failed;
    errorText_ = l10n.failedToLoadListsWithError(humanizeError(lists.error(), l10n));
  } else {
    std::set<std::string> members;
    // The cell's value is itself a pointer that may be null, so both layers are tested before the
    // loop.
    if (const auto& value = holding.valueOrNull(); value && *value) {
      for (const CustomList& list : **value) members.insert(list.id);
    }
    if (const auto& value = lists.valueOrNull(); value && *value) {
      for (const CustomList& list : **value) {
        if (list.readOnly) continue;
        rows_ << QVariantMap{{"id", QString::fromStdString(list.id)},
                             {"name", QString::fromStdString(list.name)},
                             {"count", l10n.nItemsCount(list.itemCount)},
                             {"checked", members.contains(list.id)}};
      }
    }
    kind_ = Kind::lists;
  }
  emit changed();
}

void AddToListSheetModel::setMember(const QString& listId, bool member) {
  if (!container_) return;
  // Counted before the coroutine starts, because it may run to its end inside this call and lower
  // the count itself.
  ++running_;
  detach(change(listId.toStdString(), member), "add-to-list change");
}

bool AddToListSheetModel::createList(const QString& name) {
  const QString trimmed = name.trimmed();
  // A blank name is refused before anything is counted, while "  Films " goes on as "Films".
  if (trimmed.isEmpty() || !container_) return false;
  ++running_;
  detach(create(trimmed.toStdString()), "add-to-list create");
  return true;
}

QCoro::Task<void> AddToListSheetModel::change(std::string listId, bool member) {
  // The flag and the actions object are held by the coroutine's frame, so both outlast the model
  // across the await.
  const std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<CustomListActions> actions = container_->read(customListActionsProvider);
  std::exception_ptr failure;
  try {
    if (member) {
      auto adding = actions->addItemForChannel(listId, title_);
      co_await std::move(adding);
    } else {
      auto removing = actions->removeItemForChannel(listId, title_);
      co_await std::move(removing);
    }
  } catch (...) {
    // Stored rather than shown here, because the model may be gone by now and the alive check has
    // to come first.
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  --running_;
  if (failure) {
    const AppLocalizations& l10n = AppLocalizations::instance();
    feedback_.show(l10n.failedGenericWithError(humanizeError(failure, l10n)),
                   ContentActionFeedback::kDefaultDuration, true);
  }
  // The row shows what the server holds, not the tick asked for.
  rebuild();
  // Sent after running_ was lowered, so a settled() woken by it reads the new count.
  emit stepFinished();
}

QCoro::Task<void> AddToListSheetModel::create(std::string name) {
  const std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<CustomListActions> actions = container_->read(customListActionsProvider);
  std::exception_ptr failure;
  try {
    auto creating = actions->createAndAddItem(std::move(name), title_);
    (void)co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  --running_;
  if (failure) {
    const AppLocalizations& l10n = AppLocalizations::instance();
    feedback_.show(l10n.errorCreatingListWithError(humanizeError(failure, l10n)),
                   ContentActionFeedback::kDefaultDuration, true);
  } else {
    emit created();
  }
  // No rebuild() here, unlike change(): a new row arrives through the custom lists subscription.
  emit stepFinished();
}

QCoro::Task<void> AddToListSheetModel::settled() {
  QPointer<AddToListSheetModel> self(this);
  // With two changes running, the first stepFinished leaves the count at 1 and the loop waits
  // again. The pointer is tested on each round because the model may have been deleted meanwhile.
  while (self && self->running_ > 0) {
    co_await qCoro(self.data(), &AddToListSheetModel::stepFinished);
  }
}

}  // namespace ombrix
