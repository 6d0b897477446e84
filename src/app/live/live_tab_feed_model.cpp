/*
 * Turns provider values and the tab's state into what one entry of the live tab displays.
 * Subscriptions deliver channels; showChannels stores them in channels_, passes them to the tiles
 * and the guide grid and settles the status. Signals from the tab choose the tile layout, make or
 * drop the guide, and start or end the reorder of the favourites. Reordering edits a separate
 * copy, working_, which saveOrder sends when the mode ends. kind_ and source_ decide which
 * provider is followed, paged, refreshed and retried.
 */
#include "app/live/live_tab_feed_model.h"

#include <algorithm>

#include <QVariantMap>

#include "app/kit/snack_bar_host.h"
#include "app/live/live_tab_model.h"
#include "base/async/async.h"
#include "providers/catalogue_cells.h"
#include "providers/category_page_cells.h"
#include "providers/epg_preview_cells.h"
#include "providers/favorites_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_live_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/theme.h"

namespace ombrix {

namespace {

constexpr double kLiveGridCellHeight = 144;
constexpr double kLiveArtworkGridCellHeight = 190;
constexpr double kLiveListRowHeight = 84;

// Copies the channels behind the references in their order and skips null ones, so three
// references with one null give two channels.
std::vector<Channel> channelsOf(const std::vector<ChannelRef>& refs) {
  std::vector<Channel> out;
  out.reserve(refs.size());
  for (const ChannelRef& c : refs) {
    if (c) out.push_back(*c);
  }
  return out;
}

}  // namespace

// kind_ is worked out from the member entryId_, because the parameter has been moved from by then.
// This relies on entryId_ being declared before kind_ in the class.
LiveTabFeedModel::LiveTabFeedModel(LiveTabFeedServices services, std::string entryId,
                                   std::optional<CategoryWithChannels> category, LiveTabModel* tab,
                                   QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      entryId_(std::move(entryId)),
      category_(std::move(category)),
      tab_(tab),
      kind_(entryId_ == kLiveTabHomeId        ? Kind::home
            : entryId_ == kLiveTabFavoritesId ? Kind::favorites
                                              : Kind::category) {
  // Must come before rebuildTiles and followGuideMode, which both read source_.listCategoryId.
  if (category_) source_ = liveCategoryFeedSource(*category_);
  if (services_.container) {
    previewSub_ = services_.container->listen(
        epgPreviewProvider,
        [this](const std::shared_ptr<const EpgPreviewMap>&) { updateArtwork(); });
  }
  rebuildTiles();
  followGuideMode();
  if (tab_) {
    connect(tab_, &LiveTabModel::layoutChanged, this, [this] {
      // A switch from list to guide mode keeps the same tile layout, so the tiles model survives
      // it, while the guide, artwork and columns are still brought up to date.
      if (wantedLayout() != layout_) rebuildTiles();
      followGuideMode();
      updateArtwork();
      emit columnsChanged();
    });
    connect(tab_, &LiveTabModel::reorderingChanged, this, &LiveTabFeedModel::tabReorderingChanged);
    connect(tab_, &LiveTabModel::selectionChanged, this, &LiveTabFeedModel::tabSelectionChanged);
  }
  // followFavorites and followCategory use the container unchecked, so they may run only after
  // this return.
  if (!services_.container) {
    setStatus(Status::empty);
    return;
  }
  sourcesSub_ = services_.container->listen(
      sourcesStateProvider,
      [this](const state::AsyncValue<ProfileScopedList<Source>>& value) {
        const LiveSyncWaiting next = liveSyncWaitingOf(value, services_.container->clock().now());
        if (next == waiting_) return;
        waiting_ = next;
        // Of the statuses, just these two depend on waiting_. showChannels picks between them
        // again and emits changed, which also refreshes the waiting texts. It takes its list by
        // value, so passing channels_ copies it before the member is assigned.
        if (status_ == Status::empty || status_ == Status::waiting)
          showChannels(channels_, hasMore_);
      },
      true);
  if (kind_ == Kind::favorites) {
    followFavorites();
  } else if (kind_ == Kind::category) {
    followCategory();
  }
}

LiveTabFeedModel::~LiveTabFeedModel() { *alive_ = false; }

void LiveTabFeedModel::updateArtwork() {
  // The phone list never shows programme artwork.
  bool shown = false;
  if (services_.container && !(phoneLayout() && !grid())) {
    if (const auto previews = services_.container->read(epgPreviewProvider)) {
      shown = hasCurrentProgrammeArtwork(channels_, *previews, services_.container->clock().now());
    }
  }
  // tilesChanged is also the notify signal of largeMedia and cellHeight, so it goes out when the
  // flag flips even though the tiles model stays the same.
  if (shown == largeMedia_) return;
  largeMedia_ = shown;
  emit tilesChanged();
}

void LiveTabFeedModel::followCategory() {
  if (!category_) {
    setStatus(Status::empty);
    return;
  }
  // An add-on category brings its whole list with it, so there is no page to follow and nothing
  // more to load.
  if (source_.kind == LiveCategoryFeedSource::Kind::addon) {
    showChannels(channelsOf(category_->channels), false);
    return;
  }
  // Serves both page providers. A value is tested before an error, so a result carrying both still
  // shows its page. The loading branch runs at most once, since showChannels moves the status away
  // from loading.
  auto follow = [this](const state::AsyncValue<CategoryPage>& value) {
    if (value.hasValue()) {
      showChannels(channelsOf(value.valueOrNull()->channels), value.valueOrNull()->hasMore);
    } else if (value.hasError()) {
      // With hasMore_ false, scrolling asks for no further page after a failure; the channels
      // already held stay in channels_.
      hasMore_ = false;
      setStatus(Status::failed);
    } else if (status_ == Status::loading && !category_->channels.empty()) {
      // While the first page loads, the channels the category carries.
      showChannels(channelsOf(category_->channels), false);
    }
  };
  if (source_.kind == LiveCategoryFeedSource::Kind::merged) {
    pageSub_ =
        services_.container->listen(mergedLiveCategoryPageProvider(source_.pageKey), follow, true);
  } else {
    pageSub_ = services_.container->listen(
        categoryPageProvider(CategoryPageKey{source_.pageKey, std::string("live")}), follow, true);
  }
}

// Two subscriptions share the work: the favourites list reports whether loading failed, and the
// direct live favourites supply the channels to show.
void LiveTabFeedModel::followFavorites() {
  listSub_ = services_.container->listen(
      favoritesListProvider,
      [this](const state::AsyncValue<FavoritesList>& value) {
        // An error that still comes with a value does not count as a failure.
        favoritesFailed_ = value.hasError() && !value.hasValue();
        if (favoritesFailed_) setStatus(Status::failed);
      },
      true);
  pageSub_ = services_.container->listen(
      directLiveFavoritesProvider,
      [this](const state::AsyncValue<ChannelListRef>& value) {
        // While the list has failed, channels from this provider must not replace the failed
        // status.
        if (favoritesFailed_) return;
        if (value.hasValue() && *value.valueOrNull()) {
          showChannels(**value.valueOrNull(), false);
        } else if (value.hasError()) {
          setStatus(Status::failed);
        }
      },
      true);
}

// The common end of each channel update: it replaces the list, feeds both child models, then
// rechecks the artwork against the new channels before the status is announced.
void LiveTabFeedModel::showChannels(std::vector<Channel> channels, bool hasMore) {
  channels_ = std::move(channels);
  hasMore_ = hasMore;
  if (tiles_) {
    tiles_->setChannels(channels_);
    tiles_->setLiveCategoryId(source_.listCategoryId);
  }
  if (guide_) guide_->setChannels(channels_, hasMore_);
  updateArtwork();
  Status next = Status::ready;
  // No channels but hasMore true still gives ready, as a further page may bring some. No channels
  // and no further page gives waiting for a category while a source syncs, and empty otherwise;
  // favourites never wait.
  if (channels_.empty() && !hasMore_) {
    next = kind_ == Kind::category && waiting_.any() ? Status::waiting : Status::empty;
  }
  status_ = next;
  // The working order starts from the first favourites shown in the mode.
  if (kind_ == Kind::favorites && tab_ && tab_->reordering() && !working_) {
    working_ = channels_;
    emit reorderChanged();
  }
  emit changed();
}

void LiveTabFeedModel::setStatus(Status status) {
  status_ = status;
  emit changed();
}

bool LiveTabFeedModel::phoneLayout() const { return tab_ && tab_->phoneLayout(); }

bool LiveTabFeedModel::gridMode() const { return tab_ && tab_->mode() == LiveDisplayMode::grid; }

// Guide mode is not grid mode, so it gets the list layouts: Programme on the phone and Row
// elsewhere. A missing tab also gives Row.
LiveChannelTilesModel::Layout LiveTabFeedModel::wantedLayout() const {
  if (gridMode()) {
    return phoneLayout() ? LiveChannelTilesModel::Layout::ProgrammeCompact
                         : LiveChannelTilesModel::Layout::Compact;
  }
  return phoneLayout() ? LiveChannelTilesModel::Layout::Programme
                       : LiveChannelTilesModel::Layout::Row;
}

// Makes a new tiles model for the wanted layout, since the layout is passed at construction, and
// fills it with the current channels and category id before anyone is told.
void LiveTabFeedModel::rebuildTiles() {
  layout_ = wantedLayout();
  LiveChannelTilesModel::Services services;
  services.languageCode = AppLocalizations::instance().languageCode();
  services.activate = [this](int row, const Channel&) { open(row); };
  services.quickActions = services_.quickActions;
  // True just for a tile that ends its grid row. The columns are read at the time of the call, so
  // a later change of width is respected.
  services.holdNext = [this](int row) { return grid() && liveGridTileEndsRow(row, columns()); };
  if (services_.container) services.clock = &services_.container->clock();
  LiveChannelTilesModel* previous = tiles_;
  tiles_ = new LiveChannelTilesModel(layout_, std::move(services), this);
  if (services_.container) tiles_->followGuide(*services_.container);
  tiles_->setChannels(channels_);
  tiles_->setLiveCategoryId(source_.listCategoryId);
  emit tilesChanged();
  // The old model goes after tilesChanged, and by deferred deletion, so bindings have moved to the
  // new one before it is destroyed.
  if (previous) previous->deleteLater();
}

// Does nothing when the guide already matches the mode, so it can be called after each layout
// change.
void LiveTabFeedModel::followGuideMode() {
  const bool wanted = tab_ && tab_->mode() == LiveDisplayMode::epg && kind_ != Kind::home;
  if (wanted == (guide_ != nullptr)) return;
  if (!wanted) {
    guide_->deleteLater();
    // Cleared before the signal, so a view that reads guide in its handler gets null and not the
    // object about to be deleted.
    guide_ = nullptr;
    emit guideChanged();
    return;
  }
  LiveEpgGridServices services;
  services.container = services_.container;
  services.tv = services_.tv;
  services.liveCategoryId = source_.listCategoryId;
  services.openChannel = [this](const Channel& channel) {
    if (!services_.openChannel) return;
    services_.openChannel(parent(), channel, channels_,
                          channel.localizedTitle(AppLocalizations::instance().languageCode()),
                          source_.listCategoryId);
  };
  services.channelActions = services_.quickActions;
  // Paging from the guide grid takes the same path as paging from the tiles, and new pages reach
  // the guide through showChannels.
  services.loadMore = [this] { loadMore(); };
  guide_ = new LiveEpgGridModel(std::move(services), this);
  guide_->setChannels(channels_, hasMore_);
  emit guideChanged();
}

void LiveTabFeedModel::setWidth(qreal width) {
  if (width == width_) return;
  width_ = width;
  emit columnsChanged();
}

int LiveTabFeedModel::columns() const { return liveChannelGridColumns(width_, phoneLayout()); }

// A list row has a fixed height. A phone grid card follows the text scale as well as the artwork,
// while other grids are 190 high with artwork and 144 without.
qreal LiveTabFeedModel::cellHeight() const {
  if (!grid()) return kLiveListRowHeight;
  if (phoneLayout()) {
    return LiveChannelTilesModel::compactProgrammeExtent(largeMedia_,
                                                         Theme::instance().textScale());
  }
  return largeMedia_ ? kLiveArtworkGridCellHeight : kLiveGridCellHeight;
}

QString LiveTabFeedModel::waitingTitle() const {
  return QString::fromStdString(liveSyncWaitingTexts(waiting_).title);
}

QString LiveTabFeedModel::waitingBody() const {
  return QString::fromStdString(liveSyncWaitingTexts(waiting_).body);
}

QStringList LiveTabFeedModel::waitingPills() const { return liveSyncWaitingPills(waiting_); }

QVariantList LiveTabFeedModel::reorderRows() const {
  QVariantList out;
  if (!working_) return out;
  const std::string language = AppLocalizations::instance().languageCode();
  for (const Channel& c : *working_) {
    out.push_back(QVariantMap{{"channelId", QString::fromStdString(c.id)},
                              {"title", QString::fromStdString(c.localizedTitle(language))},
                              {"logoUrl", QString::fromStdString(c.logoUrl.value_or(""))}});
  }
  return out;
}

void LiveTabFeedModel::scrolled(double remaining, double viewport) {
  if (!hasMore_) return;
  // With 900 left below a viewport of 500 the next page is requested, as 900 is under 1000; with
  // 1000 left it is not. The clamp treats a negative remainder as zero, so a viewport of height
  // zero never asks.
  if (std::max(0.0, remaining) < 2 * viewport) loadMore();
}

// Starts the next page without waiting for it; the result arrives through the page subscription.
// Add-on categories match neither branch.
void LiveTabFeedModel::loadMore() {
  if (!services_.container || !hasMore_) return;
  if (source_.kind == LiveCategoryFeedSource::Kind::merged) {
    detach(services_.container->read(mergedLiveCategoryPageProvider(source_.pageKey).notifier())
               .loadMore(),
           "liveTab");
  } else if (source_.kind == LiveCategoryFeedSource::Kind::single && kind_ == Kind::category) {
    detach(services_.container
               ->read(categoryPageProvider(CategoryPageKey{source_.pageKey, std::string("live")})
                          .notifier())
               .loadMore(),
           "liveTab");
  }
}

// Drops the catalogues behind a category together with its page, whereas retry drops just the
// provider whose failure is shown.
void LiveTabFeedModel::refresh() {
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  if (kind_ == Kind::favorites) {
    c.invalidate(favoritesListProvider);
    return;
  }
  if (kind_ != Kind::category) return;
  switch (source_.kind) {
    // There is no page provider to drop here: this feed shows the channels its category carried
    // when the model was made.
    case LiveCategoryFeedSource::Kind::addon:
      c.invalidate(stremioLiveCatalogueProvider);
      c.invalidate(liveCatalogueProvider);
      c.invalidate(mergedLiveCatalogueProvider);
      break;
    case LiveCategoryFeedSource::Kind::single:
      c.invalidate(liveCatalogueProvider);
      c.invalidate(mergedLiveCatalogueProvider);
      c.invalidate(categoryPageProvider(CategoryPageKey{source_.pageKey, std::string("live")}));
      break;
    case LiveCategoryFeedSource::Kind::merged:
      c.invalidate(liveCatalogueProvider);
      c.invalidate(mergedLiveCatalogueProvider);
      c.invalidate(mergedLiveCategoryPageProvider(source_.pageKey));
      break;
  }
}

void LiveTabFeedModel::retry() {
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  if (kind_ == Kind::favorites) {
    c.invalidate(favoritesListProvider);
  } else if (source_.kind == LiveCategoryFeedSource::Kind::merged) {
    c.invalidate(mergedLiveCategoryPageProvider(source_.pageKey));
  } else if (source_.kind == LiveCategoryFeedSource::Kind::single) {
    c.invalidate(categoryPageProvider(CategoryPageKey{source_.pageKey, std::string("live")}));
  }
}

void LiveTabFeedModel::open(int row) {
  if (row < 0 || row >= static_cast<int>(channels_.size()) || !services_.openChannel) return;
  // Sent before navigation starts, so the view has made the tile current by the time the channel
  // opens.
  emit opening(row);
  const Channel& channel = channels_[static_cast<size_t>(row)];
  services_.openChannel(parent(), channel, channels_,
                        channel.localizedTitle(AppLocalizations::instance().languageCode()),
                        source_.listCategoryId);
}

// The target index applies to the list after removal. Moving 0 to 2 in A, B, C, D first leaves B,
// C, D and then gives B, C, A, D, so A ends at index 2. Indices out of range are ignored.
void LiveTabFeedModel::moveReorderRow(int from, int to) {
  if (!working_) return;
  const int size = static_cast<int>(working_->size());
  if (from < 0 || from >= size || to < 0 || to >= size || from == to) return;
  Channel moved = std::move((*working_)[static_cast<size_t>(from)]);
  working_->erase(working_->begin() + from);
  working_->insert(working_->begin() + to, std::move(moved));
  emit reorderChanged();
}

// With working_ empty, the end of the reorder mode finds no order and sends nothing. The phone
// layout is left out, so there a change of selection keeps the order.
void LiveTabFeedModel::tabSelectionChanged() {
  // The single feed goes away with another entry: its order is dropped.
  if (kind_ == Kind::favorites && tab_ && !tab_->phoneLayout() &&
      tab_->selectedEntry() != entryId_ && working_) {
    working_.reset();
    emit reorderChanged();
  }
}

// Entering the mode copies the current channels unless an order exists already; leaving it sends
// the order in the background.
void LiveTabFeedModel::tabReorderingChanged() {
  if (kind_ != Kind::favorites || !tab_) return;
  if (tab_->reordering()) {
    if (!working_) {
      working_ = channels_;
      emit reorderChanged();
    }
    return;
  }
  if (!working_) return;
  detach(saveOrder(), "liveFavoritesReorder");
}

QCoro::Task<void> LiveTabFeedModel::saveOrder() {
  if (!working_) co_return;
  // The order is taken out and the reorder list closed before the first wait, so a second call
  // during the save returns at once.
  const std::vector<Channel> order = std::move(*working_);
  working_.reset();
  emit reorderChanged();
  // This object may be destroyed while the save is under way. The weak pointer expires with
  // alive_, and the container and error handler are copied to locals so that no member is needed
  // after the wait.
  const std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  if (!container) co_return;
  std::function<void(const QString&)> showError = services_.showError;
  try {
    const state::AsyncValue<FavoritesList> current = container->read(favoritesListProvider);
    const std::optional<FavoritesList>& list = current.valueOrNull();
    // The plan may be built without a favourites list, as null is passed when none is loaded. It
    // decides whether the order is sent as favourite ids or as channel ids.
    const LiveFavoritesOrder plan = liveFavoritesOrder(order, list ? &*list : nullptr);
    std::shared_ptr<FavoriteIdsNotifier> notifier = favoriteIdsNotifier(*container);
    if (plan.byFavoriteId()) {
      co_await notifier->reorderByFavoriteId(plan.favoriteIds);
    } else {
      co_await notifier->reorder(plan.channelIds);
    }
    if (alive.expired()) co_return;
    // Drops the cached list so that the favourites are read again in their new order.
    container->invalidate(favoritesListProvider);
  } catch (...) {
    // If the feed is gone, the failure is not reported. Otherwise the tiles still hold channels_,
    // which the reorder never changed.
    if (alive.expired()) co_return;
    const QString message = AppLocalizations::instance().failedToReorderFavorites();
    if (showError) {
      showError(message);
    } else {
      showSnackBar(message);
    }
  }
}

}  // namespace ombrix
