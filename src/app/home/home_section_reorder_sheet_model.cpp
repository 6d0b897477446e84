/*
 * Backs the sheet where the user reorders, hides and restyles the sections of the home feed. It
 * keeps almost no state of its own: the order, hidden ids and styles live in cells, and the cards
 * are computed from them at every read. Edits are written to those cells, whose listeners, set up
 * once by start(), then emit the signal that makes QML read the rows again. Row indices from QML
 * refer to the resolved order, so each action resolves it again before using one.
 */
#include "app/home/home_section_reorder_sheet_model.h"

#include <algorithm>

#include <QVariantMap>

#include "app/home/home_feed_plan.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Whether a built-in section's cards have a choosable shape.
bool sectionTakesStyle(HomeSection section) {
  switch (section) {
    case HomeSection::continueWatching:
    case HomeSection::iptvGenres:
    case HomeSection::iptvMoods:
    case HomeSection::stremioCatalogs:
      return false;
    // A section added to the enum gets a style choice through this branch unless it is listed
    // above.
    default:
      return true;
  }
}

}  // namespace

// Read from the current language at each call, so a label should not be cached across a language
// change.
QString homeSectionLabel(HomeSection section) {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (section) {
    case HomeSection::continueWatching:
      return l.continueWatching();
    case HomeSection::myLists:
      return l.customLists();
    case HomeSection::newContent:
      return l.newContentSection();
    case HomeSection::popularMovies:
      return l.popularMovies();
    case HomeSection::popularSeries:
      return l.popularSeries();
    case HomeSection::recommendations:
      return l.recommended();
    case HomeSection::comingSoon:
      return l.comingSoonSection();
    case HomeSection::recentMovies:
      return l.recentlyAddedMovies();
    case HomeSection::recentSeries:
      return l.recentlyAddedSeries();
    case HomeSection::favoriteMovies:
      return l.favoriteMovies();
    case HomeSection::favoriteSeries:
      return l.favoriteSeries();
    case HomeSection::favoriteChannels:
      return l.favoriteChannels();
    case HomeSection::recentlyWatched:
      return l.recentlyWatched();
    case HomeSection::stremioCatalogs:
      return l.stremioAddons();
    case HomeSection::iptvGenres:
      return l.iptvCollectionGenres();
    // Never a card: the collection rows stand for it.
    case HomeSection::iptvMoods:
      return QString::fromUtf8(homeSectionName(section).data());
    case HomeSection::recentLiveChannels:
      return l.recentlyAddedLiveChannels();
  }
  // Reached only by a value outside the enum. The switch has no default, which lets the compiler
  // warn about a section without a label.
  return {};
}

QString homeCardStyleLabel(HomeCardStyle style) {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (style) {
    case HomeCardStyle::poster:
      return l.homeCardPoster();
    case HomeCardStyle::wide:
      return l.homeCardWide();
    case HomeCardStyle::large:
      return l.homeCardLarge();
  }
  return {};
}

// Does not start yet: the container is unknown until componentComplete().
HomeSectionReorderSheetModel::HomeSectionReorderSheetModel(QObject* parent)
    : ContentModel(parent), tv_(PlatformUtils::isTVCached()) {}

HomeSectionReorderSheetModel::HomeSectionReorderSheetModel(state::ProviderContainer* container,
                                                           bool tv, QObject* parent)
    : ContentModel(parent), container_(container), tv_(tv) {
  start();
}

void HomeSectionReorderSheetModel::setTv(bool tv) {
  if (tv_ == tv) return;
  tv_ = tv;
  emit changed();
}

void HomeSectionReorderSheetModel::componentComplete() {
  // A container given to the constructor takes precedence. With neither, start() returns at once
  // and body() stays at loading.
  if (content() && !container_) container_ = &content()->container();
  start();
}

void HomeSectionReorderSheetModel::start() {
  // The subscriptions double as the "already started" mark, so a model started by its constructor
  // does not listen twice when componentComplete() follows.
  if (!container_ || !subscriptions_.empty()) return;
  // The lambda's name hides the signal of the same name, hence `this->`.
  auto changed = [this](const auto&...) { emit this->changed(); };
  subscriptions_.push_back(container_->listen(homeSectionIdsProvider, changed));
  subscriptions_.push_back(container_->listen(hiddenHomeSectionIdsProvider, changed));
  subscriptions_.push_back(container_->listen(homeCardStylesProvider, changed));
  subscriptions_.push_back(container_->listen(catalogueConfigurationProvider, changed));
  subscriptions_.push_back(container_->listen(stremioAddonsProvider, changed));
  // Nothing has changed in the cells, but body() can now leave its loading state.
  emit this->changed();
}

// A value wins over everything: an old order stays on screen during a reload and also after a
// failed one. An error shows only when there is no value and no load is running, so a retry
// without a value goes back to loading.
HomeSectionReorderSheetModel::Body HomeSectionReorderSheetModel::body() const {
  if (!container_) return Body::loading;
  const auto ids = container_->read(homeSectionIdsProvider);
  if (ids.hasValue() && !ids.isLoading()) return Body::data;
  if (ids.hasError() && !ids.isLoading()) return Body::error;
  if (ids.hasValue()) return Body::data;
  return Body::loading;
}

