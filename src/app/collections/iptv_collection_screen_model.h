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
#include "app/lists/list_screen_services.h"
#include "models/iptv_collection.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace iptv_collection_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(IptvCollectionView)
// What the results area shows: the scope or the first page loading, the
// scope failed, a page failed before any title, no title at all, the grid.
enum class Kind { loading, scopeFailed, pageFailed, empty, grid };
Q_ENUM_NS(Kind)
// The type choice: both types, films, series.
enum class Filter { all, movies, series };
Q_ENUM_NS(Filter)
}  // namespace iptv_collection_view

// "/iptv-collection/:collectionId" (IptvCollectionScreen.qml): one
// collection as a grid of the titles the profile's sources carry, read in
// pages of 60 under the current scope and merged in page order (a title by
// type and TMDB id, or by id, once). A further page is asked for while
// fewer than two viewports of content remain below, no page loads and none
// failed; a failed page keeps the titles before it and offers its own
// retry. A new scope, a new choice or another profile starts again from one
// page (another profile also resets the choice to all).
//
// Thread affinity: the UI thread.
class IptvCollectionScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY contentChanged)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(ombrix::iptv_collection_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(ombrix::iptv_collection_view::Filter filter READ filter NOTIFY changed)
  Q_PROPERTY(QString resultsText READ resultsText NOTIFY changed)
  Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
  Q_PROPERTY(bool pageFailed READ pageFailed NOTIFY changed)
  Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY servicesChanged)

 public:
  using Kind = iptv_collection_view::Kind;
  using Filter = iptv_collection_view::Filter;
  static constexpr int64_t kPageSize = 60;

  explicit IptvCollectionScreenModel(QObject* parent = nullptr);
  IptvCollectionScreenModel(ListScreenServices services, std::string collectionId,
                            QObject* parent = nullptr);
  ~IptvCollectionScreenModel() override;
  void componentComplete() override;
  void start();

  QString collectionId() const { return QString::fromStdString(collectionId_); }
  void setCollectionId(const QString& id);
  QString title() const;
  Kind kind() const { return kind_; }
  Filter filter() const { return filter_; }
  QString resultsText() const;
  bool loadingMore() const { return loading_ && !items_.empty(); }
  bool pageFailed() const { return failedPage_.has_value(); }
  int pageCount() const { return pageCount_; }
  bool canLoadMore() const { return canLoadMore_; }
  ChannelCardsModel* cards() const { return cards_.get(); }
  const std::vector<Channel>& items() const { return items_; }
  // The request of page `page` under the current choice.
  IptvCollectionPageRequest request(int page) const;

  Q_INVOKABLE void chooseFilter(ombrix::iptv_collection_view::Filter filter);
  // The scope's retry after a scope failure, else the failed page's.
  Q_INVOKABLE void retry();
  // Asks for one more page when it may and less than two viewport heights
  // of content remain below what is shown.
  Q_INVOKABLE void nearEnd(qreal remaining, qreal viewportHeight);

 signals:
  void changed();
  void servicesChanged();
  // The view checks again how much content remains below (after a rebuild).
  void checkEnd();

 private:
  void showScope();
  void restartResults();
  void watchPages();
  void gather();

  ListScreenServices services_;
  std::string collectionId_;
  Filter filter_ = Filter::all;
  Kind kind_ = Kind::loading;
  std::optional<std::string> profileId_;
  std::optional<std::string> signature_;
  std::optional<std::string> configuredTitle_;
  int pageCount_ = 1;
  bool canLoadMore_ = false;
  bool loading_ = false;
  std::optional<int> failedPage_;
  std::optional<int64_t> lastTotal_;
  std::vector<Channel> items_;
  std::unique_ptr<ChannelCardsModel> cards_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::vector<state::ProviderSubscription> pages_;
};

}  // namespace ombrix
