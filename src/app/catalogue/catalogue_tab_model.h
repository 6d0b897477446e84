#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/catalogue/browse_view_model.h"
#include "app/catalogue/catalogue_services.h"
#include "app/catalogue/category_list_model.h"
#include "app/catalogue/platform_cards_slider_model.h"
#include "core/browse/browse_filter.h"

namespace ombrix {

// The Movies or Series tab (CatalogueTab.qml): the filter header (genre
// chips, then platform cards) over the tab's category rows, or, while the
// tab's remembered filter names a genre or a platform, the browse grid of
// that filter. Genre and platform exclude each other; removing the one set
// returns to the rows. The filter lasts for the run (a rebuilt tab keeps
// it). Pull-to-refresh reloads the grid from page 1 in browse mode, else
// the rows' cells; the watch history in both cases. The grid (BrowseView)
// asks for its next page once less than two viewport heights remain.
//
// Thread affinity: the UI thread.
class CatalogueTabModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the application content")
  Q_PROPERTY(QString contentType READ contentType CONSTANT)
  Q_PROPERTY(QString menuItem READ menuItem CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(bool browseMode READ browseMode NOTIFY filterChanged)
  Q_PROPERTY(ombrix::GenreChipsModel* chips READ chips CONSTANT)
  Q_PROPERTY(ombrix::PlatformCardsSliderModel* platforms READ platforms CONSTANT)
  Q_PROPERTY(ombrix::CategoryListModel* categories READ categories CONSTANT)
  Q_PROPERTY(ombrix::BrowseViewModel* browse READ browse NOTIFY filterChanged)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

 public:
  // `type` is "movie" or "series".
  CatalogueTabModel(CatalogueServices services, std::string type, QObject* parent = nullptr);
  ~CatalogueTabModel() override;

  QString contentType() const { return QString::fromStdString(type_); }
  // The shell's name of the tab ("movies", "series").
  QString menuItem() const { return type_ == "series" ? "series" : "movies"; }
  bool tv() const { return services_.tv; }
  bool browseMode() const { return filter_ && filter_->isNarrowing(); }
  const std::optional<BrowseFilter>& filter() const { return filter_; }
  GenreChipsModel* chips() const { return chips_.get(); }
  PlatformCardsSliderModel* platforms() const { return platforms_.get(); }
  CategoryListModel* categories() const { return categories_.get(); }
  BrowseViewModel* browse() const { return browse_.get(); }
  // While a refresh runs (a second pull meanwhile is ignored).
  bool refreshing() const { return refreshing_; }
  // The card scale the page is laid out with: `cardScale` (the one around
  // the tab) made smaller, down to half, until one row of cards fits
  // `availableHeight`; unchanged before the tab has a height.
  Q_INVOKABLE qreal fittedCardScale(qreal cardScale, qreal windowWidth, qreal availableHeight,
                                    qreal textScale) const;

  // A genre chip's choice (empty: the genre removed).
  Q_INVOKABLE void selectGenre(const QString& genre);
  void selectProvider(std::optional<int64_t> providerId);
  // The browse header's way back: the tab returns to its rows.
  Q_INVOKABLE void clearFilter();
  // Pull-to-refresh; `refreshed` follows.
  Q_INVOKABLE void refresh();
  QCoro::Task<void> refreshCatalogue();

 signals:
  void filterChanged();
  // After clearFilter: the page goes to its start and focus to the header.
  void filterCleared();
  void moveToMenu();
  void focusFilterHeader();
  void refreshed();
  void refreshingChanged();

 private:
  BrowseFilter current() const;
  void setFilter(BrowseFilter next);
  void followFilter();

  CatalogueServices services_;
  std::string type_;
  std::optional<BrowseFilter> filter_;
  bool refreshing_ = false;
  std::unique_ptr<GenreChipsModel> chips_;
  std::unique_ptr<PlatformCardsSliderModel> platforms_;
  std::unique_ptr<CategoryListModel> categories_;
  std::unique_ptr<BrowseViewModel> browse_;
  state::ProviderSubscription filterSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
