#pragma once

// What the settings and the title page ask of the downloads: whether the
// profile can download at all, and the start of an add-on download. (The
// transfer and the downloads screen come with the download manager; until
// then the list only holds what was started.)

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/downloads/stremio_download.h"
#include "models/stremio_stream.h"
#include "providers/source_status_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"

namespace ombrix {

// True when an active IPTV source exists, an enabled add-on provides film
// or series streams, or the download list is not empty.
inline const auto downloadsAvailableProvider = state::Provider<bool>(
    [](state::Ref& ref) {
      return ref.watch(hasActiveIptvSourceProvider) || ref.watch(hasStreamProvidingAddonProvider);
    },
    state::ProviderOptions{}.named("downloadsAvailableProvider"));

// The download list of the container's life: one pending item per started
// download, and what its transfer needs. UI thread only.
class DownloadNotifier : public state::Notifier<std::vector<DownloadItem>>,
                         public std::enable_shared_from_this<DownloadNotifier> {
 public:
  std::vector<DownloadItem> build(state::Ref&) override { return {}; }

  // Adds an add-on stream of a film or an episode ("movie" or "series")
  // with its add-on's proxy headers. False, adding nothing, when the type
  // is another, the stream cannot be downloaded, or its installation is not
  // an enabled add-on streaming the type (a failed add-on list counts as
  // that).
  QCoro::Task<bool> startStremioDownload(std::string channelId, StremioStreamEntry entry,
                                         std::string posterUrl, std::string title,
                                         std::string type);
  const std::vector<StremioDownloadStart>& starts() const { return starts_; }

  // Queues a download of an IPTV title as a pending item. Fails with
  // std::runtime_error("source_share_restricted") for a source received
  // through a share; adds nothing without an active IPTV source or when the
  // id is already pending or downloading.
  QCoro::Task<void> startDownload(std::string channelId, std::string title, std::string sourceId,
                                  std::string streamUrl, std::string posterUrl, std::string type);
  // Removes the download of `channelId` while it is pending or downloading
  // (the transfer, when one runs, stops with it).
  void cancelDownload(const std::string& channelId);
  // A transfer's report: the item of its id takes the reported status and
  // byte counts (added when there is none).
  void report(DownloadItem item);

 private:
  std::vector<StremioDownloadStart> starts_;
};

// Whether episode downloads of the series `channelId` are withheld: true
// while its detail has no value, and when its source is a received share.
bool sharedDownloadChannel(state::Ref& ref, const std::string& channelId);

inline const auto downloadProvider =
    state::NotifierProvider<DownloadNotifier>(state::ProviderOptions{}.named("downloadProvider"));

}  // namespace ombrix
