/*
 * Turns provider state into the entries of a catalogue tab and keeps the view models behind them.
 * start() subscribes to the tab's inputs, and a change in one of them leads to rebuild(), which
 * reads the inputs, plans the section rows, makes or reuses their view models, adds the categories
 * and hands the result to CategoryListRows::update(). That update compares old and new entries so
 * that views are disturbed as little as possible. View models live in made_, keyed like the
 * entries, and are released only after the list has let go of them. CategoryPreviewRow works apart
 * from this, with one subscription per category row.
 */
#include "app/catalogue/category_list_model.h"

#include <algorithm>
#include <set>

#include "app/catalogue/category_row_model.h"
#include "app/home/content_row_model.h"
#include "app/kit/app_context.h"
#include "app/kit/continue_watching_row_model.h"
#include "core/search/search_results.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_favorite_preview_cells.h"
#include "providers/catalogue_section_cells.h"
#include "providers/popular_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

QString listText(const std::string& s) { return QString::fromStdString(s); }

// What a row is made from: a change of it makes the row anew.
std::string signatureOf(const std::string& head, const std::vector<Channel>& items) {
  // Ids are joined in list order, so a reordering counts as a change just as an added or removed
  // item does. With head "Popular-" and ids 7 and 9 the result is "Popular-\n7\n9".
  std::string s = head;
  for (const Channel& c : items) {
    s += '\n';
    s += c.id;
  }
  return s;
}

// The rows' push of a route without a payload.
std::function<void(const std::string&)> routePush(const CatalogueServices& services) {
  // The function is captured by value, so the result does not depend on the lifetime of
  // `services`. An unset push makes the call do nothing.
  return [push = services.push](const std::string& route) {
    if (push) push(route, {});
  };
}

}  // namespace

// Picks the mildest of three changes: data changes in place when keys and entry kinds match by
// position, a swap of the leading section rows when only those differ, and a full reset otherwise.
// The cheaper ones matter because a reset makes views drop their delegates and scroll state.
void CategoryListRows::update(std::vector<Item> next) {
  const auto sameKeys = [&] {
    if (next.size() != items_.size()) return false;
    for (size_t i = 0; i < next.size(); ++i) {
      if (next[i].key != items_[i].key || next[i].entry != items_[i].entry) return false;
    }
    return true;
  };
  if (sameKeys()) {
    for (size_t i = 0; i < next.size(); ++i) {
      // Compared before the move below empties next[i]. A replaced view model still differs from
      // the old pointer here, because its deletion is deferred to the event loop.
      const bool changed =
          next[i].row != items_[i].row || !(next[i].descriptor == items_[i].descriptor);
      items_[i] = std::move(next[i]);
      if (changed) {
        // The entry is stored before the signal, since a view may call data() from within it. No
        // countChanged is needed on this path, as the sizes are equal.
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
      }
    }
    return;
  }
  // The section rows lead; when the entries after them stay, only the
  // section rows are replaced.
  const auto sectionCount = [](const std::vector<Item>& items) {
    // Counts only the unbroken run at the front, stopping at the first category or manager entry.
    size_t n = 0;
    while (n < items.size() &&
           (items[n].entry == Entry::content || items[n].entry == Entry::continueWatching)) {
      ++n;
    }
    return n;
  };
  const size_t oldSections = sectionCount(items_);
  const size_t newSections = sectionCount(next);
  const bool tailSame =
      items_.size() - oldSections == next.size() - newSections &&
      std::equal(items_.begin() + static_cast<std::ptrdiff_t>(oldSections), items_.end(),
                 next.begin() + static_cast<std::ptrdiff_t>(newSections),
                 [](const Item& a, const Item& b) {
                   return a.key == b.key && a.entry == b.entry && a.descriptor == b.descriptor;
                 });
  if (!tailSame) {
    beginResetModel();
    items_ = std::move(next);
    endResetModel();
    emit countChanged();
    return;
  }
  // For example, going from 2 section rows to 3 ahead of 6 other entries removes rows 0 to 1, then
  // inserts rows 0 to 2, and the 6 entries keep their delegates. The end row is inclusive, so a
  // count of 0 would give the invalid range 0 to -1; hence both guards.
  if (oldSections > 0) {
    beginRemoveRows({}, 0, static_cast<int>(oldSections) - 1);
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(oldSections));
    endRemoveRows();
  }
  if (newSections > 0) {
    beginInsertRows({}, 0, static_cast<int>(newSections) - 1);
    items_.insert(items_.begin(), std::make_move_iterator(next.begin()),
                  std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(newSections)));
    endInsertRows();
  }
  emit countChanged();
}

