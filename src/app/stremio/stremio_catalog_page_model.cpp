/*
 * Pages through one catalogue and feeds its titles to a card grid. start() builds the cards and
 * requests the first page; scrolled() requests later ones through loadMore(), which lets one
 * runLoad() run at a time. Results are folded into items_, shownIds_, skip_, hasMore_ and failed_,
 * from which state() derives what the screen shows. The services must be in place before start(),
 * which returns at once without a container.
 */
#include "app/stremio/stremio_catalog_page_model.h"

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "providers/stremio_catalog_cells.h"

namespace ombrix {

StremioCatalogPageModel::StremioCatalogPageModel(QObject* parent) : ContentModel(parent) {}

StremioCatalogPageModel::StremioCatalogPageModel(CatalogueServices services,
                                                 StremioCatalogPageArgs args, QObject* parent)
    : ContentModel(parent), services_(std::move(services)), args_(std::move(args)) {}

StremioCatalogPageModel::~StremioCatalogPageModel() { *alive_ = false; }

void StremioCatalogPageModel::setInstallation(const QString& v) {
  if (v.isEmpty()) {
    args_.installation.reset();
  } else {
    args_.installation = v.toStdString();
  }
}

void StremioCatalogPageModel::componentComplete() {
  if (content()) services_ = appCatalogueServices(*content(), this);
  start();
}

void StremioCatalogPageModel::start() {
  if (!services_.container) return;
  ChannelCardsModel::Services s;
  s.container = services_.container;
  s.activate = [this](int, const Channel& channel) { services_.open(channel, items_); };
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(s));
  emit cardsChanged();
  loadFirstPage(false);
}

StremioCatalogPageModel::PageState StremioCatalogPageModel::state() const {
  // Titles outrank both flags, so loading or failing on a later page keeps the grid visible.
  if (!items_.empty()) return PageState::content;
  if (loading_) return PageState::loading;
  if (failed_) return PageState::failed;
  return PageState::empty;
}

void StremioCatalogPageModel::loadFirstPage(bool retry) {
  items_.clear();
  shownIds_.clear();
  skip_ = 0;
  hasMore_ = true;
  failed_ = false;
  if (cards_) cards_->setChannels({});
  loadMore(retry);
}

void StremioCatalogPageModel::loadMore(bool retry) {
  if (loading_ || !hasMore_ || !services_.container) return;
  loading_ = true;
  emit changed();
  StremioCatalogPageRequest key{args_.addonId, args_.installation, args_.type, args_.catalogId,
                                skip_};
  detach(runLoad(std::move(key), retry), "stremio catalogue page");
}

QCoro::Task<void> StremioCatalogPageModel::runLoad(StremioCatalogPageRequest key, bool retry) {
  const std::shared_ptr<bool> alive = alive_;
  state::ProviderContainer& container = *services_.container;
  std::optional<std::vector<ChannelRef>> page;
  try {
    const auto cell = stremioCatalogPageProvider(key);
    // A retry discards the cell's kept result first, so that the read below does not get the
    // earlier failure back.
    if (retry) container.invalidate(cell);
    auto reading = container.read(cell.future());
    page = co_await std::move(reading);
  } catch (...) {
    page.reset();
  }
  // The local pointer keeps the flag readable after the model is destroyed; no member may be
  // touched between the wait and this check.
  if (!*alive) co_return;
  if (!page) {
    hasMore_ = false;
    failed_ = true;
  } else if (page->empty()) {
    hasMore_ = false;
    failed_ = false;
  } else {
    std::vector<Channel> added;
    for (const ChannelRef& channel : *page) {
      if (!channel || !shownIds_.insert(channel->id).second) continue;
      added.push_back(*channel);
    }
    // The offset counts what the page held, not what was added: 20 entries with 5 already shown
    // move skip_ from 20 to 40 while items_ grows by 15.
    skip_ += static_cast<int64_t>(page->size());
    // A page that adds no title ends the paging, or an add-on repeating itself would be asked
    // forever.
    if (added.empty()) hasMore_ = false;
    items_.insert(items_.end(), added.begin(), added.end());
    if (cards_ && !added.empty()) cards_->updateChannels(items_);
    failed_ = false;
  }
  loading_ = false;
  emit changed();
}

void StremioCatalogPageModel::scrolled(qreal remaining, bool fits, bool wide) {
  if (!hasMore_ || loading_ || failed_) return;
  // Content that fits cannot be scrolled, so there only a wide window loads more; otherwise 350
  // pixels left loads and 500 does not.
  if (fits ? wide : remaining <= kLoadAheadPixels) loadMore(false);
}

void StremioCatalogPageModel::retry() { loadFirstPage(true); }

void StremioCatalogPageModel::retryMore() {
  failed_ = false;
  hasMore_ = true;
  loadMore(true);
}

}  // namespace ombrix
