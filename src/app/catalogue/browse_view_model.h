#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/catalogue/card_focus_nodes.h"
#include "app/catalogue/catalogue_services.h"
#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "app/kit/content_sort_selector_model.h"
#include "app/kit/continue_watching_row_model.h"
#include "core/browse/browse_filter.h"
#include "core/browse/platform_provider.h"

namespace ombrix {

// Namespace for the browse view's enum (QML: `BrowseViewState.Kind`).
namespace browse_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(BrowseViewState)
enum class Kind { loading, failed, empty, grid };
Q_ENUM_NS(Kind)
}  // namespace browse_view

// The filtered grid of a films or series tab (BrowseView.qml): the header
// (title, count, sort selector when the profile has sources), the state of
// the grid's pages and the cards, appended page by page without a reset,
// and above the cards the resume rail (`resume`): the profile's
// continue-watching titles of the type, while no genre or platform narrows
// the grid. A sort choice is remembered in the tab's filter, which reads
// page 1 again; the way back clears that filter. When a new list drops the
// focused card, `focusCard` names the card at its index (or `focusHeader`
// when none is left), for after the frame and only while the focus has not
// gone elsewhere meanwhile (`refocusWanted`). On TV arrow up from a first-row card goes to the rail
// when it shows (`focusResume`), else to the header (`headerUp`); the
// previous arrow on a first-column card and on the rail's first card runs
// `leftEdge`.
//
// Thread affinity: the UI thread.
class BrowseViewModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY contentChanged)
  Q_PROPERTY(ombrix::browse_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(bool hasSort READ hasSort NOTIFY changed)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(bool resumeRail READ resumeRail NOTIFY changed)
  Q_PROPERTY(bool hasResume READ hasResume NOTIFY changed)
  Q_PROPERTY(ombrix::ContinueWatchingRowModel* resume READ resume NOTIFY resumeChanged)
  Q_PROPERTY(bool sortEnsuresVisible READ sortEnsuresVisible NOTIFY changed)
  Q_PROPERTY(ombrix::ContentSortSelectorModel* sort READ sort CONSTANT)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY cardsChanged)

 public:
  using Kind = browse_view::Kind;

  explicit BrowseViewModel(QObject* parent = nullptr);
  BrowseViewModel(CatalogueServices services, std::string contentType, QObject* parent = nullptr);
  ~BrowseViewModel() override;
  void componentComplete() override;
  void start();

  QString contentType() const { return QString::fromStdString(type_); }
  void setContentType(const QString& type);
  Kind kind() const { return kind_; }
  QString title() const { return title_; }
  QString countText() const { return countText_; }
  bool hasSort() const { return hasSort_; }
  bool hasMore() const { return hasMore_; }
  // The resume rail may show: not for live, not under a genre or platform.
  bool resumeRail() const { return type_ != "live" && !filter_.isNarrowing(); }
  // The rail shows: it may, the grid has cards and the rail has titles.
  bool hasResume() const;
  ContinueWatchingRowModel* resume() const { return resume_.get(); }
  bool sortEnsuresVisible() const { return !filter_.isNarrowing(); }
  ContentSortSelectorModel* sort() const { return sort_.get(); }
  ChannelCardsModel* cards() const { return cards_.get(); }

  // The grid's scroll: asks for the next page when near the end.
  Q_INVOKABLE void scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight);
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void retry();
  // Leaves browsing: the tab's filter is cleared.
  Q_INVOKABLE void back();
  Q_INVOKABLE void chooseSort(const QString& key);
  // The card of `index` (its view `card`) has focus; -1: none of them.
  Q_INVOKABLE void cardFocused(int index, QQuickItem* card = nullptr);
  Q_INVOKABLE int focusedCard() const { return focused_; }
  // On TV, the view of the card of `index` that had focus, while it is in
  // a window; null otherwise.
  Q_INVOKABLE QQuickItem* cardNode(int index);
  size_t cardNodeCount() const { return nodes_.size(); }
  // After a list change took the focused card: whether `focusCard` or
  // `focusHeader` still applies to `grid` (its header `header`), that is
  // unless the person has put the focus elsewhere meanwhile.
  Q_INVOKABLE bool refocusWanted(QQuickItem* grid, QQuickItem* header) const {
    return gridFocusFellBack(grid, header);
  }

 signals:
  void changed();
  void cardsChanged();
  void backRequested();
  void focusCard(int index);
  void focusHeader();
  // Arrow up on a first-row card.
  void headerUp();
  void focusResume();
  void leftEdge();
  void resumeChanged();

 private:
  void makeCards();
  void showResult();
  void showHeader();
  void showResume(const state::AsyncValue<WatchHistoryList>& history);
  QCoro::Task<void> refreshing();
  QCoro::Task<void> loadingMore();

  CatalogueServices services_;
  std::string type_ = "movie";
  Kind kind_ = Kind::loading;
  QString title_;
  QString countText_;
  bool hasSort_ = true;
  bool hasMore_ = false;
  int focused_ = -1;
  BrowseFilter filter_ = kDefaultBrowseFilter;
  std::optional<std::vector<PlatformProvider>> platforms_;
  std::unique_ptr<ContentSortSelectorModel> sort_;
  std::unique_ptr<ChannelCardsModel> cards_;
  std::unique_ptr<ContinueWatchingRowModel> resume_;
  CardFocusNodes nodes_;
  std::vector<state::ProviderSubscription> subscriptions_;
  state::ProviderSubscription platformSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The genre chips of a films or series tab (GenreFilterChips.qml): "All"
// and the genres of the profile's catalogue and of its add-ons' catalogues
// (`stremioGenresProvider`) that are TMDB genres of the type. Shows nothing
// while the sources load, or when no genre is left; a list that is loading
// or failed counts as empty. Activating a chip reports `genreSelected` (an empty text:
// no genre).
//
// Thread affinity: the UI thread.
class GenreChipsModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY contentChanged)
  Q_PROPERTY(QString selectedGenre READ selectedGenre WRITE setSelectedGenre NOTIFY changed)
  Q_PROPERTY(QStringList labels READ labels NOTIFY changed)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)

 public:
  explicit GenreChipsModel(QObject* parent = nullptr);
  GenreChipsModel(CatalogueServices services, std::string contentType, QObject* parent = nullptr);
  ~GenreChipsModel() override;
  void componentComplete() override;
  void start();

  QString contentType() const { return QString::fromStdString(type_); }
  void setContentType(const QString& type);
  QString selectedGenre() const { return QString::fromStdString(selected_.value_or("")); }
  void setSelectedGenre(const QString& genre);
  // "All" first, then the genres; empty: no row.
  QStringList labels() const;
  const std::vector<std::string>& genres() const { return names_; }
  int selectedIndex() const;

  Q_INVOKABLE void activate(int index);

 signals:
  void changed();
  void genreSelected(const QString& genre);

 private:
  void recompute();
  void followLanguage();

  CatalogueServices services_;
  std::string type_ = "movie";
  std::optional<std::string> selected_;
  bool sourcesKnown_ = false;
  bool hasSources_ = false;
  std::vector<std::string> catalogue_;
  std::vector<std::string> addons_;
  std::vector<std::string> names_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
