/*
 * Turns the chosen discovery snapshot and the live categories into flat row lists for the QML
 * page, and turns the page's clicks, keys and layout calls into service calls and signals. Cell
 * changes and direct feeding meet in `apply`, which picks a snapshot; `rebuild` then makes the
 * rails, their cards, the shortcuts and last the sections, whose rows name rails by index. New
 * categories or a new width take shorter paths that redo the section heights and leave the cards
 * alone. Cards, rail heights and activation share one clock, the snapshot's. A generation counter
 * decides which topic jump may still act.
 */
#include "app/live/live_home_model.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QSet>

#include "app/kit/kit_style.h"
#include "app/kit/live_channel_quick_actions.h"
#include "app/kit/responsive.h"
#include "app/live/programme_details_model.h"
#include "base/async/async.h"
#include "core/sources/source_share_access.h"
#include "providers/live_discovery_cells.h"
#include "providers/profile_cells.h"
#include "runtime/focus/directional_navigation.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// The order here is the column order of the rows pushed in `rebuildSections`. Rows are plain value
// lists, so a role added or moved here must be added or moved there too, or QML reads the wrong
// value under a name.
const QList<QByteArray> kLiveHomeSectionRoles = {"kind", "sectionId",     "title",
                                                 "rail", "contentHeight", "pending"};
// Same order as the rows pushed in `rebuildRailCards`; `cardKey` matches old and new rows,
// `artworkKey` does not.
const QList<QByteArray> kLiveHomeCardRoles = {
    "headline",    "subtitle",        "showSubtitle",      "timeRange",     "progress",
    "hasProgress", "channelImageUrl", "programmeImageUrl", "artworkLayout", "initials",
    "hue",         "accessibleLabel", "accessibleValue",   "cardKey",       "artworkKey"};
// `railId` is the matching key; `rail` is the index into the rails, which `activateShortcut` looks
// up by name.
const QList<QByteArray> kLiveHomeShortcutRoles = {"title", "glyph", "railId", "rail"};
const QList<QByteArray> kLiveHomeGroupRoles = {"name", "countText", "glyph", "categoryId"};

// A key that gives no direction compares unequal to the next direction, so the result is false.
bool liveHomeNextKey(int qtKey, bool rightToLeft) {
  return arrowDirection(qtKey) ==
         nextTraversalDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// Up and down must be ruled out first: they are not the "next" key either, and the negation below
// would take them for "previous".
bool liveHomePreviousKey(int qtKey, bool rightToLeft) {
  const std::optional<TraversalDirection> d = arrowDirection(qtKey);
  if (!d || (*d != TraversalDirection::left && *d != TraversalDirection::right)) return false;
  return !liveHomeNextKey(qtKey, rightToLeft);
}

}  // namespace

// ---- LiveHomeRows

LiveHomeRows::LiveHomeRows(QList<QByteArray> roles, const QByteArray& keyRole, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)), keyColumn_(roles_.indexOf(keyRole)) {}

// `update` returns false before it touches either list, so the reset below still has the full new
// rows. When it succeeds, `rows` is left partly moved from and is not used again.
void LiveHomeRows::setRows(std::vector<QVariantList> rows) {
  const size_t before = rows_.size();
  if (!update(rows)) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  if (rows_.size() != before) emit countChanged();
}

