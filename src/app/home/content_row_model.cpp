/*
 * Decides how many cards a row shows and where its see-all sits, and hands the shown cards to a
 * ChannelCardsModel. New items and expansion both go through reshape, which recomputes the shape,
 * replaces the cards, subscribes to artwork again and tells QML. Artwork comes later in batches
 * and is merged card by card from an untouched copy of the shown items. Taps return from the cards
 * model to activate, which picks the service callback to run.
 */
#include "app/home/content_row_model.h"

#include "app/kit/responsive.h"
#include "core/home/home_artwork.h"

namespace ombrix {

// With 30 items, a limit of 20 and no hasMore, a TV row shows 20 cards and a see-all card, so 21
// entries; off TV the button goes to the header and 20 entries remain. With hasMore the limit does
// not matter for the see-all: 5 items still get one if an action is given.
ContentRowShape contentRowShape(size_t itemCount, std::optional<size_t> maxItems, bool hasMore,
                                bool hasOnSeeAll, bool expanded, bool tv) {
  ContentRowShape shape;
  const bool all = expanded || !maxItems || itemCount <= *maxItems;
  shape.shownItems = all ? itemCount : *maxItems;
  if (hasMore) {
    shape.seeAll = hasOnSeeAll && !expanded;
  } else {
    shape.seeAll = maxItems && itemCount > *maxItems && !expanded;
  }
  shape.seeAllInHeader = shape.seeAll && !tv;
  shape.seeAllCard = shape.seeAll && tv;
  shape.entries = shape.shownItems + (shape.seeAllCard ? 1 : 0);
  return shape;
}

// The comparison is strict: a scale of 1.5 gives exactly 21 and stays beside the title, 1.6 gives
// 22.4 and stacks.
bool sectionHeaderStacksSeeAll(qreal textScale) { return 14 * textScale > 21; }

std::string contentRowId(const std::optional<std::string>& rowId,
                         const std::optional<HomeCardStyleScope>& scope, const std::string& title) {
  // Presence decides, not content: an id that is set but empty still wins over the scope's.
  if (rowId) return *rowId;
  if (scope) return scope->rowId;
  return "home_" + title;
}

std::optional<HomeCardStyle> contentRowStyle(std::optional<HomeCardStyle> cardStyle,
                                             const std::optional<HomeCardStyleScope>& scope) {
  if (cardStyle) return cardStyle;
  return scope ? scope->cardStyle : std::nullopt;
}

ChannelCardsModel::Style ContentRowModel::cardsStyle(std::optional<HomeCardStyle> style) {
  if (!style) return ChannelCardsModel::Style::Plain;
  switch (*style) {
    case HomeCardStyle::poster:
      return ChannelCardsModel::Style::Poster;
    case HomeCardStyle::wide:
      return ChannelCardsModel::Style::Wide;
    case HomeCardStyle::large:
      return ChannelCardsModel::Style::Large;
  }
  return ChannelCardsModel::Style::Plain;
}

// Members are initialised in their declared order, so options_ has to stay declared before rowId_
// and style_, which are computed from it. The parameters have been moved from by then; the body
// reads the members.
ContentRowModel::ContentRowModel(Services services, Options options, std::vector<Channel> items,
                                 QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      options_(std::move(options)),
      rowId_(contentRowId(options_.rowId, options_.scope, options_.title)),
      style_(contentRowStyle(options_.cardStyle, options_.scope)),
      items_(std::move(items)) {
  ChannelCardsModel::Services cards;
  cards.container = services_.container;
  cards.clock = services_.clock;
  cards.activate = [this](int row, const Channel&) { activate(row); };
  cards.navigatePrevious = services_.moveLeftToMenu;
  cards.focusRowId = rowId_;
  cards_ = std::make_unique<ChannelCardsModel>(cardsStyle(style_), std::move(cards));
  reshape();
}

ContentRowModel::~ContentRowModel() = default;

void ContentRowModel::setItems(std::vector<Channel> items) {
  items_ = std::move(items);
  reshape();
}

void ContentRowModel::reshape() {
  shape_ = contentRowShape(items_.size(), options_.maxItems, options_.hasMore,
                           static_cast<bool>(services_.onSeeAll), expanded_, options_.tv);
  // The range stays valid because shownItems is either the item count or a limit below it.
  std::vector<Channel> shown(items_.begin(),
                             items_.begin() + static_cast<std::ptrdiff_t>(shape_.shownItems));
  cards_->setTrailingCard(shape_.seeAllCard);
  // Copied before the move below; watchArtwork builds its batch keys from this copy.
  shownItems_ = shown;
  cards_->setChannels(std::move(shown));
  watchArtwork();
  emit shapeChanged();
}

// Drops the subscriptions of the previous cards first, since their batch numbers refer to
// positions in the old list.
void ContentRowModel::watchArtwork() {
  artwork_.clear();
  const bool landscape = style_ == HomeCardStyle::wide || style_ == HomeCardStyle::large;
  if (!landscape || !services_.container) return;
  constexpr size_t kBatch = 20;
  // The batch number advances even when a key is empty and the batch is skipped, so batch 2 always
  // means the cards from 40 on. The size has to equal the one in applyArtwork.
  for (size_t start = 0, batch = 0; start < shownItems_.size(); start += kBatch, ++batch) {
    const std::string key = homeArtworkBatchKey(shownItems_, start);
    if (key.empty()) continue;
    const auto cell = homeArtworkProvider(key);
    artwork_.push_back(services_.container->listen(
        cell, [this, batch](const state::AsyncValue<HomeArtworkMap>& next) {
          if (next.hasValue()) applyArtwork(batch, *next.valueOrNull());
        }));
    // Picks up artwork the cell already holds. Applying the same value twice does no harm, because
    // each card is computed afresh from shownItems_.
    const state::AsyncValue<HomeArtworkMap> now = services_.container->read(cell);
    if (now.hasValue()) applyArtwork(batch, *now.valueOrNull());
  }
}

void ContentRowModel::applyArtwork(size_t batch, const HomeArtworkMap& artwork) {
  constexpr size_t kBatch = 20;
  // The last batch may be short: with 45 cards, batch 2 covers 40 to 44.
  const size_t end = std::min(shownItems_.size(), (batch + 1) * kBatch);
  for (size_t i = batch * kBatch; i < end; ++i) {
    const std::optional<std::string> key = homeArtworkKey(shownItems_[i]);
    if (!key) continue;
    const auto it = artwork.find(*key);
    if (it == artwork.end()) continue;
    cards_->updateChannel(static_cast<int>(i), enrichHomeArtwork(shownItems_[i], &it->second));
  }
}

void ContentRowModel::retitle(std::string title, std::function<void()> onSeeAll) {
  // An empty action keeps the present one, and a new action is taken even if the title is the
  // same.
  if (onSeeAll) services_.onSeeAll = std::move(onSeeAll);
  if (title == options_.title) return;
  options_.title = std::move(title);
  emit titleChanged();
}

void ContentRowModel::seeAll() {
  if (!shape_.seeAll) return;
  if (services_.onSeeAll) {
    services_.onSeeAll();
    return;
  }
  // Reached only without an action of the row's own. Once expanded the shape has no see-all, so a
  // second call stops at the first check.
  expanded_ = true;
  reshape();
}

bool ContentRowModel::seeAllCardKey(int qtKey, bool rightToLeft) {
  const int previous = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
  const int next = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
  if (qtKey == previous && services_.moveLeftToMenu) {
    services_.moveLeftToMenu();
    return true;
  }
  // The next arrow is reported as taken though nothing moves, as this card is the last entry. A
  // previous arrow without a menu callback is left to the caller.
  return qtKey == next;
}

// Nothing is stored here, so the view has to ask again whenever one of the arguments changes.
QVariantMap ContentRowModel::layout(qreal cardScale, qreal windowWidth, qreal windowHeight,
                                    qreal textScale) const {
  ResponsiveContext c;
  c.width = windowWidth;
  c.height = windowHeight;
  c.cardScale = cardScale;
  c.textScale = textScale;
  c.isTv = options_.tv;
  const HomeCardDimensions d = HomeCardDimensions::of(c, style_);
  return {{"width", d.width},
          {"rowHeight", d.rowHeight},
          {"imageHeight", d.imageHeight},
          {"padding", responsive::horizontalPadding(c)},
          {"stacked", sectionHeaderStacksSeeAll(textScale)}};
}

void ContentRowModel::activate(int index) {
  const std::vector<Channel>& shown = cards_->channels();
  // Also stops the see-all card's position: with 20 cards, index 20 is no channel.
  if (index < 0 || static_cast<size_t>(index) >= shown.size()) return;
  const Channel& item = shown[static_cast<size_t>(index)];
  // Tested before the type, so a coming-soon item marked live opens the sheet and not live TV. A
  // missing callback ends the tap here rather than falling through to the detail route.
  if (item.id.starts_with("coming_soon_")) {
    if (services_.showComingSoon) services_.showComingSoon(item);
    return;
  }
  if (item.type == "live") {
    std::vector<Channel> live;
    for (const Channel& c : shown) {
      if (c.type == "live") live.push_back(c);
    }
    if (services_.openLive) {
      services_.openLive(item, std::move(live), item.localizedTitle(services_.languageCode));
    }
    return;
  }
  if (services_.push) services_.push(item.detailRoute());
}

}  // namespace ombrix
