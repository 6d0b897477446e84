#include "core/details/video_launcher.h"

#include <QUrl>

#include "core/preferences/token_storage.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

bool VideoLauncher::isOpenableVideoLink(const std::string& url) {
  const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
  if (!link.isValid()) return false;
  const QString scheme = link.scheme().toLower();
  return (scheme == "http" || scheme == "https") && !link.host().isEmpty();
}

QCoro::Task<void> VideoLauncher::launch(std::string url) const {
  if (!isOpenableVideoLink(url)) {
    const QString scheme = QUrl(QString::fromStdString(url)).scheme();
    AppLogger::instance().warning(
        "videos", "[videos] refused a video link with scheme \"" + scheme.toStdString() + "\"");
    co_return;
  }
  launcher_.openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

QCoro::Task<void> VideoLauncher::resetPreference() {
  co_await TokenStorage::removePref(kPreferredVideoAppKey);
}

}  // namespace ombrix
