/*
 * Shows one page of favourites, taken either from a live cell for one kind or from a fixed list of
 * channels. componentComplete settles the services and the source, then start builds the two child
 * models and either shows the fixed list or listens to the cell. Both ways end in showList, which
 * picks the view, sorts and hands the result to the child model that is on screen. A new sort
 * order goes through showList again with the list already held, and a tap in either child comes
 * back to activate.
 */
#include "app/lists/favorites_page_model.h"

#include <algorithm>

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "app/routes/route_args.h"
#include "core/lists/favorite_sort.h"
#include "providers/favorite_views_cells.h"
#include "providers/favorites_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router.h"

namespace ombrix {

FavoritesPageModel::FavoritesPageModel(QObject* parent)
    : ContentModel(parent), sort_(std::make_unique<ContentSortSelectorModel>(false, false, true)) {
  sort_->setValue(sortId_);
  connect(sort_.get(), &ContentSortSelectorModel::chosen, this, &FavoritesPageModel::chooseSort);
}

FavoritesPageModel::FavoritesPageModel(ListScreenServices services, QString title,
                                       std::optional<std::string> kind,
                                       std::optional<std::vector<Channel>> channels,
                                       QObject* parent)
    : FavoritesPageModel(parent) {
  services_ = std::move(services);
  title_ = std::move(title);
  kind_ = std::move(kind);
  fixed_ = std::move(channels);
}

// The cell's callback captures this object, so the subscription is dropped before anything else
// goes.
FavoritesPageModel::~FavoritesPageModel() { subscription_ = {}; }

void FavoritesPageModel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit contentChanged();
}

// Values other than the three kinds, such as "music", clear the filter, and the page then shows
// its fixed list.
void FavoritesPageModel::setKindFilter(const QString& kind) {
  std::optional<std::string> next;
  if (kind == QLatin1String("movie") || kind == QLatin1String("series") ||
      kind == QLatin1String("live")) {
    next = kind.toStdString();
  }
  if (next == kind_) return;
  kind_ = std::move(next);
  emit contentChanged();
}

QString FavoritesPageModel::countText() const {
  const AppLocalizations& l = AppLocalizations::instance();
  const auto n = static_cast<qint64>(sorted_.size());
  return view_ == Kind::live ? l.nChannels(n) : l.nItemsCount(n);
}

void FavoritesPageModel::componentComplete() {
  if (content()) {
    completeListScreenServices(services_, *content(), this);
    // The route's channels are a fallback for a page given neither a kind nor a list. This has to
    // come before start, which reads both fields once.
    if (!kind_ && !fixed_) {
      if (const auto data = favoritesRouteData(content()->appRouter().router().state().extra)) {
        fixed_ = data->channels;
      }
    }
  }
  start();
}

// Builds both child models before any list arrives, since showList and showState's path into it
// use them without a null check. Without a container nothing is built and the view stays as it
// was.
void FavoritesPageModel::start() {
  state::ProviderContainer* c = services_.container();
  if (!c) return;
  ChannelCardsModel::Services cardServices;
  cardServices.container = c;
  cardServices.activate = [this](int, const Channel& channel) { activate(channel, false); };
  cards_ =
      std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(cardServices));
  LiveChannelTilesModel::Services tileServices;
  tileServices.activate = [this](int, const Channel& channel) { activate(channel, true); };
  tileServices.languageCode = services_.catalogue.language();
  tiles_ = std::make_unique<LiveChannelTilesModel>(LiveChannelTilesModel::Layout::Row,
                                                   std::move(tileServices));
  tiles_->followGuide(*c);
  emit servicesChanged();
  if (!kind_) {
    showList(std::make_shared<const std::vector<Channel>>(fixed_.value_or(std::vector<Channel>{})));
    return;
  }
  subscription_ = c->listen(
      fullFavoritesForKindProvider(*kind_),
      [this](const state::AsyncValue<ChannelListRef>&) { showState(); }, true);
}

// Reads the cell afresh instead of using the callback's argument. A null list inside a loaded
// value counts as empty. Loading and failure change only the view and leave the memo alone, so the
// same list object coming back is not sorted again.
void FavoritesPageModel::showState() {
  const auto value = services_.container()->read(fullFavoritesForKindProvider(*kind_));
  const CellView view = cellView(value);
  if (view == CellView::value) {
    const ChannelListRef& list = *value.valueOrNull();
    showList(list ? list : std::make_shared<const std::vector<Channel>>());
    return;
  }
  view_ = view == CellView::failed ? Kind::failed : Kind::loading;
  emit changed();
}

void FavoritesPageModel::showList(std::shared_ptr<const std::vector<Channel>> items) {
  // std::all_of is true for an empty range, so the emptiness test keeps an empty list from
  // counting as live. Two live items and one movie give the grid.
  const bool allLive =
      !items->empty() &&
      std::all_of(items->begin(), items->end(), [](const Channel& c) { return c.type == "live"; });
  if (items->empty()) {
    view_ = Kind::empty;
  } else {
    view_ = allLive ? Kind::live : Kind::grid;
  }
  // An all-live list ignores the chosen order but leaves sortId_ as it is, so the choice applies
  // again once the items are mixed.
  const std::string order = allLive ? std::string("favorites_order") : sortId_;
  // Compares the pointer, not the contents: a new list object is sorted even when its entries are
  // equal. The move into items_ must follow the sort, which still reads through items.
  if (items != items_ || order != sortedBy_) {
    sorted_ = sortFavoriteChannels(*items, order);
    items_ = std::move(items);
    sortedBy_ = order;
  }
  if (view_ == Kind::live) {
    tiles_->setChannels(sorted_);
  } else {
    cards_->setChannels(sorted_);
  }
  emit changed();
}

void FavoritesPageModel::chooseSort(const QString& sortId) {
  if (sortId.isEmpty() || sortId.toStdString() == sortId_) return;
  sortId_ = sortId.toStdString();
  sort_->setValue(sortId_);
  // Before the first list there is nothing to sort; the stored order is used when one arrives.
  if (items_) showList(items_);
}

void FavoritesPageModel::retry() {
  if (services_.container()) services_.container()->invalidate(favoritesListProvider);
}

// The route depends on which child model was tapped, not on the channel's type: a live item in a
// mixed grid takes the plain open below.
void FavoritesPageModel::activate(const Channel& channel, bool fromTiles) {
  if (channel.id.starts_with("coming_soon_")) return;
  if (fromTiles) {
    if (services_.catalogue.openLive) {
      services_.catalogue.openLive(
          channel, sorted_, channel.localizedTitle(services_.catalogue.language()), std::nullopt);
    }
    return;
  }
  services_.catalogue.open(channel, sorted_);
}

}  // namespace ombrix
