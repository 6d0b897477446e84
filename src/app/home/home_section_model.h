#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include "app/home/content_row_model.h"
#include "app/home/home_feed_plan.h"
#include "app/home/iptv_collections_section_model.h"
#include "app/home/my_lists_row_model.h"
#include "app/kit/continue_watching_row_model.h"
#include "core/home/home_sections.h"
#include "runtime/state/container.h"

namespace ombrix {

// What a home section does outside itself.
struct HomeSectionServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;
  std::function<void(const std::string& route, std::any extra)> push;
  std::function<void(const Channel& channel, std::vector<Channel> channels, std::string title)>
      openLive;
  std::function<void(const Channel& channel)> showComingSoon;
  std::function<void(const Channel& channel)> quickActions;
  std::function<void()> moveLeftToMenu;
  std::string languageCode = "en";
  bool tv = false;
  // The wide layout (TV or tablet width) of the continue-watching row.
  bool wide = true;
};

// One section of the home feed: it watches its own content cell and shows
// its row when that holds items, its skeleton while it first loads, and
// nothing otherwise. The add-on section shows one row per add-on catalogue
// rail. Rows keep their state (expansion) while the section lives.
//
// Thread affinity: the UI thread.
class HomeSectionModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the home tab")
  Q_PROPERTY(ombrix::HomeSectionModel::View view READ view NOTIFY changed)
  Q_PROPERTY(QString sectionId READ sectionId CONSTANT)
  // The card style as the skeletons take it: -1 none, 0 poster, 1 wide, 2 large.
  Q_PROPERTY(int cardStyle READ cardStyle CONSTANT)
  Q_PROPERTY(bool continueWatchingSkeleton READ continueWatchingSkeleton CONSTANT)
  Q_PROPERTY(ombrix::ContentRowModel* row READ row NOTIFY changed)
  Q_PROPERTY(ombrix::ContinueWatchingRowModel* history READ history NOTIFY changed)
  Q_PROPERTY(ombrix::MyListsRowModel* lists READ lists NOTIFY changed)
  // The add-on rows (ContentRowModel objects).
  Q_PROPERTY(QVariantList rails READ rails NOTIFY changed)
  Q_PROPERTY(ombrix::IptvCollectionsSectionModel* collections READ collections CONSTANT)

 public:
  enum class View { nothing, skeleton, row, continueWatching, myLists, rails, collections };
  Q_ENUM(View)

  // `collectionSectionId`: the one configuration section a collections
  // section shows (a "catalogue:" entry of the feed).
  HomeSectionModel(HomeSectionServices services, HomeSection section,
                   std::optional<HomeCardStyle> style, QObject* parent = nullptr,
                   std::optional<std::string> collectionSectionId = std::nullopt);
  ~HomeSectionModel() override;

  View view() const { return view_; }
  QString sectionId() const;
  HomeSection section() const { return section_; }
  int cardStyle() const { return scope_.cardStyle ? static_cast<int>(*scope_.cardStyle) : -1; }
  // The style and row id the section hands the rows inside it.
  const HomeCardStyleScope& scope() const { return scope_; }
  bool continueWatchingSkeleton() const { return section_ == HomeSection::continueWatching; }
  ContentRowModel* row() const { return row_.get(); }
  ContinueWatchingRowModel* history() const { return history_.get(); }
  MyListsRowModel* lists() const { return lists_.get(); }
  IptvCollectionsSectionModel* collections() const { return collections_.get(); }
  QVariantList rails() const;
  const std::vector<std::unique_ptr<ContentRowModel>>& railModels() const { return rails_; }

 signals:
  void changed();

 private:
  struct RowSpec {
    std::string title;
    std::optional<size_t> maxItems;
    bool hasMore = false;
    std::function<void()> onSeeAll;
  };
  void watch();
  void update();
  void updateContinueWatching();
  void updateMyLists();
  void updateFavorites();
  void showItems(const std::vector<Channel>& items, const RowSpec& spec, bool loading,
                 bool keepEmpty = false);
  void showRails();
  void setView(View view);
  ContentRowModel::Services rowServices(std::function<void()> onSeeAll) const;
  std::function<void()> pushAction(std::string route, std::any extra) const;

  HomeSectionServices services_;
  HomeSection section_;
  HomeCardStyleScope scope_;
  View view_ = View::nothing;
  std::unique_ptr<ContentRowModel> row_;
  std::unique_ptr<ContinueWatchingRowModel> history_;
  std::unique_ptr<MyListsRowModel> lists_;
  std::vector<std::unique_ptr<ContentRowModel>> rails_;
  std::unique_ptr<IptvCollectionsSectionModel> collections_;
  std::vector<HomeStremioRow> railRows_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