bool LiveHomeRows::update(std::vector<QVariantList>& rows) {
  // `QList::value` gives an invalid variant for a missing column, so a row without its key counts
  // as having an empty one.
  auto keyOf = [this](const QVariantList& row) { return row.value(keyColumn_).toString(); };
  QSet<QString> keys;
  keys.reserve(static_cast<qsizetype>(rows.size()));
  for (const QVariantList& row : rows) keys.insert(keyOf(row));
  // A set smaller than its list means a repeated key; the matching below would then be ambiguous.
  if (keys.size() != static_cast<qsizetype>(rows.size())) return false;
  QSet<QString> oldKeys;
  for (const QVariantList& row : rows_) oldKeys.insert(keyOf(row));
  if (oldKeys.size() != static_cast<qsizetype>(rows_.size())) return false;

  // The rows whose key is gone, then each new row in its place: moved
  // there, inserted, or updated in place.
  for (int i = count() - 1; i >= 0; --i) {
    // Walking from the end keeps the indexes still to visit valid after each removal.
    if (keys.contains(keyOf(rows_[static_cast<size_t>(i)]))) continue;
    beginRemoveRows({}, i, i);
    rows_.erase(rows_.begin() + i);
    endRemoveRows();
  }
  // Before step i, rows 0 to i - 1 already equal the new ones. Example: old A B C, new C A D. B
  // was removed above, leaving A C; C moves from 1 to 0, A is then in place, and D is inserted at
  // 2. Since the keys that were dropped are gone already, nothing is left over at the end.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    QVariantList& row = rows[static_cast<size_t>(i)];
    const QString key = keyOf(row);
    // Starting at i is enough: the rows before it are settled and carry other keys.
    int at = i;
    while (at < count() && keyOf(rows_[static_cast<size_t>(at)]) != key) ++at;
    if (at == count()) {
      beginInsertRows({}, i, i);
      rows_.insert(rows_.begin() + i, std::move(row));
      endInsertRows();
      continue;
    }
    if (at != i) {
      // The row always moves up (`at` > i), so the destination is simply i. Qt counts destinations
      // before the move, and a move down would need one more.
      beginMoveRows({}, at, at, {}, i);
      QVariantList moved = std::move(rows_[static_cast<size_t>(at)]);
      rows_.erase(rows_.begin() + at);
      rows_.insert(rows_.begin() + i, std::move(moved));
      endMoveRows();
    }
    QVariantList& current = rows_[static_cast<size_t>(i)];
    QList<int> changed;
    for (qsizetype c = 0; c < roles_.size(); ++c) {
      // Column c is role `Qt::UserRole + 1 + c`, the same numbering as in `data` and `roleNames`.
      if (current.value(c) != row.value(c)) changed << Qt::UserRole + 1 + static_cast<int>(c);
    }
    // An unchanged row emits nothing, so its delegate's bindings are not evaluated again.
    if (changed.isEmpty()) continue;
    current = std::move(row);
    emit dataChanged(index(i), index(i), changed);
  }
  return true;
}

QVariant LiveHomeRows::value(int row, const QByteArray& role) const {
  const qsizetype column = roles_.indexOf(role);
  if (row < 0 || row >= count() || column < 0) return {};
  return rows_[static_cast<size_t>(row)].value(column);
}

int LiveHomeRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

// Built-in roles such as `Qt::DisplayRole` lie below the first column and give a negative index,
// which `QList::value` answers with an invalid variant.
QVariant LiveHomeRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  return rows_[static_cast<size_t>(index.row())].value(role - Qt::UserRole - 1);
}

QHash<int, QByteArray> LiveHomeRows::roleNames() const {
  QHash<int, QByteArray> names;
  for (qsizetype i = 0; i < roles_.size(); ++i) {
    names.insert(Qt::UserRole + 1 + static_cast<int>(i), roles_[i]);
  }
  return names;
}

// ---- LiveHomeModel

