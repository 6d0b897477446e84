/*
 * Drives the screen of one list by listening to three cells: all lists, reorder support and the
 * list's pages. `start` builds the cards and actions and then subscribes; from there each listener
 * updates its own part of the state and emits `changed`. Sharing and revoking run as detached
 * coroutines that may outlive the model, so they return to it only through a `QPointer` and the
 * shared `alive_` flag. The share dialog is driven by signals, with `shareOpen_` remembering
 * whether it is still up.
 */
#include "app/lists/custom_list_detail_model.h"

#include <exception>

#include <QPointer>

#include "app/catalogue/catalogue_rules.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/lists/shared_list_link.h"
#include "providers/custom_list_cells.h"
#include "providers/custom_list_order_cells.h"
#include "providers/custom_list_page_cells.h"
#include "providers/custom_list_subscription_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

CustomListDetailModel::CustomListDetailModel(QObject* parent) : ContentModel(parent) {}

CustomListDetailModel::CustomListDetailModel(ListScreenServices services, std::string listId,
                                             QString routeTitle, QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      listId_(std::move(listId)),
      routeTitle_(std::move(routeTitle)) {}

CustomListDetailModel::~CustomListDetailModel() {
  *alive_ = false;
  subscriptions_.clear();
}

void CustomListDetailModel::setListId(const QString& id) {
  if (id.toStdString() == listId_) return;
  listId_ = id.toStdString();
  emit contentChanged();
}

void CustomListDetailModel::setRouteTitle(const QString& title) {
  if (title == routeTitle_) return;
  routeTitle_ = title;
  emit contentChanged();
  // `title` falls back to the route title and notifies through `changed`, so both signals are
  // needed.
  emit changed();
}

QString CustomListDetailModel::title() const {
  // A loaded record wins even over a non-empty route title.
  if (record_) return QString::fromStdString(record_->name);
  return routeTitle_.isEmpty() ? QStringLiteral("List") : routeTitle_;
}

QString CustomListDetailModel::shareGlyph() { return lucide::glyph(0xE156); }
QString CustomListDetailModel::moreGlyph() { return lucide::glyph(0xE0B6); }
QString CustomListDetailModel::copyGlyph() { return lucide::glyph(0xE09E); }
QString CustomListDetailModel::errorGlyph() { return lucide::glyph(0xE077); }

void CustomListDetailModel::componentComplete() {
  if (content()) completeListScreenServices(services_, *content(), this);
  start();
}

void CustomListDetailModel::start() {
  state::ProviderContainer* c = services_.container();
  // Without a container or an id nothing is built, so `cards_` and `actions_` stay null and other
  // methods have to allow for that.
  if (!c || listId_.empty()) return;
  ChannelCardsModel::Services s;
  s.container = c;
  // `cards_` is still null when this lambda is made; it is dereferenced only on activation, which
  // passes on the channels held at that moment.
  s.activate = [this](int, const Channel& channel) {
    services_.catalogue.open(channel, cards_->channels());
  };
  // Must exist before the page listener is registered, since `show` dereferences `cards_`.
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(s));
  actions_ = std::make_unique<ListActionsModel>(services_);
  connect(actions_.get(), &ListActionsModel::deleted, this,
          &CustomListDetailModel::leaveAfterDelete);
  emit servicesChanged();
  subscriptions_.push_back(c->listen(
      customListsStateProvider,
      [this](const state::AsyncValue<CustomListsRef>& lists) {
        // Reset first, so a list that has vanished from the cell, or a cell without a value,
        // leaves no stale record and the title returns to the route's.
        record_.reset();
        if (const auto& value = lists.valueOrNull(); value && *value) {
          for (const CustomList& list : **value) {
            if (list.id == listId_) record_ = list;
          }
        }
        emit changed();
      },
      true));
  subscriptions_.push_back(c->listen(
      customListReorderSupportedProvider,
      [this](const state::AsyncValue<bool>& v) {
        // No value yet, or a failure without one, counts as not supported and hides reorder.
        reorderSupported_ = v.valueOrNull().value_or(false);
        emit changed();
      },
      true));
  subscriptions_.push_back(c->listen(
      customListPageStateProvider(listId_),
      [this](const state::AsyncValue<CustomListPage>&) { show(); }, true));
}

void CustomListDetailModel::show() {
  const auto value = services_.container()->read(customListPageStateProvider(listId_));
  // `holdsPage` has to answer for the new value, so paging is updated before the cards. When no
  // page is held, the cards keep the channels they had.
  paging_.show(value);
  if (paging_.holdsPage()) cards_->updateChannels(value.valueOrNull()->items);
  emit changed();
}

