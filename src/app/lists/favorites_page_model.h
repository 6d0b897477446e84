#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "app/kit/content_sort_selector_model.h"
#include "app/kit/live_channel_tiles_model.h"
#include "app/lists/list_screen_services.h"
#include "models/channel.h"

namespace ombrix {

// The favourites page's body (QML: `FavoritesView.Kind`).
namespace favorites_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(FavoritesView)
enum class Kind { loading, failed, empty, grid, live };
Q_ENUM_NS(Kind)
}  // namespace favorites_view

// "/favorites" (FavoritesPageScreen.qml): the profile's favourites of one
// kind ("movie", "series", "live"), or a fixed list of channels when no
// kind is given. All-live items show as a channel list without a sort;
// anything else as a poster grid under the count and a sort selector
// ("favorites_order" at start, not stored). A list is sorted once per list
// object and order. Coming-soon items do not open; a live item plays with
// the live items shown as its zapping list; others open their detail page.
//
// Thread affinity: the UI thread.
class FavoritesPageModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY contentChanged)
  Q_PROPERTY(QString kindFilter READ kindFilter WRITE setKindFilter NOTIFY contentChanged)
  Q_PROPERTY(ombrix::favorites_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(QString sortId READ sortId NOTIFY changed)
  Q_PROPERTY(ombrix::ContentSortSelectorModel* sort READ sort CONSTANT)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY servicesChanged)
  Q_PROPERTY(ombrix::LiveChannelTilesModel* tiles READ tiles NOTIFY servicesChanged)

 public:
  using Kind = favorites_view::Kind;

  explicit FavoritesPageModel(QObject* parent = nullptr);
  FavoritesPageModel(ListScreenServices services, QString title, std::optional<std::string> kind,
                     std::optional<std::vector<Channel>> channels, QObject* parent = nullptr);
  ~FavoritesPageModel() override;
  void componentComplete() override;
  void start();

  QString title() const { return title_; }
  void setTitle(const QString& title);
  QString kindFilter() const { return QString::fromStdString(kind_.value_or("")); }
  void setKindFilter(const QString& kind);
  Kind kind() const { return view_; }
  QString countText() const;
  QString sortId() const { return QString::fromStdString(sortId_); }
  ContentSortSelectorModel* sort() const { return sort_.get(); }
  ChannelCardsModel* cards() const { return cards_.get(); }
  LiveChannelTilesModel* tiles() const { return tiles_.get(); }
  // What the grid shows now, in order.
  const std::vector<Channel>& shown() const { return sorted_; }

  Q_INVOKABLE void chooseSort(const QString& sortId);
  Q_INVOKABLE void retry();

 signals:
  void changed();
  void servicesChanged();

 private:
  void showList(std::shared_ptr<const std::vector<Channel>> items);
  void showState();
  void activate(const Channel& channel, bool fromTiles);

  ListScreenServices services_;
  QString title_;
  std::optional<std::string> kind_;
  std::optional<std::vector<Channel>> fixed_;
  std::string sortId_ = "favorites_order";
  Kind view_ = Kind::loading;
  // The memo: the list last sorted (by identity), its order and the result.
  std::shared_ptr<const std::vector<Channel>> items_;
  std::string sortedBy_;
  std::vector<Channel> sorted_;
  std::unique_ptr<ContentSortSelectorModel> sort_;
  std::unique_ptr<ChannelCardsModel> cards_;
  std::unique_ptr<LiveChannelTilesModel> tiles_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
