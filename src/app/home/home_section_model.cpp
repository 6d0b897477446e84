/*
 * Turns the content cells of one home section into the single view that QML draws. The constructor
 * subscribes to the cells the section depends on, and any change in them, or in the language, runs
 * the same full update. That update reads the cells again, creates, refreshes or retires the row
 * objects, and sets the view last, which emits the one signal all changing properties share. The
 * genre and mood sections differ: their model is built once in the constructor and looks after its
 * own content.
 */
#include "app/home/home_section_model.h"

#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/coming_soon_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/favorite_views_cells.h"
#include "providers/favorites_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/popular_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/route_extra.h"

namespace ombrix {

namespace {

// Copies the channels out and drops null references, so the result can be shorter than the input,
// and empty even when the input is not.
std::vector<Channel> channelsOf(const std::vector<ChannelRef>& refs) {
  std::vector<Channel> out;
  out.reserve(refs.size());
  for (const ChannelRef& c : refs) {
    if (c) out.push_back(*c);
  }
  return out;
}

// True only while there is nothing to show yet. A reload that still carries its earlier value
// gives false, so a list known to be empty does not flash a skeleton at every refresh.
template <typename T>
bool firstLoading(const state::AsyncValue<T>& value) {
  return value.isLoading() && !value.hasValue();
}

// Views may still hold the object until the change reaches them: it goes
// once the event loop runs again.
template <typename T>
void retire(std::unique_ptr<T>& model) {
  // release() empties the pointer at once, so the getters return null from here on while the
  // object itself lives until the deferred delete. Retiring an empty pointer does nothing.
  if (model) model.release()->deleteLater();
}

}  // namespace

// A style passed for continue-watching is dropped, so cardStyle() reports -1 there. The row id is
// "home_" followed by the section's name, and the collections model takes it from scope_, which is
// therefore set up first.
HomeSectionModel::HomeSectionModel(HomeSectionServices services, HomeSection section,
                                   std::optional<HomeCardStyle> style, QObject* parent,
                                   std::optional<std::string> collectionSectionId)
    : QObject(parent),
      services_(std::move(services)),
      section_(section),
      scope_{.cardStyle = section == HomeSection::continueWatching ? std::nullopt : style,
             .rowId = "home_" + std::string(homeSectionName(section))} {
  // Made here and kept until the destructor, because the collections property is CONSTANT and QML
  // will not read it a second time.
  if (section == HomeSection::iptvGenres || section == HomeSection::iptvMoods) {
    IptvCollectionRowModel::Services s;
    s.container = services_.container;
    // The lambda holds a copy of the callback, not `this`: a retired child outlives the section by
    // a turn of the event loop and may still call it.
    auto push = services_.push;
    s.push = [push](const std::string& route) {
      if (push) push(route, {});
    };
    s.moveLeftToMenu = services_.moveLeftToMenu;
    s.languageCode = services_.languageCode;
    s.tv = services_.tv;
    const IptvCollectionGroup group = section == HomeSection::iptvGenres
                                          ? IptvCollectionGroup::genres
                                          : IptvCollectionGroup::moods;
    collections_ = std::make_unique<IptvCollectionsSectionModel>(std::move(s), group, scope_.rowId,
                                                                 std::move(collectionSectionId));
  }
  // Listening starts before the first read, so a change set off by that read still leads to an
  // update.
  watch();
  update();
  // The section's title (and the see-all's title) in the new language.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &HomeSectionModel::update);
}

// Without these calls the unique_ptrs would delete the children at once as the members are
// destroyed, under views that may still be bound to them.
HomeSectionModel::~HomeSectionModel() {
  retire(row_);
  retire(history_);
  retire(lists_);
  for (auto& r : rails_) retire(r);
  retire(collections_);
}

// The length is passed along because a string_view need not end in a null character.
QString HomeSectionModel::sectionId() const {
  const std::string_view name = homeSectionName(section_);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The list holds bare pointers; ownership stays with rails_. A list taken before `changed` may
// name rows that are about to be deleted, so it has to be read again after each signal.
QVariantList HomeSectionModel::rails() const {
  QVariantList out;
  for (const auto& r : rails_) out.push_back(QVariant::fromValue(r.get()));
  return out;
}

// Each cell that update() reads for a section has to be listed here under the same section, or the
// row would stay as it was when that cell changes. Without a container there is nothing to watch,
// and update() returns early as well.
void HomeSectionModel::watch() {
  state::ProviderContainer* c = services_.container;
  if (!c) return;
  // Generic in its arguments because the cells carry different value types; the values are
  // ignored, as update() reads the cells itself.
  auto changed = [this](const auto&...) { update(); };
  const auto add = [&](const auto& cell) { subscriptions_.push_back(c->listen(cell, changed)); };
  switch (section_) {
    case HomeSection::continueWatching:
      add(continueWatchingStateProvider);
      break;
    case HomeSection::myLists:
      add(customListsProvider);
      break;
    case HomeSection::newContent:
      add(newContentProvider);
      break;
    case HomeSection::popularMovies:
      add(popularMoviesProvider);
      break;
    case HomeSection::popularSeries:
      add(popularSeriesProvider);
      break;
    case HomeSection::recommendations:
      // The readiness flag decides whether the row may appear at all, so its change must redraw
      // the section even if the recommendations stay the same.
      add(homeSecondaryContentReadyProvider);
      add(homeRecommendationsProvider);
      break;
    case HomeSection::comingSoon:
      add(comingSoonProvider);
      break;
    case HomeSection::recentMovies:
      add(recentlyAddedRailProvider("movie"));
      break;
    case HomeSection::recentSeries:
      add(recentlyAddedRailProvider("series"));
      break;
    case HomeSection::recentLiveChannels:
      add(recentlyAddedLiveChannelsProvider);
      break;
    case HomeSection::favoriteMovies:
    case HomeSection::favoriteSeries:
    case HomeSection::favoriteChannels:
      add(homeFavoritesByTypeProvider);
      add(favoritesListProvider);
      break;
    case HomeSection::recentlyWatched:
      add(homeRecentlyWatchedProvider);
      break;
    case HomeSection::stremioCatalogs:
      add(stremioHomeCatalogsProvider("movie"));
      add(stremioHomeCatalogsProvider("series"));
      // Styles are part of what showRails() compares, so a new card shape chosen for a catalogue
      // rebuilds the rails.
      add(homeCardStylesProvider);
      break;
    case HomeSection::iptvGenres:
    case HomeSection::iptvMoods:
      break;
  }
}

// The action owns copies of the callback, route and extra, so it can outlive this section and run
// more than once, passing the same extra each time.
std::function<void()> HomeSectionModel::pushAction(std::string route, std::any extra) const {
  auto push = services_.push;
  return [push, route = std::move(route), extra = std::move(extra)] {
    if (push) push(route, extra);
  };
}

// Rows navigate by route alone, so their push is adapted to the two-argument one with an empty
// extra. The see-all is a separate action because it may need to carry an extra, such as the
// title.
ContentRowModel::Services HomeSectionModel::rowServices(std::function<void()> onSeeAll) const {
  ContentRowModel::Services s;
  s.container = services_.container;
  s.clock = services_.clock;
  auto push = services_.push;
  s.push = [push](const std::string& route) {
    if (push) push(route, {});
  };
  s.openLive = services_.openLive;
  s.showComingSoon = services_.showComingSoon;
  s.onSeeAll = std::move(onSeeAll);
  s.moveLeftToMenu = services_.moveLeftToMenu;
  s.languageCode = services_.languageCode;
  return s;
}

// Emits even when the view is the same: `row`, `history`, `lists` and `rails` share this signal,
// and a row may have been replaced while the view stayed View::row. Call it after the pointers are
// in their final state.
void HomeSectionModel::setView(View view) {
  view_ = view;
  emit changed();
}

// Items win over loading: with items the row is shown even during a reload. With none, `keepEmpty`
// still gives an empty row; otherwise the old row is retired and `loading` picks the skeleton or
// nothing.
void HomeSectionModel::showItems(const std::vector<Channel>& items, const RowSpec& spec,
                                 bool loading, bool keepEmpty) {
  if (items.empty() && !keepEmpty) {
    retire(row_);
    setView(loading ? View::skeleton : View::nothing);
    return;
  }
  // An existing row is refreshed in place, which keeps its expansion. The see-all is replaced
  // together with the title because its route extra can hold the translated title too.
  if (row_) {
    row_->retitle(spec.title, spec.onSeeAll);
    row_->setItems(items);
  } else {
    // Row id and card style stay unset here because scope_ carries both for the whole section.
    row_ = std::make_unique<ContentRowModel>(rowServices(spec.onSeeAll),
                                             ContentRowModel::Options{.title = spec.title,
                                                                      .rowId = std::nullopt,
                                                                      .scope = scope_,
                                                                      .cardStyle = std::nullopt,
                                                                      .maxItems = spec.maxItems,
                                                                      .hasMore = spec.hasMore,
                                                                      .tv = services_.tv},
                                             items);
  }
  setView(View::row);
}

void HomeSectionModel::updateContinueWatching() {
  state::ProviderContainer* c = services_.container;
  const auto value = c->read(continueWatchingStateProvider);
  const WatchHistoryList* list = value.valueOrNull() ? &*value.valueOrNull() : nullptr;
  // A missing list and an empty one end alike. An error with no earlier value therefore hides the
  // section, and the skeleton is left for the very first load.
  if (!list || list->empty()) {
    retire(history_);
    setView(firstLoading(value) ? View::skeleton : View::nothing);
    return;
  }
  std::vector<WatchHistoryItem> items(list->begin(), list->end());
  if (history_) {
    history_->setItems(std::move(items));
  } else {
    ContinueWatchingRowModel::Services s;
    s.container = c;
    auto push = services_.push;
    s.push = [push](const std::string& route) {
      if (push) push(route, {});
    };
    // This row opens a channel without a list of neighbours, so an empty list fills the gap in the
    // three-argument callback.
    auto openLive = services_.openLive;
    s.openLive = [openLive](const Channel& channel, std::string title) {
      if (openLive) openLive(channel, {}, std::move(title));
    };
    s.quickActions = services_.quickActions;
    s.moveLeftToMenu = services_.moveLeftToMenu;
    history_ = std::make_unique<ContinueWatchingRowModel>(std::move(s), "home_continueWatching",
                                                          services_.wide, std::move(items));
  }
  setView(View::continueWatching);
}

// Unlike the other rows, this one is built anew at each update, so views receive a new `lists`
// pointer every time.
void HomeSectionModel::updateMyLists() {
  state::ProviderContainer* c = services_.container;
  const auto value = c->read(customListsProvider);
  const CustomListsRef lists = value.valueOrNull().value_or(nullptr);
  if (!lists || lists->empty()) {
    retire(lists_);
    setView(firstLoading(value) ? View::skeleton : View::nothing);
    return;
  }
  MyListsRowModel::Services s;
  s.container = c;
  auto push = services_.push;
  s.push = [push](const std::string& route, std::optional<std::string> name) {
    // A missing name becomes an empty any, not an any that holds an empty optional, so a receiver
    // can simply test for a std::string.
    if (push) push(route, name ? std::any(*name) : std::any());
  };
  s.moveLeftToMenu = services_.moveLeftToMenu;
  // Retired before the assignment below, which would otherwise destroy the old model on the spot.
  retire(lists_);
  lists_ = std::make_unique<MyListsRowModel>(
      std::move(s), *lists, effectiveHomeCardStyle(scope_.cardStyle), services_.tv);
  setView(View::myLists);
}

void HomeSectionModel::updateFavorites() {
  state::ProviderContainer* c = services_.container;
  const AppLocalizations& l10n = AppLocalizations::instance();
  // A local copy on purpose: `items` points into it until showItems() has returned.
  const HomeFavoritesByType favorites = c->read(homeFavoritesByTypeProvider);
  const auto list = c->read(favoritesListProvider);
  std::string kind;
  QString title;
  const std::vector<Channel>* items = nullptr;
  if (section_ == HomeSection::favoriteMovies) {
    kind = "movie";
    title = l10n.favoriteMovies();
    items = &favorites.movies;
  } else if (section_ == HomeSection::favoriteSeries) {
    kind = "series";
    title = l10n.favoriteSeries();
    items = &favorites.series;
  } else {
    kind = "live";
    title = l10n.favoriteChannels();
    items = &favorites.live;
  }
  RowSpec spec{.title = title.toStdString()};
  // The same flag goes to the row and, further down, to `keepEmpty`. With no films in the preview
  // but hasMore("movie") true, showItems() gets an empty list and still shows the row.
  spec.hasMore = favorites.hasMore(kind);
  spec.onSeeAll =
      pushAction("/favorites", RouteExtraMap{{"title", title.toStdString()}, {"kind", kind}});
  // Only the films' row stands in while the favourites first load.
  const bool skeleton = section_ == HomeSection::favoriteMovies && firstLoading(list);
  // A kind with favourites beyond the preview keeps its row (and its
  // see-all) even with an empty preview.
  showItems(*items, spec, skeleton, spec.hasMore);
}

// Runs for every cell change and for a new language, so it has to give the same result when
// nothing has changed. Each case must end in setView(), directly or through a helper, for QML to
// notice.
void HomeSectionModel::update() {
  state::ProviderContainer* c = services_.container;
  if (!c) return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Leaves the limit unset, hasMore false and the see-all empty; the cases that need them fill
  // them in afterwards.
  const auto titled = [](const QString& title) { return RowSpec{.title = title.toStdString()}; };
  switch (section_) {
    case HomeSection::continueWatching:
      updateContinueWatching();
      return;
    case HomeSection::myLists:
      updateMyLists();
      return;
    case HomeSection::newContent: {
      const auto value = c->read(newContentProvider);
      // A failed cell without a value reads as an empty list, so the section disappears and shows
      // no error.
      showItems(channelsOf(value.valueOrNull().value_or(std::vector<ChannelRef>{})),
                titled(l10n.newContentSection()), value.isLoading());
      return;
    }
    case HomeSection::popularMovies:
    case HomeSection::popularSeries: {
      const bool movies = section_ == HomeSection::popularMovies;
      const auto value = c->read(movies ? popularMoviesProvider : popularSeriesProvider);
      const std::vector<Channel> items =
          value.valueOrNull() ? value.valueOrNull()->items : std::vector<Channel>{};
      showItems(items, titled(movies ? l10n.popularMovies() : l10n.popularSeries()),
                value.isLoading());
      return;
    }
    case HomeSection::recommendations: {
      const auto ready = c->read(homeSecondaryContentReadyProvider);
      // Until the flag is true, or if it failed, the row is taken away even when recommendations
      // are already there.
      if (ready.hasError() || !ready.valueOrNull().value_or(false)) {
        retire(row_);
        setView(View::nothing);
        return;
      }
      const auto value = c->read(homeRecommendationsProvider);
      const std::vector<Channel> items =
          value.valueOrNull() ? value.valueOrNull()->items : std::vector<Channel>{};
      showItems(items, titled(l10n.recommended()), value.isLoading());
      return;
    }
    case HomeSection::comingSoon: {
      const auto value = c->read(comingSoonProvider);
      const std::vector<Channel> items =
          value.valueOrNull() ? value.valueOrNull()->items : std::vector<Channel>{};
      showItems(items, titled(l10n.comingSoonSection()), value.isLoading());
      return;
    }
    case HomeSection::recentMovies:
    case HomeSection::recentSeries: {
      // One word serves as both cell key and route ending: "movie" reads the films' rail and leads
      // to "/recently-added/movie".
      const std::string type = section_ == HomeSection::recentMovies ? "movie" : "series";
      const auto value = c->read(recentlyAddedRailProvider(type));
      RowSpec spec =
          titled(type == "movie" ? l10n.recentlyAddedMovies() : l10n.recentlyAddedSeries());
      spec.maxItems = 10;
      spec.onSeeAll = pushAction("/recently-added/" + type, {});
      showItems(channelsOf(value.valueOrNull().value_or(std::vector<ChannelRef>{})), spec,
                value.isLoading());
      return;
    }
    case HomeSection::recentLiveChannels: {
      const auto value = c->read(recentlyAddedLiveChannelsProvider);
      RowSpec spec = titled(l10n.recentlyAddedLiveChannels());
      spec.maxItems = 10;
      showItems(channelsOf(value.valueOrNull().value_or(std::vector<ChannelRef>{})), spec,
                value.isLoading());
      return;
    }
    case HomeSection::favoriteMovies:
    case HomeSection::favoriteSeries:
    case HomeSection::favoriteChannels:
      updateFavorites();
      return;
    case HomeSection::recentlyWatched: {
      std::vector<Channel> items;
      for (const WatchHistoryItem& h : c->read(homeRecentlyWatchedProvider)) {
        // Entries without a channel cannot be drawn as cards and are skipped. This cell yields a
        // plain list with no loading state, hence the `false` for loading below.
        if (h.channel) items.push_back(*h.channel);
      }
      RowSpec spec = titled(l10n.recentlyWatched());
      spec.maxItems = 20;
      showItems(items, spec, false);
      return;
    }
    case HomeSection::stremioCatalogs:
      showRails();
      return;
    case HomeSection::iptvGenres:
    case HomeSection::iptvMoods:
      // Only the view is chosen here; the content comes from collections_, made in the
      // constructor.
      setView(View::collections);
      return;
  }
}

// Missing values count as empty, so film rails can appear while the series are still loading, and
// the other way round. No skeleton is shown for this section.
void HomeSectionModel::showRails() {
  state::ProviderContainer* c = services_.container;
  const auto movies = c->read(stremioHomeCatalogsProvider("movie"));
  const auto series = c->read(stremioHomeCatalogsProvider("series"));
  const auto styles = c->read(homeCardStylesProvider);
  std::vector<HomeStremioRow> rows =
      homeStremioRows(movies.valueOrNull().value_or(std::vector<StremioCatalogRail>{}),
                      series.valueOrNull().value_or(std::vector<StremioCatalogRail>{}),
                      styles.valueOrNull().value_or(std::map<std::string, HomeCardStyle>{}));
  // Compares what a row is given at construction and cannot change later through setItems(). Items
  // are left out, since new ones can be handed to the living row.
  const auto sameRow = [](const HomeStremioRow& a, const HomeStremioRow& b) {
    return a.rowId == b.rowId && a.style == b.style && a.title == b.title && a.pages == b.pages;
  };
  // The sizes are compared first because std::equal takes no end for the second range and would
  // read past it.
  const bool sameShape = rows.size() == railRows_.size() &&
                         std::equal(rows.begin(), rows.end(), railRows_.begin(), sameRow);
  if (sameShape) {
    // With two rails of unchanged shape, rails_[0] and rails_[1] just get new items and keep their
    // expansion. If only the second one's style changed, both would be rebuilt.
    for (size_t i = 0; i < rows.size(); ++i) rails_[i]->setItems(rows[i].items);
  } else {
    for (auto& r : rails_) retire(r);
    rails_.clear();
    for (const HomeStremioRow& r : rows) {
      rails_.push_back(std::make_unique<ContentRowModel>(
          rowServices(pushAction(r.seeAllRoute, RouteExtraMap{{"title", r.title}})),
          ContentRowModel::Options{.title = r.title,
                                   .rowId = r.rowId,
                                   .scope = scope_,
                                   .cardStyle = r.style,
                                   .maxItems = kHomeStremioRowLimit,
                                   .hasMore = r.pages,
                                   .tv = services_.tv},
          r.items));
    }
  }
  // Moved after the loops above, which still read the rows. From here railRows_[i] describes
  // rails_[i], and the index loop relies on that pairing at the next update.
  railRows_ = std::move(rows);
  setView(rails_.empty() ? View::nothing : View::rails);
}

}  // namespace ombrix
