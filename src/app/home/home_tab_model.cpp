/*
 * Turns the values of many providers into the rows the Home tab shows, with as few row changes as
 * possible. watch() copies each provider's value into inputs_, and a later change goes on to
 * refresh(), which builds a plan from inputs_ and drops it when it equals the current one. apply()
 * then edits plan_.entries row by row and keeps sections_ matched to it by key, so data() can
 * answer at each step. On TV the row order also goes to a focus tracker, but only while the tab is
 * active.
 */
#include "app/home/home_tab_model.h"

#include <algorithm>

#include "providers/home_feed_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "runtime/focus/tv_home_focus_tracker.h"

namespace ombrix {

namespace {

// Views may still hold a section until the change reaches them: it goes
// once the event loop runs again.
void retireSection(std::map<std::string, std::unique_ptr<HomeSectionModel>>& sections,
                   const std::string& key) {
  // A key without a model, as for a hero row, is left alone. release() comes first, so erase()
  // drops only the map entry and the object lives until its deferred deletion.
  const auto it = sections.find(key);
  if (it == sections.end()) return;
  it->second.release()->deleteLater();
  sections.erase(it);
}

}  // namespace

HomeTabModel::HomeTabModel(Services services, QObject* parent)
    : QAbstractListModel(parent), services_(std::move(services)) {
  // The default has to be in place before the hero copies it below and before refresh() makes
  // section models from services_.sections.
  if (!services_.sections.moveLeftToMenu) {
    services_.sections.moveLeftToMenu = [this] { emit moveLeftRequested(); };
  }
  HomeHeroModel::Services h;
  h.container = services_.sections.container;
  h.clock = services_.sections.clock;
  auto push = services_.sections.push;
  h.push = [push](const std::string& route) {
    if (push) push(route, {});
  };
  auto openLive = services_.sections.openLive;
  h.openLive = [openLive](const Channel& channel, std::string title) {
    if (openLive) openLive(channel, {}, std::move(title));
  };
  h.moveLeftToMenu = services_.sections.moveLeftToMenu;
  h.languageCode = services_.sections.languageCode;
  hero_ = std::make_unique<HomeHeroModel>(std::move(h), HeroSliderController::Options{.tv = tv()});
  watch();
  // watch() stores the first values without refreshing, so this one call builds the first plan
  // from all inputs together instead of once per provider.
  refresh();
}

HomeTabModel::~HomeTabModel() {
  for (auto& [key, model] : sections_) model.release()->deleteLater();
}

void HomeTabModel::watch() {
  state::ProviderContainer* c = services_.sections.container;
  if (!c) return;
  // The callbacks below capture this reference, which names the member inputs_ itself, so it stays
  // valid after watch() returns.
  HomeFeedInputs& in = inputs_;
  const auto on = [&](const auto& cell, auto read) {
    subscriptions_.push_back(c->listen(
        cell,
        [this, read](const auto& value) {
          read(value);
          refresh();
        },
        false));
    read(c->read(cell));
  };
  on(homeSectionIdsProvider, [&in](const state::AsyncValue<std::vector<std::string>>& v) {
    in.storedIds = v.valueOrNull().value_or(std::vector<std::string>{});
  });
  on(homeHiddenSectionsProvider, [&in](const std::optional<HomeSectionIdSet>& v) {
    if (!v) {
      in.hidden.reset();
      return;
    }
    in.hidden = std::set<std::string>(v->begin(), v->end());
  });
  on(homeCardStylesProvider,
     [&in](const state::AsyncValue<std::map<std::string, HomeCardStyle>>& v) {
       in.styles = v.valueOrNull().value_or(std::map<std::string, HomeCardStyle>{});
     });
  on(homeIptvCollectionsProvider, [&in](const std::vector<IptvCollectionDefinition>& v) {
    // One entry per configuration section with visible collections.
    in.collectionIds.clear();
    // Definitions of sections a, b, a give two ids, a's and then b's: the first appearance fixes
    // the order.
    for (const IptvCollectionDefinition& d : v) {
      std::string id = catalogueHomeSectionId(d.sectionId);
      if (std::find(in.collectionIds.begin(), in.collectionIds.end(), id) ==
          in.collectionIds.end()) {
        in.collectionIds.push_back(std::move(id));
      }
    }
  });
  on(homeHasContentProvider, [&in](bool v) { in.hasContent = v; });
  on(homeIsLoadingProvider, [&in](bool v) { in.isLoading = v; });
  on(homeVisibleSectionsProvider,
     [&in](const std::vector<HomeSection>& v) { in.visibleMask = homeVisibleSectionMask(v); });
  on(homeFeaturedChannelsProvider(services_.sections.languageCode),
     [&in](const std::vector<ChannelRef>& v) { in.heroHasTitles = !v.empty(); });
  on(homeFeaturedLoadingProvider, [&in](bool v) { in.featuredLoading = v; });
  on(firstSetupFeaturedProfileProvider,
     [&in](const std::optional<Profile>& v) { in.firstSetupProfile = v.has_value(); });
  on(stremioAddonsProvider, [&in](const state::AsyncValue<std::vector<StremioAddonEntry>>& v) {
    in.anyAddon = v.valueOrNull() && !v.valueOrNull()->empty();
  });
  // An unset slot means the rails are still loading, an empty list that there are none. A value is
  // tested first, so a state that carries one is used even while loading or in error.
  const auto rails = [](std::optional<std::vector<StremioCatalogRail>>& slot) {
    return [&slot](const state::AsyncValue<std::vector<StremioCatalogRail>>& v) {
      if (v.valueOrNull()) {
        slot = *v.valueOrNull();
      } else if (v.hasError() || !v.isLoading()) {
        slot = std::vector<StremioCatalogRail>{};
      } else {
        slot.reset();
      }
    };
  };
  on(stremioHomeCatalogsProvider("movie"), rails(in.movieRails));
  on(stremioHomeCatalogsProvider("series"), rails(in.seriesRails));
  // The sources as the three flags, taken when the list yields a value.
  on(sourcesStateProvider, [&in, c](const state::AsyncValue<ProfileScopedList<Source>>& v) {
    // Without a value the former flags stay. The summary uses the time of this call, so the flags
    // do not change by time passing alone.
    if (!v.valueOrNull()) return;
    const std::vector<Source> sources(v.valueOrNull()->begin(), v.valueOrNull()->end());
    in.sync = homeSyncSummary(sources, c->clock().now());
  });
}

void HomeTabModel::refresh() {
  HomeFeedPlan plan = buildHomeFeedPlan(inputs_);
  // planned_ lets the first plan through even when it equals the default plan_; after that an
  // equal plan causes no signals and no rebuild.
  if (planned_ && plan == plan_) return;
  planned_ = true;
  apply(std::move(plan));
}

std::unique_ptr<HomeSectionModel> HomeTabModel::makeSection(const HomeFeedEntry& entry) {
  if (entry.kind == HomeFeedEntryKind::collection) {
    return std::make_unique<HomeSectionModel>(services_.sections, HomeSection::iptvMoods,
                                              std::nullopt, nullptr, entry.collectionId);
  }
  // The other kinds, such as the hero and the banner, have no section model; their SectionRole is
  // a null pointer.
  if (entry.kind != HomeFeedEntryKind::section || !entry.section) return nullptr;
  return std::make_unique<HomeSectionModel>(services_.sections, *entry.section, entry.style);
}

// Edits the rows in place, so after step i of the second loop rows 0 to i match the new order.
// From hero, a, b to b, hero, c: a is removed, b moves from 1 to 0, hero already stands at 1, c is
// inserted at 2. Keys must be unique, since both the search and sections_ go by key.
void HomeTabModel::apply(HomeFeedPlan next) {
  ++rebuilds_;
  std::vector<HomeFeedEntry>& rows = plan_.entries;
  const auto keyOf = [](const HomeFeedEntry& e) { return e.key; };
  // Entries that go, from the end.
  for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
    const std::string& key = rows[static_cast<size_t>(i)].key;
    const bool stays = std::any_of(next.entries.begin(), next.entries.end(),
                                   [&](const HomeFeedEntry& e) { return e.key == key; });
    if (stays) continue;
    beginRemoveRows({}, i, i);
    // key refers into the row itself, so the section is retired before erase() destroys that
    // string.
    retireSection(sections_, key);
    rows.erase(rows.begin() + i);
    endRemoveRows();
  }
  // Then place each entry of the new order: moved when it was there, made
  // when it is new; an entry whose section or style changed gets a new model.
  for (size_t i = 0; i < next.entries.size(); ++i) {
    const HomeFeedEntry& want = next.entries[i];
    // Rows before i are already placed, so a hit is at i or later. A move therefore only goes
    // towards the front, where i is a valid destination for beginMoveRows().
    auto found = std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.end(),
                              [&](const HomeFeedEntry& e) { return keyOf(e) == want.key; });
    if (found == rows.end()) {
      beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), want);
      // Stored before endInsertRows(), so a view that reads the new row on that signal finds its
      // section model.
      if (auto model = makeSection(want)) sections_[want.key] = std::move(model);
      endInsertRows();
      continue;
    }
    const int from = static_cast<int>(found - rows.begin());
    if (from != static_cast<int>(i)) {
      beginMoveRows({}, from, from, {}, static_cast<int>(i));
      HomeFeedEntry moved = std::move(*found);
      rows.erase(found);
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), std::move(moved));
      endMoveRows();
    }
    if (!(rows[i] == want)) {
      rows[i] = want;
      // The old model is retired first, since assigning over its map entry would delete it at
      // once.
      retireSection(sections_, want.key);
      if (auto model = makeSection(want)) sections_[want.key] = std::move(model);
      const QModelIndex at = index(static_cast<int>(i));
      emit dataChanged(at, at);
    }
  }
  const int count = static_cast<int>(rows.size());
  // Inserts, moves and removals shift other rows too, and their signals do not make a view read
  // PositionRole again.
  if (count > 0) emit dataChanged(index(0), index(count - 1), {PositionRole});
  // rows refers to plan_.entries, so the list goes into next before plan_ is overwritten. rowIds
  // and the state change only with that assignment, so the row order and planChanged follow it.
  next.entries = std::move(rows);
  plan_ = std::move(next);
  publishRowOrder();
  emit planChanged();
}

