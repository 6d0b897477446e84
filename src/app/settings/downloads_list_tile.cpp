/*
 * Feeds the downloads row in the settings: whether it shows, what its subtitle says and where a
 * tap leads. start() subscribes to the availability cell and the download cell; a change in either
 * runs read(), which copies both and emits changed(), and subtitle() derives its text from that
 * copy. A model built without services gets them in componentComplete(), which also starts it; one
 * built with services waits for a call to start().
 */
#include "app/settings/downloads_list_tile.h"

#include <algorithm>

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "providers/download_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/locale_case.h"

namespace ombrix {

QString downloadsRowSubtitle(const AppLocalizations& l10n, const std::vector<DownloadItem>& items) {
  const auto running = [](const DownloadItem& item) {
    return item.status == DownloadStatus::downloading;
  };
  // A running transfer outranks finished items: with 3 completed and 1 downloading the row says
  // downloading, without a count.
  if (std::any_of(items.begin(), items.end(), running)) return l10n.downloading();
  const auto completed = std::count_if(items.begin(), items.end(), [](const DownloadItem& item) {
    return item.status == DownloadStatus::completed;
  });
  if (completed > 0) {
    return QString::number(completed) + QLatin1Char(' ') +
           lowerCaseForLocale(l10n.offlineAvailable(), l10n.catalogue().localeName());
  }
  // Reached for an empty list, and also when no item is downloading or completed.
  return l10n.noDownloads();
}

DownloadsListTileModel::DownloadsListTileModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &DownloadsListTileModel::changed);
}

DownloadsListTileModel::DownloadsListTileModel(DownloadsListTileServices services, QObject* parent)
    : DownloadsListTileModel(parent) {
  services_ = std::move(services);
}

DownloadsListTileModel::~DownloadsListTileModel() = default;

QString DownloadsListTileModel::subtitle() const {
  return downloadsRowSubtitle(AppLocalizations::instance(), items_);
}

void DownloadsListTileModel::open() {
  if (services_.push) services_.push("/downloads");
}

void DownloadsListTileModel::componentComplete() {
  // A container given to the constructor is kept, together with its push.
  if (!content() || services_.container) return;
  services_.container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.push = [router](const std::string& location) { router->push(location); };
  start();
}

void DownloadsListTileModel::start() {
  // A second call finds the subscriptions in place and returns, so neither cell is followed twice.
  if (!services_.container || !subscriptions_.empty()) return;
  auto again = [this](const auto&...) { read(); };
  subscriptions_.push_back(services_.container->listen(downloadsAvailableProvider, again));
  subscriptions_.push_back(services_.container->listen(downloadProvider, again));
  read();
}

void DownloadsListTileModel::read() {
  shown_ = services_.container->read(downloadsAvailableProvider);
  items_ = services_.container->read(downloadProvider);
  emit changed();
}

}  // namespace ombrix