LiveHomeModel::LiveHomeModel(LiveHomeServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      tv_(services_.tv.value_or(PlatformUtils::isTVCached())),
      sections_(new LiveHomeRows(kLiveHomeSectionRoles, "sectionId", this)),
      shortcuts_(new LiveHomeRows(kLiveHomeShortcutRoles, "railId", this)),
      groups_(new LiveHomeRows(kLiveHomeGroupRoles, "categoryId", this)) {
  // Sizes must exist before the first cell reading, since rails get their heights from them.
  // `width_` starts at 0, so this call is not taken for a repeated one.
  setLayout(1280, 1, 1);
  followCells();
}

LiveHomeModel::~LiveHomeModel() = default;

void LiveHomeModel::followCells() {
  if (!services_.container) return;
  // The callback ignores which cell changed and reads the three again, so the choice rests on
  // their current states together.
  auto changed = [this](const auto&...) { readCells(); };
  subscriptions_.push_back(services_.container->listen(selectedProfileIdProvider, changed));
  subscriptions_.push_back(services_.container->listen(currentProfileProvider, changed));
  subscriptions_.push_back(services_.container->listen(liveDiscoveryProvider, changed));
  readCells();
}

// Reduces the cells to plain flags. A profile value outranks an error: a profile that has both is
// neither loading nor failed. For the snapshot, loading outranks an error, so a retry after a
// failure counts as loading.
void LiveHomeModel::readCells() {
  state::ProviderContainer& c = *services_.container;
  LiveHomeSources s;
  s.selectedProfileId = c.read(selectedProfileIdProvider);
  const state::AsyncValue<Profile> profile = c.read(currentProfileProvider);
  s.profileLoading = !profile.hasValue() && !profile.hasError();
  s.profileFailed = !profile.hasValue() && profile.hasError();
  if (profile.hasValue()) s.loadedProfileId = profile.valueOrNull()->id;
  const state::AsyncValue<LiveDiscoverySnapshotRef> snapshot = c.read(liveDiscoveryProvider);
  s.snapshotLoading = snapshot.isLoading();
  s.snapshotFailed = snapshot.hasError() && !snapshot.isLoading();
  if (snapshot.hasValue()) s.snapshot = *snapshot.valueOrNull();
  apply(s);
}

void LiveHomeModel::apply(const LiveHomeSources& sources) {
  sources_ = sources;
  // A failed cell keeps showing what it showed last.
  if (sources_.snapshot) {
    // `last_` is not tied to a profile. It may be another profile's snapshot, which is why
    // `chooseLiveHomeSnapshot` gets the profile ids along with it.
    last_ = sources_.snapshot;
  } else {
    // This also covers a cell that is loading with no value yet; before the first snapshot both
    // are null.
    sources_.snapshot = last_;
  }
  choice_ = chooseLiveHomeSnapshot(sources_);
  rebuild();
}

void LiveHomeModel::setCategories(std::vector<CategoryWithChannels> categories) {
  categories_ = std::move(categories);
  std::vector<QVariantList> rows;
  rows.reserve(categories_.size());
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (const CategoryWithChannels& c : categories_) {
    const QString name = QString::fromStdString(c.name);
    // Without a known channel count the text stays empty instead of showing zero. The column order
    // is that of `kLiveHomeGroupRoles`.
    rows.push_back({name, c.channelCount ? l10n.nChannels(*c.channelCount) : QString(),
                    liveHomeTopicGlyph(liveDiscoveryTopicForLabel(c.name)),
                    QString::fromStdString(c.id)});
  }
  // The tiles come first, then the sections, because the grid's height depends on the number of
  // categories.
  groups_->setRows(std::move(rows));
  rebuildSections();
  emit changed();
}

bool LiveHomeModel::canUse(const std::string& sourceId) const {
  if (services_.canUseSource) return services_.canUseSource(sourceId);
  return SourceShareAccess::instance().canUse(sourceId);
}

// With a snapshot the clock stands still until the next one arrives, so a card shown as not
// started is also activated as not started, however long the page stays open.
DateTime LiveHomeModel::now() const {
  return choice_.snapshot ? choice_.snapshot->time : DateTime::systemNow();
}

// The order matters: the sections go last because a new section row can make QML ask for
// `railCards` of its rail, whose list must be in place by then.
void LiveHomeModel::rebuild() {
  if (choice_.snapshot) {
    rails_ = assembleLiveHomeRails(*choice_.snapshot,
                                   [this](const std::string& id) { return canUse(id); });
  } else {
    rails_ = {};
  }
  rebuildRailCards();
  std::vector<QVariantList> shortcuts;
  if (rails_.shortcuts) {
    for (size_t i = 0; i < rails_.rails.size(); ++i) {
      const LiveHomeRail& r = rails_.rails[i];
      // The base rails have no topic and get no shortcut, yet they count in the index: with two of
      // them, the first shortcut carries rail 2.
      if (!r.topic) continue;
      shortcuts.push_back({r.title, liveHomeTopicGlyph(r.topic), QString::fromStdString(r.id),
                           static_cast<int>(i)});
    }
  }
  shortcuts_->setRows(std::move(shortcuts));
  rebuildSections();
  emit changed();
}

// Rail lists are reused, not deleted, so their number stays at the most rails shown so far.
// Example: lists for a, b and c, new rails c and d. List c follows its rail to index 0, d takes
// over b's list, and a's is emptied and parked at the end.
void LiveHomeModel::rebuildRailCards() {
  LiveHomeCardFormat format;
  const AppLocalizations& l10n = AppLocalizations::instance();
  format.languageCode = l10n.languageCode();
  format.localeName = l10n.localeName().toStdString();
  format.use24HourFormat = services_.use24HourFormat
                               ? services_.use24HourFormat()
                               : PlatformSettings::instance().use24HourFormat();
  const DateTime at = now();
  const std::string profileId = choice_.snapshot ? choice_.snapshot->profileId : std::string();
  cards_.assign(rails_.rails.size(), {});
  // Each rail takes the list it had (by id), then a free one.
  std::vector<LiveHomeRows*> free;
  std::vector<LiveHomeRows*> lists(rails_.rails.size(), nullptr);
  for (size_t i = 0; i < railRows_.size(); ++i) {
    // `railRowIds_` runs parallel to `railRows_`; both are rewritten together below.
    const auto it = std::find_if(rails_.rails.begin(), rails_.rails.end(),
                                 [&](const LiveHomeRail& r) { return r.id == railRowIds_[i]; });
    if (it == rails_.rails.end()) {
      free.push_back(railRows_[i]);
    } else {
      lists[static_cast<size_t>(it - rails_.rails.begin())] = railRows_[i];
    }
  }
  for (LiveHomeRows*& list : lists) {
    if (list) continue;
    if (free.empty()) {
      // The model is the Qt parent, so the list lives as long as the model.
      list = new LiveHomeRows(kLiveHomeCardRoles, "cardKey", this);
    } else {
      list = free.back();
      free.pop_back();
    }
  }
  // A spare is emptied so that it does not hold the cards of a rail that is gone.
  for (LiveHomeRows* spare : free) spare->setRows({});
  railRows_ = std::move(lists);
  // Spares stand after the rails' own lists, so index r stays the list of rail r.
  railRows_.insert(railRows_.end(), free.begin(), free.end());
  railRowIds_.clear();
  for (const LiveHomeRail& r : rails_.rails) railRowIds_.push_back(r.id);
  // Pads the ids for the spares, which belong to no rail, to keep both vectors the same length.
  railRowIds_.resize(railRows_.size());

  for (size_t r = 0; r < rails_.rails.size(); ++r) {
    std::vector<QVariantList> rows;
    for (const LiveDiscoveryEntry& e : rails_.rails[r].entries) {
      LiveHomeCard card = liveHomeCard(*e.channel, e.programme, at, format);
      // The programme is left out of the key: when a channel's programme changes, its card is
      // updated in place. The category is part of it, so one channel listed under two categories
      // in a rail still has two distinct rows.
      const QString key = QString::fromStdString(profileId + "|" + e.channel->sourceId + "|" +
                                                 e.channel->id + "|" + e.categoryId);
      // A missing progress is sent as -1 with `hasProgress` false. The row copies the card's
      // fields, so it must be built before the card is moved into `cards_`.
      rows.push_back({card.headline, card.subtitle, !card.started, card.timeRange,
                      card.progress.value_or(-1.0), card.progress.has_value(), card.channelImageUrl,
                      card.programmeImageUrl, card.artworkLayout, card.initials, card.hue,
                      card.accessibleLabel, card.accessibleValue, key,
                      liveHomeArtworkKey(*e.channel, e.programme, at)});
      cards_[r].push_back(std::move(card));
    }
    railRows_[r]->setRows(std::move(rows));
  }
}

void LiveHomeModel::rebuildSections() {
  const AppLocalizations& l10n = AppLocalizations::instance();
  std::vector<QVariantList> rows;
  auto rail = [&](size_t i) {
    const LiveHomeRail& r = rails_.rails[i];
    rows.push_back({static_cast<int>(SectionKind::rail), QString::fromStdString(r.id), r.title,
                    static_cast<int>(i), railHeight(static_cast<int>(i)), r.pending});
  };
  for (size_t i = 0; i < rails_.rails.size(); ++i) {
    // The shortcuts row goes in just before the rail at `baseCount`. From there on a section's
    // index is one more than its rail's, so the two must not be mixed up.
    if (rails_.shortcuts && i == rails_.baseCount) {
      rows.push_back({static_cast<int>(SectionKind::shortcuts), QStringLiteral("shortcuts"),
                      l10n.liveHomeTopics(), -1, tv_ ? 52.0 : 48.0, false});
    }
    rail(i);
  }
  if (!categories_.empty()) {
    const int count = static_cast<int>(categories_.size());
    // Division rounded up: 10 categories in 4 columns give (10 + 3) / 4 = 3 lines, and a height of
    // three tiles plus two gaps of 10. `columns` must be at least 1.
    const int lines = (count + sizes_.columns - 1) / sizes_.columns;
    const double height = lines * sizes_.tileHeight + std::max(0, lines - 1) * 10.0;
    rows.push_back({static_cast<int>(SectionKind::groups), QStringLiteral("groups"),
                    l10n.liveHomeGroups(), -1, height, false});
  }
  sections_->setRows(std::move(rows));
}

LiveHomeModel::Status LiveHomeModel::status() const {
  // Disabled outranks the spinner, so a hidden page never reports loading.
  if (!enabled_) return Status::hidden;
  return choice_.spinner ? Status::loading : Status::page;
}

void LiveHomeModel::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // A pending topic jump stops at its next check.
  if (!enabled) ++jumpGeneration_;
  // Both signals are needed: `enabled` is notified by the first, `status` by the second.
  emit enabledChanged();
  emit changed();
}

