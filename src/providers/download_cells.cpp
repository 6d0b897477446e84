#include "providers/download_cells.h"

#include <QtGlobal>

#include "core/sources/source_share_access.h"
#include "providers/title_detail_cells.h"

namespace ombrix {

bool sharedDownloadChannel(state::Ref& ref, const std::string& channelId) {
  const auto detail = ref.watch(channelDetailProvider(channelId));
  const std::optional<ChannelDetailRef>& value = detail.valueOrNull();
  if (!value || !*value) return true;
  return SourceShareAccess::instance().leaseFor((*value)->channel.sourceId).has_value();
}

QCoro::Task<bool> DownloadNotifier::startStremioDownload(std::string channelId,
                                                         StremioStreamEntry entry,
                                                         std::string posterUrl, std::string title,
                                                         std::string type) {
  if ((type != "movie" && type != "series") || !canDownloadStremioStream(entry.stream)) {
    co_return false;
  }
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  bool allowed = false;
  try {
    auto reading = ref().read(stremioAddonsProvider.future());
    const std::vector<StremioAddonEntry> addons = co_await std::move(reading);
    allowed = hasDownloadAddon(addons, entry.addonEntryId, type);
  } catch (const std::exception& e) {
    qWarning("[downloads] add-on list failed: %s", e.what());
  }
  const std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!allowed || !self || !self->mounted()) co_return false;
  self->starts_.push_back(StremioDownloadStart{.channelId = channelId,
                                               .title = std::move(title),
                                               .posterUrl = std::move(posterUrl),
                                               .type = std::move(type),
                                               .url = entry.stream.url,
                                               .headers = entry.stream.behaviorHints.requestHeaders,
                                               .addonEntryId = entry.addonEntryId});
  std::vector<DownloadItem> items = self->state();
  items.push_back(DownloadItem{.channelId = std::move(channelId)});
  self->setState(std::move(items));
  co_return true;
}

QCoro::Task<void> DownloadNotifier::startDownload(std::string channelId, std::string title,
                                                  std::string sourceId, std::string streamUrl,
                                                  std::string posterUrl, std::string type) {
  if (SourceShareAccess::instance().leaseFor(sourceId)) {
    throw std::runtime_error("source_share_restricted");
  }
  if (!ref().read(hasActiveIptvSourceProvider)) co_return;
  std::vector<DownloadItem> items = state();
  for (const DownloadItem& item : items) {
    if (item.channelId == channelId &&
        (item.status == DownloadStatus::pending || item.status == DownloadStatus::downloading)) {
      co_return;
    }
  }
  std::erase_if(items, [&](const DownloadItem& item) { return item.channelId == channelId; });
  items.push_back(DownloadItem{.channelId = std::move(channelId),
                               .title = std::move(title),
                               .sourceId = std::move(sourceId),
                               .streamUrl = std::move(streamUrl),
                               .posterUrl = std::move(posterUrl),
                               .type = std::move(type)});
  setState(std::move(items));
}

void DownloadNotifier::cancelDownload(const std::string& channelId) {
  std::vector<DownloadItem> items = state();
  const size_t removed = std::erase_if(items, [&](const DownloadItem& item) {
    return item.channelId == channelId &&
           (item.status == DownloadStatus::pending || item.status == DownloadStatus::downloading);
  });
  if (removed > 0) setState(std::move(items));
}

void DownloadNotifier::report(DownloadItem item) {
  std::vector<DownloadItem> items = state();
  for (DownloadItem& held : items) {
    if (held.channelId != item.channelId) continue;
    held.status = item.status;
    held.downloadedBytes = item.downloadedBytes;
    held.totalBytes = item.totalBytes;
    setState(std::move(items));
    return;
  }
  items.push_back(std::move(item));
  setState(std::move(items));
}

}  // namespace ombrix
