#include "app/downloads/downloads_screen_model.h"

#include <QPointer>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/player/launch_context.h"
#include "core/preferences/token_storage.h"
#include "providers/download_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router_model.h"

namespace ombrix {
namespace {

std::optional<int64_t> wholeNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t used = 0;
  try {
    const long long value = std::stoll(text, &used);
    if (used != text.size()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void completeDownloadsScreenServices(DownloadsScreenServices& services, AppContext& content) {
  services.container = &content.container();
  Router* router = &content.appRouter().router();
  if (!services.play) {
    services.play = [router](PlaybackRequest request) {
      detach(pushPlayerRoute(*router, std::move(request)), "[downloads] play");
    };
  }
  if (!services.toast) {
    services.toast = [](const QString& message, const QString& detail, Millis duration) {
      SnackBar bar;
      bar.content = detail.isEmpty() ? message : message + QLatin1Char('\n') + detail;
      bar.duration = duration;
      ToastMessenger::showToast(&SnackBarHost::instance(), bar);
    };
  }
  if (!services.leave) {
    QPointer<RouterModel> model = content.router();
    services.leave = [model] {
      if (!model) return;
      if (!model->pop()) model->go(QStringLiteral("/home"));
    };
  }
}

PlaybackRequest downloadPlaybackRequest(const DownloadItem& item) {
  PlaybackRequest request;
  request.set("streamUrl", item.localPath);
  request.set("title", item.title);
  request.set("channelId", item.channelId);
  request.set("playbackContentType", item.type);
  static constexpr std::string_view kEpisode = "stremio:ep:";
  if (item.isAddonDownload() && item.channelId.starts_with(kEpisode)) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
      const size_t colon = item.channelId.find(':', from);
      parts.push_back(item.channelId.substr(from, colon - from));
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
    if (parts.size() == 5) {
      request.set("episodeId", item.channelId);
      if (const auto season = wholeNumber(parts[3])) request.set("episodeSeason", *season);
      if (const auto episode = wholeNumber(parts[4])) request.set("episodeNumber", *episode);
    }
  }
  return request;
}

int DownloadRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QString DownloadRowsModel::statusLineOf(const DownloadItem& item) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (item.status) {
    case DownloadStatus::pending:
      return l10n.doctorPending();
    case DownloadStatus::downloading: {
      if (item.totalBytes == 0) return transferStatusLabel(item, l10n);
      QString line = formatDownloadBytes(item.downloadedBytes) + QStringLiteral(" / ") +
                     formatDownloadBytes(item.totalBytes);
      if (const auto details = transferDetails(item, l10n))
        line += QStringLiteral(" · ") + *details;
      return line;
    }
    case DownloadStatus::completed:
      return formatDownloadBytes(item.totalBytes) + QStringLiteral(" - ") + l10n.offlineAvailable();
    case DownloadStatus::failed:
      return transferStatusLabel(item, l10n);
  }
  return {};
}

QVariant DownloadRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const DownloadItem& item = items_[static_cast<size_t>(index.row())];
  switch (role) {
    case channelId:
      return QString::fromStdString(item.channelId);
    case title:
      return QString::fromStdString(item.title);
    case posterUrl:
      return QString::fromStdString(item.posterUrl.value_or(""));
    case status:
      return QVariant::fromValue(static_cast<downloads_view::Status>(item.status));
    case statusLine:
      return statusLineOf(item);
    case tone:
      return QVariant::fromValue(
          item.status == DownloadStatus::completed ? downloads_view::Tone::success
          : item.status == DownloadStatus::failed  ? downloads_view::Tone::danger
                                                   : downloads_view::Tone::muted);
    case progress:
      return downloadFraction(item);
    case showsBar:
      return item.status == DownloadStatus::downloading;
    default:
      return {};
  }
}

QHash<int, QByteArray> DownloadRowsModel::roleNames() const {
  return {{channelId, "channelId"}, {title, "title"},           {posterUrl, "posterUrl"},
          {status, "status"},       {statusLine, "statusLine"}, {tone, "tone"},
          {progress, "progress"},   {showsBar, "showsBar"}};
}

void DownloadRowsModel::setItems(std::vector<DownloadItem> items) {
  const bool sameIds =
      items.size() == items_.size() && std::equal(items.begin(), items.end(), items_.begin(),
                                                  [](const DownloadItem& a, const DownloadItem& b) {
                                                    return a.channelId == b.channelId;
                                                  });
  if (!sameIds) {
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
    return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == items_[i]) continue;
    items_[i] = std::move(items[i]);
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at);
  }
}

DownloadsScreenModel::DownloadsScreenModel(QObject* parent) : ContentModel(parent) {}

