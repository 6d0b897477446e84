/*
 * Drives the page where live channels are hidden, renamed and reordered within a category.
 * Categories arrive through a container listener; selecting one loads its channels page by page
 * into channels_, and showRows copies them to the list model rows_. Reorder mode instead loads the
 * whole category into session_, which then supplies the rows until the mode ends and its order is
 * stored. Loads are coroutines that may overlap, so generation_ marks the current one and late
 * results are dropped. Hide and rename change the rows first and call the backend actions
 * afterwards.
 */
#include "app/settings/channel_management_model.h"

#include <algorithm>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/live/channel_management_rules.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/catalogue_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_channel_order_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

int ChannelManagementRows::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(channels_.size());
}

QVariant ChannelManagementRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(channels_.size())) return {};
  const LocalChannel& c = channels_[static_cast<size_t>(index.row())];
  switch (role) {
    case ChannelIdRole:
      return q(c.id);
    case NameRole:
      return q(managedDisplayName(c));
    case HintNameRole:
      return q(c.cleanedName);
    case HiddenRole:
      return c.isHidden;
    case RenamedRole:
      return c.userRename.has_value();
    case PosterRole:
      return c.sourcePosterUrl ? q(*c.sourcePosterUrl) : QString();
    case CanMoveUpRole:
      // The two move roles depend on the row's position alone, so moveRow has to announce them
      // again even for channels it did not touch.
      return index.row() > 0;
    case CanMoveDownRole:
      return index.row() + 1 < static_cast<int>(channels_.size());
    default:
      return {};
  }
}

QHash<int, QByteArray> ChannelManagementRows::roleNames() const {
  return {{ChannelIdRole, "channelId"}, {NameRole, "name"},
          {HintNameRole, "hintName"},   {HiddenRole, "hidden"},
          {RenamedRole, "renamed"},     {PosterRole, "poster"},
          {CanMoveUpRole, "canMoveUp"}, {CanMoveDownRole, "canMoveDown"}};
}

void ChannelManagementRows::reset(std::vector<LocalChannel> channels) {
  beginResetModel();
  channels_ = std::move(channels);
  endResetModel();
}

// `to` is the index the row has after the move, unlike the target that Qt and the session expect.
void ChannelManagementRows::moveRow(int from, int to) {
  const int count = static_cast<int>(channels_.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  // Qt counts the target before the removal: moving row 1 to 3 passes 4, moving 3 to 1 passes 1.
  // Passing 2 for a move from 1 to 2 would mean no move, which Qt rejects.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  LocalChannel moved = std::move(channels_[static_cast<size_t>(from)]);
  channels_.erase(channels_.begin() + from);
  // After the erase, `to` is already the final place: in A B C D, moving 0 to 2 leaves B C D and
  // then gives B C A D.
  channels_.insert(channels_.begin() + to, std::move(moved));
  endMoveRows();
  // The first and last rows' Up and Down follow.
  emit dataChanged(index(0), index(count - 1), {CanMoveUpRole, CanMoveDownRole});
}

void ChannelManagementRows::patchWhere(const std::function<bool(const LocalChannel&)>& match,
                                       const std::function<void(LocalChannel&)>& patch) {
  for (size_t i = 0; i < channels_.size(); ++i) {
    if (!match(channels_[i])) continue;
    patch(channels_[i]);
    const QModelIndex at = index(static_cast<int>(i));
    // Names the roles that a hide or rename can alter; a patch that changes another field needs
    // its role added here.
    emit dataChanged(at, at, {NameRole, HiddenRole, RenamedRole});
  }
}

ChannelManagementModel::ChannelManagementModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ChannelManagementModel::changed);
}

ChannelManagementModel::ChannelManagementModel(ChannelManagementServices services, bool tv,
                                               QObject* parent)
    : ChannelManagementModel(parent) {
  services_ = std::move(services);
  tv_ = tv;
  start();
}

