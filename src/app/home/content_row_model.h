#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "app/kit/channel_cards_model.h"
#include "core/home/home_sections.h"
#include "models/channel.h"
#include "providers/home_artwork_cells.h"

namespace ombrix {

// What a content row shows of its items: how many cards, whether a
// see-all exists and where it sits.
struct ContentRowShape {
  size_t shownItems = 0;
  bool seeAll = false;          // visible at all
  bool seeAllInHeader = false;  // the header's button (off TV)
  bool seeAllCard = false;      // a dashed card after the last one (TV)
  size_t entries = 0;           // list entries: the cards plus a see-all card
};

// The row rule: every item while expanded, without a limit or within it,
// else the first `maxItems`. With `hasMore`, a see-all exactly when
// `onSeeAll` is given; without it, when the items exceed the limit. Never
// once expanded.
ContentRowShape contentRowShape(size_t itemCount, std::optional<size_t> maxItems, bool hasMore,
                                bool hasOnSeeAll, bool expanded, bool tv);

// Whether the header's "See All" goes under the title: when the text
// scale turns 14 points into more than 21.
bool sectionHeaderStacksSeeAll(qreal textScale);

// What a home section hands the rows inside it: the section's card style
// (none for continue watching) and its row id ("home_" and the section id).
// The home tab makes a section anew, rows and all, when either changes.
struct HomeCardStyleScope {
  std::optional<HomeCardStyle> cardStyle;
  std::string rowId;
  bool operator==(const HomeCardStyleScope&) const = default;
};

// The row id of a content row: its own, else the enclosing scope's, else
// "home_" and the title.
std::string contentRowId(const std::optional<std::string>& rowId,
                         const std::optional<HomeCardStyleScope>& scope, const std::string& title);
// The card style of a content row: its own, else the enclosing scope's,
// else none.
std::optional<HomeCardStyle> contentRowStyle(std::optional<HomeCardStyle> cardStyle,
                                             const std::optional<HomeCardStyleScope>& scope);

// A titled row of item cards for QML (ContentRow.qml): the cards as a
// ChannelCardsModel, the see-all, and what a tap on a card opens (a
// "coming_soon_" item: the coming-soon sheet; a live item: live TV with the
// row's shown live items as its list; anything else: its detail route).
// The card itself opens its quick actions (context-menu key, secondary
// click, TV hold).
//
// Thread affinity: the UI thread.
class ContentRowModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the screen that shows the row")
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)
  Q_PROPERTY(QString rowId READ rowId CONSTANT)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards CONSTANT)
  Q_PROPERTY(bool seeAllInHeader READ seeAllInHeader NOTIFY shapeChanged)
  Q_PROPERTY(bool seeAllCard READ seeAllCard NOTIFY shapeChanged)
  Q_PROPERTY(int entryCount READ entryCount NOTIFY shapeChanged)
  Q_PROPERTY(bool expanded READ expanded NOTIFY shapeChanged)

 public:
  struct Services {
    state::ProviderContainer* container = nullptr;
    Clock* clock = nullptr;
    std::function<void(const std::string& route)> push;
    // Live TV on `channel` with `channels` as its list and `title`.
    std::function<void(const Channel& channel, std::vector<Channel> channels, std::string title)>
        openLive;
    std::function<void(const Channel& channel)> showComingSoon;
    // The row's own see-all action; empty: the row expands in place.
    std::function<void()> onSeeAll;
    std::function<void()> moveLeftToMenu;
    std::string languageCode = "en";
  };
  struct Options {
    std::string title;
    // The row's own id and style, over those of the enclosing scope.
    std::optional<std::string> rowId;
    std::optional<HomeCardStyleScope> scope;
    std::optional<HomeCardStyle> cardStyle;
    std::optional<size_t> maxItems;
    bool hasMore = false;
    bool tv = false;
  };

  ContentRowModel(Services services, Options options, std::vector<Channel> items,
                  QObject* parent = nullptr);
  ~ContentRowModel() override;

  QString title() const { return QString::fromStdString(options_.title); }
  QString rowId() const { return QString::fromStdString(rowId_); }
  ChannelCardsModel* cards() const { return cards_.get(); }
  const ContentRowShape& shape() const { return shape_; }
  bool seeAllInHeader() const { return shape_.seeAllInHeader; }
  bool seeAllCard() const { return shape_.seeAllCard; }
  int entryCount() const { return static_cast<int>(shape_.entries); }
  bool expanded() const { return expanded_; }

  void setItems(std::vector<Channel> items);
  // A new title (another language) and the see-all that goes with it.
  void retitle(std::string title, std::function<void()> onSeeAll);
  // The see-all: the row's action, else expands the row (once).
  Q_INVOKABLE void seeAll();
  // A key on the see-all card: the previous arrow moves to the menu (when
  // given), the next one is taken; true when taken.
  Q_INVOKABLE bool seeAllCardKey(int qtKey, bool rightToLeft);
  // The row's sizes in a window (width, rowHeight, imageHeight, padding)
  // and whether the header stacks its button (stacked), by the card scale
  // in effect at the row and the text scale.
  Q_INVOKABLE QVariantMap layout(qreal cardScale, qreal windowWidth, qreal windowHeight,
                                 qreal textScale) const;
  // The tap on the shown card of `index`.
  void activate(int index);

 signals:
  void shapeChanged();
  void titleChanged();

 private:
  void reshape();
  // Wide and large cards take their landscape artwork from the batch of 20
  // that holds them (one read per batch); the cards redraw as each arrives.
  void watchArtwork();
  void applyArtwork(size_t batch, const HomeArtworkMap& artwork);
  static ChannelCardsModel::Style cardsStyle(std::optional<HomeCardStyle> style);

  Services services_;
  Options options_;
  std::string rowId_;
  std::optional<HomeCardStyle> style_;
  std::vector<Channel> items_;
  bool expanded_ = false;
  ContentRowShape shape_;
  std::unique_ptr<ChannelCardsModel> cards_;
  // The shown items as given, before any artwork.
  std::vector<Channel> shownItems_;
  std::vector<state::ProviderSubscription> artwork_;
};

}  // namespace ombrix
