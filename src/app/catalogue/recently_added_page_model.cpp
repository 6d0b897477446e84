/*
 * Shows films or series as a paged list of cards, fed by a provider keyed by the content type.
 * start() builds the cards and then listens; each notification runs show(), which reads the
 * provider again and derives the kind, the count, the sort and the paging flag from that one
 * value. loadMore(), retry() and chooseSort() only call the provider's notifier, and their results
 * come back through the subscription. The type has to be set before start(), because the
 * subscription is taken for the type of that moment.
 */
#include "app/catalogue/recently_added_page_model.h"

#include "app/catalogue/catalogue_rules.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "providers/recently_added_page_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

RecentlyAddedPageModel::RecentlyAddedPageModel(QObject* parent)
    : ContentModel(parent), sort_(std::make_unique<ContentSortSelectorModel>(true, false, false)) {
  // Stands until the first page arrives; show() then sets the sort which that page reports.
  sort_->setValue("added_desc");
  connect(sort_.get(), &ContentSortSelectorModel::chosen, this,
          &RecentlyAddedPageModel::chooseSort);
}

RecentlyAddedPageModel::RecentlyAddedPageModel(CatalogueServices services,
                                               const std::string& routeType, QObject* parent)
    : RecentlyAddedPageModel(parent) {
  services_ = std::move(services);
  setRouteType(QString::fromStdString(routeType));
}

// Ends the listening before the cards and the selector that show() writes to are destroyed.
RecentlyAddedPageModel::~RecentlyAddedPageModel() { subscription_ = {}; }

void RecentlyAddedPageModel::setRouteType(const QString& type) {
  // Anything but "series", an empty string included, becomes "movie", so the texts below can test
  // for either value.
  const std::string next = type == QLatin1String("series") ? "series" : "movie";
  if (next == type_) return;
  type_ = next;
  emit contentChanged();
}

QString RecentlyAddedPageModel::title() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return type_ == "series" ? l.recentlyAddedSeries() : l.recentlyAddedMovies();
}

QString RecentlyAddedPageModel::emptyTitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return type_ == "movie" ? l.noMovies() : l.noSeries();
}

QString RecentlyAddedPageModel::emptyMessage() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return type_ == "movie" ? l.addSourceWithMovies() : l.addSourceWithSeries();
}

void RecentlyAddedPageModel::componentComplete() {
  // Without a content context the services given to the constructor stay in use.
  if (content()) services_ = appCatalogueServices(*content(), this);
  start();
}

void RecentlyAddedPageModel::start() {
  if (!services_.container) return;
  ChannelCardsModel::Services s;
  s.container = services_.container;
  s.activate = [this](int, const Channel& channel) { services_.open(channel, cards_->channels()); };
  s.navigateUp = [this] { emit headerUp(); };
  // The cards have to exist before the listener can run, since show() writes to them without a
  // check.
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(s));
  emit cardsChanged();
  subscription_ = services_.container->listen(
      recentlyAddedPageProvider(type_),
      [this](const state::AsyncValue<RecentlyAddedPage>&) { show(); }, true);
}

void RecentlyAddedPageModel::show() {
  const state::AsyncValue<RecentlyAddedPage> value =
      services_.container->read(recentlyAddedPageProvider(type_));
  const std::optional<RecentlyAddedPage>& page = value.valueOrNull();
  // An error that is loading again counts as loading, so a retry replaces the failure view at
  // once.
  if (value.hasError() && !value.isLoading()) {
    kind_ = Kind::failed;
    hasMore_ = false;
  } else if (!page || value.isLoading()) {
    kind_ = Kind::loading;
    hasMore_ = false;
  } else {
    cards_->updateChannels(page->channels);
    kind_ = page->channels.empty() ? Kind::empty : Kind::content;
    hasMore_ = page->hasMore;
    sort_->setValue(page->sort);
    // A negative total means that none is known: -1 with 40 channels loaded gives a count of 40.
    const int64_t n = page->total >= 0 ? page->total : static_cast<int64_t>(page->channels.size());
    countText_ = AppLocalizations::instance().nItemsCount(n);
  }
  emit changed();
}

void RecentlyAddedPageModel::scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight) {
  // show() clears hasMore_ while loading and after a failure, so scrolling asks for nothing then.
  if (hasMore_ && pagedListWantsMore(contentHeight, contentY, viewportHeight)) loadMore();
}

void RecentlyAddedPageModel::loadMore() {
  if (!services_.container) return;
  detach(services_.container->read(recentlyAddedPageProvider(type_).notifier()).loadMore(),
         "recently added more");
}

void RecentlyAddedPageModel::retry() {
  if (!services_.container) return;
  detach(services_.container->read(recentlyAddedPageProvider(type_).notifier()).refresh(),
         "recently added retry");
}

void RecentlyAddedPageModel::chooseSort(const QString& key) {
  if (!services_.container || key.isEmpty()) return;
  auto& notifier = services_.container->read(recentlyAddedPageProvider(type_).notifier());
  // Choosing the sort already in force stops here, before the scroll, and the list keeps its
  // place.
  if (key.toStdString() == notifier.sort()) return;
  emit scrollToTop();
  detach(notifier.setSort(key.toStdString()), "recently added sort");
}

}  // namespace ombrix