bool LiveHomeModel::reducedMotion() const {
  return services_.reducedMotion ? services_.reducedMotion() : KitStyle::instance().reducedMotion();
}

void LiveHomeModel::setExitsToSidebar(bool on) {
  if (on == exitsToSidebar_) return;
  exitsToSidebar_ = on;
  emit changed();
}

// Unlike `entry` and `railCards`, this throws `std::out_of_range` for a bad index. The reference
// holds until the next rebuild.
const LiveHomeCard& LiveHomeModel::card(int rail, int index) const {
  return cards_.at(static_cast<size_t>(rail)).at(static_cast<size_t>(index));
}

void LiveHomeModel::setLayout(double width, double textScale, double cardScale) {
  // A width of 0 or less is ignored and the former sizes stay.
  if (width <= 0) return;
  if (width == width_ && textScale == textScale_ && cardScale == cardScale_) return;
  width_ = width;
  textScale_ = textScale;
  cardScale_ = cardScale;
  sizes_ = liveHomeSizes(width, textScale, cardScale, tv_, Responsive::horizontalPadding(width),
                         tv_ ? Responsive::cardWidth(width, cardScale) : 0);
  // Rail heights and the groups grid depend on the sizes, the card rows do not. The rows are
  // renewed before the signal, so its listeners find matching heights.
  rebuildSections();
  emit layoutChanged();
}

