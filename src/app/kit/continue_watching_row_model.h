#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QVariantMap>

#include "models/channel.h"
#include "providers/watch_history_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppLocalizations;

// The values a continue-watching card shows for one history row.
struct ContinueWatchingCardTexts {
  QString title;
  QString episodeTag;  // "" when none
  QString timeLeft;    // "" when none
  // The wide card's line: the tag and the time joined by " · ".
  QString wideInfo;
  std::optional<double> progress;
  QString artworkUrl;           // "" when none
  bool containArtwork = false;  // live items are fitted whole
  QString accessibleLabel;
};
ContinueWatchingCardTexts continueWatchingCardTexts(const WatchHistoryItem& item, bool wide,
                                                    const AppLocalizations& l10n);

// The continue-watching row for QML (ContinueWatchingRow.qml): one card per
// history row it is given, in that order, without a cap. A tap or
// Select/Enter opens live TV for a live item and the detail route
// otherwise; a secondary click or the context-menu key opens the quick
// actions (then, for a returned channel, its catch-up programmes). The
// previous arrow on the first card runs `moveLeftToMenu` when given; the
// next arrow is taken on the last card.
//
// Thread affinity: the UI thread.
class ContinueWatchingRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the screen that shows the row")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QString rowId READ rowId CONSTANT)
  Q_PROPERTY(bool wide READ wide CONSTANT)
  Q_PROPERTY(bool showSourceLine READ showSourceLine NOTIFY sourcesChanged)

 public:
  enum Role {
    TitleRole = Qt::UserRole + 1,
    EpisodeTagRole,
    TimeLeftRole,
    WideInfoRole,
    ProgressRole,
    ShowProgressRole,
    ArtworkUrlRole,
    ContainArtworkRole,
    NewEpisodesRole,
    SourceLineRole,
    AccessibleLabelRole,
  };

  struct Services {
    state::ProviderContainer* container = nullptr;
    std::function<void(const std::string& route)> push;
    std::function<void(const Channel& channel, std::string title)> openLive;
    // Empty: the item menu, then the catch-up programmes of a returned item.
    std::function<void(const Channel& channel)> quickActions;
    std::function<void()> moveLeftToMenu;
  };

  ContinueWatchingRowModel(Services services, std::string rowId, bool wide,
                           std::vector<WatchHistoryItem> items, QObject* parent = nullptr);
  ~ContinueWatchingRowModel() override;

  int count() const { return static_cast<int>(items_.size()); }
  QString rowId() const { return QString::fromStdString(rowId_); }
  bool wide() const { return wide_; }
  bool showSourceLine() const { return multipleSources_; }
  void setItems(std::vector<WatchHistoryItem> items);

  // The row's sizes in a window: the card width, the artwork and row
  // heights and the page's inset (width, imageHeight, rowHeight, padding),
  // by the card scale in effect at the row.
  Q_INVOKABLE QVariantMap layout(qreal cardScale, qreal windowWidth, qreal windowHeight,
                                 qreal textScale, bool tv) const;
  Q_INVOKABLE void tapped(int row);
  Q_INVOKABLE void secondaryClicked(int row);
  Q_INVOKABLE bool keyPressed(int row, int qtKey, bool isRepeat, bool rightToLeft);
  Q_INVOKABLE void focusGained(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void sourcesChanged();

 private:
  void openQuickActions(int row);

  Services services_;
  std::string rowId_;
  bool wide_;
  std::vector<WatchHistoryItem> items_;
  bool multipleSources_ = false;
  std::map<std::string, std::string> sourceNames_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