DownloadsScreenModel::DownloadsScreenModel(DownloadsScreenServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

DownloadsScreenModel::~DownloadsScreenModel() { *alive_ = false; }

void DownloadsScreenModel::componentComplete() {
  if (content()) completeDownloadsScreenServices(services_, *content());
  start();
}

void DownloadsScreenModel::start() {
  if (!services_.container) return;
  subscription_ = services_.container->listen(
      downloadProvider, [this](const std::vector<DownloadItem>&) { refresh(); });
  refresh();
}

DownloadNotifier* DownloadsScreenModel::notifier() {
  if (!services_.container) return nullptr;
  return &services_.container->read(downloadProvider.notifier());
}

void DownloadsScreenModel::refresh() {
  if (!services_.container) return;
  rows_.setItems(services_.container->read(downloadProvider));
  emit changed();
}

bool DownloadsScreenModel::hasCompleted() const {
  return std::any_of(rows_.items().begin(), rows_.items().end(), [](const DownloadItem& item) {
    return item.status == DownloadStatus::completed;
  });
}

QString DownloadsScreenModel::storageUsed() const {
  if (!hasCompleted() || !services_.container) return {};
  const int64_t used = services_.container->read(downloadProvider.notifier()).totalStorageUsed();
  return AppLocalizations::instance().storageUsed(formatDownloadBytes(used));
}

void DownloadsScreenModel::cancel(const QString& channelId) {
  if (DownloadNotifier* n = notifier()) n->cancelDownload(channelId.toStdString());
}

void DownloadsScreenModel::retry(const QString& channelId) {
  DownloadNotifier* n = notifier();
  if (!n) return;
  detach(
      [](QCoro::Task<void> retrying) -> QCoro::Task<void> {
        try {
          co_await std::move(retrying);
        } catch (const std::exception& e) {
          qCWarning(lcDownloads, "[downloads] retry failed: %s", e.what());
        }
      }(n->retryDownload(channelId.toStdString())),
      "[downloads] retry");
}

void DownloadsScreenModel::remove(const QString& channelId) {
  if (DownloadNotifier* n = notifier()) n->deleteDownload(channelId.toStdString());
}

void DownloadsScreenModel::activate(const QString& channelId) {
  for (const DownloadItem& item : rows_.items()) {
    if (item.channelId != channelId.toStdString()) continue;
    if (item.status == DownloadStatus::completed && services_.play) {
      services_.play(downloadPlaybackRequest(item));
    }
    return;
  }
}

QString DownloadsScreenModel::clearAllConfirmText() const {
  const int64_t used =
      services_.container
          ? services_.container->read(downloadProvider.notifier()).totalStorageUsed()
          : 0;
  return AppLocalizations::instance().clearAllDownloadsConfirm(formatDownloadBytes(used));
}

void DownloadsScreenModel::clearAll() {
  DownloadNotifier* n = notifier();
  if (!n) return;
  n->clearAllCompleted();
  if (services_.toast) {
    services_.toast(AppLocalizations::instance().clearAllDownloadsDone(), {}, Millis(4000));
  }
}

void DownloadsScreenModel::loadStorageOptions() {
  if (!services_.container) return;
  const std::filesystem::path documents =
      services_.container->read(downloadDocumentsDirectoryProvider);
  const std::shared_ptr<bool> alive = alive_;
  detach(
      [](DownloadsScreenModel* self, std::shared_ptr<bool> alive,
         std::filesystem::path documents) -> QCoro::Task<void> {
        const std::vector<StorageOption> options = getAvailableStorageOptions(documents);
        auto reading = TokenStorage::getDownloadLocation();
        const std::optional<std::string> stored = co_await std::move(reading);
        if (!*alive) co_return;
        const std::string current = stored.value_or(options.empty() ? "" : options[0].path);
        const AppLocalizations& l10n = AppLocalizations::instance();
        QVariantList rows;
        for (const StorageOption& option : options) {
          QString label = l10n.internalStorage();
          if (option.freeBytes) {
            label += QStringLiteral(" · ") +
                     l10n.storageAvailable(formatDownloadBytes(*option.freeBytes));
          }
          rows.append(QVariantMap{{"path", QString::fromStdString(option.path)},
                                  {"label", label},
                                  {"current", option.path == current}});
        }
        self->storageOptions_ = std::move(rows);
        emit self->storageOptionsChanged();
      }(this, alive, documents),
      "[downloads] storage options");
}

void DownloadsScreenModel::chooseStorage(const QString& path) {
  if (!services_.container) return;
  state::ProviderContainer* container = services_.container;
  const auto toast = services_.toast;
  const std::shared_ptr<bool> alive = alive_;
  detach(
      // The coroutine keeps its own copies: it outlives this call.
      // NOLINTNEXTLINE(performance-unnecessary-value-param)
      [](state::ProviderContainer* container, std::string path, decltype(toast) toast,
         std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        auto saving = TokenStorage::saveDownloadLocation(std::move(path));
        co_await std::move(saving);
        if (!*alive) co_return;
        container->invalidate(downloadLocationProvider);
        const AppLocalizations& l10n = AppLocalizations::instance();
        if (toast)
          toast(l10n.downloadLocationChanged(), l10n.existingDownloadsNote(), Millis(4000));
      }(container, path.toStdString(), toast, alive),
      "[downloads] storage location");
}

void DownloadsScreenModel::leave() {
  if (services_.leave) services_.leave();
}

}  // namespace ombrix
