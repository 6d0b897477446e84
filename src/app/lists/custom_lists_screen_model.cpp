/*
 * Feeds a two-tab screen of own and followed lists, turning cells into card maps for QML. A change
 * in either list cell runs `showOwn` or `showShared`, which sets that tab's kind and, if the rows
 * differ, replaces them and rebuilds their cover watchers. Covers arrive later, one listener per
 * card, and are stored in a vector parallel to the rows. Row index is thus the shared key between
 * rows, covers and the calls from QML, so rows and covers must be replaced together.
 */
#include "app/lists/custom_lists_screen_model.h"

#include <cmath>

#include "app/kit/app_context.h"
#include "app/kit/responsive.h"
#include "core/lists/list_icons.h"
#include "providers/custom_list_cells.h"
#include "providers/custom_list_cover_cells.h"
#include "providers/custom_list_order_cells.h"
#include "providers/custom_list_subscription_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

// The first usable poster of a followed list's first page: available
// entries only, each entry's TMDB poster, else its cover, else its logo; an
// entry whose first present URL is empty gives none.
std::optional<std::string> subscriptionCover(const SubscriptionItemsPage& page) {
  for (const ResolvedSubscriptionItem& item : page.items) {
    if (!item.available || !item.channel) continue;
    std::optional<std::string> url = listItemImage(*item.channel);
    // An empty URL doesn't end the search: with "" on the first entry and "a.jpg" on the second,
    // "a.jpg" is returned.
    if (url && !url->empty()) return url;
  }
  return std::nullopt;
}

}  // namespace

int listGridColumns(qreal width, qreal cardScale, bool tv) {
  const int base = tv ? 4 : (responsive::isLargeScreen(width) ? 3 : 2);
  const qreal scale = cardScale > 0 ? cardScale : 1;
  // Adding 0.5 before the floor rounds to the nearest count: base 3 at scale 1.25 is 2.4, giving 2
  // columns. Base 2 at scale 5 is 0.4, which rounds to 0 and is raised to 1, so the grid never has
  // zero columns.
  return std::max(1, static_cast<int>(std::floor(base / scale + 0.5)));
}

CustomListsScreenModel::CustomListsScreenModel(QObject* parent) : ContentModel(parent) {}

