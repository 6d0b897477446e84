#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "models/channel.h"
#include "providers/favorites_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

// Whether a title (by TMDB id and type) is among the favourites: a virtual
// favourite or a favourite channel of the same pair.
bool isTmdbFavorite(const FavoritesList& favorites, int64_t tmdbId, const std::string& type);

// The sheet of a title announced but not yet available, for QML
// (ComingSoonSheet.qml): the poster, title, year and rating, "Not
// Available", the description and, with a TMDB id, a favourite button that
// follows the favourites cell. A failed toggle is logged and shows
// "Failed to load content" for 2 s; the sheet stays open.
//
// Thread affinity: the UI thread.
class ComingSoonSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by showComingSoonSheet")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString posterUrl READ posterUrl CONSTANT)
  Q_PROPERTY(QString yearText READ yearText CONSTANT)
  Q_PROPERTY(QString ratingText READ ratingText CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(bool showFavorite READ showFavorite CONSTANT)
  Q_PROPERTY(bool favorite READ favorite NOTIFY favoriteChanged)
  Q_PROPERTY(QString favoriteLabel READ favoriteLabel NOTIFY favoriteChanged)

 public:
  // How long a failed favourite change is shown.
  static constexpr Millis kFailureDuration{2000};

  struct Services {
    state::ProviderContainer* container = nullptr;
    // Empty: FavoriteIdsNotifier::toggleTmdb of the container.
    std::function<QCoro::Task<bool>(int64_t tmdbId, std::string type)> toggleTmdb;
    // Shows a failure for `duration`; empty: the application's messenger.
    std::function<void(const QString& message, Millis duration)> snackBar;
    std::string languageCode = "en";
  };

  ComingSoonSheetModel(Services services, Channel item, QObject* parent = nullptr);
  ~ComingSoonSheetModel() override;

  QString title() const { return title_; }
  QString posterUrl() const { return posterUrl_; }
  QString yearText() const { return yearText_; }
  QString ratingText() const { return ratingText_; }
  QString description() const { return description_; }
  bool showFavorite() const { return item_.tmdbId.has_value(); }
  bool favorite() const { return favorite_; }
  QString favoriteLabel() const;

  Q_INVOKABLE void toggleFavorite();
  // The sheet closed (the host deletes the model).
  Q_INVOKABLE void close() { emit closeRequested(); }

 signals:
  void favoriteChanged();
  void closeRequested();

 private:
  void readFavorites(const state::AsyncValue<FavoritesList>& value);

  Services services_;
  Channel item_;
  QString title_, posterUrl_, yearText_, ratingText_, description_;
  bool favorite_ = false;
  state::ProviderSubscription subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Where the application shows the coming-soon sheet: the view listens to
// `sheetRequested` and shows ComingSoonSheet on the model inside the
// application's bottom sheet. The host made last serves
// `showComingSoonSheet` while it lives.
class ComingSoonSheetHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the application content")

 public:
  explicit ComingSoonSheetHost(ComingSoonSheetModel::Services services, QObject* parent = nullptr);
  ~ComingSoonSheetHost() override;
  static ComingSoonSheetHost* installed();
  void open(Channel item);

 signals:
  void sheetRequested(ombrix::ComingSoonSheetModel* model);

 private:
  ComingSoonSheetModel::Services services_;
};

// Opens the coming-soon sheet of `item` and returns at once (nothing
// without a host).
void showComingSoonSheet(const Channel& item);

}  // namespace ombrix
