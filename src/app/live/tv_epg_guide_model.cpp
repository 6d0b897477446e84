/*
 * Drives the TV live guide: a category sidebar, a content area showing one view at a time, and a
 * preview banner. Category choices, provider values and mode changes run update(), which resolves
 * the selection, follows its channel page, adds now-playing data, picks the view and hands the
 * result to the child models. The grid and home models are made when their view shows and dropped
 * when it leaves. focusPanel_ records which side owns the focus; content takes it only once it is
 * ready and while the content scope still holds it.
 */
#include "app/live/tv_epg_guide_model.h"

#include <algorithm>
#include <cstdio>

#include <QGuiApplication>
#include <QQuickWindow>

#include "app/kit/live_channel_quick_actions.h"
#include "app/live/live_tab_rules.h"
#include "base/async/async.h"
#include "providers/category_page_cells.h"
#include "providers/epg_preview_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/favorite_views_cells.h"
#include "providers/live_category_merge_cells.h"
#include "runtime/focus/directional_navigation.h"
#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/focus_utilities.h"
#include "runtime/focus/key_names.h"
#include "runtime/focus/next_frame.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// An id with this prefix marks an add-on category, which brings its own channels and has no page
// provider.
constexpr const char* kAddonCategoryPrefix = "stremio-live:";

std::string languageCode() { return AppLocalizations::instance().languageCode(); }

// Copies the shared channels into plain values for the receivers that take a vector; a null list
// gives an empty one.
std::vector<Channel> channelValues(const ChannelRefList& list) {
  std::vector<Channel> out;
  if (!list) return out;
  out.reserve(list->size());
  for (const ChannelRef& c : *list) out.push_back(*c);
  return out;
}

