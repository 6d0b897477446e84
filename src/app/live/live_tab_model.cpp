/*
 * Drives the live tab's chips, header and status from provider state. Listeners set up in the
 * LiveTabModel constructor copy the stored choice, display mode, merge flag, sync progress and
 * categories into members, from which the getters compute. User actions go the other way:
 * selecting an entry or stepping the mode writes to a provider, and the members follow only when a
 * listener reports the change. LiveTabEntriesModel holds the rows against whose ids a stored
 * choice is resolved. The create functions build the models that views show, each owned by the
 * view that asks.
 */
#include "app/live/live_tab_model.h"

#include <algorithm>

#include "app/kit/shell_content_focus.h"
#include "app/live/live_tab_feed_model.h"
#include "app/live/tv_epg_guide_model.h"
#include "base/async/async.h"
#include "core/sources/category_name.h"
#include "providers/live_browse_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr int kLiveChipScrollPhoneMs = 120;
constexpr int kLiveChipScrollMs = 250;

}  // namespace

// ---- LiveTabEntriesModel ----

void LiveTabEntriesModel::reset(const std::vector<CategoryWithChannels>& categories,
                                const std::string& selected) {
  const int before = count();
  beginResetModel();
  ids_ = liveTabEntryIds(categories);
  // labels_ and ids_ are read with one row number, so two blanks stand in for the fixed entries:
  // three categories give five ids and five labels, with the first category at row 2 in both.
  labels_.clear();
  labels_.reserve(ids_.size());
  // The first two are the catalogue's, read when shown (retranslate).
  labels_.emplace_back();
  labels_.emplace_back();
  for (const CategoryWithChannels& category : categories) {
    labels_.push_back(QString::fromStdString(category.name));
  }
  // The selected id may be missing from the new list; selected_ is then -1 and no chip is marked
  // until LiveTabModel::resolveSelection selects a listed one.
  selected_ = indexOf(selected);
  endResetModel();
  if (before != count()) emit countChanged();
}

void LiveTabEntriesModel::retranslate() {
  // With five rows the range is rows 0 to 1. Category names are not translated and stay out of it;
  // a model never reset has no valid index to announce.
  if (count() > 0) emit dataChanged(index(0), index(std::min(count(), 2) - 1), {LabelRole});
}

// Moves the mark by refreshing at most two rows instead of resetting the model. Either row can be
// -1, meaning no such chip, and is then skipped.
void LiveTabEntriesModel::select(const std::string& selected) {
  const int next = indexOf(selected);
  if (next == selected_) return;
  const int previous = selected_;
  selected_ = next;
  if (previous >= 0) emit dataChanged(index(previous), index(previous), {SelectedRole});
  if (next >= 0) emit dataChanged(index(next), index(next), {SelectedRole});
}

int LiveTabEntriesModel::indexOf(const std::string& id) const {
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == id) return static_cast<int>(i);
  }
  return -1;
}

int LiveTabEntriesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant LiveTabEntriesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const auto row = static_cast<size_t>(index.row());
  switch (role) {
    case EntryIdRole:
      return QString::fromStdString(ids_[row]);
    case LabelRole:
      if (row == 0) return AppLocalizations::instance().home();
      if (row == 1) return AppLocalizations::instance().favorites();
      return labels_[row];
    case KindRole:
      return QVariant::fromValue(row == 0   ? Kind::home
                                 : row == 1 ? Kind::favorites
                                            : Kind::category);
    case SelectedRole:
      return index.row() == selected_;
    default:
      return {};
  }
}

QHash<int, QByteArray> LiveTabEntriesModel::roleNames() const {
  return {{EntryIdRole, "entryId"},
          {LabelRole, "label"},
          {KindRole, "kind"},
          {SelectedRole, "selected"}};
}

// ---- LiveTabModel ----