LiveHomeRows* LiveHomeModel::railCards(int rail) const {
  // The bound is the number of rails, not of lists, because emptied spares may follow.
  if (rail < 0 || rail >= railCount()) return nullptr;
  return railRows_[static_cast<size_t>(rail)];
}

double LiveHomeModel::railHeight(int rail) const {
  if (rail < 0 || rail >= railCount()) return 0;
  return liveHomeRailHeight(sizes_, rails_.rails[static_cast<size_t>(rail)], now());
}

// Built from the rail's id, not its index, so the scroll offset follows a rail that changes place:
// "recent" gives "live-discovery-recent".
QString LiveHomeModel::railStorageKey(int rail) const {
  if (rail < 0 || rail >= railCount()) return {};
  return QStringLiteral("live-discovery-") +
         QString::fromStdString(rails_.rails[static_cast<size_t>(rail)].id);
}

// The pointer leads into `rails_` and is void after the next rebuild. A rail without entries gives
// null for every index.
const LiveDiscoveryEntry* LiveHomeModel::entry(int rail, int index) const {
  if (rail < 0 || rail >= railCount()) return nullptr;
  const auto& entries = rails_.rails[static_cast<size_t>(rail)].entries;
  if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
  return &entries[static_cast<size_t>(index)];
}

void LiveHomeModel::activateCard(int rail, int index) {
  const LiveDiscoveryEntry* e = entry(rail, index);
  if (!e) return;
  const DateTime at = now();
  // Strictly after: a programme that starts exactly at `at` opens the player, as does an ended one
  // or none.
  if (e->programme && e->programme->startTime.isAfter(at)) {
    if (services_.openProgramme) {
      services_.openProgramme(e->playbackCategoryId, *e->channel, at, *e->programme);
    } else {
      detach(showLiveProgramDetails(this, e->playbackCategoryId, *e->channel, at, *e->programme),
             "live home");
    }
    return;
  }
  LiveHomeOpening opening;
  opening.channel = *e->channel;
  // The activated channel matches its own category, so it is in the list too. The opening holds
  // copies and does not depend on `rails_` once handed over.
  for (const LiveDiscoveryEntry& other : rails_.rails[static_cast<size_t>(rail)].entries) {
    if (other.playbackCategoryId == e->playbackCategoryId)
      opening.channels.push_back(*other.channel);
  }
  opening.title = e->channel->localizedTitle(AppLocalizations::instance().languageCode());
  opening.liveCategoryId = e->playbackCategoryId;
  if (services_.openChannel) services_.openChannel(std::move(opening));
}

