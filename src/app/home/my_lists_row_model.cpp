/*
 * Presents a fixed set of lists as cards, whose covers arrive later through one subscription per
 * card. The constructor sizes the cover slots before it subscribes, and a cover that arrives is
 * stored under its card's index and announced for that role alone. Row numbers index both `lists_`
 * and `covers_`, so the two must keep the same length and order. Taps and keys leave through the
 * callbacks in `services_`, which are skipped when not set.
 */
#include "app/home/my_lists_row_model.h"

#include <algorithm>

#include "app/home/content_row_model.h"
#include "app/kit/responsive.h"
#include "providers/custom_list_cover_cells.h"
#include "providers/home_feed_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// The cover slots take their count from the member `lists_`, since the parameter has been moved
// from by then. This relies on `lists_` being declared before `covers_`.
MyListsRowModel::MyListsRowModel(Services services, std::vector<CustomList> lists,
                                 HomeCardStyle style, bool tv, QObject* parent)
    : QAbstractListModel(parent),
      services_(std::move(services)),
      lists_(std::move(lists)),
      style_(style),
      tv_(tv),
      covers_(lists_.size()) {
  watchCovers();
}

MyListsRowModel::~MyListsRowModel() = default;

void MyListsRowModel::watchCovers() {
  state::ProviderContainer* c = services_.container;
  if (!c) return;
  for (size_t i = 0; i < lists_.size(); ++i) {
    // One cell per card: the cover as the list cells give it, probing
    // allowed once the second phase is ready.
    const state::Provider<std::optional<std::string>> cover(
        [list = lists_[i], this](state::Ref& ref) {
          const state::AsyncValue<bool> ready = ref.watch(homeSecondaryContentReadyProvider);
          // Loading counts as not ready, and so does an error, even one that still holds an
          // earlier true.
          probeAllowed_ = ready.valueOrNull().value_or(false) && !ready.hasError();
          return watchCustomListCover(ref, list, probeAllowed_);
        },
        state::autoDispose().named("homeListCover"));
    // The callbacks use `this`. As the last member, `subscriptions_` is destroyed before the
    // covers they write to.
    subscriptions_.push_back(c->listen(
        cover,
        [this, i](const std::optional<std::string>& next) {
          covers_[i] = next;
          emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), {CoverUrlRole});
        },
        true));
  }
}

QVariantMap MyListsRowModel::layout(qreal cardScale, qreal windowWidth, qreal windowHeight,
                                    qreal textScale) const {
  ResponsiveContext c;
  c.width = windowWidth;
  c.height = windowHeight;
  c.cardScale = cardScale;
  c.textScale = textScale;
  c.isTv = tv_;
  const HomeCardDimensions d = HomeCardDimensions::of(c, style_);
  qreal rowHeight = d.rowHeight;
  if (style_ != HomeCardStyle::large) {
    // Name and count lines under the artwork.
    const qreal nameLine = (tv_ ? 15 : 13) * textScale * 1.3;
    const qreal countLine = 11 * textScale * 1.3;
    // The text may only make the row taller. At text scale 1 off TV it needs 16.9 + 8 + 4 + 14.3 =
    // 43.2 below the artwork, at scale 2 it needs 74.4.
    rowHeight = std::max(rowHeight, d.imageHeight + nameLine + 8 + 4 + countLine);
  }
  return {{"width", d.width},
          {"rowHeight", rowHeight},
          {"imageHeight", d.imageHeight},
          {"padding", responsive::horizontalPadding(c)},
          {"stacked", sectionHeaderStacksSeeAll(textScale)}};
}

void MyListsRowModel::activate(int row) {
  // On TV the see-all card sits at index `count()`, one past the lists, so it is refused here and
  // has to go through `seeAll`.
  if (row < 0 || row >= count() || !services_.push) return;
  const CustomList& list = lists_[static_cast<size_t>(row)];
  services_.push("/lists/" + list.id, list.name);
}

void MyListsRowModel::seeAll() {
  if (services_.push) services_.push("/lists", std::nullopt);
}

// Takes only the backward arrow on the first card, which is Right in a right-to-left layout. With
// no way to the menu it returns false, so the key stays unhandled.
bool MyListsRowModel::keyPressed(int row, int qtKey, bool rightToLeft) {
  const int previous = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
  if (qtKey == previous && row == 0 && services_.moveLeftToMenu) {
    services_.moveLeftToMenu();
    return true;
  }
  return false;
}

int MyListsRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant MyListsRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const size_t i = static_cast<size_t>(index.row());
  const CustomList& list = lists_[i];
  switch (role) {
    case NameRole:
      return QString::fromStdString(list.name);
    case CountTextRole:
      return AppLocalizations::instance().nItemsCount(list.itemCount);
    case CoverUrlRole:
      // A cover that has not arrived and a list without one both give an empty string.
      return covers_[i] ? QString::fromStdString(*covers_[i]) : QString();
    default:
      return {};
  }
}

QHash<int, QByteArray> MyListsRowModel::roleNames() const {
  return {{NameRole, "name"}, {CountTextRole, "countText"}, {CoverUrlRole, "coverUrl"}};
}

}  // namespace ombrix