CustomListsScreenModel::CustomListsScreenModel(ListScreenServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

CustomListsScreenModel::~CustomListsScreenModel() {
  // The listeners capture `this` and write to the rows and covers, so they are dropped while those
  // members still exist.
  ownCoverSubscriptions_.clear();
  sharedCoverSubscriptions_.clear();
  subscriptions_.clear();
}

void CustomListsScreenModel::componentComplete() {
  if (content()) completeListScreenServices(services_, *content(), this);
  start();
}

void CustomListsScreenModel::start() {
  state::ProviderContainer* c = services_.container();
  if (!c) return;
  // Made before `servicesChanged` is emitted, so a handler of that signal finds the actions in
  // place.
  actions_ = std::make_unique<ListActionsModel>(services_);
  emit servicesChanged();
  subscriptions_.push_back(c->listen(
      customListsStateProvider, [this](const state::AsyncValue<CustomListsRef>&) { showOwn(); },
      true));
  subscriptions_.push_back(c->listen(
      customListReorderSupportedProvider,
      [this](const state::AsyncValue<bool>& v) {
        reorderSupported_ = v.valueOrNull().value_or(false);
        emit changed();
      },
      true));
  subscriptions_.push_back(c->listen(
      subscriptionsStateProvider,
      [this](const state::AsyncValue<ProfileScopedList<CustomListSubscription>>&) { showShared(); },
      true));
}

void CustomListsScreenModel::setTabIndex(int index) {
  // Only 0 (own) and 1 (followed) are accepted; any other index leaves the tab as it is.
  if (index == tab_ || index < 0 || index > 1) return;
  tab_ = index;
  emit tabChanged();
  // `showReorder` depends on the tab, so its readers have to be told as well.
  emit changed();
}

bool CustomListsScreenModel::showReorder() const {
  // Ordering needs at least two lists, and applies only to the own tab.
  return tab_ == 0 && own_.size() >= 2 && reorderSupported_;
}

void CustomListsScreenModel::showOwn() {
  const auto value = services_.container()->read(customListsStateProvider);
  const CellView view = cellView(value);
  std::vector<CustomList> next;
  // The cell can hold a null reference, which leaves `next` empty and reads as the empty kind.
  // While loading or failed `next` is empty too, so cards shown before are cleared.
  if (view == CellView::value && *value.valueOrNull()) next = **value.valueOrNull();
  ownKind_ = view == CellView::loading  ? Kind::loading
             : view == CellView::failed ? Kind::failed
             : next.empty()             ? Kind::empty
                                        : Kind::content;
  // Rebuilding the watchers wipes the covers, so an update with equal rows keeps them.
  if (next != own_) {
    own_ = std::move(next);
    watchOwnCovers();
  }
  // Emitted even for equal rows, because the kind can change alone, as from loading to empty.
  emit changed();
}

void CustomListsScreenModel::showShared() {
  const auto value = services_.container()->read(subscriptionsStateProvider);
  const CellView view = cellView(value);
  std::vector<CustomListSubscription> next;
  if (view == CellView::value) next = *value.valueOrNull();
  sharedKind_ = view == CellView::loading  ? Kind::loading
                : view == CellView::failed ? Kind::failed
                : next.empty()             ? Kind::empty
                                           : Kind::content;
  // As with own lists, equal rows keep their covers and watchers.
  if (next != shared_) {
    shared_ = std::move(next);
    watchSharedCovers();
  }
  emit changed();
}

void CustomListsScreenModel::watchOwnCovers() {
  // The old listeners hold indexes into the previous rows and must go before the covers are
  // resized; otherwise one could write its cover to another list's card.
  ownCoverSubscriptions_.clear();
  ownCovers_.assign(own_.size(), std::nullopt);
  for (size_t i = 0; i < own_.size(); ++i) {
    // The list is copied into the provider, so its computation doesn't depend on `own_`, which may
    // be replaced later.
    const state::Provider<std::optional<std::string>> cover(
        [list = own_[i]](state::Ref& ref) { return watchCustomListCover(ref, list); },
        state::autoDispose().named("listCardCover"));
    ownCoverSubscriptions_.push_back(services_.container()->listen(
        cover,
        [this, i](const std::optional<std::string>& next) {
          // The bounds check guards the write, and the comparison avoids a `changed` for a cover
          // that is already shown.
          if (i >= ownCovers_.size() || ownCovers_[i] == next) return;
          ownCovers_[i] = next;
          emit changed();
        },
        true));
  }
}

void CustomListsScreenModel::watchSharedCovers() {
  sharedCoverSubscriptions_.clear();
  sharedCovers_.assign(shared_.size(), std::nullopt);
  for (size_t i = 0; i < shared_.size(); ++i) {
    const CustomListSubscription& s = shared_[i];
    // A list without items gets no watcher, but its slot in `sharedCovers_` stays, so the indexes
    // after it still match.
    if (s.itemCount < 1) continue;
    const state::Provider<std::optional<std::string>> cover(
        [id = s.sourceListId](state::Ref& ref) -> std::optional<std::string> {
          const state::AsyncValue<Profile> profile = ref.watch(currentProfileProvider);
          const std::optional<Profile>& known = profile.valueOrNull();
          // Returns before the items cell is watched, so with an unknown or kids profile this
          // cover doesn't ask for the list's items. Since the profile is watched, a change of
          // profile runs this again.
          if (!known || known->isKids) return std::nullopt;
          const state::AsyncValue<SubscriptionItemsPage> page =
              ref.watch(subscriptionItemsStateProvider(id));
          // A page that is still loading, or failed without a value, gives no cover.
          if (!page.valueOrNull()) return std::nullopt;
          return subscriptionCover(*page.valueOrNull());
        },
        state::autoDispose().named("followedListCardCover"));
    sharedCoverSubscriptions_.push_back(services_.container()->listen(
        cover,
        [this, i](const std::optional<std::string>& next) {
          if (i >= sharedCovers_.size() || sharedCovers_[i] == next) return;
          sharedCovers_[i] = next;
          emit changed();
        },
        true));
  }
}

QVariantList CustomListsScreenModel::ownCards() const {
  QVariantList out;
  for (size_t i = 0; i < own_.size(); ++i) {
    const CustomList& list = own_[i];
    // The conditional yields a temporary copy, and binding it to the const reference keeps it
    // alive for the rest of this pass.
    const std::optional<std::string>& cover = i < ownCovers_.size() ? ownCovers_[i] : std::nullopt;
    out.push_back(QVariantMap{{"id", QString::fromStdString(list.id)},
                              {"name", QString::fromStdString(list.name)},
                              {"glyph", lucide::glyph(resolveListIcon(list.icon))},
                              {"countText", listsText().nItems(list.itemCount)},
                              {"coverUrl", cover ? QString::fromStdString(*cover) : QString()},
                              {"readOnly", list.readOnly},
                              {"longPress", !services_.tv() && !list.readOnly}});
  }
  return out;
}

QVariantList CustomListsScreenModel::sharedCards() const {
  QVariantList out;
  for (size_t i = 0; i < shared_.size(); ++i) {
    const CustomListSubscription& s = shared_[i];
    const std::optional<std::string>& cover =
        i < sharedCovers_.size() ? sharedCovers_[i] : std::nullopt;
    // The same keys as in `ownCards`, so one card delegate can take either; `readOnly` and
    // `longPress` are fixed at false here.
    out.push_back(QVariantMap{{"id", QString::fromStdString(s.sourceListId)},
                              {"name", QString::fromStdString(s.name)},
                              {"glyph", lucide::glyph(resolveListIcon(s.icon))},
                              {"countText", listsText().nItems(s.itemCount)},
                              {"coverUrl", cover ? QString::fromStdString(*cover) : QString()},
                              {"readOnly", false},
                              {"longPress", false}});
  }
  return out;
}

QString CustomListsScreenModel::reorderGlyph() { return lucide::glyph(0xE37D); }
QString CustomListsScreenModel::createGlyph() { return lucide::glyph(0xE13D); }
QString CustomListsScreenModel::emptyOwnGlyph() { return lucide::glyph(0xE23F); }
QString CustomListsScreenModel::emptySharedGlyph() { return lucide::glyph(0xE156); }
QString CustomListsScreenModel::lockGlyph() { return lucide::glyph(0xE531); }

void CustomListsScreenModel::openOwn(int index) {
  // Covers a negative index, one past the current rows and a missing `push`.
  if (index < 0 || index >= static_cast<int>(own_.size()) || !services_.push) return;
  const CustomList& list = own_[static_cast<size_t>(index)];
  // The name travels as a `std::string` inside `std::any`, so a receiver has to cast to exactly
  // that type.
  services_.push("/lists/" + list.id, std::any(list.name));
}

void CustomListsScreenModel::openShared(int index) {
  if (index < 0 || index >= static_cast<int>(shared_.size()) || !services_.push) return;
  const CustomListSubscription& s = shared_[static_cast<size_t>(index)];
  services_.push("/subscriptions/" + s.sourceListId, std::any(s.name));
}

void CustomListsScreenModel::longPress(int index) {
  // Repeats the conditions behind the card's `longPress` value, so a call that ignores it still
  // opens no menu for a read-only list or on TV.
  if (services_.tv() || !actions_ || index < 0 || index >= static_cast<int>(own_.size())) return;
  const CustomList& list = own_[static_cast<size_t>(index)];
  if (list.readOnly) return;
  actions_->open(QString::fromStdString(list.id));
}

void CustomListsScreenModel::retryOwn() {
  // Invalidates `customListsProvider`, not the state cell this model listens to; `showOwn` runs
  // when that cell reports a change.
  if (services_.container()) services_.container()->invalidate(customListsProvider);
}

void CustomListsScreenModel::retryShared() {
  if (services_.container()) services_.container()->invalidate(subscriptionsProvider);
}

void CustomListsScreenModel::create() {
  // Null until `start` has found a container, so an earlier call does nothing.
  if (actions_) actions_->create();
}

void CustomListsScreenModel::reorder() {
  // Checks the visibility rule again: with a single own list, or on the followed tab, no request
  // is sent.
  if (showReorder()) emit reorderRequested(QString(), listsText().customLists());
}

}  // namespace ombrix
