/*
 * Fills the sheet of an announced title once, when the model is built, and afterwards keeps only
 * the favourite flag live. The favourites cell feeds that flag; a tap merely starts a toggle and
 * leaves the flag alone until the cell reports. The newest host sits in one process-wide slot,
 * through which the free function at the end reaches it. The host builds a model per request as
 * its own child and passes it to the view by signal.
 */
#include "app/home/coming_soon_sheet_model.h"

#include <QLocale>
#include <QPointer>

#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Returns a reference to the slot, so the host's constructor and destructor can assign it as well
// as read it.
ComingSoonSheetHost*& installedComingSoonHost() {
  static ComingSoonSheetHost* host = nullptr;
  return host;
}

}  // namespace

// The type is compared too because TMDB numbers films and series separately, so one id can stand
// for one of each. A channel without an id never matches: an empty optional is unequal to every
// number.
bool isTmdbFavorite(const FavoritesList& favorites, int64_t tmdbId, const std::string& type) {
  for (const VirtualFavorite& f : favorites.virtualFavorites) {
    if (f.tmdbId == tmdbId && f.type == type) return true;
  }
  for (const Channel& c : favorites.channels) {
    if (c.tmdbId == tmdbId && c.type == type) return true;
  }
  return false;
}

ComingSoonSheetModel::ComingSoonSheetModel(Services services, Channel item, QObject* parent)
    : QObject(parent), services_(std::move(services)), item_(std::move(item)) {
  const std::string& lang = services_.languageCode;
  title_ = QString::fromStdString(item_.localizedTitle(lang));
  posterUrl_ = QString::fromStdString(item_.localizedPosterImage(lang).value_or(""));
  if (item_.tmdbYear && *item_.tmdbYear > 0) yearText_ = QString::number(*item_.tmdbYear);
  // The English locale keeps the decimal point in every app language: 8 becomes "8.0", never
  // "8,0".
  if (item_.tmdbRating) ratingText_ = QLocale(QLocale::English).toString(*item_.tmdbRating, 'f', 1);
  description_ = QString::fromStdString(item_.localizedDescription(lang).value_or(""));
  if (showFavorite() && services_.container) {
    readFavorites(services_.container->read(favoritesListProvider));
    subscription_ = services_.container->listen(
        favoritesListProvider,
        [this](const state::AsyncValue<FavoritesList>& next) { readFavorites(next); });
  }
}

// Toggles still running hold the same flag, so a failure that arrives after this shows no message.
ComingSoonSheetModel::~ComingSoonSheetModel() { *alive_ = false; }

// A cell without a value counts as "not a favourite". An unchanged result returns before the
// signal, so QML does not re-read the label for nothing.
void ComingSoonSheetModel::readFavorites(const state::AsyncValue<FavoritesList>& value) {
  const bool next = value.valueOrNull() && item_.tmdbId &&
                    isTmdbFavorite(*value.valueOrNull(), *item_.tmdbId, item_.type);
  if (next == favorite_) return;
  favorite_ = next;
  emit favoriteChanged();
}

QString ComingSoonSheetModel::favoriteLabel() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return favorite_ ? l10n.removeFromFavorites() : l10n.addToFavorites();
}

void ComingSoonSheetModel::toggleFavorite() {
  if (!item_.tmdbId) return;
  auto toggle = services_.toggleTmdb;
  if (!toggle && services_.container) {
    auto notifier = favoriteIdsNotifier(*services_.container);
    toggle = [notifier](int64_t id, std::string type) {
      return notifier->toggleTmdb(id, std::move(type));
    };
  }
  if (!toggle) return;
  // All the coroutine uses is passed as arguments, which are kept in its frame. Captures would go
  // with the temporary lambda at the first suspension, and the model itself may be deleted before
  // the toggle ends.
  detach(
      [](decltype(toggle) run, int64_t id, std::string type, std::shared_ptr<bool> alive,
         std::function<void(const QString&, Millis)> snackBar) -> QCoro::Task<void> {
        try {
          auto toggling = run(id, type);
          co_await std::move(toggling);
        } catch (...) {
          qCDebug(lcFavorites, "[FAVORITE] coming soon toggle failed for %lld: %s",
                  static_cast<long long>(id), describeException(std::current_exception()).c_str());
          // The failure is logged in either case; only the message depends on the model still
          // being there.
          if (!*alive) co_return;
          const QString text = AppLocalizations::instance().failedToLoadContent();
          if (snackBar) {
            snackBar(text, kFailureDuration);
          } else {
            SnackBarOptions options;
            options.duration = kFailureDuration;
            showSnackBar(text, options);
          }
        }
      }(std::move(toggle), *item_.tmdbId, item_.type, alive_, services_.snackBar),
      "coming soon favourite");
}

ComingSoonSheetHost::ComingSoonSheetHost(ComingSoonSheetModel::Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  installedComingSoonHost() = this;
}

ComingSoonSheetHost::~ComingSoonSheetHost() {
  // Clears only its own entry: if host B was made after host A, destroying A leaves B installed.
  if (installedComingSoonHost() == this) installedComingSoonHost() = nullptr;
}

ComingSoonSheetHost* ComingSoonSheetHost::installed() { return installedComingSoonHost(); }

void ComingSoonSheetHost::open(Channel item) {
  ComingSoonSheetModel::Services services = services_;
  // Read at each opening, so a sheet takes the language in force then; its texts stay fixed
  // afterwards.
  services.languageCode = AppLocalizations::instance().languageCode();
  auto* model = new ComingSoonSheetModel(std::move(services), std::move(item), this);
  // Deletion is deferred because close() is still running on the model when the signal arrives.
  QObject::connect(model, &ComingSoonSheetModel::closeRequested, model, &QObject::deleteLater);
  emit sheetRequested(model);
}

void showComingSoonSheet(const Channel& item) {
  if (ComingSoonSheetHost* host = ComingSoonSheetHost::installed()) host->open(item);
}

}  // namespace ombrix
