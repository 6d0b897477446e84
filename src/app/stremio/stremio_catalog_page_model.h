#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/catalogue/catalogue_services.h"
#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "models/stremio_requests.h"

namespace ombrix {

// The enums of the add-on screens (QML: `StremioView.PageState` …).
namespace stremio_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(StremioView)
// What the catalogue page shows in place of its grid, or the grid.
enum class PageState { loading, failed, empty, content };
Q_ENUM_NS(PageState)
}  // namespace stremio_view

// The route arguments of one add-on catalogue page.
struct StremioCatalogPageArgs {
  std::string addonId;
  std::optional<std::string> installation;
  std::string type;
  std::string catalogId;
  std::string title;
};

// "/stremio-catalog/:addonId/:type/:catalogId": one add-on catalogue in
// full, a poster grid that grows page by page (`stremioCatalogPageProvider`)
// while the user scrolls, each title shown once. One page loads at a time;
// a failure stops the paging until a retry, which asks that page again. A
// page whose content does not fill a wide window asks for the next one at
// once. Results that arrive after the model is gone change nothing.
//
// Thread affinity: the UI thread.
class StremioCatalogPageModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString addonId READ addonId WRITE setAddonId NOTIFY argsChanged)
  Q_PROPERTY(QString installation READ installation WRITE setInstallation NOTIFY argsChanged)
  Q_PROPERTY(QString type READ type WRITE setType NOTIFY argsChanged)
  Q_PROPERTY(QString catalogId READ catalogId WRITE setCatalogId NOTIFY argsChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argsChanged)
  Q_PROPERTY(ombrix::stremio_view::PageState state READ state NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool failedBelow READ failedBelow NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY cardsChanged)

 public:
  using PageState = stremio_view::PageState;
  // How close to the end of the grid (logical pixels) the next page loads.
  static constexpr qreal kLoadAheadPixels = 400;

  explicit StremioCatalogPageModel(QObject* parent = nullptr);
  StremioCatalogPageModel(CatalogueServices services, StremioCatalogPageArgs args,
                          QObject* parent = nullptr);
  ~StremioCatalogPageModel() override;
  void componentComplete() override;
  void start();

  QString addonId() const { return QString::fromStdString(args_.addonId); }
  void setAddonId(const QString& v) { args_.addonId = v.toStdString(); }
  QString installation() const { return QString::fromStdString(args_.installation.value_or("")); }
  void setInstallation(const QString& v);
  QString type() const { return QString::fromStdString(args_.type); }
  void setType(const QString& v) { args_.type = v.toStdString(); }
  QString catalogId() const { return QString::fromStdString(args_.catalogId); }
  void setCatalogId(const QString& v) { args_.catalogId = v.toStdString(); }
  QString title() const { return QString::fromStdString(args_.title); }
  void setTitle(const QString& v) { args_.title = v.toStdString(); }

  PageState state() const;
  bool loading() const { return loading_; }
  // A failure after some titles: the text and retry under the grid.
  bool failedBelow() const { return failed_ && !items_.empty(); }
  bool hasMore() const { return hasMore_; }
  int64_t nextSkip() const { return skip_; }
  ChannelCardsModel* cards() const { return cards_.get(); }
  const std::vector<Channel>& items() const { return items_; }

  // The grid moved or resized: `remaining` pixels are left below what is
  // shown; `fits` when the content is not taller than the view; `wide` on
  // a wide window.
  Q_INVOKABLE void scrolled(qreal remaining, bool fits, bool wide);
  // The full-screen retry: from the first page again.
  Q_INVOKABLE void retry();
  // The retry under the grid: the page that failed, again.
  Q_INVOKABLE void retryMore();

 signals:
  void argsChanged();
  void changed();
  void cardsChanged();

 private:
  void loadFirstPage(bool retry);
  void loadMore(bool retry);
  QCoro::Task<void> runLoad(StremioCatalogPageRequest key, bool retry);

  CatalogueServices services_;
  StremioCatalogPageArgs args_;
  std::vector<Channel> items_;
  std::set<std::string> shownIds_;
  int64_t skip_ = 0;
  bool hasMore_ = true;
  bool loading_ = false;
  bool failed_ = false;
  std::unique_ptr<ChannelCardsModel> cards_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