void LiveHomeModel::openCardActions(int rail, int index) {
  const LiveDiscoveryEntry* e = entry(rail, index);
  if (!e) return;
  // A copy, since the programme may be written into it below and the snapshot's channel is shared.
  Channel channel = *e->channel;
  const DateTime at = now();
  // The start counts as airing, the end does not: for 20:00 to 21:00, 20:00 is in and 21:00 is
  // out.
  if (e->programme && !at.isBefore(e->programme->startTime) && at.isBefore(e->programme->endTime)) {
    // Guide data the channel already has is kept; just its current programme is replaced.
    ChannelEpg epg = channel.epg ? *channel.epg : ChannelEpg{};
    epg.currentProgram = *e->programme;
    channel.epg = std::move(epg);
  }
  if (services_.openQuickActions) {
    services_.openQuickActions(e->playbackCategoryId, std::move(channel));
  } else {
    detach(showLiveChannelQuickActions(this, e->playbackCategoryId, std::move(channel), true),
           "live home");
  }
}

void LiveHomeModel::activateShortcut(int index) {
  const QVariant rail = shortcuts_->value(index, "rail");
  if (!rail.isValid()) return;
  // The section of that rail.
  int section = -1;
  for (int i = 0; i < sections_->count(); ++i) {
    // Example with two base rails: the sections are rail 0, rail 1, shortcuts, rail 2, so the
    // first shortcut (rail 2) finds section 3.
    if (sections_->value(i, "kind").toInt() == static_cast<int>(SectionKind::rail) &&
        sections_->value(i, "rail").toInt() == rail.toInt()) {
      section = i;
    }
  }
  if (section < 0) return;
  // Raised before the signal, so that an earlier jump loses ownership and the receiver can already
  // pass the new number to `ownsJump`.
  ++jumpGeneration_;
  emit jumpRequested(section, jumpGeneration_, !tv_ && !reducedMotion());
}

void LiveHomeModel::activateGroup(int index) {
  // The tiles are pushed in the order of `categories_`, so a tile's index is also its category's.
  if (index < 0 || index >= static_cast<int>(categories_.size())) return;
  if (services_.openCategory) services_.openCategory(categories_[static_cast<size_t>(index)].id);
}

bool LiveHomeModel::ownsJump(int generation) const {
  return enabled_ && generation == jumpGeneration_;
}

// Nobody is told the new number, so the running jump fails its next `ownsJump` check.
void LiveHomeModel::abandonJump() { ++jumpGeneration_; }