void CustomListDetailModel::filled(int columns) {
  if (paging_.wantsMoreWhenFilled(columns)) loadMore();
}

void CustomListDetailModel::scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight) {
  if (paging_.wantsMoreWhenScrolled(contentHeight, contentY, viewportHeight)) loadMore();
}

void CustomListDetailModel::loadMore() {
  if (!services_.container()) return;
  // The fill and scroll rules are checked by `filled` and `scrolled`; a direct call skips them and
  // asks at once.
  detach(services_.container()->read(customListPageProvider(listId_).notifier()).loadMore(),
         "list page more");
}

void CustomListDetailModel::retry() {
  if (services_.container()) services_.container()->invalidate(customListPageProvider(listId_));
}

void CustomListDetailModel::share() {
  // `sharing_` admits one request at a time, so a second tap while waiting does nothing.
  if (sharing_ || !showShare() || !services_.container()) return;
  // A token already on the record opens the dialog at once, with no request.
  if (record_ && record_->shareToken && !record_->shareToken->empty()) {
    showShareDialog(*record_->shareToken);
    return;
  }
  sharing_ = true;
  emit shareChanged();
  auto actions = services_.container()->read(collaborativeListActionsProvider);
  // The lambda captures nothing on purpose: its closure dies when `share` returns, while
  // parameters are copied into the coroutine frame and last across the wait.
  auto run = [](std::shared_ptr<CollaborativeListActions> actions, std::string listId,
                QPointer<CustomListDetailModel> self,
                std::shared_ptr<bool> alive) -> QCoro::Task<void> {
    std::optional<std::string> token;
    std::exception_ptr failure;
    try {
      auto sharing = actions->shareList(listId);
      const CustomList shared = co_await std::move(sharing);
      token = shared.shareToken;
    } catch (...) {
      // Kept rather than handled here, so that success and failure both pass the liveness check
      // and clear `sharing_`.
      failure = std::current_exception();
    }
    // The model may have been destroyed during the wait; none of its members may be touched before
    // this check.
    if (!self || !*alive) co_return;
    self->sharing_ = false;
    emit self->shareChanged();
    if (failure) {
      self->services_.message(humanizeError(failure, listsText()));
    } else if (token && !token->empty()) {
      self->showShareDialog(*token);
    }
  };
  detach(run(std::move(actions), listId_, QPointer<CustomListDetailModel>(this), alive_),
         "list share");
}

void CustomListDetailModel::showShareDialog(const std::string& token) {
  // The link is stored before the signals go out, so a handler that opens the dialog reads the new
  // one.
  shareLink_ = QString::fromStdString(sharedListLink(token));
  shareOpen_ = true;
  emit shareChanged();
  emit shareDialogRequested();
}

void CustomListDetailModel::copyLink() {
  if (shareLink_.isEmpty()) return;
  if (services_.clipboard) services_.clipboard->setText(shareLink_);
  services_.message(listsText().linkCopied());
}

void CustomListDetailModel::revokeShare() {
  if (revoking_ || !services_.container()) return;
  revoking_ = true;
  emit shareChanged();
  auto actions = services_.container()->read(collaborativeListActionsProvider);
  auto run = [](std::shared_ptr<CollaborativeListActions> actions, std::string listId,
                QPointer<CustomListDetailModel> self,
                std::shared_ptr<bool> alive) -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      auto revoking = actions->revokeShare(listId);
      co_await std::move(revoking);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self || !*alive) co_return;
    self->revoking_ = false;
    emit self->shareChanged();
    // If the dialog was closed during the wait, neither the error message nor the close request is
    // sent; `revoking_` has been cleared by then in either case.
    if (!self->shareOpen_) co_return;
    if (failure) {
      self->services_.message(humanizeError(failure, listsText()));
    } else {
      self->shareOpen_ = false;
      emit self->shareDialogCloseRequested();
    }
  };
  detach(run(std::move(actions), listId_, QPointer<CustomListDetailModel>(this), alive_),
         "list revoke");
}

void CustomListDetailModel::openMenu() {
  if (showMore() && actions_) actions_->open(QString::fromStdString(listId_));
}

void CustomListDetailModel::reorder() {
  if (showReorder()) emit reorderRequested(QString::fromStdString(listId_), title());
}

void CustomListDetailModel::leaveAfterDelete() {
  // Going to "/lists" is the fallback for when there is no `pop` or it returns false.
  if (services_.pop && services_.pop()) return;
  if (services_.go) services_.go("/lists", {});
}

}  // namespace ombrix