// Compares the references, not the channels' contents: a reloaded channel with identical fields is
// a new object and counts as a change.
bool sameChannels(const std::vector<ChannelRef>& a, const std::vector<ChannelRef>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

// Resolves the selected id to the kind of feed behind it and the key that feed is read by. The
// result points into `categories`, so it holds only while that vector is unchanged; the guide
// therefore runs update() after it replaces its categories.
TvGuideSelection tvGuideSelection(const std::optional<std::string>& selected,
                                  const std::vector<CategoryWithChannels>& categories) {
  TvGuideSelection s;
  s.id = kLiveTabHomeId;
  if (!selected || *selected == kLiveTabHomeId) return s;
  if (*selected == kLiveTabFavoritesId) {
    s.kind = TvGuideSelection::Kind::favorites;
    s.id = kLiveTabFavoritesId;
    return s;
  }
  const auto found = std::find_if(categories.begin(), categories.end(),
                                  [&](const CategoryWithChannels& c) { return c.id == *selected; });
  // An id that is no longer listed falls back to the live home set up at the top.
  if (found == categories.end()) return s;
  s.category = &*found;
  s.id = found->id;
  std::vector<std::string> members = found->mergedCategoryIds.value_or(std::vector<std::string>{});
  // A category without merged members stands for itself, so it counts as one member.
  if (members.empty()) members = {found->id};
  // Tested before the member count, so an add-on category reads its own channels even when it
  // lists several members.
  if (found->id.starts_with(kAddonCategoryPrefix)) {
    s.kind = TvGuideSelection::Kind::addon;
    s.pageKey = found->id;
    s.liveCategoryId = found->id;
    return s;
  }
  if (members.size() >= 2) {
    // Sorted so that the key does not depend on the order of the members: both {"9", "12"} and
    // {"12", "9"} give "12,9", as the comparison is by text and not by number.
    std::sort(members.begin(), members.end());
    std::string key;
    for (const std::string& m : members) key += (key.empty() ? "" : ",") + m;
    s.kind = TvGuideSelection::Kind::merged;
    s.pageKey = key;
    s.liveCategoryId = key;
    return s;
  }
  s.kind = TvGuideSelection::Kind::single;
  s.pageKey = found->id;
  s.liveCategoryId = found->id;
  return s;
}

// Local time in 24-hour form whatever the platform setting, such as "08:05". Five characters and
// the terminator fit the buffer.
std::string tvGuideTime(const DateTime& at) {
  const DateTime local = at.toLocal();
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", local.hour(), local.minute());
  return text;
}

// The clock is the given one, else the container's, else the system's; clock() repeats this order
// so that the banner and the now-playing data agree on the time. The now-playing helper calls
// update() when its data changes.
TvEpgGuideModel::TvEpgGuideModel(TvEpgGuideServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      nowPlaying_(services_.clock       ? *services_.clock
                  : services_.container ? services_.container->clock()
                                        : Clock::system(),
                  [this] { update(); }) {
  // The sidebar and the panel are made before any listener below, because update() uses both
  // without a null check.
  EpgCategorySidebarModel::Services sidebar;
  sidebar.onSelect = [this](const std::string& id, bool enter) { selectCategory(id, enter); };
  sidebar.onEnterContent = [this] { enterContent(); };
  sidebar.onCycleDisplayMode = [this] {
    if (services_.cycleDisplayMode) services_.cycleDisplayMode();
  };
  sidebar.onMoveLeftToMenu = services_.moveLeftToMenu;
  sidebar.onRegisterEntry = services_.registerEntry;
  sidebar.routeCurrent = services_.routeCurrent;
  sidebar_ = new EpgCategorySidebarModel(std::move(sidebar), this);

  TvLiveChannelsPanelModel::Services panel;
  panel.clock = &clock();
  panel.languageCode = languageCode();
  // The panel hands over a plain channel. The shared object with the same id is looked up so that
  // the banner holds the very object in the list; a copy serves when the list no longer has it.
  panel.onFocusChannel = [this](const Channel& channel) {
    ChannelRef ref;
    if (shown_) {
      for (const ChannelRef& c : *shown_) {
        if (c->id == channel.id) ref = c;
      }
    }
    setPreview(ref ? ref : std::make_shared<const Channel>(channel), std::nullopt);
  };
  panel.onReturnToSidebar = [this] { returnToSidebar(); };
  panel.onLoadMore = [this] { loadMore(); };
  panel.onOpenChannel = [this](const Channel& channel) { openChannel(channel); };
  panel.quickActions = [this](const Channel& channel) { openChannelQuickActions(channel); };
  if (services_.container) {
    panel.guidePreviews = &services_.container->read(epgPreviewProvider.notifier());
    panel.container = services_.container;
  }
  panel_ = new TvLiveChannelsPanelModel(std::move(panel), this);

  if (services_.container) {
    state::ProviderContainer& c = *services_.container;
    categoriesSub_ = c.listen(
        liveDirectCategoriesProvider,
        [this](const state::AsyncValue<std::vector<CategoryWithChannels>>& value) {
          categoriesHaveValue_ = value.hasValue();
          // Loading and failure count only without a value, so a refresh, or a failed one, keeps
          // the known categories on screen.
          categoriesLoading_ = value.isLoading() && !value.hasValue();
          categoriesFailed_ = value.hasError() && !value.hasValue();
          std::vector<CategoryWithChannels> next =
              value.hasValue() ? *value.valueOrNull() : std::vector<CategoryWithChannels>{};
          // An equal list is not pushed again, which spares the sidebar and the home a rebuild on
          // each provider notification.
          if (next != categories_) {
            categories_ = std::move(next);
            sidebar_->setCategories(categories_);
            if (home_) home_->setCategories(categories_);
          }
          // Runs even when the list is equal, since the loading or failure flag may have changed.
          update();
        },
        true);
    previewsSub_ = c.listen(
        epgPreviewProvider,
        [this](const std::shared_ptr<const EpgPreviewMap>& previews) {
          previews_ = previews;
          update();
        },
        true);
    refreshSub_ = c.listen(
        epgRefreshProvider,
        [this](const EpgRefreshState& state) {
          // The refresh state only affects the banner's skeleton, so the lists need no update().
          refreshState_ = state;
          emit bannerChanged();
        },
        true);
  } else {
    // Nothing will load without a container; with the flag cleared the live home shows its empty
    // message rather than an endless loading view.
    categoriesLoading_ = false;
  }
  update();
}

TvEpgGuideModel::~TvEpgGuideModel() { *alive_ = false; }

Clock& TvEpgGuideModel::clock() const {
  if (services_.clock) return *services_.clock;
  return services_.container ? services_.container->clock() : Clock::system();
}

void TvEpgGuideModel::setDisplayMode(LiveDisplayMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  // The child models learn the mode before update() chooses between the panel and the guide by it.
  sidebar_->setDisplayMode(mode);
  panel_->setDisplayMode(mode);
  emit displayModeChanged();
  update();
}

void TvEpgGuideModel::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  emit activeChanged();
  // update() passes the new flag on to the sidebar and the grid and may bring the focus into the
  // content.
  update();
}

void TvEpgGuideModel::setContentScope(QQuickItem* scope) {
  if (scope == contentScope_) return;
  contentScope_ = scope;
  emit contentScopeChanged();
}

void TvEpgGuideModel::setEntryNode(QQuickItem* node) {
  if (node == entryNode_) return;
  entryNode_ = node;
  emit entryNodeChanged();
}

// Keeps one subscription on the page behind the current selection. update() calls it on each pass,
// so it returns early while the feed is the same. The name it compares carries the kind as well as
// the key, as in "merged:12,9" or "single:12".
void TvEpgGuideModel::followPage() {
  std::string wanted;
  switch (selection_.kind) {
    case TvGuideSelection::Kind::favorites:
      wanted = "favorites";
      break;
    case TvGuideSelection::Kind::merged:
      wanted = "merged:" + selection_.pageKey;
      break;
    case TvGuideSelection::Kind::single:
      wanted = "single:" + selection_.pageKey;
      break;
    case TvGuideSelection::Kind::addon:
      wanted = "addon:" + selection_.pageKey;
      break;
    case TvGuideSelection::Kind::home:
      break;
  }
  // An add-on category has no provider to report changes, so its channels are compared on each
  // pass; a reload of the categories may have brought new ones.
  if (selection_.kind == TvGuideSelection::Kind::addon && wanted == pageFollowed_) {
    // The category's own channels, a new list only when they changed.
    if (!sameChannels(selection_.category->channels, addonChannels_)) {
      addonChannels_ = selection_.category->channels;
      input_ = std::make_shared<const std::vector<ChannelRef>>(addonChannels_);
    }
    return;
  }
  if (wanted == pageFollowed_) return;
  pageFollowed_ = wanted;
  // The old subscription goes before the fields are reset, so the previous page can no longer
  // write into them.
  pageSub_ = {};
  input_ = nullptr;
  addonChannels_.clear();
  pageLoading_ = false;
  pageFailed_ = false;
  pageHasMore_ = false;
  pageTotal_.reset();
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  // Shared by the single and merged pages, which deliver the same page type. As with the
  // categories, loading and failure count only while there is no value.
  const auto followPageValue = [this](const state::AsyncValue<CategoryPage>& value) {
    pageLoading_ = value.isLoading() && !value.hasValue();
    pageFailed_ = value.hasError() && !value.hasValue();
    if (const auto& page = value.valueOrNull()) {
      // The list object is replaced only when its channels differ, so a notification that changes
      // just the paging fields keeps its identity.
      if (!input_ || !sameChannels(*input_, page->channels)) {
        input_ = std::make_shared<const std::vector<ChannelRef>>(page->channels);
      }
      pageHasMore_ = page->hasMore;
      pageTotal_ = page->totalCount;
    } else {
      pageHasMore_ = false;
      pageTotal_.reset();
    }
    // A value delivered while update() is still following the page is only stored, as update()
    // reads these fields right after; a later one needs its own pass.
    if (!updating_) update();
  };
  switch (selection_.kind) {
    case TvGuideSelection::Kind::favorites:
      pageSub_ = c.listen(
          tvGuideLiveFavoritesProvider,
          [this](const state::AsyncValue<ChannelListRef>& value) {
            const auto& list = value.valueOrNull();
            std::vector<ChannelRef> refs;
            if (list && *list) {
              // The favourites arrive as plain channels, so each delivery wraps them in new shared
              // objects and makes a new list. A missing or null value gives an empty list.
              for (const Channel& ch : **list) refs.push_back(std::make_shared<const Channel>(ch));
            }
            input_ = std::make_shared<const std::vector<ChannelRef>>(std::move(refs));
            if (!updating_) update();
          },
          true);
      break;
    case TvGuideSelection::Kind::merged:
      pageSub_ =
          c.listen(mergedLiveCategoryPageProvider(selection_.pageKey), followPageValue, true);
      break;
    case TvGuideSelection::Kind::single:
      pageSub_ = c.listen(categoryPageProvider(CategoryPageKey{selection_.pageKey, "live"}),
                          followPageValue, true);
      break;
    case TvGuideSelection::Kind::addon:
      addonChannels_ = selection_.category->channels;
      input_ = std::make_shared<const std::vector<ChannelRef>>(addonChannels_);
      break;
    case TvGuideSelection::Kind::home:
      break;
  }
}

// The single place where the state is turned into what the screen shows. First the selection and
// its page are settled, then the list, the banner, the view and the child models follow in that
// order, each relying on the one before.
void TvEpgGuideModel::update() {
  // A call that arrives while the selection and page are being settled only asks for another
  // round, so the loop ends on the latest state without recursion.
  if (updating_) {
    updateAgain_ = true;
    return;
  }
  updating_ = true;
  do {
    updateAgain_ = false;
    selection_ = tvGuideSelection(selectedCategoryId_, categories_);
    followPage();
  } while (updateAgain_);
  updating_ = false;

  using Kind = TvGuideSelection::Kind;
  bool loading = false;
  bool failed = false;
  hasMore_ = false;
  // The count beside the selected category: an add-on's own number of channels, or the page's
  // total when it is known. The home and the favourites show none.
  count_.reset();
  switch (selection_.kind) {
    case Kind::home:
      loading = categoriesLoading_;
      failed = categoriesFailed_;
      break;
    case Kind::favorites:
      break;
    case Kind::addon:
      count_ = static_cast<int64_t>(input_ ? input_->size() : 0);
      break;
    case Kind::merged:
    case Kind::single:
      loading = pageLoading_;
      failed = pageFailed_;
      count_ = pageTotal_;
      hasMore_ = pageHasMore_;
      break;
  }
  const ChannelRefList before = shown_;
  // The home has no channel list. Elsewhere a missing page counts as an empty list, and the
  // now-playing data is merged over the input without replacing input_.
  shown_ = selection_.kind == Kind::home ? nullptr
                                         : nowPlaying_.apply(input_ ? input_ : empty_, previews_);

  // The banner follows fresh now-playing data of its channel, and the first
  // list shown seeds it.
  if (previewChannel_ && shown_) {
    for (const ChannelRef& c : *shown_) {
      // The same id in a different object means refreshed data, so the banner takes the new object
      // and keeps its chosen programme.
      if (c->id == previewChannel_->id && c != previewChannel_) {
        previewChannel_ = c;
        emit bannerChanged();
        break;
      }
    }
  }
  if (!previewSeeded_ && shown_ && !shown_->empty()) {
    // Set once and never cleared. selectCategory() empties the preview, so after a category change
    // the banner waits for a focused channel instead of taking the first one.
    previewSeeded_ = true;
    setPreview(shown_->front(), std::nullopt);
  }

  const AppLocalizations& l = AppLocalizations::instance();
  // The order decides: loading hides a failure, and a failure hides emptiness. The guide is
  // reached only with a non-empty list in guide mode, and the panel remains for the other modes.
  View next = View::panel;
  QString message;
  if (loading) {
    next = View::loading;
  } else if (failed) {
    next = View::failed;
    message = selection_.kind == Kind::home ? l.failedToLoadContent() : l.failedToLoadCategory();
  } else if (selection_.kind == Kind::home && categories_.empty()) {
    next = View::noLiveChannels;
    message = l.noLiveChannels();
  } else if (selection_.kind == Kind::home) {
    next = View::home;
  } else if (!shown_ || shown_->empty()) {
    next = View::empty;
    message = selection_.kind == Kind::favorites ? l.noFavorites() : l.noChannelsInCategory();
  } else if (mode_ == LiveDisplayMode::epg) {
    next = View::guide;
  }
  // The lists are compared by identity, so a new list object counts as a change even if its
  // channels look alike.
  const bool changed = next != view_ || message != message_ || before != shown_;
  view_ = next;
  message_ = message;

  sidebar_->setSelectedId(selection_.id);
  sidebar_->setSelectedCount(count_);
  sidebar_->setActive(active_ && focusPanel_ == FocusPanel::categories);
  sidebar_->setFocusRequest(focusRequest_);
  // The panel is fed only while it shows; in other views it keeps its last list.
  if (view_ == View::panel) {
    panel_->setLiveCategoryId(selection_.liveCategoryId);
    panel_->setChannels(shown_, hasMore_);
  }
  // Both run after view_ and shown_ are set, and before contentChanged, so that whoever reacts to
  // the new view finds its model in place.
  syncGrid();
  syncHome();
  if (changed) emit contentChanged();
  scheduleContentFocus();
}

void TvEpgGuideModel::syncGrid() {
  if (view_ != View::guide) {
    if (grid_) {
      // Deleted later rather than at once, because this can run inside one of the grid's own
      // callbacks, such as leaveGrid. The pointer is cleared before the signal, so listeners see
      // no grid.
      grid_->deleteLater();
      grid_ = nullptr;
      gridChannels_ = nullptr;
      emit gridChanged();
    }
    return;
  }
  const bool made = grid_ == nullptr;
  if (made) {
    LiveEpgGridServices services;
    services.container = services_.container;
    services.clock = services_.clock;
    services.tv = true;
    // Fixed for the life of the grid, which is why selectCategory() drops the grid instead of
    // reusing it for another category.
    services.liveCategoryId = selection_.liveCategoryId;
    services.openChannel = [this](const Channel& channel) { openChannel(channel); };
    services.channelActions = [this](const Channel& channel) { openChannelQuickActions(channel); };
    services.leaveGrid = [this] { returnToSidebar(); };
    services.loadMore = [this] { loadMore(); };
    services.selectionChanged = [this](int row, const Channel& channel,
                                       const std::optional<EpgProgram>& programme) {
      gridSelectionChanged(row, channel, programme);
    };
    grid_ = new LiveEpgGridModel(std::move(services), this);
  }
  // Channels are handed over only when the list object or the paging flag changed. The focused row
  // goes along, so a longer list or fresh now-playing data does not throw the selection back to
  // the top.
  if (made || gridChannels_ != shown_ || grid_->hasMore() != hasMore_) {
    gridChannels_ = shown_;
    grid_->setChannels(channelValues(shown_), hasMore_, focusedRow_);
  }
  grid_->setActive(active_ && focusPanel_ == FocusPanel::channels);
  // Announced last, so a view that binds to the new grid finds its channels and active state
  // already set.
  if (made) emit gridChanged();
}

void TvEpgGuideModel::syncHome() {
  if (view_ != View::home) {
    if (home_) {
      home_->deleteLater();
      home_ = nullptr;
      emit homeChanged();
    }
    return;
  }
  // A home that is already there is kept; later category changes reach it from the categories
  // listener.
  if (home_) return;
  LiveHomeServices services =
      services_.homeServices ? services_.homeServices() : LiveHomeServices{};
  // The container given with the home's services wins, and the guide's own fills the gap.
  if (!services.container) services.container = services_.container;
  services.tv = true;
  services.openCategory = [this](const std::string& id) { selectCategory(id, true); };
  home_ = new LiveHomeModel(std::move(services), this);
  home_->setExitsToSidebar(true);
  home_->setCategories(categories_);
  connect(home_, &LiveHomeModel::exitToSidebar, this, &TvEpgGuideModel::returnToSidebar);
  // The home reports when its content can take focus, so it does not use the next-frame wait of
  // scheduleContentFocus().
  connect(home_, &LiveHomeModel::ready, this, &TvEpgGuideModel::focusReadyContent);
  emit homeChanged();
}

void TvEpgGuideModel::gridSelectionChanged(int row, const Channel& channel,
                                           const std::optional<EpgProgram>& programme) {
  focusedRow_ = row;
  ChannelRef ref;
  // The row is used only if it is in range and still holds the same channel, since the list may
  // have changed since the grid read it; otherwise the banner gets a copy.
  if (shown_ && row >= 0 && row < static_cast<int>(shown_->size()) &&
      (*shown_)[static_cast<size_t>(row)]->id == channel.id) {
    ref = (*shown_)[static_cast<size_t>(row)];
  }
  setPreview(ref ? ref : std::make_shared<const Channel>(channel), programme);
}

// Sets what the banner shows and signals only a visible change. A programme is the same when its
// id and start time match, while a channel must be the same object. Both values are stored in
// either case.
void TvEpgGuideModel::setPreview(ChannelRef channel, std::optional<EpgProgram> programme) {
  const bool same = channel == previewChannel_ &&
                    programme.has_value() == previewProgramme_.has_value() &&
                    (!programme || (programme->id == previewProgramme_->id &&
                                    programme->startTime == previewProgramme_->startTime));
  previewChannel_ = std::move(channel);
  previewProgramme_ = std::move(programme);
  if (!same) emit bannerChanged();
}

void TvEpgGuideModel::selectCategory(const std::string& id, bool enterCategory) {
  selectedCategoryId_ = id;
  focusedRow_ = 0;
  // The old category's channel must not stay in the banner; a null channel leaves it blank.
  setPreview(nullptr, std::nullopt);
  const FocusPanel panel = enterCategory ? FocusPanel::channels : FocusPanel::categories;
  const bool panelChanged = panel != focusPanel_;
  // Set before update(), which derives the active flags of the sidebar and the grid from it; the
  // signal follows once they agree.
  focusPanel_ = panel;
  // The grid starts again at its first row.
  if (grid_) {
    grid_->deleteLater();
    grid_ = nullptr;
    gridChannels_ = nullptr;
    emit gridChanged();
  }
  update();
  if (panelChanged) emit focusPanelChanged();
  // The focus goes to the scope itself, because the content may still be loading. Holding it there
  // is what later lets focusReadyContent() move it to the entry.
  if (enterCategory && contentScope_) focus::focusItem(contentScope_, Qt::OtherFocusReason);
}

void TvEpgGuideModel::enterContent() {
  // Moves the focus even when the content is already the current panel; only the state change
  // below is skipped then.
  if (contentScope_) focus::focusItem(contentScope_, Qt::TabFocusReason);
  if (focusPanel_ == FocusPanel::channels) return;
  focusPanel_ = FocusPanel::channels;
  update();
  emit focusPanelChanged();
}

void TvEpgGuideModel::returnToSidebar() {
  focusPanel_ = FocusPanel::categories;
  // A counter rather than a flag, so that a second return is a new request even if the sidebar was
  // already the current panel.
  ++focusRequest_;
  update();
  emit focusPanelChanged();
}

bool TvEpgGuideModel::routeCurrent() const {
  // Without a callback the route counts as current.
  return !services_.routeCurrent || services_.routeCurrent();
}

// Tells whether the focus rests on the content as a whole rather than on a control in it. Only
// then may ready content take the focus; a viewer already on a tile or button is not moved.
bool TvEpgGuideModel::contentScopeHoldsFocus() const {
  QQuickWindow* window = contentScope_ ? contentScope_->window() : nullptr;
  QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
  if (!focused) return false;
  if (focused == contentScope_) return true;
  // A view's own scope inside the content (a loader, a list) holding the
  // focus with no item of it focused counts as the content scope itself.
  const QQuickItem* entry =
      view_ == View::panel ? panel_->entryNode() : static_cast<QQuickItem*>(entryNode_.data());
  // A focused item inside the content that is neither the entry nor reachable by Tab is taken for
  // a bare inner scope.
  return focus::contains(contentScope_, focused) && focused != entry &&
         !focused->activeFocusOnTab();
}

void TvEpgGuideModel::scheduleContentFocus() {
  if (!active_ || !routeCurrent() || focusPanel_ != FocusPanel::channels) return;
  // A loading view has nothing to focus, and the home calls focusReadyContent() through its own
  // signal.
  if (view_ == View::loading || view_ == View::home) return;
  if (!contentScopeHoldsFocus()) return;
  // The new view's items get a frame to be created and laid out before one of them is chosen.
  afterNextFrame(contentScope_, this, [this] { focusReadyContent(); });
}

void TvEpgGuideModel::contentFocusChanged() { scheduleContentFocus(); }

void TvEpgGuideModel::focusReadyContent() {
  // Checked again, because the panel, the route or the focus may have changed during the frame,
  // and the home's signal comes here without the earlier checks.
  if (focusPanel_ != FocusPanel::channels || !active_ || !routeCurrent()) return;
  if (!contentScopeHoldsFocus()) return;
  QQuickItem* entry = view_ == View::panel ? panel_->entryNode() : entryNode_.data();
  // Three attempts, from the most specific: the content scope with its entry, the entry directly,
  // then the first item that can take the focus. If none is laid out yet, the focus stays where it
  // is.
  if (focusLiveContent(contentScope_, entry)) return;
  // The entry sits in a view's own focus scope: focused directly.
  if (entry && hasLaidOutTvFocusTarget(entry)) {
    focus::focusItem(entry, Qt::TabFocusReason);
    return;
  }
  // A view with its own scope and no entry (the error view's Retry): its
  // first laid-out focusable item.
  focus::Focusables found;
  focus::collectFocusables(contentScope_, nullptr, found);
  for (QQuickItem* item : found.items) {
    if (focus::canTakeFocus(item) && hasLaidOutTvFocusTarget(item)) {
      focus::focusItem(item, Qt::TabFocusReason);
      return;
    }
  }
}

// Returns true when the key is used up here. A focused control inside the content handles its own
// keys, except in the failed view, where the key towards the sidebar still leaves the content.
bool TvEpgGuideModel::contentKey(int qtKey, bool isRepeat, bool descendantFocused) {
  Q_UNUSED(isRepeat);
  const bool failed = view_ == View::failed;
  if (descendantFocused && !failed) return false;
  const LogicalKey key = logicalKey(qtKey);
  const std::string name(logicalKeyName(key));
  const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
  // The key follows the layout direction: left goes back to the sidebar in a left-to-right layout,
  // right in a right-to-left one.
  if (!name.empty() && name == previousNavigationKey(direction)) {
    returnToSidebar();
    return true;
  }
  if (descendantFocused) return false;
  // With only the scope focused, forward, up and down are used up so that they do not move the
  // focus out of content that is not ready.
  return (!name.empty() && name == nextNavigationKey(direction)) || key == LogicalKey::arrowDown ||
         key == LogicalKey::arrowUp;
}

void TvEpgGuideModel::retry() {
  // The button that was pressed may disappear with the failed view, so the scope takes the focus
  // back first; the reloaded content can then claim it.
  if (contentScope_ && contentScope_->hasActiveFocus())
    focus::focusItem(contentScope_, Qt::OtherFocusReason);
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  switch (selection_.kind) {
    case TvGuideSelection::Kind::home:
      c.invalidate(liveDirectCategoriesProvider);
      break;
    case TvGuideSelection::Kind::merged:
      c.invalidate(mergedLiveCategoryPageProvider(selection_.pageKey));
      break;
    case TvGuideSelection::Kind::single:
      c.invalidate(categoryPageProvider(CategoryPageKey{selection_.pageKey, "live"}));
      break;
    // These two kinds never reach the failed view, so there is nothing to reload.
    case TvGuideSelection::Kind::favorites:
    case TvGuideSelection::Kind::addon:
      break;
  }
}

void TvEpgGuideModel::loadMore() {
  // hasMore_ is set only for single and merged pages, so other selections stop here. The loaded
  // channels arrive through the page subscription, not from this call.
  if (!services_.container || !hasMore_) return;
  state::ProviderContainer& c = *services_.container;
  if (selection_.kind == TvGuideSelection::Kind::merged) {
    detach(c.read(mergedLiveCategoryPageProvider(selection_.pageKey).notifier()).loadMore(),
           "tvGuide");
  } else if (selection_.kind == TvGuideSelection::Kind::single) {
    detach(c.read(categoryPageProvider(CategoryPageKey{selection_.pageKey, "live"}).notifier())
               .loadMore(),
           "tvGuide");
  }
}

void TvEpgGuideModel::openChannel(const Channel& channel) {
  if (!services_.openChannel) return;
  // The whole shown list goes along with the channel, including the now-playing data merged into
  // it.
  services_.openChannel(channel, channelValues(shown_), channel.localizedTitle(""),
                        selection_.liveCategoryId);
}

void TvEpgGuideModel::openChannelQuickActions(const Channel& channel) {
  // A handler from the services replaces the built-in quick actions entirely.
  if (services_.channelActions) {
    services_.channelActions(channel, selection_.liveCategoryId);
    return;
  }
  detach(showLiveChannelQuickActions(this, selection_.liveCategoryId, channel), "tvGuide");
}

// ---- The preview banner ----

QString TvEpgGuideModel::bannerTitle() const {
  return previewChannel_ ? QString::fromStdString(previewChannel_->localizedTitle(languageCode()))
                         : QString();
}

QString TvEpgGuideModel::bannerLogoUrl() const {
  return previewChannel_ ? QString::fromStdString(previewChannel_->logoUrl.value_or(""))
                         : QString();
}

namespace {

// The programme chosen in the guide wins over the channel's current one; null means neither
// exists. The pointer refers into the arguments, so it must not outlive them.
const EpgProgram* shownProgramme(const ChannelRef& channel,
                                 const std::optional<EpgProgram>& given) {
  if (given) return &*given;
  if (channel && channel->epg && channel->epg->currentProgram) {
    return &*channel->epg->currentProgram;
  }
  return nullptr;
}

}  // namespace

bool TvEpgGuideModel::bannerLive() const {
  // Without a chosen programme the banner stands for the channel itself, which counts as live. A
  // chosen one from 20:00 to 21:00 is live at 20:30 and no longer at 21:00.
  if (!previewProgramme_) return true;
  const DateTime now = clock().now();
  return previewProgramme_->startTime < now && now < previewProgramme_->endTime;
}

QString TvEpgGuideModel::bannerBadge() const {
  if (bannerLive()) return AppLocalizations::instance().live().toUpper();
  // A programme is certain to be set here, because bannerLive() returns true without one.
  return QString::fromStdString(tvGuideTime(previewProgramme_->startTime));
}

QString TvEpgGuideModel::bannerLine() const {
  if (!previewChannel_) return {};
  const EpgProgram* p = shownProgramme(previewChannel_, previewProgramme_);
  // The text stays empty while the skeleton stands in for it; once no guide data is expected, the
  // general live text takes its place. With a programme the line reads like "News  20:00 - 20:30".
  if (!p) return bannerSkeleton() ? QString() : AppLocalizations::instance().liveBroadcast();
  return QString::fromStdString(p->title + "  " + tvGuideTime(p->startTime) + " - " +
                                tvGuideTime(p->endTime));
}

QString TvEpgGuideModel::bannerDescription() const {
  const EpgProgram* p = shownProgramme(previewChannel_, previewProgramme_);
  return p && p->description ? QString::fromStdString(*p->description) : QString();
}

// Shown only while guide data may still come: the channel has no programme at all and its source
// is being refreshed. When the refresh ends, bannerLine() falls back to its general text.
bool TvEpgGuideModel::bannerSkeleton() const {
  if (!previewChannel_ || shownProgramme(previewChannel_, previewProgramme_)) return false;
  return !previewChannel_->hasEpgPrograms() && refreshState_.isLoading(previewChannel_->sourceId);
}

// A value of -1 means there is no progress to show: no channel, no programme, one that is not on
// air, or a channel without progress of its own. The value is that of the channel's current
// programme.
double TvEpgGuideModel::bannerProgress() const {
  if (!previewChannel_ || !shownProgramme(previewChannel_, previewProgramme_) || !bannerLive())
    return -1;
  return previewChannel_->currentProgramProgress(clock().now()).value_or(-1);
}

}  // namespace ombrix