LiveTabModel::LiveTabModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), entries_(new LiveTabEntriesModel(this)) {
  entries_->reset({}, selected_);
  // The chips, the heading, the waiting texts and the mode button in the
  // new language.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this, [this] {
    entries_->retranslate();
    emit statusChanged();
    emit selectionChanged();
    emit layoutChanged();
  });
  // Without a container nothing is subscribed, so the tab stays empty and selectId,
  // cycleDisplayMode and retry return without effect.
  if (!services_.container) {
    status_ = Status::empty;
    return;
  }
  state::ProviderContainer& container = *services_.container;
  selectionSub_ = container.listen(
      liveBrowseProvider,
      [this](const LiveBrowseState& state) {
        // The raw choice is kept apart from selected_: a stored category that is not listed yet
        // shows home for now and is resolved again when categories arrive.
        stored_ = state.selectedCategoryId;
        resolveSelection();
      },
      true);
  modeSub_ = container.listen(
      liveDisplayModeProvider,
      [this](const state::AsyncValue<std::optional<LiveDisplayMode>>& value) {
        // A value still loading or failed leaves the last known mode. A loaded value may itself be
        // an empty optional, for which mode() falls back to its default.
        if (value.hasValue()) storedMode_ = *value.valueOrNull();
        emit layoutChanged();
      },
      true);
  mergeSub_ = container.listen(
      liveAutoMergeProvider,
      [this](const state::AsyncValue<bool>& value) {
        if (value.hasValue()) autoMerge_ = *value.valueOrNull();
        emit selectionChanged();
      },
      true);
  sourcesSub_ = container.listen(
      sourcesStateProvider,
      [this](const state::AsyncValue<ProfileScopedList<Source>>& value) {
        const LiveSyncWaiting next = liveSyncWaitingOf(value, services_.container->clock().now());
        if (next == waiting_) return;
        waiting_ = next;
        readSources();
      },
      true);
  categoriesSub_ = container.listen(
      liveDirectCategoriesProvider,
      [this](const state::AsyncValue<std::vector<CategoryWithChannels>>& value) {
        readCategories(value);
      },
      true);
}

LiveTabModel::~LiveTabModel() = default;

// Turns the async list into rows and a status. A value gives content, or waiting or empty when it
// holds no category. An error gives failed but leaves the old rows. A load in progress shows
// loading only when no list counts as loaded, which is the case at the start and after an error.
void LiveTabModel::readCategories(
    const state::AsyncValue<std::vector<CategoryWithChannels>>& value) {
  if (value.hasValue()) {
    categories_ = *value.valueOrNull();
    categoriesLoaded_ = true;
    entries_->reset(categories_, selected_);
    if (home_) home_->setCategories(categories_);
  } else if (value.hasError()) {
    categoriesLoaded_ = false;
  }
  // A reload keeps the list it had.
  Status next = status_;
  if (value.hasValue()) {
    next =
        categories_.empty() ? (waiting_.any() ? Status::waiting : Status::empty) : Status::content;
  } else if (value.hasError()) {
    next = Status::failed;
  } else if (!categoriesLoaded_) {
    next = Status::loading;
  }
  const bool changed = next != status_;
  // Set before resolveSelection because requestChipScroll does nothing unless the status is
  // already content; otherwise the first list to arrive would not bring its chip into view.
  status_ = next;
  resolveSelection();
  if (changed) emit statusChanged();
  // Sent even when the entry is the same: its index may have moved, and the name shown by heading
  // may have changed.
  emit selectionChanged();
}

// Only a loaded, empty list takes its status from the sync progress. The signal goes out
// regardless, since the waiting title, body and pills also notify through statusChanged.
void LiveTabModel::readSources() {
  if (categoriesLoaded_ && categories_.empty()) {
    status_ = waiting_.any() ? Status::waiting : Status::empty;
  }
  emit statusChanged();
}

void LiveTabModel::resolveSelection() {
  const std::string next = resolvedLiveTabEntry(stored_, entries_->ids());
  if (next != selected_) {
    selected_ = next;
    entries_->select(selected_);
    // The feeds see the new entry before the reorder mode ends: a
    // favourites feed that goes away drops its order unsaved.
    emit selectionChanged();
    setReordering(false);
  }
  requestChipScroll();
}

void LiveTabModel::requestChipScroll() {
  if (status_ != Status::content) return;
  if (selected_ == kLiveTabFavoritesId && !phoneLayout()) return;
  if (lastScrolled_ == selected_) return;
  lastScrolled_ = selected_;
  const int duration =
      reducedMotion_ ? 0 : (phoneLayout() ? kLiveChipScrollPhoneMs : kLiveChipScrollMs);
  emit chipScrollRequested(selectedIndex(), duration);
}

QString LiveTabModel::waitingTitle() const {
  return QString::fromStdString(liveSyncWaitingTexts(waiting_).title);
}

QString LiveTabModel::waitingBody() const {
  return QString::fromStdString(liveSyncWaitingTexts(waiting_).body);
}