LiveHomeModel::EdgeAction LiveHomeModel::rowEdgeKey(RowElement element, int rail, int index,
                                                    int count, int qtKey, bool rightToLeft) const {
  const bool first = index == 0;
  bool last = false;
  switch (element) {
    case RowElement::card:
    case RowElement::shortcut:
      last = tv_ && index == count - 1;
      break;
    case RowElement::tile:
      // With 4 columns and 10 tiles, tiles 3, 7 and 9 end a line, and 0, 4 and 8 start one. Off TV
      // `last` stays false, so no key is held.
      last = tv_ && ((index + 1) % sizes_.columns == 0 || index == count - 1);
      break;
  }
  const bool rowStart = element == RowElement::tile ? index % sizes_.columns == 0 : first;
  // In a row of a single element both ends coincide: "next" is held here, while "previous" can
  // still reach the side navigation below.
  if (last && liveHomeNextKey(qtKey, rightToLeft)) return EdgeAction::hold;
  const bool aboveShortcuts = element == RowElement::card && rails_.shortcuts &&
                              rails_.baseCount > 0 &&
                              rail == static_cast<int>(rails_.baseCount) - 1;
  // Other cards of that rail get `none` for the down key, as does the first one while there are no
  // shortcuts.
  if (first && aboveShortcuts && qtKey == Qt::Key_Down && shortcuts_->count() > 0) {
    return EdgeAction::toShortcuts;
  }
  if (rowStart && exitsToSidebar_ && liveHomePreviousKey(qtKey, rightToLeft))
    return EdgeAction::toSidebar;
  return EdgeAction::none;
}

double LiveHomeModel::alignedOffset(double itemY, double itemHeight, double viewHeight,
                                    double contentHeight, double alignment) {
  // Alignment 0 puts the item at the view's top, 1 at its bottom. Example: an item at 1000 of
  // height 100, view 600, alignment 0.8: 1000 - 0.8 * 500 = 600.
  const double target = itemY - alignment * (viewHeight - itemHeight);
  // The inner maximum keeps the upper bound from falling below 0 on a page shorter than its view;
  // `std::clamp` requires ordered bounds.
  return std::clamp(target, 0.0, std::max(0.0, contentHeight - viewHeight));
}

bool LiveHomeModel::inCacheArea(double top, double bottom, double viewTop, double viewHeight,
                                double cache) {
  // Touching edges count. For a view at 1000 of height 600 and a cache of 250, a section must end
  // at 750 or later and begin at 1850 or earlier.
  return bottom >= viewTop - cache && top <= viewTop + viewHeight + cache;
}

double LiveHomeModel::fitPixelSize(const QString& text, const QString& family, int weight,
                                   double pixelSize, double minimumPixelSize, double width,
                                   double height) {
  if (text.isEmpty() || pixelSize <= minimumPixelSize) return pixelSize;
  // Characters of at most 1.5 em each (lines as tall) in room enough for
  // them: not measured.
  const double bound = 1.5 * pixelSize;
  // Example: 8 characters at 20 px are taken as at most 8 * 30 = 240 wide, so a width of 240 or
  // more needs no font metrics.
  if ((width <= 0 || static_cast<double>(text.size()) * bound <= width) &&
      (height <= 0 || bound <= height))
    return pixelSize;
  QFont font(family);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setPixelSize(static_cast<int>(pixelSize));
  const QFontMetricsF metrics(font);
  double scale = 1;
  const double advance = metrics.horizontalAdvance(text);
  // Measured once and scaled in proportion: an advance of 250 in a width of 200 gives 0.8, so 20
  // px becomes 16. Height can lower the scale further, never raise it.
  if (width > 0 && advance > width) scale = std::min(scale, width / advance);
  if (height > 0 && metrics.height() > height) scale = std::min(scale, height / metrics.height());
  // Rounded down so that rounding does not bring back the overflow. The minimum wins even when the
  // text does not fit at that size.
  return std::max(minimumPixelSize, std::floor(pixelSize * scale));
}

void LiveHomeModel::frameDrawn() {
  // Frames of the spinner do not count. The signal is sent on each such call, not just the first.
  if (enabled_ && status() == Status::page) emit ready();
}

void LiveHomeModel::exitToSidebarRequested() {
  if (exitsToSidebar_) emit exitToSidebar();
}

}  // namespace ombrix