// Looks at the error alone, so it can return a sentence even while body() says data.
QString HomeSectionReorderSheetModel::errorText() const {
  if (!container_) return {};
  const auto ids = container_->read(homeSectionIdsProvider);
  if (!ids.hasError()) return {};
  const AppLocalizations& l = AppLocalizations::instance();
  return l.failedToLoadError(humanizeError(ids.error(), l));
}

// Gives one row per section, in configuration order, although several definitions may share a
// section; the first one's title is kept. Sections a, a, b titled X, Y, Z give two rows, a with X
// and b with Z. A configuration that is loading or failed gives none.
std::vector<std::pair<std::string, std::string>> HomeSectionReorderSheetModel::collectionRows()
    const {
  std::vector<std::pair<std::string, std::string>> out;
  if (!container_) return out;
  const auto config = container_->read(catalogueConfigurationProvider);
  if (config.isLoading() || config.hasError() || !config.valueOrNull()) return out;
  for (const IptvCollectionDefinition& d : config.valueOrNull()->collections) {
    const std::string id = catalogueHomeSectionId(d.sectionId);
    const bool known =
        std::any_of(out.begin(), out.end(), [&](const auto& entry) { return entry.first == id; });
    if (!known) out.emplace_back(id, d.sectionTitle);
  }
  return out;
}

// The list behind every index the sheet uses: cards() makes exactly one card per id here, in this
// order, so index i means the same section in both.
std::vector<std::string> HomeSectionReorderSheetModel::order() const {
  if (!container_) return {};
  const auto ids = container_->read(homeSectionIdsProvider);
  std::vector<std::string> collectionIds;
  for (const auto& [id, title] : collectionRows()) collectionIds.push_back(id);
  return resolveHomeSectionOrder(ids.valueOrNull().value_or(std::vector<std::string>{}),
                                 collectionIds);
}

std::vector<HomeSectionCard> HomeSectionReorderSheetModel::cards() const {
  std::vector<HomeSectionCard> out;
  if (!container_) return out;
  const auto hiddenValue = container_->read(hiddenHomeSectionIdsProvider);
  const HomeSectionIdSet hidden = hiddenValue.valueOrNull().value_or(HomeSectionIdSet{});
  const auto styles = container_->read(homeCardStylesProvider)
                          .valueOrNull()
                          .value_or(std::map<std::string, HomeCardStyle>{});
  const auto styleOf = [&](const std::string& key) {
    const auto it = styles.find(key);
    // A style that was never chosen counts as poster, also while the styles are loading.
    return it == styles.end() ? HomeCardStyle::poster : it->second;
  };
  std::vector<StremioAddonEntry> addons;
  for (const StremioAddonEntry& a : container_->read(stremioAddonsProvider)
                                        .valueOrNull()
                                        .value_or(std::vector<StremioAddonEntry>{})) {
    if (!a.manifest.collectionsOnly()) addons.push_back(a);
  }
  const auto collections = collectionRows();
  for (const std::string& id : order()) {
    HomeSectionCard card;
    card.id = id;
    const std::optional<HomeSection> section = nativeHomeSection(id);
    const auto collection = std::find_if(collections.begin(), collections.end(),
                                         [&](const auto& entry) { return entry.first == id; });
    // Collections are looked up first because their titles come from the configuration. An id that
    // is neither a collection nor a built-in section keeps an empty label.
    if (collection != collections.end()) {
      card.label = fromStd(collection->second);
    } else if (section) {
      card.label = homeSectionLabel(*section);
    }
    // Collection cards are hidden by their own id or all together by "iptvMoods", so a card can be
    // hidden without its id being in the set.
    card.hidden = hidden.contains(id) ||
                  (id.starts_with(kCatalogueHomeSectionPrefix) && hidden.contains("iptvMoods"));
    if (section && sectionTakesStyle(*section)) {
      const HomeCardStyle style = styleOf(id);
      card.subtitle = homeCardStyleLabel(style);
      card.hasStyleArea = true;
      // A built-in section has a single choice, stored under the section's own id; its text stays
      // empty.
      card.styles.push_back({.styleKey = id, .selected = style});
    } else if (section == HomeSection::stremioCatalogs) {
      // Set before the catalogues are counted, so the area exists even when no add-on offers one
      // for the home page.
      card.hasStyleArea = true;
      for (const StremioAddonEntry& addon : addons) {
        if (!addon.isEnabled) continue;
        for (const StremioCatalogRef& catalog : addon.manifest.catalogs) {
          if (!catalog.showInHome) continue;
          // Each catalogue has its own style key, built from add-on, type and id. A catalogue
          // without a name falls back to its id: add-on "A" with catalogue "top" of type "movie"
          // reads "A · top (movie)".
          const std::string key = stremioHomeCardStyleKey(addon.addonId, catalog.type, catalog.id);
          card.styles.push_back({.styleKey = key,
                                 .text = addon.name + " \u00B7 " +
                                         catalog.name.value_or(catalog.id) + " (" + catalog.type +
                                         ")",
                                 .selected = styleOf(key)});
        }
      }
    }
    out.push_back(std::move(card));
  }
  return out;
}