int CategoryListRows::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is an entry, and entries have no children.
  return parent.isValid() ? 0 : count();
}

QVariant CategoryListRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Item& item = items_[static_cast<size_t>(index.row())];
  switch (role) {
    case EntryRole:
      return static_cast<int>(item.entry);
    case RowKeyRole:
      return listText(item.key);
    case RowRole:
      // Null for category and manager entries, which carry no view model, and for a row that has
      // since been destroyed, as the entry holds it through a QPointer.
      return QVariant::fromValue(item.row.data());
    case CategoryIdRole:
      return listText(item.descriptor.id);
    case CategoryTypeRole:
      return listText(item.descriptor.type);
    default:
      return {};
  }
}

QHash<int, QByteArray> CategoryListRows::roleNames() const {
  return {{EntryRole, "entry"},
          {RowKeyRole, "rowKey"},
          {RowRole, "row"},
          {CategoryIdRole, "categoryId"},
          {CategoryTypeRole, "categoryType"}};
}

CategoryListModel::CategoryListModel(QObject* parent)
    : ContentModel(parent), rows_(std::make_unique<CategoryListRows>()) {}

CategoryListModel::CategoryListModel(CatalogueServices services, std::string contentKind,
                                     QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      kind_(std::move(contentKind)),
      rows_(std::make_unique<CategoryListRows>()) {
  start();
}

CategoryListModel::CategoryListModel(CatalogueServices services, std::string contentKind,
                                     QObject* parent, std::function<void()> moveToMenu)
    : ContentModel(parent),
      services_(std::move(services)),
      kind_(std::move(contentKind)),
      moveToMenu_(std::move(moveToMenu)),
      rows_(std::make_unique<CategoryListRows>()) {
  start();
}

CategoryListModel::~CategoryListModel() {
  // The rows' views go before the view models they show.
  subscriptions_.clear();
  rows_.reset();
}

// Stores the kind and signals it, without subscribing again. start() chooses its providers by the
// kind, so it has to be set before then.
void CategoryListModel::setContentKind(const QString& kind) {
  const std::string next = kind.toStdString();
  if (next == kind_) return;
  kind_ = next;
  emit contentKindChanged();
}

void CategoryListModel::componentComplete() {
  // Services given through a constructor are kept; only a model without a container takes them
  // from its content.
  if (content() && !services_.container) services_ = appCatalogueServices(*content(), this);
  start();
}

void CategoryListModel::start() {
  // Makes start() safe to call repeatedly: without a container there is nothing to listen to, and
  // existing subscriptions mean that it has already run.
  if (!services_.container || !subscriptions_.empty()) return;
  state::ProviderContainer& c = *services_.container;
  const auto listen = [&](const auto& provider) {
    // Immediate firing is off because it would run rebuild() once per subscription, on inputs not
    // yet all watched. The single call at the end of start() does the first build instead.
    subscriptions_.push_back(c.listen(
        provider, [this](const auto&...) { rebuild(); }, /*fireImmediately=*/false));
  };
  const bool film = kind_ == "movie";
  listen(film ? moviesCategoryDescriptorsProvider : seriesCategoryDescriptorsProvider);
  listen(film ? popularMoviesProvider : popularSeriesProvider);
  listen(catalogueFavoritePreviewProvider(kind_));
  listen(continueWatchingStateProvider);
  listen(recentlyAddedRailProvider(kind_));
  listen(recommendationsForTypeProvider(kind_));
  listen(stremioCatalogsProvider(kind_));
  listen(stremioCatalogOrderProvider(kind_));
  listen(hiddenStremioCatalogsProvider(kind_));
  listen(catalogueSectionsProvider(kind_));
  listen(hiddenCatalogueSectionsProvider(kind_));
  listen(stremioAddonsProvider);
  // The rows' titles and the states' texts in the new language.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this, [this] {
    rebuild();
    // The kind itself is unchanged, but this is the notify signal of the title, message, error and
    // manager texts, so emitting it makes bindings read them again.
    emit contentKindChanged();
  });
  rebuild();
}