void HomeTabModel::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Plan changes made while inactive were not published, so becoming active sends the current
  // order; becoming inactive sends nothing.
  publishRowOrder();
  emit activeChanged();
}

void HomeTabModel::publishRowOrder() {
  // The tracker is set through a static call, not per tab, so a tab in the background must not
  // replace the order of the page in use.
  if (tv() && active_) TvHomeFocusTracker::setPageRowOrder(plan_.rowIds);
}

QStringList HomeTabModel::rowIds() const {
  QStringList out;
  for (const std::string& id : plan_.rowIds) out.push_back(QString::fromStdString(id));
  return out;
}

HomeSectionModel* HomeTabModel::sectionModel(const std::string& key) const {
  const auto it = sections_.find(key);
  return it == sections_.end() ? nullptr : it->second.get();
}

QVariantMap HomeTabModel::layout(qreal width, qreal height, qreal safeTop, qreal safeBottom,
                                 qreal contentRowHeight, bool heroAtTop) const {
  const HomeFeedLayout l = homeFeedLayout(tv(), width, height, safeTop, safeBottom,
                                          contentRowHeight, heroAtTop, services_.chromecastLike);
  return {{QStringLiteral("topPadding"), l.topPadding},
          {QStringLiteral("bottomPadding"), l.bottomPadding},
          {QStringLiteral("cacheExtent"), l.cacheExtent},
          {QStringLiteral("startPadding"), l.startPadding},
          {QStringLiteral("wide"), l.wide}};
}

int HomeTabModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(plan_.entries.size());
}

QVariant HomeTabModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const HomeFeedEntry& e = plan_.entries[static_cast<size_t>(index.row())];
  switch (role) {
    case KeyRole:
      return QString::fromStdString(e.key);
    case KindRole:
      // The cast goes by number, so EntryKind must list its values in the same order as
      // HomeFeedEntryKind.
      return QVariant::fromValue(static_cast<EntryKind>(e.kind));
    case SectionRole:
      return QVariant::fromValue(sectionModel(e.key));
    case RowIdRole:
      return QString::fromStdString(e.rowId);
    case PositionRole:
      return index.row();
    default:
      return {};
  }
}

QHash<int, QByteArray> HomeTabModel::roleNames() const {
  return {{KeyRole, "key"},
          {KindRole, "kind"},
          {SectionRole, "section"},
          {RowIdRole, "rowId"},
          {PositionRole, "position"}};
}

}  // namespace ombrix