QVariantList HomeSectionReorderSheetModel::rows() const {
  const std::vector<HomeSectionCard> all = cards();
  QVariantList out;
  for (size_t i = 0; i < all.size(); ++i) {
    const HomeSectionCard& c = all[i];
    QVariantList styles;
    for (const HomeSectionStyleChoice& s : c.styles) {
      styles.push_back(QVariantMap{{QStringLiteral("styleKey"), fromStd(s.styleKey)},
                                   {QStringLiteral("text"), fromStd(s.text)},
                                   {QStringLiteral("selected"), static_cast<int>(s.selected)}});
    }
    // The open card is matched by id, not by index, so it stays open when it moves. Of three
    // cards, the first has canMoveUp false and the last has canMoveDown false.
    out.push_back(QVariantMap{
        {QStringLiteral("key"), fromStd(c.id)},
        {QStringLiteral("label"), c.label},
        {QStringLiteral("subtitle"), c.subtitle},
        {QStringLiteral("hidden"), c.hidden},
        {QStringLiteral("hasStyleArea"), c.hasStyleArea},
        {QStringLiteral("expanded"), c.hasStyleArea && expanded_ == c.id},
        {QStringLiteral("canMoveUp"), i > 0},
        {QStringLiteral("canMoveDown"), i + 1 < all.size()},
        {QStringLiteral("styles"), styles},
    });
  }
  return out;
}

void HomeSectionReorderSheetModel::move(int from, int to) {
  std::vector<std::string> ids = order();
  const int n = static_cast<int>(ids.size());
  // Without a container order() is empty, so any index is out of range as well.
  if (!container_ || from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  const std::string id = ids[static_cast<size_t>(from)];
  ids.erase(ids.begin() + from);
  // `to` is the final position, counted after the removal: moving 0 to 2 in A B C D first gives B
  // C D, then B C A D. The largest `to`, n - 1, is then the end of the shortened list and appends.
  ids.insert(ids.begin() + to, id);
  // The whole resolved order is stored, not just the moved id. Nothing is emitted here; the
  // listener on the ids cell redraws the rows.
  detach(container_->read(homeSectionIdsProvider.notifier()).setOrder(std::move(ids)),
         "home_sections");
}

// The ends need no check of their own: moveUp(0) asks for position -1, which move() ignores.
void HomeSectionReorderSheetModel::moveUp(int index) { move(index, index - 1); }
void HomeSectionReorderSheetModel::moveDown(int index) { move(index, index + 1); }

void HomeSectionReorderSheetModel::toggleVisibility(int index) {
  // Resolved afresh, so the index is checked against the current order and not the one QML last
  // drew.
  const std::vector<std::string> ids = order();
  if (!container_ || index < 0 || index >= static_cast<int>(ids.size())) return;
  std::vector<std::string> collectionIds;
  for (const auto& [id, title] : collectionRows()) collectionIds.push_back(id);
  detach(container_->read(hiddenHomeSectionIdsProvider.notifier())
             .toggle(ids[static_cast<size_t>(index)], std::move(collectionIds)),
         "home_sections");
}

void HomeSectionReorderSheetModel::toggleExpanded(int index) {
  const std::vector<HomeSectionCard> all = cards();
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  const HomeSectionCard& card = all[static_cast<size_t>(index)];
  if (!card.hasStyleArea) return;
  // One id is remembered, so opening a card closes the one open before, and choosing the open card
  // again closes it.
  if (expanded_ == card.id) {
    expanded_.reset();
  } else {
    expanded_ = card.id;
  }
  // Expansion lives in this model and not in a cell, so no listener would report it.
  emit changed();
}

void HomeSectionReorderSheetModel::setStyle(const QString& styleKey, int style) {
  // Relies on `large` being the last enumerator: 0 to 2 pass, while 3 is dropped before the cast
  // could produce a style that does not exist.
  if (!container_ || style < 0 || style > static_cast<int>(HomeCardStyle::large)) return;
  detach(container_->read(homeCardStylesProvider.notifier())
             .setStyle(styleKey.toStdString(), static_cast<HomeCardStyle>(style)),
         "home_sections");
}

void HomeSectionReorderSheetModel::reset() {
  if (!container_) return;
  // Four separate writes, each with its own cell, so the sheet may redraw between them. The
  // featured section is reset too, although it is not among the cells this sheet listens to.
  detach(container_->read(homeSectionIdsProvider.notifier()).reset(), "home_sections");
  detach(container_->read(hiddenHomeSectionIdsProvider.notifier()).reset(), "home_sections");
  detach(container_->read(homeCardStylesProvider.notifier()).reset(), "home_sections");
  detach(container_->read(homeFeaturedSectionProvider.notifier()).reset(), "home_sections");
}

void HomeSectionReorderSheetModel::retry() {
  // Drops the cell's current state so that it is computed again; the listener from start() then
  // updates the sheet.
  if (container_) container_->invalidate(homeSectionIdsProvider);
}

}  // namespace ombrix