// The guards in this class test whether weak copies of alive_ have expired, not its value, so a
// strong copy held elsewhere would let them pass after destruction.
ChannelManagementModel::~ChannelManagementModel() { *alive_ = false; }

void ChannelManagementModel::setTv(bool tv) {
  if (tv == tv_) return;
  tv_ = tv;
  emit changed();
}

Clock& ChannelManagementModel::clock() const {
  return services_.clock ? *services_.clock : Clock::system();
}

void ChannelManagementModel::componentComplete() {
  // A container given through the services has already been started by the constructor; a second
  // start would subscribe twice.
  if (!content() || services_.container) return;
  services_.container = &content()->container();
  start();
}

void ChannelManagementModel::start() {
  state::ProviderContainer* container = services_.container;
  if (!container) return;
  categoriesSubscription_ = container->listen(
      managementLiveCategoriesProvider, [this](const auto&) { onCategories(); }, true);
  // Hide and rename states fresh from the backend.
  std::weak_ptr<bool> alive = alive_;
  // Queued, so the sync begins from the event loop after start has returned. Qt drops the call if
  // the model is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this, alive, container] {
        if (alive.expired()) return;
        container->invalidate(channelUserStateSyncProvider);
        detach(syncChannelUserState(*container), "channelManagement");
      },
      Qt::QueuedConnection);
}

// Runs at each change of the category cell. While the cell has no value, entries_ keeps the
// previous list and just the view state changes.
void ChannelManagementModel::onCategories() {
  const auto value = services_.container->read(managementLiveCategoriesProvider);
  if (value.hasValue()) {
    entries_ = *value.valueOrNull();
    categoriesView_ =
        entries_.empty() ? CategoriesView::NoCategories : CategoriesView::CategoriesReady;
  } else {
    categoriesView_ =
        value.hasError() ? CategoriesView::CategoriesFailed : CategoriesView::CategoriesLoading;
  }
  if (categoriesView_ == CategoriesView::CategoriesReady) {
    const auto kept = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
      return selectedId_ && e.id == *selectedId_;
    });
    // A selection whose id is still listed is left alone, so a refresh of the categories neither
    // reloads the channels nor ends a reorder. Otherwise the first entry takes over.
    if (kept == entries_.end()) applySelection(entries_.front());
  }
  emit changed();
}

QVariantList ChannelManagementModel::categories() const {
  QVariantList out;
  for (const ManagementCategory& e : entries_) {
    out.push_back(QVariantMap{{"id", q(e.id)},
                              {"name", q(e.name)},
                              {"subtitle", QString()},
                              {"selected", selectedId_ && *selectedId_ == e.id}});
  }
  // With a single source the subtitles stay empty, as they would repeat the same name on every
  // row.
  if (!services_.container || !services_.container->read(hasMultipleSourcesProvider)) return out;
  const std::map<std::string, std::string> names = services_.container->read(sourceNameMapProvider);
  for (size_t i = 0; i < entries_.size(); ++i) {
    QStringList parts;
    for (const std::string& source : entries_[i].sourceIds) {
      const auto it = names.find(source);
      // Sources without a known name are left out, so no stray comma appears.
      if (it != names.end() && !it->second.empty()) parts.push_back(q(it->second));
    }
    QVariantMap row = out[static_cast<qsizetype>(i)].toMap();
    row["subtitle"] = parts.join(QStringLiteral(", "));
    out[static_cast<qsizetype>(i)] = row;
  }
  return out;
}

int ChannelManagementModel::selectedIndex() const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (selectedId_ && entries_[i].id == *selectedId_) return static_cast<int>(i);
  }
  // Falls back to the first entry when the selected id is not listed, and to -1 when there is
  // nothing to select.
  return entries_.empty() ? -1 : 0;
}

QString ChannelManagementModel::selectedName() const {
  const int i = selectedIndex();
  return i < 0 ? QString() : q(entries_[static_cast<size_t>(i)].name);
}

