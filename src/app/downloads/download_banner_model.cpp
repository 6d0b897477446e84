#include "app/downloads/download_banner_model.h"

#include <cmath>

#include <QPointer>
#include <QTimer>

#include "app/kit/app_context.h"
#include "providers/download_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router_model.h"

namespace ombrix {

DownloadBannerModel::DownloadBannerModel(QObject* parent) : ContentModel(parent) {}

DownloadBannerModel::DownloadBannerModel(state::ProviderContainer* container,
                                         std::function<void()> openDownloads, QObject* parent)
    : ContentModel(parent), container_(container), openDownloads_(std::move(openDownloads)) {}

DownloadBannerModel::~DownloadBannerModel() = default;

void DownloadBannerModel::componentComplete() {
  if (content()) {
    container_ = &content()->container();
    QPointer<RouterModel> router = content()->router();
    openDownloads_ = [router] {
      if (router) router->push(QStringLiteral("/downloads"));
    };
  }
  start();
}

void DownloadBannerModel::start() {
  if (!container_) return;
  subscription_ = container_->listen(activeDownloadsProvider,
                                     [this](const std::vector<DownloadItem>&) { refresh(); });
  refresh();
}

void DownloadBannerModel::refresh() {
  const std::vector<DownloadItem>& active = container_->read(activeDownloadsProvider);
  if (active.empty()) {
    first_.reset();
    further_ = 0;
    seenId_.reset();
    emit changed();
    return;
  }
  first_ = active.front();
  further_ = static_cast<int>(active.size()) - 1;
  if (seenId_ != first_->channelId) {
    seenId_ = first_->channelId;
    if (minimized_) {
      // A different download came first: show it in full after this frame.
      QTimer::singleShot(0, this, [this] {
        if (!first_ || !minimized_) return;
        minimized_ = false;
        emit changed();
      });
    }
  }
  emit changed();
}

QString DownloadBannerModel::title() const {
  return first_ ? QString::fromStdString(first_->title) : QString();
}

QString DownloadBannerModel::statusLine() const {
  if (!first_) return {};
  const AppLocalizations& l10n = AppLocalizations::instance();
  QString line = transferStatusLabel(*first_, l10n);
  if (first_->totalBytes == 0) return line;
  line += QLatin1Char(' ') + formatDownloadBytes(first_->downloadedBytes) + QStringLiteral(" / ") +
          formatDownloadBytes(first_->totalBytes);
  if (const auto details = transferDetails(*first_, l10n)) line += QStringLiteral(" · ") + *details;
  return line;
}

QString DownloadBannerModel::percent() const {
  const double f = fraction();
  if (!(f > 0)) return {};
  return QString::number(std::lround(f * 100)) + QLatin1Char('%');
}

QString DownloadBannerModel::more() const {
  return further_ > 0 ? QStringLiteral("+") + QString::number(further_) : QString();
}

void DownloadBannerModel::tap() {
  if (minimized_) {
    minimized_ = false;
    emit changed();
    return;
  }
  if (openDownloads_) openDownloads_();
}

void DownloadBannerModel::minimize() {
  if (minimized_) return;
  minimized_ = true;
  emit changed();
}

void DownloadBannerModel::cancel() {
  if (!first_ || !container_) return;
  container_->read(downloadProvider.notifier()).cancelDownload(first_->channelId);
}

}  // namespace ombrix
