/*
 * Holds the shell's navigation state and derives what QML shows from input snapshots. Each
 * snapshot goes through apply(), which works out the visible menu, corrects the selection, updates
 * the destination rows and then emits the signals. `selected_` is the chosen tab and `active_` the
 * one that can be shown now; they differ only until a deferred correction runs. Feeds report their
 * offsets, which drive the compact dock and the app bar's look over the hero. Work that outlasts a
 * call holds a weak pointer to `alive_` and checks it before touching the model.
 */
#include "app/shell/main_shell_model.h"

#include <algorithm>
#include <utility>

#include <QTimer>
#include <QVariantMap>

#include "app/kit/menu_item_label.h"
#include "app/kit/responsive.h"
#include "app/kit/symbols.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "providers/stremio_live_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"

namespace ombrix {

namespace {

Symbols::Name shellItemSymbol(AppMenuItem item) {
  switch (item) {
    case AppMenuItem::home:
      return Symbols::Home;
    case AppMenuItem::movies:
      return Symbols::Movies;
    case AppMenuItem::series:
      return Symbols::Series;
    case AppMenuItem::live:
      return Symbols::Live;
    case AppMenuItem::lists:
      return Symbols::Lists;
    case AppMenuItem::search:
      return Symbols::Search;
    case AppMenuItem::calendar:
      return Symbols::Calendar;
  }
  // Reached only by a value outside the cases; with no default label, compilers can warn when a
  // new item lacks a symbol.
  return Symbols::Home;
}

QString shellItemName(AppMenuItem item) { return QString::fromUtf8(appMenuItemName(item).data()); }

}  // namespace

ShellDestinationList::ShellDestinationList(std::function<QString(AppMenuItem)> label,
                                           std::function<int(AppMenuItem)> symbol, QObject* parent)
    : QAbstractListModel(parent), label_(std::move(label)), symbol_(std::move(symbol)) {}

// Edits the rows step by step rather than resetting the model, so views keep the delegates of rows
// that stay. From [home, movies, series] to [home, series, movies], the movies row is removed,
// series then matches at row 1, and movies is inserted again at row 2. Each change to `items_`
// must sit between its begin and end calls.
void ShellDestinationList::setItems(const std::vector<AppMenuItem>& items) {
  // Rows whose item went, from the end so the rows before keep their place.
  for (int row = static_cast<int>(items_.size()) - 1; row >= 0; --row) {
    if (std::find(items.begin(), items.end(), items_[row]) != items.end()) continue;
    beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    endRemoveRows();
  }
  // Then each place in order: the item already there; else, when the item
  // comes later, the row in its way goes (a reordered entry is made anew);
  // else the item is inserted.
  int row = 0;
  while (row < static_cast<int>(items.size())) {
    if (row < static_cast<int>(items_.size()) && items_[row] == items[row]) {
      ++row;
    } else if (std::find(items_.begin() + row, items_.end(), items[row]) != items_.end()) {
      beginRemoveRows({}, row, row);
      items_.erase(items_.begin() + row);
      endRemoveRows();
    } else {
      beginInsertRows({}, row, row);
      items_.insert(items_.begin() + row, items[row]);
      endInsertRows();
      ++row;
    }
  }
}

void ShellDestinationList::retranslate() {
  // Only the label depends on the language. An empty list is skipped because it has no first or
  // last index to report.
  if (!items_.empty())
    emit dataChanged(index(0), index(static_cast<int>(items_.size()) - 1), {LabelRole});
}

int ShellDestinationList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ShellDestinationList::data(const QModelIndex& index, int role) const {
  // Rejects invalid, out-of-range and child indexes, so the lookup below stays within `items_`.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const AppMenuItem item = items_[index.row()];
  switch (role) {
    case ItemRole:
      return QString::fromUtf8(appMenuItemName(item).data());
    case LabelRole:
      return label_(item);
    case SymbolRole:
      return symbol_(item);
    default:
      return {};
  }
}

QHash<int, QByteArray> ShellDestinationList::roleNames() const {
  return {{ItemRole, "item"}, {LabelRole, "itemLabel"}, {SymbolRole, "itemSymbol"}};
}

MainShellModel::MainShellModel(MainShellServices services, std::function<MainShellInputs()> inputs,
                               QObject* parent)
    : QObject(parent),
      tv_(PlatformUtils::isTVCached()),
      services_(std::move(services)),
      inputs_(std::move(inputs)),
      destinationList_(
          menuItemLabel, [](AppMenuItem item) { return static_cast<int>(shellItemSymbol(item)); },
          this) {
  // Must be set before the first apply(), which calls it without a test.
  if (!services_.now) services_.now = [] { return Clock::system().now(); };
  // The app bar's colours are the theme's.
  connect(&Theme::instance(), &ThemeProperties::changed, this, &MainShellModel::heroChanged);
  // The menu's labels, the banners and the profile entry in the new language.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this, [this] {
    destinationList_.retranslate();
    emit menuChanged();
    emit bannersChanged();
    emit profileChanged();
  });
  // Fills the state at once, so the getters have real values before the first inputsChanged().
  apply(inputs_());
}

