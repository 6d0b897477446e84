#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/catalogue/catalogue_services.h"
#include "app/catalogue/live_category_list_model.h"
#include "app/catalogue/recently_added_page_model.h"
#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "app/kit/content_sort_selector_model.h"
#include "providers/category_page_cells.h"

namespace ombrix {

// "/category/:catId" (CategoryPage.qml): every item of one local category,
// page by page. A live category is the live list (`liveList`, in source
// order, no sort); any other is a poster grid under the item count and,
// while the profile has sources, a sort selector (newest first at start).
// A new sort scrolls back to the top and reads page 1 again while the
// loaded page stays shown. A failed load (first page, further page or sort)
// shows "Failed to load category"; the retry reads page 1 again. An empty
// film or series category keeps the header with a count of 0.
//
// Thread affinity: the UI thread.
class CategoryPageModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY contentChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY contentChanged)
  Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY contentChanged)
  Q_PROPERTY(bool live READ live NOTIFY contentChanged)
  Q_PROPERTY(ombrix::catalogue_page::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(bool hasSort READ hasSort NOTIFY changed)
  Q_PROPERTY(ombrix::ContentSortSelectorModel* sort READ sort CONSTANT)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY partsChanged)
  Q_PROPERTY(ombrix::LiveCategoryListModel* liveList READ liveList NOTIFY partsChanged)

 public:
  using Kind = catalogue_page::Kind;

  explicit CategoryPageModel(QObject* parent = nullptr);
  CategoryPageModel(CatalogueServices services, std::string categoryId, const std::string& title,
                    std::optional<std::string> type, QObject* parent = nullptr);
  ~CategoryPageModel() override;
  void componentComplete() override;
  void start();

  QString categoryId() const { return QString::fromStdString(key_.categoryId); }
  void setCategoryId(const QString& id);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QString contentType() const { return QString::fromStdString(key_.channelType.value_or("")); }
  // Empty: none.
  void setContentType(const QString& type);
  bool live() const { return key_.channelType == "live"; }
  Kind kind() const { return kind_; }
  QString countText() const { return countText_; }
  bool hasMore() const { return hasMore_; }
  // Not for live categories, nor while the profile has no source.
  bool hasSort() const { return !live() && !sourcesAbsent_; }
  ContentSortSelectorModel* sort() const { return sort_.get(); }
  ChannelCardsModel* cards() const { return cards_.get(); }
  LiveCategoryListModel* liveList() const { return liveList_.get(); }
  const CategoryPageKey& key() const { return key_; }

  Q_INVOKABLE void scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight);
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void chooseSort(const QString& key);

 signals:
  void changed();
  void partsChanged();
  void scrollToTop();
  // Arrow up on a first-row card: to the sort selector.
  void headerUp();

 private:
  void show();

  CatalogueServices services_;
  CategoryPageKey key_;
  QString title_;
  Kind kind_ = Kind::loading;
  QString countText_;
  bool hasMore_ = false;
  bool sourcesAbsent_ = false;
  std::unique_ptr<ContentSortSelectorModel> sort_;
  std::unique_ptr<ChannelCardsModel> cards_;
  std::unique_ptr<LiveCategoryListModel> liveList_;
  state::ProviderSubscription subscription_;
  state::ProviderSubscription sourcesSubscription_;
};

}  // namespace ombrix
