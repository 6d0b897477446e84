/*
 * Joins two cells, the profile's lists and the lists that hold the item, into the rows of one
 * page. A change in either cell runs rebuild(), which recomputes the membership set, the rows and
 * the view kind and then signals once. A toggle marks its list as pending, rebuilds so that the
 * row shows as busy, and sends the change from a coroutine that clears the mark afterwards. The
 * coroutines hold a copy of the alive flag, because the page may be destroyed while they wait.
 */
#include "app/kit/content_lists_page_model.h"

#include <QVariantMap>

#include "base/async/async.h"
#include "core/api/api_error.h"
#include "providers/custom_list_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

ContentListsPageModel::ContentListsPageModel(state::ProviderContainer* container, Channel channel,
                                             Clock& clock, QObject* parent)
    : QObject(parent), container_(container), channel_(std::move(channel)), feedback_(clock) {
  if (container_) {
    auto again = [this](const auto&...) { rebuild(); };
    subscriptions_.push_back(container_->listen(customListsProvider, again));
    subscriptions_.push_back(
        container_->listen(listsForChannelProvider(listMembershipKey(channel_)), again));
  }
  rebuild();
}

ContentListsPageModel::~ContentListsPageModel() { *alive_ = false; }

void ContentListsPageModel::rebuild() {
  rows_.clear();
  if (!container_) {
    kind_ = Kind::loading;
    emit changed();
    return;
  }
  const auto& lists = container_->read(customListsProvider);
  const auto& holding = container_->read(listsForChannelProvider(listMembershipKey(channel_)));
  members_.clear();
  if (const auto& value = holding.valueOrNull(); value && *value) {
    for (const CustomList& list : **value) members_.insert(list.id);
  }
  // Loading counts only while a cell has no value yet, so a refresh keeps the rows on screen. It
  // is tested before the errors: one cell failed and the other still on its first load gives
  // loading, not failed.
  if ((lists.isLoading() && !lists.hasValue()) || (holding.isLoading() && !holding.hasValue())) {
    kind_ = Kind::loading;
  } else if (lists.hasError() || holding.hasError()) {
    kind_ = Kind::failed;
  } else {
    const AppLocalizations& l10n = AppLocalizations::instance();
    if (const auto& value = lists.valueOrNull(); value && *value) {
      for (const CustomList& list : **value) {
        if (list.readOnly) continue;
        rows_ << QVariantMap{{"id", QString::fromStdString(list.id)},
                             {"title", QString::fromStdString(list.name)},
                             {"subtitle", l10n.nItemsCount(list.itemCount)},
                             {"selected", members_.contains(list.id)},
                             {"busy", pending_.contains(list.id)}};
      }
    }
    // Read-only lists were skipped above, so a profile that has nothing else gets the empty view.
    kind_ = rows_.isEmpty() ? Kind::empty : Kind::lists;
  }
  emit changed();
}

void ContentListsPageModel::toggleList(const QString& listId) {
  const std::string id = listId.toStdString();
  if (pending_.contains(id) || !container_) return;
  // The mark goes in before the rebuild, which then shows the row as busy and refreshes members_,
  // the set that decides below between removing and adding.
  pending_.insert(id);
  rebuild();
  detach(toggle(id, members_.contains(id)), "lists page toggle");
}

QCoro::Task<void> ContentListsPageModel::toggle(std::string listId, bool member) {
  const std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<CustomListActions> actions = container_->read(customListActionsProvider);
  std::exception_ptr failure;
  try {
    if (member) {
      auto removing = actions->removeItemForChannel(listId, channel_);
      co_await std::move(removing);
    } else {
      auto adding = actions->addItemForChannel(listId, channel_);
      co_await std::move(adding);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // No member may be touched before this test; the flag is reached through the coroutine's own
  // copy of the pointer.
  if (!*alive) co_return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (failure) {
    feedback_.show(l10n.failedGenericWithError(humanizeError(failure, l10n)),
                   ContentActionFeedback::kDefaultDuration, true);
  }
  pending_.erase(listId);
  rebuild();
}

void ContentListsPageModel::createList(const QString& name) {
  const QString trimmed = acceptedListName(name);
  if (trimmed.isEmpty() || !container_) return;
  detach(create(trimmed.toStdString()), "lists page create");
}

QCoro::Task<void> ContentListsPageModel::create(std::string name) {
  const std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<CustomListActions> actions = container_->read(customListActionsProvider);
  std::exception_ptr failure;
  try {
    auto creating = actions->createAndAddItem(std::move(name), channel_);
    co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  // Unlike toggle(), this has no busy mark to clear, so success needs no further step.
  if (!*alive || !failure) co_return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  feedback_.show(l10n.errorCreatingListWithError(humanizeError(failure, l10n)),
                 ContentActionFeedback::kDefaultDuration, true);
}

}  // namespace ombrix