QStringList LiveTabModel::waitingPills() const { return liveSyncWaitingPills(waiting_); }

LiveTabEntriesModel::Kind LiveTabModel::selectedKind() const {
  if (selected_ == kLiveTabHomeId) return LiveTabEntriesModel::Kind::home;
  if (selected_ == kLiveTabFavoritesId) return LiveTabEntriesModel::Kind::favorites;
  return LiveTabEntriesModel::Kind::category;
}

// The pointer refers into categories_ and is invalid once readCategories assigns a new list, so
// callers must use it at once or copy the category. An id that is not listed gives null.
const CategoryWithChannels* LiveTabModel::categoryOf(const std::string& id) const {
  for (const CategoryWithChannels& category : categories_) {
    if (category.id == id) return &category;
  }
  return nullptr;
}

QString LiveTabModel::heading() const {
  if (selected_ == kLiveTabFavoritesId) return AppLocalizations::instance().favoriteChannels();
  const CategoryWithChannels* category = categoryOf(selected_);
  if (!category) return {};
  // A name that cleans to nothing ("TV", "|FR| TV") shows as it is.
  if (autoMerge_) {
    if (std::string cleaned = cleanCategoryName(category->name); !cleaned.empty()) {
      return QString::fromStdString(cleaned);
    }
  }
  return QString::fromStdString(category->name);
}

void LiveTabModel::setWidth(qreal width) {
  if (width == width_) return;
  width_ = width;
  emit layoutChanged();
}

void LiveTabModel::setLiveMode(LiveMode mode) {
  if (mode == liveMode_) return;
  liveMode_ = mode;
  emit layoutChanged();
}

LiveDisplayMode LiveTabModel::mode() const {
  return storedMode_.value_or(services_.tv ? LiveDisplayMode::epg : LiveDisplayMode::list);
}

// Depends on the mode as well as the width, so opening the guide in a narrow window leaves the
// phone layout.
bool LiveTabModel::phoneLayout() const {
  return !services_.tv && width_ < kLiveTabPhoneWidth && mode() != LiveDisplayMode::epg;
}

// The cast needs Mode to keep the order of LiveDisplayMode. In the phone layout the button goes
// list, grid, list, and the guide is reached through showGuide; from the guide, where phoneLayout
// is false, the next mode is list.
LiveTabModel::Mode LiveTabModel::nextMode() const {
  return static_cast<Mode>(nextLiveDisplayMode(mode(), !phoneLayout()));
}

QString LiveTabModel::nextModeLabel() const {
  switch (nextMode()) {
    case Mode::list:
      return AppLocalizations::instance().liveDisplayModeList();
    case Mode::grid:
      return AppLocalizations::instance().liveDisplayModeGrid();
    case Mode::epg:
      return AppLocalizations::instance().liveDisplayModeEpg();
  }
  return {};
}

void LiveTabModel::setReordering(bool on) {
  if (on == reordering_) return;
  reordering_ = on;
  emit reorderingChanged();
}

void LiveTabModel::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  emit activeChanged();
}

void LiveTabModel::setReducedMotion(bool on) {
  if (on == reducedMotion_) return;
  reducedMotion_ = on;
  emit layoutChanged();
}

void LiveTabModel::select(int index) {
  const std::vector<std::string>& ids = entries_->ids();
  if (index < 0 || index >= static_cast<int>(ids.size())) return;
  selectId(QString::fromStdString(ids[static_cast<size_t>(index)]));
}

// Writes only to liveBrowseProvider; selected_ follows through the listener and resolveSelection.
// The id is not checked here, since an unlisted one resolves to home.
void LiveTabModel::selectId(const QString& id) {
  if (!services_.container) return;
  services_.container->read(liveBrowseProvider.notifier()).setCategory(id.toStdString());
}

void LiveTabModel::cycleDisplayMode() {
  if (!services_.container) return;
  const auto next = static_cast<LiveDisplayMode>(nextMode());
  detach(services_.container->read(liveDisplayModeProvider.notifier()).set(next),
         "liveDisplayMode");
}

void LiveTabModel::showGuide() {
  setReordering(false);
  if (!services_.container) return;
  detach(services_.container->read(liveDisplayModeProvider.notifier()).set(LiveDisplayMode::epg),
         "liveDisplayMode");
}

void LiveTabModel::swipeEnded(double velocity) {
  if (phoneLayout()) return;
  if (auto target = liveTabSwipeTarget(entries_->ids(), selected_, velocity, mode())) {
    selectId(QString::fromStdString(*target));
  }
}

