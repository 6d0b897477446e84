#pragma once

#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/catalogue/catalogue_services.h"
#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "app/kit/content_sort_selector_model.h"

namespace ombrix {

// Namespace for the paged pages' enum (QML: `CataloguePage.Kind`).
namespace catalogue_page {
Q_NAMESPACE
QML_NAMED_ELEMENT(CataloguePage)
enum class Kind { loading, failed, empty, content };
Q_ENUM_NS(Kind)
}  // namespace catalogue_page

// "/recently-added/:type" (RecentlyAddedPage.qml): the titles of films (any
// type but "series") or series newest first, page by page, with the count
// of page 1 and a sort selector that also offers the date added. A new
// sort scrolls back to the top (`scrollToTop`) and reads page 1 again.
//
// Thread affinity: the UI thread.
class RecentlyAddedPageModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString routeType READ routeType WRITE setRouteType NOTIFY contentChanged)
  Q_PROPERTY(QString title READ title NOTIFY contentChanged)
  Q_PROPERTY(ombrix::catalogue_page::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY contentChanged)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY contentChanged)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(ombrix::ContentSortSelectorModel* sort READ sort CONSTANT)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY cardsChanged)

 public:
  using Kind = catalogue_page::Kind;

  explicit RecentlyAddedPageModel(QObject* parent = nullptr);
  RecentlyAddedPageModel(CatalogueServices services, const std::string& routeType,
                         QObject* parent = nullptr);
  ~RecentlyAddedPageModel() override;
  void componentComplete() override;
  void start();

  QString routeType() const { return QString::fromStdString(type_); }
  void setRouteType(const QString& type);
  QString title() const;
  QString emptyTitle() const;
  QString emptyMessage() const;
  Kind kind() const { return kind_; }
  QString countText() const { return countText_; }
  bool hasMore() const { return hasMore_; }
  ContentSortSelectorModel* sort() const { return sort_.get(); }
  ChannelCardsModel* cards() const { return cards_.get(); }
  // "movie" or "series": the page's content type.
  const std::string& type() const { return type_; }

  Q_INVOKABLE void scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight);
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void chooseSort(const QString& key);

 signals:
  void changed();
  void cardsChanged();
  void scrollToTop();
  // Arrow up on a first-row card: to the sort selector.
  void headerUp();

 private:
  void show();

  CatalogueServices services_;
  std::string type_ = "movie";
  Kind kind_ = Kind::loading;
  QString countText_;
  bool hasMore_ = false;
  std::unique_ptr<ContentSortSelectorModel> sort_;
  std::unique_ptr<ChannelCardsModel> cards_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
