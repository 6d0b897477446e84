/*
 * Builds one grid out of several page results that belong to the same scope signature. start()
 * subscribes to the configuration, the profile and the scope; showScope() settles the signature,
 * restartResults() goes back to one page, watchPages() subscribes to the pages, and gather()
 * merges them again whenever one changes. nearEnd() raises the page count and joins that path at
 * watchPages(). An empty signature_ means that no scope is settled, and watchPages() and gather()
 * then do nothing.
 */
#include "app/collections/iptv_collection_screen_model.h"

#include <set>

#include "core/collections/iptv_collection_localization.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/iptv_collection_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// A title's key across pages: its type and TMDB id, else its id.
std::string itemKey(const Channel& c) {
  // Type "movie" with TMDB id 603 gives "movie:603", so copies of a film with different ids count
  // once, while a series numbered 603 stays apart.
  if (c.tmdbId) return c.type + ":" + std::to_string(*c.tmdbId);
  return c.id;
}

std::optional<std::string> filterType(iptv_collection_view::Filter filter) {
  switch (filter) {
    case iptv_collection_view::Filter::movies:
      return "movie";
    case iptv_collection_view::Filter::series:
      return "series";
    case iptv_collection_view::Filter::all:
      break;
  }
  // No value leaves the request without a type, for both kinds of titles.
  return std::nullopt;
}

}  // namespace

IptvCollectionScreenModel::IptvCollectionScreenModel(QObject* parent) : ContentModel(parent) {}

IptvCollectionScreenModel::IptvCollectionScreenModel(ListScreenServices services,
                                                     std::string collectionId, QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      collectionId_(std::move(collectionId)) {}

IptvCollectionScreenModel::~IptvCollectionScreenModel() {
  // The page and provider callbacks capture this object, so they are dropped before the members
  // they use.
  pages_.clear();
  subscriptions_.clear();
}

void IptvCollectionScreenModel::setCollectionId(const QString& id) {
  if (id.toStdString() == collectionId_) return;
  collectionId_ = id.toStdString();
  emit contentChanged();
}

void IptvCollectionScreenModel::componentComplete() {
  if (content()) completeListScreenServices(services_, *content(), this);
  start();
}

void IptvCollectionScreenModel::start() {
  state::ProviderContainer* c = services_.container();
  if (!c) return;
  ChannelCardsModel::Services s;
  s.container = c;
  s.activate = [this](int, const Channel& channel) {
    services_.catalogue.open(channel, cards_->channels());
  };
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(s));
  emit servicesChanged();
  subscriptions_.push_back(c->listen(
      catalogueConfigurationProvider,
      [this](const state::AsyncValue<CatalogueConfiguration>& v) {
        // Cleared first: with no configuration, or none that lists this id, title() falls back to
        // the general text.
        configuredTitle_.reset();
        if (const auto& config = v.valueOrNull()) {
          for (const IptvCollectionDefinition& d : config->collections) {
            if (d.id != collectionId_) continue;
            configuredTitle_ = iptvCollectionLabel(d, listsText()).toStdString();
            break;
          }
        }
        emit changed();
      },
      true));
  subscriptions_.push_back(c->listen(
      selectedProfileIdProvider,
      [this](const std::optional<std::string>& id) {
        if (id == profileId_) return;
        // The first id is only recorded, as start() calls showScope() itself. Going from "a" to
        // "b", or from "a" to none, is a switch; going from none to "a" is not.
        const bool switched = profileId_.has_value();
        profileId_ = id;
        if (!switched) return;
        // Another profile: a fresh page state.
        filter_ = Filter::all;
        // Without a signature showScope() can't take its early return, even if the new profile's
        // scope has the same one.
        signature_.reset();
        showScope();
      },
      true));
  subscriptions_.push_back(c->listen(
      iptvCollectionScopeProvider,
      [this](const state::AsyncValue<IptvCollectionScope>&) { showScope(); }, false));
  // The scope listener is registered without a first call, so the present state is read here.
  showScope();
}

QString IptvCollectionScreenModel::title() const {
  return configuredTitle_ ? QString::fromStdString(*configuredTitle_)
                          : listsText().iptvCollectionGenres();
}

QString IptvCollectionScreenModel::resultsText() const {
  // The total comes from the last merged page; before there is one, the titles at hand are
  // counted.
  const int64_t total = lastTotal_.value_or(static_cast<int64_t>(items_.size()));
  return listsText().resultsCount(total);
}

IptvCollectionPageRequest IptvCollectionScreenModel::request(int page) const {
  return {.collectionId = collectionId_,
          .page = page,
          .pageSize = kPageSize,
          .type = filterType(filter_)};
}