void LiveTabModel::pagerSettled(double page) {
  const std::optional<int> index = livePagerSettledIndex(page, entries_->count());
  // A pager that has just followed a selection settles on the selected page; the comparison keeps
  // it from writing that choice again.
  if (index && *index != selectedIndex()) select(*index);
}

LiveTabModel::PagerMove LiveTabModel::pagerMove(double currentPage) const {
  // A negative page becomes no position, which livePagerMove treats as already being on the
  // target.
  const std::optional<double> from =
      currentPage < 0 ? std::nullopt : std::optional<double>(currentPage);
  return static_cast<PagerMove>(livePagerMove(from, selectedIndex(), reducedMotion_));
}

void LiveTabModel::retry() {
  if (services_.container) services_.container->invalidate(liveDirectCategoriesProvider);
}

LiveTabFeedModel* LiveTabModel::createFeed(const QString& entryId, QObject* view) {
  LiveTabFeedServices services =
      services_.feedServices ? services_.feedServices() : LiveTabFeedServices{};
  if (!services.container) services.container = services_.container;
  services.tv = services_.tv;
  const std::string id = entryId.toStdString();
  std::optional<CategoryWithChannels> category;
  // Copied because the feed can outlive the current contents of categories_. An entry without a
  // category passes an empty optional.
  if (const CategoryWithChannels* c = categoryOf(id)) category = *c;
  auto* feed = new LiveTabFeedModel(std::move(services), id, std::move(category), this, view);
  return feed;
}

LiveHomeModel* LiveTabModel::createHome(QObject* view) {
  LiveHomeServices services =
      services_.homeServices ? services_.homeServices(view) : LiveHomeServices{};
  if (!services.container) services.container = services_.container;
  // The home belongs to the view and may outlive the tab, so its callback holds a guarded pointer
  // and does nothing once the tab is gone.
  QPointer<LiveTabModel> tab(this);
  services.openCategory = [tab](const std::string& categoryId) {
    if (tab) tab->selectId(QString::fromStdString(categoryId));
  };
  auto* home = new LiveHomeModel(std::move(services), view);
  // The current categories are given here, later ones through home_ in readCategories; home_
  // becomes null by itself when the home is deleted.
  home->setCategories(categories_);
  home_ = home;
  return home;
}

TvEpgGuideModel* LiveTabModel::createGuide(QObject* view, QObject* focusObject) {
  // This plain pointer cannot tell when its object dies; the QPointer to the same object below
  // does that for it. A null or unrelated focusObject leaves the three focus callbacks unset.
  auto* focus = dynamic_cast<ShellContentFocus*>(focusObject);
  TvEpgGuideServices services;
  services.container = services_.container;
  QPointer<LiveTabModel> tab(this);
  services.cycleDisplayMode = [tab] {
    if (tab) tab->cycleDisplayMode();
  };
  QPointer<QObject> shell(focusObject);
  if (focus) {
    services.moveLeftToMenu = [shell, focus] {
      if (shell) focus->moveLeftToMenu();
    };
    services.registerEntry = [shell, focus](QQuickItem* node) {
      if (shell) focus->registerContentEntry(QStringLiteral("live"), node);
    };
    services.routeCurrent = [shell, focus] { return !shell || focus->routeCurrent(); };
  }
  LiveTabFeedServices feed =
      services_.feedServices ? services_.feedServices() : LiveTabFeedServices{};
  QPointer<QObject> owner(view);
  if (feed.openChannel) {
    services.openChannel = [open = feed.openChannel, owner](
                               Channel channel, std::vector<Channel> channels, std::string title,
                               std::optional<std::string> categoryId) {
      if (owner)
        open(owner, std::move(channel), std::move(channels), std::move(title),
             std::move(categoryId));
    };
  }
  if (services_.homeServices) {
    services.homeServices = [make = services_.homeServices, owner] {
      return owner ? make(owner) : LiveHomeServices{};
    };
  }
  auto* guide = new TvEpgGuideModel(std::move(services), view);
  guide->setDisplayMode(mode());
  // The guide as context object ends the connection when the guide is deleted. layoutChanged also
  // fires for width changes, which hand the guide the same mode again.
  connect(this, &LiveTabModel::layoutChanged, guide,
          [this, guide] { guide->setDisplayMode(mode()); });
  return guide;
}

}  // namespace ombrix
