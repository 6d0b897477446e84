/*
 * Shows the entries of a followed list, split into playable cards and names of unavailable
 * entries, and can unfollow the list. start() builds the card model and then listens to the list's
 * items; show() sorts the entries again from the whole page at each change. Paging and retry act
 * on the items cell, and their results come back through the same listener. Unfollowing runs as a
 * detached coroutine that may outlive the model.
 */
#include "app/lists/subscription_detail_model.h"

#include <QPointer>

#include "app/catalogue/catalogue_rules.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "providers/custom_list_subscription_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

SubscriptionDetailModel::SubscriptionDetailModel(QObject* parent) : ContentModel(parent) {}

SubscriptionDetailModel::SubscriptionDetailModel(ListScreenServices services,
                                                 std::string sourceListId, QString title,
                                                 QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      sourceListId_(std::move(sourceListId)),
      title_(std::move(title)) {}

SubscriptionDetailModel::~SubscriptionDetailModel() {
  *alive_ = false;
  // The listener captures this, so it is released while the object is still whole.
  subscription_ = {};
}

void SubscriptionDetailModel::setSourceListId(const QString& id) {
  if (id.toStdString() == sourceListId_) return;
  sourceListId_ = id.toStdString();
  emit contentChanged();
}

void SubscriptionDetailModel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit contentChanged();
}

// Counts only the entries read so far, so the number can grow as more pages arrive.
QString SubscriptionDetailModel::unavailableHeading() const {
  return listsText().unavailableItems(unavailable_.size());
}

QString SubscriptionDetailModel::confirmText() const {
  return listsText().unsubscribeConfirm(title());
}

void SubscriptionDetailModel::componentComplete() {
  if (content()) completeListScreenServices(services_, *content(), this);
  start();
}

void SubscriptionDetailModel::start() {
  state::ProviderContainer* c = services_.container();
  if (!c || sourceListId_.empty()) return;
  ChannelCardsModel::Services s;
  s.container = c;
  // Opening a card also hands over the card model's channels, which hold no unavailable entries.
  s.activate = [this](int, const Channel& channel) {
    services_.catalogue.open(channel, cards_->channels());
  };
  // The cards have to exist before the listen below, because show() uses them without a null
  // check.
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(s));
  emit servicesChanged();
  subscription_ = c->listen(
      subscriptionItemsStateProvider(sourceListId_),
      [this](const state::AsyncValue<SubscriptionItemsPage>&) { show(); }, true);
}

void SubscriptionDetailModel::show() {
  const auto value = services_.container()->read(subscriptionItemsStateProvider(sourceListId_));
  paging_.show(value);
  // Rebuilt from nothing, as the value holds the earlier pages too; appending would list their
  // entries twice.
  unavailable_.clear();
  if (paging_.holdsPage()) {
    std::vector<Channel> available;
    // With three entries, one available with a channel, one available without and one unavailable,
    // the cards get one channel and the unavailable rows get two.
    for (const ResolvedSubscriptionItem& item : value.valueOrNull()->items) {
      // An available entry without a channel cannot be shown as a card.
      if (item.available && item.channel) {
        available.push_back(*item.channel);
      } else {
        const QString name = QString::fromStdString(item.channelName);
        unavailable_.push_back(
            QVariantMap{{"title", name.isEmpty() ? listsText().unknownContent() : name}});
      }
    }
    cards_->updateChannels(available);
  }
  emit changed();
}

void SubscriptionDetailModel::filled(int columns) {
  if (paging_.wantsMoreWhenFilled(columns)) loadMore();
}

void SubscriptionDetailModel::scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight) {
  if (paging_.wantsMoreWhenScrolled(contentHeight, contentY, viewportHeight)) loadMore();
}

// Checks only for a container: the paging thresholds are applied in filled() and scrolled(), so a
// direct call goes straight to the cell.
void SubscriptionDetailModel::loadMore() {
  if (!services_.container()) return;
  detach(
      services_.container()->read(subscriptionItemsProvider(sourceListId_).notifier()).loadMore(),
      "followed list more");
}

void SubscriptionDetailModel::retry() {
  if (services_.container())
    services_.container()->invalidate(subscriptionItemsProvider(sourceListId_));
}

// The flag blocks a second request until the first has ended, and its change signal lets the page
// show that.
void SubscriptionDetailModel::unsubscribe() {
  if (unsubscribing_ || !services_.container()) return;
  unsubscribing_ = true;
  emit changed();
  auto actions = services_.container()->read(collaborativeListActionsProvider);
  // Everything the coroutine needs is passed by value, including the shared actions object, which
  // thus stays alive across the wait.
  auto run = [](std::shared_ptr<CollaborativeListActions> actions, std::string id,
                QPointer<SubscriptionDetailModel> self,
                std::shared_ptr<bool> alive) -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      auto unfollowing = actions->unsubscribe(id);
      co_await std::move(unfollowing);
    } catch (...) {
      failure = std::current_exception();
    }
    // QPointer is cleared only in the QObject destructor; the alive flag already turns false when
    // this class's own destructor starts.
    if (!self || !*alive) co_return;
    self->unsubscribing_ = false;
    emit self->changed();
    if (failure) {
      self->services_.message(humanizeError(failure, listsText()));
    } else if (self->services_.pop && !self->services_.pop() && self->services_.go) {
      self->services_.go("/lists", {});
    }
  };
  detach(run(std::move(actions), sourceListId_, QPointer<SubscriptionDetailModel>(this), alive_),
         "list unfollow");
}

}  // namespace ombrix
