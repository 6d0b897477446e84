/*
 * Feeds live tiles from the category page provider, with "live" as the fixed type of the key.
 * start() creates the tiles and subscribes; each provider change runs show(), which replaces the
 * tile channels once there is a page and sets state, count and paging. Scrolling asks the provider
 * for a further page, and opening a tile hands the loaded channels to the player callback. The
 * owner must call start() unless QML completes the component.
 */
#include "app/catalogue/live_category_list_model.h"

#include "app/catalogue/catalogue_rules.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

LiveCategoryListModel::LiveCategoryListModel(QObject* parent) : ContentModel(parent) {}

LiveCategoryListModel::LiveCategoryListModel(CatalogueServices services, std::string categoryId,
                                             QObject* parent)
    : ContentModel(parent), services_(std::move(services)), categoryId_(std::move(categoryId)) {}

LiveCategoryListModel::~LiveCategoryListModel() { subscription_ = {}; }

void LiveCategoryListModel::setCategoryId(const QString& id) {
  if (id.toStdString() == categoryId_) return;
  categoryId_ = id.toStdString();
  emit contentChanged();
}

void LiveCategoryListModel::componentComplete() {
  if (content()) services_ = appCatalogueServices(*content(), this);
  start();
}

void LiveCategoryListModel::start() {
  if (!services_.container) return;
  LiveChannelTilesModel::Services s;
  // The row alone is passed on; activate() looks the channel up again among the loaded ones.
  s.activate = [this](int row, const Channel&) { activate(row); };
  s.languageCode = services_.language();
  tiles_ =
      std::make_unique<LiveChannelTilesModel>(LiveChannelTilesModel::Layout::Row, std::move(s));
  tiles_->followGuide(*services_.container);
  tiles_->setLiveCategoryId(categoryId_);
  // The view learns of the tiles before the subscription below, which calls show() at once and
  // needs them.
  emit tilesChanged();
  subscription_ = services_.container->listen(
      categoryPageProvider(key()), [this](const state::AsyncValue<CategoryPage>&) { show(); },
      true);
}

void LiveCategoryListModel::show() {
  const state::AsyncValue<CategoryPage> value =
      services_.container->read(categoryPageProvider(key()));
  const std::optional<CategoryPage>& page = value.valueOrNull();
  // An error counts only when the value holds no page; with one, the channels stay on screen.
  if (value.hasError() && !value.isLoading() && !page) {
    kind_ = Kind::failed;
    hasMore_ = false;
  } else if (!page) {
    kind_ = Kind::loading;
    hasMore_ = false;
  } else {
    std::vector<Channel> channels;
    channels.reserve(page->channels.size());
    for (const ChannelRef& c : page->channels) {
      if (c) channels.push_back(*c);
    }
    tiles_->updateChannels(std::move(channels));
    kind_ = page->channels.empty() ? Kind::empty : Kind::content;
    hasMore_ = page->hasMore;
    // This is the total of the page state, not the number of tiles; in the other states the last
    // text stays.
    countText_ = AppLocalizations::instance().nChannels(page->totalCount);
  }
  emit changed();
}

void LiveCategoryListModel::scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight) {
  if (hasMore_ && pagedListWantsMore(contentHeight, contentY, viewportHeight)) loadMore();
}

void LiveCategoryListModel::loadMore() {
  if (!services_.container) return;
  detach(services_.container->read(categoryPageProvider(key()).notifier()).loadMore(),
         "live category more");
}

void LiveCategoryListModel::activate(int index) {
  // This also covers a call before start(), when there are no tiles.
  if (!tiles_ || index < 0 || index >= tiles_->count()) return;
  const std::vector<Channel>& loaded = tiles_->channels();
  const Channel& channel = loaded[static_cast<size_t>(index)];
  if (services_.openLive) {
    services_.openLive(channel, loaded, channel.localizedTitle(services_.language()), categoryId_);
  }
}

}  // namespace ombrix
