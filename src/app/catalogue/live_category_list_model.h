#pragma once

#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/catalogue/catalogue_services.h"
#include "app/catalogue/recently_added_page_model.h"
#include "app/kit/content_model.h"
#include "app/kit/live_channel_tiles_model.h"
#include "providers/category_page_cells.h"

namespace ombrix {

// The body of a live category's page (LiveCategoryList.qml): its channels
// as live tiles in page order, page by page, under the count of the whole
// category. Opening a tile plays it with every loaded channel as the
// zapping list, in the category. An empty category shows the live empty
// state and no count.
//
// Thread affinity: the UI thread.
class LiveCategoryListModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY contentChanged)
  Q_PROPERTY(ombrix::catalogue_page::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(ombrix::LiveChannelTilesModel* tiles READ tiles NOTIFY tilesChanged)

 public:
  using Kind = catalogue_page::Kind;

  explicit LiveCategoryListModel(QObject* parent = nullptr);
  LiveCategoryListModel(CatalogueServices services, std::string categoryId,
                        QObject* parent = nullptr);
  ~LiveCategoryListModel() override;
  void componentComplete() override;
  void start();

  QString categoryId() const { return QString::fromStdString(categoryId_); }
  void setCategoryId(const QString& id);
  Kind kind() const { return kind_; }
  QString countText() const { return countText_; }
  bool hasMore() const { return hasMore_; }
  LiveChannelTilesModel* tiles() const { return tiles_.get(); }
  CategoryPageKey key() const { return {categoryId_, std::string("live")}; }

  Q_INVOKABLE void scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight);
  Q_INVOKABLE void loadMore();
  // Plays the tile of `index`.
  Q_INVOKABLE void activate(int index);

 signals:
  void changed();
  void tilesChanged();

 private:
  void show();

  CatalogueServices services_;
  std::string categoryId_;
  Kind kind_ = Kind::loading;
  QString countText_;
  bool hasMore_ = false;
  std::unique_ptr<LiveChannelTilesModel> tiles_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