MainShellModel::~MainShellModel() { *alive_ = false; }

// The timer is tied to this object and dropped with it, but afterFrame receives only the function.
// Callbacks passed here therefore need their own `alive_` check.
void MainShellModel::later(std::function<void()> fn) {
  if (services_.afterFrame) {
    services_.afterFrame(std::move(fn));
  } else {
    QTimer::singleShot(0, this, std::move(fn));
  }
}

void MainShellModel::inputsChanged() { apply(inputs_()); }

void MainShellModel::apply(MainShellInputs in) {
  // Both comparisons need the old inputs, so they must come before the move into `in_`.
  const bool appearance = in.floatingDock != in_.floatingDock || in.visualTheme != in_.visualTheme;
  const bool profile = in.profile != in_.profile;
  in_ = std::move(in);
  // Reads `lastTmdbRunning_` from the previous pass; the transition handler below then overwrites
  // it, so these two calls cannot be swapped.
  summary_ = summarizeSources(in_.sources, in_.sourcesLoading, lastTmdbRunning_, services_.now());
  handleTmdbRunningTransition(summary_.tmdbRunning);

  // Live stays while the sources or the add-ons are unknown.
  liveVisible_ = !summary_.hasSources || !in_.addons ||
                 shouldShowLiveNavigation(*in_.addons, *summary_.hasSources);
  auto visible = in_.menu.visibleFor(tv_, liveVisible_);
  const bool menu = visible != visible_;
  visible_ = std::move(visible);

  correctSelection();
  // After the correction has noted where focus was.
  destinationList_.setItems(visible_);
  // Signals go out after all state is settled, so a handler that reads any getter sees the new
  // menu, selection and rows together.
  if (menu) emit menuChanged();
  if (appearance) emit appearanceChanged();
  if (profile) emit profileChanged();
  // Emitted on each pass, since the banner and hero inputs are not compared with their old values.
  emit bannersChanged();
  emit heroChanged();
}

// Works out the tab to show at once but moves the selection later. If Live is selected and
// disappears from [home, movies, live], `active_` becomes home now while `selected_` stays live
// until the callback runs. With no visible tab at all, Home is used.
void MainShellModel::correctSelection() {
  auto isVisibleTab = [this](AppMenuItem item) {
    return opensTab(item) && std::find(visible_.begin(), visible_.end(), item) != visible_.end();
  };
  AppMenuItem active = AppMenuItem::home;
  if (isVisibleTab(selected_)) {
    active = selected_;
  } else {
    const auto first = std::find_if(visible_.begin(), visible_.end(), opensTab);
    if (first != visible_.end()) active = *first;
  }
  // Sent while the destination list still has its old rows, so a listener can note the focus
  // before a row goes.
  if (active != selected_) emit selectionCorrecting();
  if (active != active_) {
    active_ = active;
    emit tabsChanged();
  }
  if (active == selected_) return;
  // A hidden tab or Live gone: move the selection after the frame, unless
  // the user chose something else meanwhile.
  later([this, alive = std::weak_ptr<bool>(alive_), expected = selected_, active] {
    // Several passes may queue this callback before a frame ends. The first one changes
    // `selected_`, so the rest no longer match `expected` and do nothing.
    if (!alive.lock() || selected_ != expected) return;
    if (!rail()) resetDockScrollAnchor();
    // Runs the correction again inside, so a target hidden in the meantime is itself corrected.
    activateTab(active);
    emit selectionCorrected();
  });
}

void MainShellModel::activateTab(AppMenuItem item) {
  // Compares with the old selection, so it must precede the assignment below. Only entering Live
  // from another tab returns it to its home category and raises the generation; choosing Live
  // again does neither.
  if (item == AppMenuItem::live && selected_ != AppMenuItem::live) {
    if (services_.setLiveCategory) services_.setLiveCategory(LiveBrowseNotifier::kLiveHome);
    ++liveGeneration_;
  }
  selected_ = item;
  visited_.insert(navigationIndex(item));
  // Provisional: correctSelection() replaces it if the item is not visible. As it then sees no
  // change for a visible item, tabsChanged is emitted here as well.
  active_ = item;
  correctSelection();
  emit tabsChanged();
  emit heroChanged();
}