QString CategoryListModel::emptyTitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return kind_ == "movie" ? l.noMovies() : l.noSeries();
}

QString CategoryListModel::emptyMessage() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return kind_ == "movie" ? l.addSourceWithMovies() : l.addSourceWithSeries();
}

QString CategoryListModel::errorText() const {
  return AppLocalizations::instance().failedToLoadContent();
}

QString CategoryListModel::managerLabel() const {
  return AppLocalizations::instance().manageCategories(manageCategoriesTypeLabel(kind_));
}

void CategoryListModel::retry() {
  if (!services_.container) return;
  // Only the category descriptors are invalidated; the section inputs keep their state. The
  // rebuild then shows whatever state the provider has now.
  services_.container->invalidate(kind_ == "movie" ? moviesCategoryDescriptorsProvider
                                                   : seriesCategoryDescriptorsProvider);
  rebuild();
}

bool CategoryListModel::animatesIn(int index, bool reducedMotion) {
  // This check also rejects negative indexes, which the conversion to size_t below relies on.
  if (!categoryListRowAnimatesIn(index, services_.tv, reducedMotion)) return false;
  const auto at = static_cast<size_t>(index);
  // Grown on demand, with the gaps left false. If index 2 is asked for first, the vector gets 3
  // slots and rows 0 and 1 can still fade in later.
  if (entered_.size() <= at) entered_.resize(at + 1, false);
  if (entered_[at]) return false;
  entered_[at] = true;
  return true;
}

// Returns the kept view model when the signature matches, so the list sees the same pointer and
// leaves the delegate alone. `make` runs only on a mismatch and must return a new, non-null
// object, which this model then owns as its parent.
QObject* CategoryListModel::contentRow(const std::string& key, const std::string& signature,
                                       const std::function<QObject*()>& make) {
  auto it = made_.find(key);
  if (it != made_.end() && it->second.signature == signature) return it->second.row;
  QObject* row = make();
  row->setParent(this);
  if (it != made_.end()) {
    // Deferred, because rows_ still refers to the old view model until update() runs at the end of
    // the rebuild.
    it->second.row->deleteLater();
    it->second = {signature, row};
  } else {
    made_.emplace(key, Made{signature, row});
  }
  return row;
}

// What the section rows are made of, read from the cells of the tab's kind.
struct CategoryListModel::SectionData {
  std::vector<CatalogueSection> order;
  std::vector<CatalogueSection> hidden;
  std::vector<Channel> favoriteItems;
  bool moreFavorites = false;
  std::vector<WatchHistoryItem> watching;
  std::vector<Channel> recent;
  std::vector<Channel> recommended;
  std::vector<StremioCatalogRail> rails;
  bool addons = false;
};

