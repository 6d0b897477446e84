/*
 * Runs a films or series tab around one shared value, the remembered browse filter of its type.
 * Choices of genre or platform are written to that cell, and followFilter reads it back to update
 * the chips, the platform cards and the browse grid, so filter_ is just a copy of the cell. The
 * grid's model exists while the filter narrows and is given up when it no longer does. A refresh
 * runs as a coroutine that may outlast the tab.
 */
#include "app/catalogue/catalogue_tab_model.h"

#include "app/catalogue/catalogue_rules.h"
#include "app/kit/responsive.h"
#include "base/async/async.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/favorites_cells.h"
#include "providers/popular_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/watch_history_cells.h"

namespace ombrix {

CatalogueTabModel::CatalogueTabModel(CatalogueServices services, std::string type, QObject* parent)
    : QObject(parent), services_(std::move(services)), type_(std::move(type)) {
  chips_ = std::make_unique<GenreChipsModel>(services_, type_);
  platforms_ = std::make_unique<PlatformCardsSliderModel>(services_, type_);
  categories_ =
      std::make_unique<CategoryListModel>(services_, type_, nullptr, [this] { emit moveToMenu(); });
  connect(chips_.get(), &GenreChipsModel::genreSelected, this, &CatalogueTabModel::selectGenre);
  connect(platforms_.get(), &PlatformCardsSliderModel::platformSelected, this,
          [this](qint64 id, bool selected) {
            selectProvider(selected ? std::optional<int64_t>(id) : std::nullopt);
          });
  if (!services_.container) return;
  // The subscription brings later changes; the direct call after it takes up a filter remembered
  // from before, so a rebuilt tab can open in browse mode.
  filterSubscription_ = services_.container->listen(
      browseFilterCacheProvider(type_),
      [this](const std::optional<BrowseFilter>&) { followFilter(); }, false);
  followFilter();
  chips_->start();
}

CatalogueTabModel::~CatalogueTabModel() {
  *alive_ = false;
  // Dropped before the member models are destroyed, since its callback uses them.
  filterSubscription_ = {};
}

void CatalogueTabModel::followFilter() {
  const std::optional<BrowseFilter> next =
      services_.container->read(browseFilterCacheProvider(type_));
  // Must be read before filter_ is replaced, as browseMode looks at filter_.
  const bool wasBrowsing = browseMode();
  const bool changedFilter = next != filter_;
  filter_ = next;
  chips_->setSelectedGenre(QString::fromStdString(filter_ ? filter_->genre.value_or("") : ""));
  platforms_->setSelected(filter_ ? filter_->providerID : std::nullopt);
  // Built before filterChanged is emitted, so that a view reacting to the signal finds the model.
  // Going from one genre to another keeps the existing one.
  if (browseMode() && !browse_) {
    browse_ = std::make_unique<BrowseViewModel>(services_, type_);
    connect(browse_.get(), &BrowseViewModel::focusHeader, this,
            &CatalogueTabModel::focusFilterHeader);
    connect(browse_.get(), &BrowseViewModel::leftEdge, this, &CatalogueTabModel::moveToMenu);
    browse_->start();
  }
  if (changedFilter || wasBrowsing != browseMode()) emit filterChanged();
  // The grid's view goes with the change above; its model after it.
  // (Held by the tab meanwhile, so that it never outlives the tab.)
  if (!browseMode() && browse_) {
    BrowseViewModel* leaving = browse_.release();
    leaving->setParent(this);
    leaving->deleteLater();
  }
}

BrowseFilter CatalogueTabModel::current() const {
  return services_.container->read(browseFilterCacheProvider(type_)).value_or(kDefaultBrowseFilter);
}

// Writes the cell and leaves filter_ alone; followFilter copies it. Callers check the container
// first, as it is used here unchecked.
void CatalogueTabModel::setFilter(BrowseFilter next) {
  services_.container->read(browseFilterCacheProvider(type_).notifier()).set(std::move(next));
}

void CatalogueTabModel::selectGenre(const QString& genre) {
  if (!services_.container) return;
  std::optional<std::string> chosen;
  if (!genre.isEmpty()) chosen = genre.toStdString();
  setFilter(selectBrowseGenre(current(), type_, chosen));
}

void CatalogueTabModel::selectProvider(std::optional<int64_t> providerId) {
  if (!services_.container) return;
  const BrowseFilter now = current();
  if (!providerId) {
    // The country goes with the platform: browsePlatformCountry prefers a filter's own country, so
    // one left behind would keep deciding the region.
    setFilter(now.copyWith({.channelType = type_, .clearProviderID = true, .clearCountry = true}));
    return;
  }
  setFilter(selectBrowseProvider(now, type_, catalogueRegion(services_.language()), *providerId));
}

void CatalogueTabModel::clearFilter() {
  if (!services_.container) return;
  services_.container->read(browseFilterCacheProvider(type_).notifier()).clear();
  emit filterCleared();
}

void CatalogueTabModel::refresh() {
  // The check is made here and not in refreshCatalogue, so code that calls the coroutine directly
  // has to check refreshing() itself.
  if (refreshing_) return;
  detach(refreshCatalogue(), "catalogue tab refresh");
}

QCoro::Task<void> CatalogueTabModel::refreshCatalogue() {
  state::ProviderContainer* c = services_.container;
  if (!c) co_return;
  // Taken before the first suspension: after the await the tab may be gone, and then alive_ itself
  // must not be touched.
  const std::weak_ptr<bool> alive = alive_;
  refreshing_ = true;
  emit refreshingChanged();
  c->invalidate(watchHistoryProvider);
  c->invalidate(watchedCardIdentitiesProvider);
  c->invalidate(continueWatchingProvider);
  const std::optional<BrowseFilter> filter = c->read(browseFilterCacheProvider(type_));
  if (filter && filter->isNarrowing()) {
    // A failure is swallowed so that the lines below still run; otherwise refreshing_ would stay
    // true and refresh would ignore later pulls.
    try {
      auto refreshing = c->read(browseProvider(type_).notifier()).refresh();
      co_await std::move(refreshing);
    } catch (...) {
      // The grid shows its own failure.
    }
  } else {
    // These cells are marked stale without awaiting their reload, so in this branch refreshed is
    // emitted before the coroutine ever suspends and does not mean that new rows have arrived.
    c->invalidate(type_ == "series" ? seriesCategoryDescriptorsProvider
                                    : moviesCategoryDescriptorsProvider);
    c->invalidate(favoritesListProvider);
    c->invalidate(recommendationsForTypeProvider(type_));
    c->invalidate(type_ == "series" ? popularSeriesProvider : popularMoviesProvider);
    c->invalidate(recentlyAddedRailProvider(type_));
  }
  // Checked before any member is used again. A destroyed tab gets neither the flag reset nor the
  // signals.
  if (alive.expired() || !*alive.lock()) co_return;
  refreshing_ = false;
  emit refreshingChanged();
  emit refreshed();
}

qreal CatalogueTabModel::fittedCardScale(qreal cardScale, qreal windowWidth, qreal availableHeight,
                                         qreal textScale) const {
  if (availableHeight <= 0) return cardScale;
  // The scale depends on the four arguments and the services' tv flag alone, so a caller asks
  // again when an argument changes and no signal is needed.
  ResponsiveContext c;
  c.width = windowWidth;
  c.cardScale = cardScale;
  c.textScale = textScale;
  c.isTv = services_.tv;
  return responsive::cardScaleForViewport(c, availableHeight);
}

}  // namespace ombrix