QString ChannelManagementModel::selectedSubtitle() const {
  const int i = selectedIndex();
  if (i < 0) return {};
  return categories()[i].toMap().value("subtitle").toString();
}

// The order of the tests matters: a running load hides an old error, and an error hides the empty
// states.
ChannelManagementModel::ListView ChannelManagementModel::listView() const {
  if (loading_) return ListView::ListLoading;
  if (!listError_.isEmpty()) return ListView::ListFailed;
  // An empty list counts as an empty category just when no search is set; with a query it falls
  // through to NoMatch.
  if (channels_.empty() && query_.isEmpty()) return ListView::EmptyCategory;
  if (rows_.rowCount() == 0) return ListView::NoMatch;
  return ListView::ListReady;
}

QString ChannelManagementModel::hint() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (reorderMode_) return l10n.reorderingChannels();
  return tv_ ? l10n.dpadReorderHint() : l10n.dragToReorderHint();
}

void ChannelManagementModel::applySelection(const ManagementCategory& entry) {
  // Compared before the fields below are overwritten, or it would be true for every entry.
  const bool same = selectedId_ == entry.id && selectedSourceId_ == entry.sourceId &&
                    memberIds_ == entry.categoryIds;
  selectedId_ = entry.id;
  selectedSourceId_ = entry.sourceId;
  memberIds_ = entry.categoryIds;
  const bool wasReordering = reorderMode_;
  reorderMode_ = false;
  // Selecting a category drops a reorder in progress without storing its order.
  session_.reset();
  // Choosing the same category again keeps the list and the search. After a reorder it must load
  // anew, since the rows may show moves that were not stored.
  if (same && !wasReordering) return;
  query_.clear();
  searchTimer_.reset();
  if (selectedSourceId_.empty()) return;
  detach(loadPage(false), "channelManagement");
}

void ChannelManagementModel::selectCategory(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  applySelection(entries_[static_cast<size_t>(index)]);
  emit changed();
}

// While a session exists its order is the one shown; channels_ still has the order from before the
// moves.
void ChannelManagementModel::showRows() { rows_.reset(session_ ? session_->items() : channels_); }