// Takes a snapshot of the inputs for one rebuild. A missing section order falls back to all
// sections and a missing hidden list to none, so the tab is usable before the profile's settings
// arrive.
CategoryListModel::SectionData CategoryListModel::readSections() {
  state::ProviderContainer& c = *services_.container;
  SectionData data;
  data.order =
      c.read(catalogueSectionsProvider(kind_)).valueOrNull().value_or(allCatalogueSections());
  data.hidden = c.read(hiddenCatalogueSectionsProvider(kind_))
                    .valueOrNull()
                    .value_or(std::vector<CatalogueSection>{});
  // Overwritten only when there is a value, so a reload or a failure leaves the last popular
  // titles on screen. A value with an empty list does clear them.
  if (const auto popular =
          c.read(kind_ == "movie" ? popularMoviesProvider : popularSeriesProvider).valueOrNull()) {
    lastPopular_ = popular->items;
  }
  const std::optional<HomeFavoritesByType> favorites =
      c.read(catalogueFavoritePreviewProvider(kind_)).valueOrNull();
  if (favorites) data.favoriteItems = favorites->ofKind(kind_);
  data.moreFavorites = favorites && favorites->hasMore(kind_);
  if (const auto history = c.read(continueWatchingStateProvider).valueOrNull()) {
    for (const WatchHistoryItem& item : *history) {
      // The history is shared by both kinds, so it is filtered here; entries without a channel
      // have no kind and are dropped.
      if (item.channel && item.channel->type == kind_) data.watching.push_back(item);
    }
  }
  if (const auto rail = c.read(recentlyAddedRailProvider(kind_)).valueOrNull()) {
    for (const ChannelRef& ch : *rail) {
      if (ch) data.recent.push_back(*ch);
    }
  }
  if (const auto value = c.read(recommendationsForTypeProvider(kind_)).valueOrNull()) {
    data.recommended = value->items;
  }
  // The hidden keys come first and the order second. Both are string lists, so swapping them would
  // still compile.
  data.rails = orderedRails(
      c.read(hiddenStremioCatalogsProvider(kind_))
          .valueOrNull()
          .value_or(std::vector<std::string>{}),
      c.read(stremioCatalogOrderProvider(kind_)).valueOrNull().value_or(std::vector<std::string>{}),
      c.read(stremioCatalogsProvider(kind_))
          .valueOrNull()
          .value_or(std::vector<StremioCatalogRail>{}));
  data.addons = !c.read(stremioAddonsProvider)
                     .valueOrNull()
                     .value_or(std::vector<StremioAddonEntry>{})
                     .empty();
  return data;
}

// Unlike contentRow(), a changed signature updates the existing view model in place, so its
// pointer stays the same and the list reports no change for this entry.
QObject* CategoryListModel::continueWatchingRow(const std::string& key,
                                                const std::vector<WatchHistoryItem>& watching) {
  std::string signature;
  for (const WatchHistoryItem& w : watching) {
    // Progress is part of the signature, so watching on updates the cards: channel "a" moving from
    // 90 to 120 seconds changes "a:90" to "a:120".
    signature += w.channelId + ":" + std::to_string(w.progressSeconds) + "\n";
  }
  auto it = made_.find(key);
  if (it == made_.end()) {
    ContinueWatchingRowModel::Services s;
    s.container = services_.container;
    s.push = routePush(services_);
    s.openLive = [open = services_.openLive](const Channel& channel, std::string title) {
      // The channel is passed as a list of one, so the opened view gets no neighbours from this
      // row.
      if (open) open(channel, {channel}, std::move(title), std::nullopt);
    };
    s.moveLeftToMenu = moveToMenu_;
    auto* made = new ContinueWatchingRowModel(std::move(s), key, false, watching, this);
    it = made_.emplace(key, Made{signature, made}).first;
  } else if (it->second.signature != signature) {
    // The row keeps its view; only its cards change.
    static_cast<ContinueWatchingRowModel*>(it->second.row)->setItems(watching);
    it->second.signature = signature;
  }
  return it->second.row;
}