void MainShellModel::select(const QString& name) {
  const auto item = appMenuItemFromName(name.toStdString());
  if (!item) return;
  // These three open pages on top of the shell and leave the selected tab as it was.
  switch (*item) {
    case AppMenuItem::lists:
      services_.push("/lists");
      return;
    case AppMenuItem::search:
      services_.push("/search");
      return;
    case AppMenuItem::calendar:
      services_.push("/series-calendar");
      return;
    default:
      break;
  }
  // Choosing the current tab again scrolls its feed to the top, provided that feed has reported a
  // scroll. On TV the choice goes on and activates the tab again.
  if (*item == selected_ && !tv_) {
    const int tab = navigationIndex(*item);
    if (feeds_.count(tab) != 0) emit scrollToTopRequested(tab);
    return;
  }
  // The anchor belongs to the old tab's feed, and its offset means nothing for the next one.
  if (!responsive::isLargeScreen(width_)) resetDockScrollAnchor();
  activateTab(*item);
  // Sent only for a choice made here, not when back() or a correction moves the selection.
  emit tabChosen(name);
}

// Leaves in two steps: from another tab it goes to Home, and on Home it asks for confirmation
// instead of closing.
void MainShellModel::back() {
  if (selected_ == AppMenuItem::home) {
    emit exitConfirmationRequested();
    return;
  }
  resetDockScrollAnchor();
  activateTab(AppMenuItem::home);
}

void MainShellModel::quit() {
  if (services_.closeApplication) services_.closeApplication();
}

// Takes the location by value because the coroutine may suspend, and a reference to the caller's
// temporary would then dangle. Without a guard service the push is allowed.
QCoro::Task<void> MainShellModel::guardedPush(std::string location) {
  std::weak_ptr<bool> alive = alive_;
  const bool allowed =
      services_.guardKidsProfileExit ? co_await services_.guardKidsProfileExit() : true;
  // The model may have been destroyed during the wait, so this test must come before `services_`
  // is used again.
  if (!allowed || !alive.lock()) co_return;
  services_.push(location);
}

void MainShellModel::openSettings() { detach(guardedPush("/settings"), "shell"); }
void MainShellModel::openProfiles() { detach(guardedPush("/profiles?manual=1"), "shell"); }
void MainShellModel::openSearch() { services_.push("/search"); }
void MainShellModel::openCalendar() { services_.push("/series-calendar"); }

void MainShellModel::handleTmdbRunningTransition(bool running) {
  // Acts only on the change from running to stopped: the sequence false, true, true, false resets
  // the content once, at the last step.
  if (lastTmdbRunning_ && !running) {
    later([this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.lock()) detach(resetContent(), "shell");
    });
  }
  lastTmdbRunning_ = running;
}

// Clears the response cache before invalidating the content, so that lists reloading afterwards
// are not filled from the old responses.
QCoro::Task<void> MainShellModel::resetContent() {
  std::weak_ptr<bool> alive = alive_;
  if (services_.clearResponseCache) co_await services_.clearResponseCache();
  if (!alive.lock()) co_return;
  if (services_.invalidateContent) services_.invalidateContent();
}

std::optional<double> MainShellModel::heroThreshold() const {
  if (rail() || !in_.heroItems) return std::nullopt;
  // The phone hero's height less the app bar.
  const double hero = responsive::compactFeaturedHeight(width_, height_);
  // A hero of 400 gives a threshold of 344; one shorter than 56 gives 0, so the bar counts as past
  // it from the start.
  return std::max(0.0, hero - 56);
}

void MainShellModel::updateHero(int tab, qreal offset) {
  if (tab != 0) return;
  const auto threshold = heroThreshold();
  if (!threshold) return;
  const bool passed = offset >= *threshold;
  // Scrolling reports many offsets; the signal goes out only when the threshold is crossed in
  // either direction.
  if (passed == heroPassed_) return;
  heroPassed_ = passed;
  emit heroChanged();
}

void MainShellModel::feedScrolled(int tab, qreal offset, bool user) {
  offset = std::max<qreal>(offset, 0);
  // Records that this tab has a feed, which select() needs before it asks for a scroll to the top.
  feeds_.insert(tab);
  updateHero(tab, offset);
  // The hero is updated before this test, so it follows its feed even when another tab is active;
  // the dock listens to the active tab alone.
  if (tab != activeIndex() || rail()) return;
  if (dock_.update(offset, user)) emit dockCompactChanged();
}

