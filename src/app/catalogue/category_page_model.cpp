/*
 * Drives a category page from the shared category page provider: start() builds the cards, and for
 * a live type a nested list, then subscribes, and show() turns each provider state into kind,
 * count, sort and paging flags. Scrolling, retry and sort choice go back to that provider and do
 * not change the shown list themselves; the result returns through show(). A model made with
 * services needs start() from its owner, while QML reaches it through componentComplete().
 */
#include "app/catalogue/category_page_model.h"

#include <vector>

#include "app/catalogue/catalogue_rules.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

CategoryPageModel::CategoryPageModel(QObject* parent)
    : ContentModel(parent), sort_(std::make_unique<ContentSortSelectorModel>(true, true, false)) {
  sort_->setValue("added_desc");
  connect(sort_.get(), &ContentSortSelectorModel::chosen, this, &CategoryPageModel::chooseSort);
}

CategoryPageModel::CategoryPageModel(CatalogueServices services, std::string categoryId,
                                     const std::string& title, std::optional<std::string> type,
                                     QObject* parent)
    : CategoryPageModel(parent) {
  services_ = std::move(services);
  key_ = {std::move(categoryId), std::move(type)};
  title_ = QString::fromStdString(title);
}

CategoryPageModel::~CategoryPageModel() {
  // Listening ends before the members that the callbacks use are destroyed.
  subscription_ = {};
  sourcesSubscription_ = {};
}

void CategoryPageModel::setCategoryId(const QString& id) {
  if (id.toStdString() == key_.categoryId) return;
  key_.categoryId = id.toStdString();
  emit contentChanged();
}

void CategoryPageModel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit contentChanged();
}

void CategoryPageModel::setContentType(const QString& type) {
  std::optional<std::string> next;
  // An empty string becomes no type at all, so key_ equals the key of a category opened without
  // one.
  if (!type.isEmpty()) next = type.toStdString();
  if (next == key_.channelType) return;
  key_.channelType = std::move(next);
  emit contentChanged();
}

void CategoryPageModel::componentComplete() {
  if (content()) services_ = appCatalogueServices(*content(), this);
  start();
}

void CategoryPageModel::start() {
  if (!services_.container) return;
  sort_->setValue(live() ? "source_order" : "added_desc");
  ChannelCardsModel::Services s;
  s.container = services_.container;
  // cards_ is read when a card is opened, so the list passed on is the one loaded by then.
  s.activate = [this](int, const Channel& channel) {
    services_.open(channel, cards_->channels(), key_.categoryId);
  };
  s.navigateUp = [this] {
    if (hasSort()) emit headerUp();
  };
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(s));
  if (live()) {
    liveList_ = std::make_unique<LiveCategoryListModel>(services_, key_.categoryId);
    liveList_->start();
  } else {
    // Sources matter to poster pages alone, since hasSort() is false for live ones anyway. While
    // loading, or after an error without a value, `absent` is false and the selector stays.
    sourcesSubscription_ = services_.container->listen(
        sourcesStateProvider,
        [this](const state::AsyncValue<ProfileScopedList<Source>>& sources) {
          // Absent only once loaded and empty.
          const bool absent =
              !sources.isLoading() && sources.valueOrNull() && sources.valueOrNull()->empty();
          if (absent == sourcesAbsent_) return;
          sourcesAbsent_ = absent;
          emit changed();
        },
        true);
  }
  emit partsChanged();
  // This comes last because the listener fires at once and show() writes to cards_.
  subscription_ = services_.container->listen(
      categoryPageProvider(key_), [this](const state::AsyncValue<CategoryPage>&) { show(); }, true);
}

void CategoryPageModel::show() {
  const state::AsyncValue<CategoryPage> value =
      services_.container->read(categoryPageProvider(key_));
  const std::optional<CategoryPage>& page = value.valueOrNull();
  // A settled error replaces the content even if the value still holds a page; the live list, by
  // contrast, keeps its page.
  if (value.hasError() && !value.isLoading()) {
    kind_ = Kind::failed;
    hasMore_ = false;
  } else if (!page || (value.isLoading() && !value.isReloading())) {
    kind_ = Kind::loading;
    hasMore_ = false;
  } else {
    // A page that is being reloaded still lands here, so its items stay visible until the new ones
    // arrive.
    if (!live()) cards_->updateChannels(page->channels);
    kind_ = Kind::content;
    hasMore_ = page->hasMore;
    sort_->setValue(page->sortId);
    countText_ = AppLocalizations::instance().nItemsCount(page->totalCount);
  }
  emit changed();
}

void CategoryPageModel::scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight) {
  // hasMore_ is false outside the content state, so no scroll asks for a page while the first is
  // loading or has failed.
  if (hasMore_ && pagedListWantsMore(contentHeight, contentY, viewportHeight)) loadMore();
}

void CategoryPageModel::loadMore() {
  if (!services_.container) return;
  detach(services_.container->read(categoryPageProvider(key_).notifier()).loadMore(),
         "category page more");
}

void CategoryPageModel::retry() {
  if (!services_.container) return;
  services_.container->invalidate(categoryPageProvider(key_));
}

void CategoryPageModel::chooseSort(const QString& key) {
  if (!services_.container || key.isEmpty() || live()) return;
  // Picking the current sort again would otherwise throw the reader back to the top.
  if (key.toStdString() == sort_->value()) return;
  emit scrollToTop();
  detach(
      services_.container->read(categoryPageProvider(key_).notifier()).setSort(key.toStdString()),
      "category page sort");
}

}  // namespace ombrix