// Reads one page, either as a fresh list or added to the end. A fresh load replaces any load under
// way, while an append gives way to one.
QCoro::Task<void> ChannelManagementModel::loadPage(bool append) {
  if (append) {
    if (loadingMore_ || !hasMore_ || loading_) co_return;
    loadingMore_ = true;
  } else {
    // Makes the results of earlier loads stale. An append does not count up, so it is dropped if a
    // fresh load starts while it waits.
    ++generation_;
    loading_ = true;
    listError_.clear();
  }
  emit changed();
  const int generation = generation_;
  std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<AppDatabase> db = services_.container->read(appDatabaseProvider);
  // Copied, because another category may be selected during the wait and change memberIds_.
  const std::vector<std::string> members = memberIds_;
  const int64_t offset = append ? offset_ : 0;
  std::vector<LocalChannel> page;
  try {
    LocalLiveChannelRepository repository(*db);
    auto browsing = repository.browseManagedLiveChannels(members, offset, query_.toStdString());
    page = co_await std::move(browsing);
  } catch (const std::exception& e) {
    if (alive.expired()) co_return;
    loadingMore_ = false;
    // A failed append leaves the list as it was and reports nothing. A failure of a replaced load
    // must not touch loading_, which belongs to the newer one.
    if (!append && generation == generation_) {
      loading_ = false;
      listError_ = humanizeError(e, AppLocalizations::instance());
    }
    emit changed();
    co_return;
  }
  if (alive.expired()) co_return;
  loadingMore_ = false;
  // For example, a page read under generation 4 arrives when generation_ is 5. loading_ is left
  // raised, for the newer load to lower.
  if (generation != generation_ || reorderMode_) {
    emit changed();
    co_return;
  }
  // Counted before variants are merged, because the offset is in stored rows: 40 rows read at
  // offset 80 and merged to 35 move offset_ to 120, not 115.
  const int read = static_cast<int>(page.size());
  std::vector<LocalChannel> all;
  if (append) all = channels_;
  all.insert(all.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
  // Runs over the whole list and not just the new page, as variants of one channel may lie on both
  // sides of a page boundary.
  channels_ = deduplicateQualityVariants(std::move(all), members.size());
  offset_ = static_cast<int>(offset) + read;
  // A short page is the last. If the last page happens to be full, one more read finds nothing and
  // ends the paging.
  hasMore_ = read == kPageSize;
  loading_ = false;
  showRows();
  emit changed();
}

// Loads the category whole, without pages or search, because stored positions cover the full list.
// The session is created here, once the rows are in their saved order.
QCoro::Task<void> ChannelManagementModel::loadForReordering() {
  loading_ = true;
  listError_.clear();
  // Also makes a page load under way stale, so it cannot replace the reorder list.
  const int generation = ++generation_;
  emit changed();
  std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<AppDatabase> db = services_.container->read(appDatabaseProvider);
  const std::vector<std::string> members = memberIds_;
  const std::string selected = selectedId_.value_or("");
  std::vector<LocalChannel> list;
  try {
    LocalLiveChannelRepository channels(*db);
    auto loading = channels.loadManagedLiveChannelsForReordering(members);
    list = deduplicateQualityVariants(co_await std::move(loading), members.size());
    LocalCategoryRepository categories(*db);
    auto ordering = categories.userOrderForCategory(selected);
    sortByUserOrder(list, co_await std::move(ordering));
  } catch (const std::exception& e) {
    if (alive.expired() || generation != generation_) co_return;
    loading_ = false;
    listError_ = humanizeError(e, AppLocalizations::instance());
    emit changed();
    co_return;
  }
  // Reorder mode may have been switched off during the read; creating a session then would leave
  // one behind outside the mode.
  if (alive.expired() || generation != generation_ || !reorderMode_) co_return;
  // Copied first, since the next line moves the list into the session.
  channels_ = list;
  session_.emplace(std::move(list));
  loading_ = false;
  showRows();
  emit changed();
}

// Turning the mode on loads the full list. Turning it off stores the session's order, or, if no
// session has been created yet, just returns to the paged list.
void ChannelManagementModel::toggleReorder() {
  if (!selectedId_) return;
  reorderMode_ = !reorderMode_;
  if (reorderMode_) {
    // Cleared together with its timer, so that no delayed search starts a page load in the middle
    // of the reorder.
    query_.clear();
    searchTimer_.reset();
    detach(loadForReordering(), "channelManagement");
    return;
  }
  if (!session_) {
    detach(loadPage(false), "channelManagement");
    return;
  }
  // Taken out before the reset, which ends the session and its items.
  std::vector<LocalChannel> ordered = session_->items();
  session_.reset();
  loading_ = true;
  emit changed();
  std::weak_ptr<bool> alive = alive_;
  detach(
      [](ChannelManagementModel* self, std::weak_ptr<bool> alive,
         std::vector<LocalChannel> ordered) -> QCoro::Task<void> {
        // Awaited before the reload, so the new read cannot run ahead of the write. persistOrder
        // reports standard exceptions itself, so the list is reloaded after such a failure too.
        auto persisting = self->persistOrder(std::move(ordered));
        co_await std::move(persisting);
        if (alive.expired()) co_return;
        auto reloading = self->loadPage(false);
        co_await std::move(reloading);
        if (!alive.expired()) emit self->settled();
      }(this, alive, std::move(ordered)),
      "channelManagement");
}

// Stores the order locally and then queues it through the order actions. If the local write
// throws, nothing is queued.
QCoro::Task<void> ChannelManagementModel::persistOrder(std::vector<LocalChannel> ordered) {
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  const std::vector<std::string> members = memberIds_;
  const std::string sourceId = selectedSourceId_;
  try {
    std::vector<std::pair<std::string, int64_t>> positions;
    positions.reserve(ordered.size());
    for (size_t i = 0; i < ordered.size(); ++i) {
      // The position is the place in the list, counted from 0, so B A C stores B as 0, A as 1 and
      // C as 2. The ids are copied, as `ordered` is moved away further down.
      positions.emplace_back(ordered[i].id, static_cast<int64_t>(i));
    }
    LocalCategoryRepository categories(*container->read(appDatabaseProvider));
    auto storing = categories.setUserOrder(members, std::move(positions));
    co_await std::move(storing);
    std::shared_ptr<LiveChannelOrderActions> actions =
        container->read(liveChannelOrderActionsProvider);
    auto queueing = actions->queueReorder(members, std::move(ordered), sourceId);
    co_await std::move(queueing);
    if (alive.expired()) co_return;
    // Invalidated after both steps, so that catalogues built anew can see the stored order.
    container->invalidate(liveCatalogueProvider);
    container->invalidate(mergedLiveCatalogueProvider);
  } catch (const std::exception& e) {
    if (!alive.expired()) say(humanizeError(e, AppLocalizations::instance()));
  }
}

void ChannelManagementModel::setQuery(const QString& text) {
  if (reorderMode_ || text == query_) return;
  query_ = text;
  std::weak_ptr<bool> alive = alive_;
  // Each change of the text replaces the timer, so a quickly typed word leads to one read after
  // the pause. loadPage takes query_ when it runs and so gets the latest text.
  searchTimer_ = clock().schedule(kSearchPause, [this, alive] {
    if (alive.expired()) return;
    detach(loadPage(false), "channelManagement");
  });
  emit changed();
}

void ChannelManagementModel::scrolled(double contentY, double contentHeight,
                                      double viewportHeight) {
  if (reorderMode_) return;
  // With content 3000 high, a viewport of 800 and contentY at 700, 1500 remain, which is below
  // 1600, so the next page is fetched. Scrolling past the end counts as 0.
  const double remaining = std::max(0.0, contentHeight - viewportHeight - contentY);
  if (remaining < 2 * viewportHeight) loadMore();
}

void ChannelManagementModel::loadMore() {
  if (reorderMode_ || !selectedId_) return;
  // May be called at every scroll step: loadPage turns an append away while a load runs or when no
  // rows are left.
  detach(loadPage(true), "channelManagement");
}

void ChannelManagementModel::retry() {
  if (reorderMode_) {
    detach(loadForReordering(), "channelManagement");
  } else {
    detach(loadPage(false), "channelManagement");
  }
}

// An empty `hidden` or `rename` leaves that field alone. A `rename` that holds an empty optional
// removes the user's name, which is why it is nested.
void ChannelManagementModel::updateInPlace(const LocalChannel& channel, std::optional<bool> hidden,
                                           std::optional<std::optional<std::string>> rename) {
  const std::string key = managedChannelKey(channel);
  const auto matches = [&](const LocalChannel& c) {
    // Matched by source and key instead of id, so all rows that share the key change together.
    return c.sourceId == channel.sourceId && managedChannelKey(c) == key;
  };
  const auto patch = [&](LocalChannel& c) {
    if (hidden) c.isHidden = *hidden;
    if (rename) c.userRename = *rename;
  };
  for (LocalChannel& c : channels_) {
    if (matches(c)) patch(c);
  }
  if (session_) {
    // The session is rebuilt from an edited copy of its items in their present order, so moves
    // made so far are kept.
    std::vector<LocalChannel> items = session_->items();
    for (LocalChannel& c : items) {
      if (matches(c)) patch(c);
    }
    session_.emplace(std::move(items));
  }
  // The model has its own copy of the channels. Patching it, where showRows would reset it, spares
  // the view a rebuild of the list.
  rows_.patchWhere(matches, patch);
}

void ChannelManagementModel::toggleHidden(int row) {
  if (row < 0 || row >= rows_.rowCount()) return;
  // The row is passed by value, so the coroutine keeps its channel even if the rows change
  // meanwhile.
  detach(hideChannel(rows_.channels()[static_cast<size_t>(row)]), "channelManagement");
}

QCoro::Task<void> ChannelManagementModel::hideChannel(LocalChannel channel) {
  const bool wasHidden = channel.isHidden;
  const std::string key = managedChannelKey(channel);
  // Shown before the backend answers; the handler below puts the old state back if the call fails.
  updateInPlace(channel, !wasHidden, std::nullopt);
  std::weak_ptr<bool> alive = alive_;
  try {
    std::shared_ptr<ChannelUserStateActions> actions =
        services_.container->read(channelUserStateActionsProvider);
    auto changing =
        wasHidden ? actions->unhide(channel.sourceId, key) : actions->hide(channel.sourceId, key);
    co_await std::move(changing);
  } catch (const std::exception& e) {
    if (alive.expired()) co_return;
    updateInPlace(channel, wasHidden, std::nullopt);
    say(humanizeError(e, AppLocalizations::instance()));
  }
  if (!alive.expired()) emit settled();
}

QVariantMap ChannelManagementModel::renameDialog(int row) const {
  if (row < 0 || row >= rows_.rowCount()) return {};
  const LocalChannel& c = rows_.channels()[static_cast<size_t>(row)];
  // An empty text with the cleaned name as hint means there is no rename yet, so there is nothing
  // to reset either.
  return {{"text", c.userRename ? q(*c.userRename) : QString()},
          {"hint", q(c.cleanedName)},
          {"canReset", c.userRename.has_value()}};
}

void ChannelManagementModel::applyRename(int row, const QVariant& answer) {
  if (row < 0 || row >= rows_.rowCount()) return;
  // A copy, because updateInPlace changes the row in the model and the old channel is still needed
  // after it.
  const LocalChannel channel = rows_.channels()[static_cast<size_t>(row)];
  std::optional<std::string> text;
  // An invalid or null answer stays empty; renameChange decides from it and the channel whether
  // anything changes.
  if (answer.isValid() && !answer.isNull()) text = answer.toString().toStdString();
  const auto change = renameChange(channel, text);
  if (!change) return;
  updateInPlace(channel, std::nullopt, *change);
  detach(renameChannel(channel, managedChannelKey(channel), *change), "channelManagement");
}

QCoro::Task<void> ChannelManagementModel::renameChannel(LocalChannel channel, std::string key,
                                                        std::optional<std::string> name) {
  std::weak_ptr<bool> alive = alive_;
  try {
    std::shared_ptr<ChannelUserStateActions> actions =
        services_.container->read(channelUserStateActionsProvider);
    auto renaming = actions->rename(channel.sourceId, std::move(key), std::move(name));
    co_await std::move(renaming);
  } catch (const std::exception& e) {
    if (!alive.expired()) say(humanizeError(e, AppLocalizations::instance()));
  }
  if (!alive.expired()) emit settled();
}

// Works in reorder mode once the session exists. Session and model must make the same move, since
// the rows show the model but the session's order is stored.
void ChannelManagementModel::move(int from, int to) {
  if (!session_) return;
  const int count = static_cast<int>(session_->items().size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  // The session counts the target before the removal.
  session_->move(from, to > from ? to + 1 : to);
  rows_.moveRow(from, to);
}

// The first row gives the target -1, which move refuses.
void ChannelManagementModel::moveUp(int row) { move(row, row - 1); }

// The last row gives a target equal to the count, which move refuses as well.
void ChannelManagementModel::moveDown(int row) { move(row, row + 1); }

void ChannelManagementModel::say(const QString& message) {
  if (services_.showMessage) {
    services_.showMessage(message);
  } else {
    ToastMessenger::showText(message);
  }
}

}  // namespace ombrix