void IptvCollectionScreenModel::showScope() {
  state::ProviderContainer* c = services_.container();
  if (!c) return;
  const auto scope = c->read(iptvCollectionScopeProvider);
  if (scope.isLoading() || (!scope.hasValue() && !scope.hasError())) {
    // Also while it recomputes: the results start again once it settles.
    signature_.reset();
    pages_.clear();
    kind_ = Kind::loading;
    emit changed();
    return;
  }
  if (scope.hasError()) {
    signature_.reset();
    pages_.clear();
    kind_ = Kind::scopeFailed;
    emit changed();
    return;
  }
  const std::string& signature = scope.valueOrNull()->signature;
  // The same scope with its pages still watched needs no restart, which keeps the pages already
  // loaded. Empty pages_ means that they were dropped and have to be watched again.
  if (signature_ == signature && !pages_.empty()) return;
  signature_ = signature;
  restartResults();
}

void IptvCollectionScreenModel::restartResults() {
  pageCount_ = 1;
  items_.clear();
  lastTotal_.reset();
  if (cards_) cards_->setChannels({});
  watchPages();
}

void IptvCollectionScreenModel::watchPages() {
  state::ProviderContainer* c = services_.container();
  if (!c || !signature_) return;
  // Subscribes only to the pages not yet watched: with two watched and a page count of 3, just
  // page index 2 is added.
  for (int i = static_cast<int>(pages_.size()); i < pageCount_; ++i) {
    pages_.push_back(c->listen(
        iptvCollectionPageProvider(request(i)),
        [this](const state::AsyncValue<IptvCollectionPage>&) { gather(); }, false));
  }
  gather();
}

void IptvCollectionScreenModel::gather() {
  state::ProviderContainer* c = services_.container();
  if (!c || !signature_) return;
  // Merged from nothing each time, so a reloaded page replaces its old titles and a duplicate
  // stays with the earliest page that has it.
  std::vector<Channel> items;
  std::set<std::string> seen;
  std::optional<int> failed;
  bool loading = false;
  std::optional<IptvCollectionPage> last;
  for (int i = 0; i < pageCount_; ++i) {
    const auto page = c->read(iptvCollectionPageProvider(request(i)));
    const auto& value = page.valueOrNull();
    // A value read under another scope is not merged; unless that page failed, it counts as still
    // loading.
    const bool current = value && value->scopeSignature == *signature_;
    if (current) {
      for (const Channel& item : value->items) {
        if (seen.insert(itemKey(item)).second) items.push_back(item);
      }
      last = value;
    }
    // A failure ends the walk: titles gathered so far stay, and later pages are left out. An error
    // that is loading again is no failure, so a retry shows as loading.
    if (page.hasError() && !page.isLoading()) {
      failed = i;
      break;
    }
    // A page that reloads with a current value keeps its titles and lets the walk go on, but no
    // further page is asked for meanwhile.
    if (page.isLoading()) loading = true;
    if (current) {
      if (!value->hasMore) break;
      continue;
    }
    // Stopping at the first page without a current value keeps the grid in page order, with no gap
    // to be filled in later.
    loading = true;
    break;
  }
  canLoadMore_ = !loading && !failed && last && last->hasMore;
  loading_ = loading;
  failedPage_ = failed;
  lastTotal_ = last ? std::optional<int64_t>(last->total) : std::nullopt;
  items_ = std::move(items);
  // Loading and failure take over the whole area only while there are no titles; otherwise the
  // grid stays and loadingMore() or pageFailed() tells of them.
  if (items_.empty()) {
    if (failed) {
      kind_ = Kind::pageFailed;
    } else if (loading) {
      kind_ = Kind::loading;
    } else if (!last || !last->hasMore) {
      kind_ = Kind::empty;
    } else {
      kind_ = Kind::grid;  // titles seen before only: the grid asks on
    }
  } else {
    kind_ = Kind::grid;
  }
  if (cards_) cards_->updateChannels(items_);
  emit changed();
  emit checkEnd();
}

void IptvCollectionScreenModel::chooseFilter(Filter filter) {
  if (filter == filter_) return;
  filter_ = filter;
  // A page subscription is bound to the request it was made with, type included, so the old ones
  // can't serve the new choice.
  pages_.clear();
  if (signature_) {
    restartResults();
  } else {
    // With no settled scope the choice is only kept; request() applies it once showScope() starts
    // the results.
    emit changed();
  }
}

void IptvCollectionScreenModel::retry() {
  state::ProviderContainer* c = services_.container();
  if (!c) return;
  if (kind_ == Kind::scopeFailed) {
    c->invalidate(iptvCollectionScopeProvider);
    return;
  }
  // Only the failed page is read again; the pages before it keep their values.
  if (failedPage_) c->invalidate(iptvCollectionPageProvider(request(*failedPage_)));
}

void IptvCollectionScreenModel::nearEnd(qreal remaining, qreal viewportHeight) {
  // With a viewport of 800, 1600 or more remaining asks for nothing, and 1500 asks for a page.
  if (!canLoadMore_ || viewportHeight <= 0 || remaining >= 2 * viewportHeight) return;
  // Cleared at once so that a repeated call can't add a second page before gather() has judged the
  // new one.
  canLoadMore_ = false;
  ++pageCount_;
  watchPages();
}

}  // namespace ombrix