void MainShellModel::feedResized(int tab, qreal offset) {
  offset = std::max<qreal>(offset, 0);
  updateHero(tab, offset);
  // A resize can shift the offset without any scrolling. Only an offset near the top is passed on,
  // where the dock expands; larger ones would otherwise move the anchor.
  if (tab != activeIndex() || rail() || offset > DockScrollTracker::kNearTop) return;
  if (dock_.update(offset)) emit dockCompactChanged();
}

void MainShellModel::setWidth(qreal width) {
  if (qFuzzyCompare(width, width_)) return;
  width_ = width;
  emit layoutChanged();
  // The width decides rail(), and with it whether the app bar lies over the hero.
  emit heroChanged();
}

void MainShellModel::setHeight(qreal height) {
  if (qFuzzyCompare(height, height_)) return;
  height_ = height;
  emit layoutChanged();
}

bool MainShellModel::rail() const { return tv_ || responsive::isTablet(width_); }

void MainShellModel::setRailExpanded(bool expanded) {
  if (expanded == railExpanded_) return;
  railExpanded_ = expanded;
  emit railExpandedChanged();
}

QVariantList MainShellModel::destinations() const {
  QVariantList out;
  for (const AppMenuItem item : visible_) {
    out.push_back(QVariantMap{{QStringLiteral("item"), shellItemName(item)},
                              {QStringLiteral("label"), menuItemLabel(item)},
                              {QStringLiteral("symbol"), static_cast<int>(shellItemSymbol(item))}});
  }
  return out;
}

QString MainShellModel::selectedItem() const { return shellItemName(selected_); }
QString MainShellModel::activeItem() const { return shellItemName(active_); }

// Bit n stands for the tab with navigation index n, so visited tabs 0 and 2 give 5. The masks can
// only clear bits: `visited_` itself is untouched, and a tab masked out here returns once the
// condition ends. On a low-memory TV with tabs 0, 1 and 2 visited and 2 active, 7 becomes 5.
int MainShellModel::builtTabs() const {
  int bits = 0;
  for (const int tab : visited_) bits |= 1 << tab;
  // Live is in the stack only while it is visible.
  if (!liveVisible_) bits &= ~(1 << navigationIndex(AppMenuItem::live));
  // A streaming stick keeps only the active catalogue tab (Home always).
  if (tv_ && in_.lowMemoryDevice) bits &= 1 | (1 << activeIndex());
  return bits;
}

// The bar's background, content colour and shadows all follow this one test, so they switch
// together on heroChanged.
bool MainShellModel::overHero() const {
  return !rail() && active_ == AppMenuItem::home && in_.heroItems && !heroPassed_;
}

QColor MainShellModel::appBarColor() const {
  return overHero() ? QColor(Qt::transparent) : Theme::instance().scaffoldBackground();
}

QColor MainShellModel::appBarContentColor() const {
  return overHero() ? QColor(Qt::white) : Theme::instance().text();
}

TextShadows MainShellModel::appBarShadows() const {
  return overHero() ? TextShadows::overPicture() : TextShadows{};
}

QColor MainShellModel::appBarCalendarColor() const { return Theme::instance().text(); }

bool MainShellModel::seasonal() const { return isSeasonal(in_.visualTheme); }

QString MainShellModel::visualTheme() const {
  return QString::fromUtf8(visualThemeIdName(in_.visualTheme).data());
}

QString MainShellModel::syncBannerText() const {
  // The qualification is needed: the member of the same name hides the free function.
  return ombrix::syncBannerText(in_.latestProgress);
}

QString MainShellModel::tmdbBannerText() const { return ombrix::tmdbBannerText(in_.tmdbProgress); }

QString MainShellModel::profileLabel() const {
  return in_.profile ? QString::fromStdString(in_.profile->name)
                     : AppLocalizations::instance().manageProfiles();
}

QString MainShellModel::profileName() const {
  return in_.profile ? QString::fromStdString(in_.profile->name) : QString();
}

QString MainShellModel::profileInitial() const {
  // Trimming first makes " anna" give "A" and a name of blanks give no initial.
  const QString name = profileName().trimmed();
  return name.isEmpty() ? QString() : name.left(1).toUpper();
}

QString MainShellModel::tabTitle(int tab) const {
  // Checked before the cast, since the index arrives as a plain int; anything outside the tabs
  // gets an empty title.
  if (tab < 0 || tab > navigationIndex(AppMenuItem::live)) return {};
  return menuItemLabel(static_cast<AppMenuItem>(tab));
}

}  // namespace ombrix