// Follows plan_, which rebuild() must have computed from this same `data`. Entries come out in
// plan order, each with a kept or newly made view model.
std::vector<CategoryListRows::Item> CategoryListModel::sectionItems(const SectionData& data) {
  const bool film = kind_ == "movie";
  const AppLocalizations& l = AppLocalizations::instance();
  ContentRowModel::Services base;
  base.container = services_.container;
  base.push = routePush(services_);
  base.openLive = [open = services_.openLive](const Channel& channel, std::vector<Channel> list,
                                              std::string title) {
    if (open) open(channel, std::move(list), std::move(title), std::nullopt);
  };
  base.moveLeftToMenu = moveToMenu_;
  base.languageCode = services_.language();
  const auto pushing = [push = services_.push](std::string route, RouteExtraMap payload) {
    return [push, route = std::move(route), payload = std::move(payload)] {
      if (push) push(route, payload);
    };
  };
  const auto row = [&](const std::string& key, const QString& title, std::vector<Channel> items,
                       ContentRowModel::Options options, std::function<void()> seeAll) {
    options.title = title.toStdString();
    options.tv = services_.tv;
    // Computed before `make` can move the options and items away. The "+" or "-" makes a change of
    // hasMore alone replace the row too.
    const std::string signature = signatureOf(options.title + (options.hasMore ? "+" : "-"), items);
    return contentRow(key, signature, [&]() -> QObject* {
      ContentRowModel::Services s = base;
      s.onSeeAll = std::move(seeAll);
      return new ContentRowModel(std::move(s), std::move(options), std::move(items));
    });
  };

  std::vector<CategoryListRows::Item> items;
  for (const CatalogueSectionRow& planned : plan_) {
    CategoryListRows::Item item;
    switch (planned.section) {
      case CatalogueSection::popular:
        item.key = "popular";
        // The empty last argument leaves onSeeAll unset: this row has no page behind it, and
        // neither have the recommendations.
        item.row = row(item.key, l.popular(), lastPopular_, {}, {});
        break;
      case CatalogueSection::favorites: {
        item.key = "favorites";
        const QString title = film ? l.favoriteMovies() : l.favoriteSeries();
        item.row = row(item.key, title, data.favoriteItems, {.hasMore = data.moreFavorites},
                       pushing("/favorites", {{"title", title.toStdString()}, {"kind", kind_}}));
        break;
      }
      case CatalogueSection::continueWatching:
        item.entry = CategoryListRows::Entry::continueWatching;
        item.key = kind_ + "_continue_watching";
        item.row = continueWatchingRow(item.key, data.watching);
        break;
      case CatalogueSection::recentlyAdded:
        item.key = "recentlyAdded";
        item.row =
            row(item.key, film ? l.recentlyAddedMovies() : l.recentlyAddedSeries(), data.recent,
                {.maxItems = kRecentlyAddedShown}, pushing("/recently-added/" + kind_, {}));
        break;
      case CatalogueSection::recommendations:
        item.key = "recommendations";
        item.row = row(item.key, l.recommended(), data.recommended, {}, {});
        break;
      case CatalogueSection::stremioCatalogs: {
        // The rail index is always set for this section and lies within data.rails, since the plan
        // was made with that vector's size as its rail count.
        const StremioCatalogRail& rail = data.rails[*planned.rail];
        // The identity is used rather than the add-on and catalogue key, so two installations of
        // one add-on get separate entries in made_.
        item.key = "stremio-catalog:" + stremioRailIdentity(rail);
        std::vector<Channel> previews;
        // Stops at the cap so that a long rail does not have all its previews converted.
        for (size_t i = 0; i < rail.previews.size() && i < kRailPreviewsTaken; ++i) {
          previews.push_back(stremioSearchChannel(rail.previews[i], rail.addonId, rail.type));
        }
        item.row = row(item.key, listText(rail.title), std::move(previews),
                       {.maxItems = kRailItemsShown, .hasMore = rail.pages},
                       pushing(rail.catalogRoute(), {{"title", rail.title}}));
        break;
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

CategoryListModel::Kind CategoryListModel::addCategoryEntries(
    std::vector<CategoryListRows::Item>& items) {
  const state::AsyncValue<CategoryDescriptorList> descriptors = services_.container->read(
      kind_ == "movie" ? moviesCategoryDescriptorsProvider : seriesCategoryDescriptorsProvider);
  if (!descriptors.hasValue()) {
    // Reached only without a value, so a failed refresh that still holds categories keeps them on
    // screen. An error that is being retried counts as loading.
    return descriptors.hasError() && !descriptors.isLoading() ? Kind::error : Kind::loading;
  }
  // Both must be empty. With no categories but at least one section row the state is content, and
  // the manager's entry is still added.
  if (descriptors.valueOrNull()->empty() && plan_.empty()) return Kind::empty;
  for (const CatalogueCategoryDescriptor& d : *descriptors.valueOrNull()) {
    CategoryListRows::Item item;
    item.entry = CategoryListRows::Entry::category;
    item.key = "category:" + d.id;
    item.descriptor = d;
    items.push_back(std::move(item));
  }
  CategoryListRows::Item manager;
  manager.entry = CategoryListRows::Entry::manager;
  manager.key = "manage-categories";
  items.push_back(std::move(manager));
  return Kind::content;
}

void CategoryListModel::rebuild() {
  if (!services_.container) return;
  // Must come before the lines below, because it refreshes lastPopular_, which decides whether the
  // popular row is planned.
  const SectionData data = readSections();
  CatalogueSectionContent content;
  content.popular = !lastPopular_.empty();
  content.favorites = !data.favoriteItems.empty() || data.moreFavorites;
  content.continueWatching = !data.watching.empty();
  content.recentlyAdded = !data.recent.empty();
  content.recommendations = !data.recommended.empty();
  content.addonsInstalled = data.addons;
  content.rails = data.rails.size();
  plan_ = catalogueSectionRows(data.order, data.hidden, content);

  std::vector<CategoryListRows::Item> items = sectionItems(data);
  std::set<std::string> used;
  // Collected before the categories are added, so it holds section keys only, matching the keys of
  // made_.
  for (const CategoryListRows::Item& item : items) used.insert(item.key);
  const Kind next = addCategoryEntries(items);
  // Until there is content the view shows a placeholder, error or empty state, so the section rows
  // already built are dropped as well.
  if (next != Kind::content) items.clear();
  rows_->update(std::move(items));
  // Runs after update(), when no entry refers to the unused view models any more. Outside the
  // content state all of them go, and the next content state makes them anew.
  for (auto it = made_.begin(); it != made_.end();) {
    if (used.contains(it->first) && next == Kind::content) {
      ++it;
    } else {
      it->second.row->deleteLater();
      it = made_.erase(it);
    }
  }
  // Emitted last, so a handler that reacts to the new state already finds the matching rows.
  if (next != state_) {
    state_ = next;
    emit changed();
  }
}

CategoryPreviewRow::CategoryPreviewRow(QObject* parent) : QObject(parent) {}

// subscription_ is declared after row_ and is therefore destroyed first.
CategoryPreviewRow::~CategoryPreviewRow() = default;

void CategoryPreviewRow::start() {
  // Needs the list and the category id, and runs once: an active subscription ends the call before
  // the read is counted again.
  if (!list_ || subscription_.isActive() || id_.empty()) return;
  state::ProviderContainer* c = list_->services().container;
  if (!c) return;
  list_->countPreviewRead();
  subscription_ = c->listen(
      categoryPreviewProvider(CategoryPreviewKey{id_, type_}),
      [this](const state::AsyncValue<std::optional<CategoryWithChannels>>& preview) {
        show(preview);
      },
      /*fireImmediately=*/true);
}

void CategoryPreviewRow::show(
    const state::AsyncValue<std::optional<CategoryWithChannels>>& preview) {
  Status next = Status::loading;
  if (preview.hasError() && !preview.isLoading()) {
    next = Status::nothing;
  } else if (preview.hasValue()) {
    const std::optional<CategoryWithChannels>& category = *preview.valueOrNull();
    next = category && !category->channels.empty() ? Status::shown : Status::nothing;
    if (next == Status::shown) {
      auto made = std::make_unique<CategoryRowModel>(list_->services(), *category, type_,
                                                     list_->moveToMenu());
      // After the swap `made` holds the previous row and frees it on leaving this block, after
      // changed() has let bindings move to the new one.
      std::swap(row_, made);
      status_ = next;
      emit changed();
      return;
    }
  } else if (status_ == Status::shown) {
    return;  // reloading: the row stays as it is
  }
  // The remaining cases are loading and nothing, neither of which has a row, so an equal status
  // means there is nothing to tell.
  if (next == status_) return;
  status_ = next;
  // The view lets go of the row before it goes.
  const std::unique_ptr<CategoryRowModel> gone = std::move(row_);
  emit changed();
}

}  // namespace ombrix
